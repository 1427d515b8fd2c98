#pragma once
// The "Symbols" tool window: the symbol picker and an "Insert" button that adds
// the picked symbol's outline to the drawing as a closed, black-filled path.
//
// The main window shows it without making it modal, sets SymbolsShown, and
// destroys it once it has closed; each new window reads the fonts folder again.
#include <QString>
#include <QWidget>

#include <vector>

class CtrFonts;
class QPushButton;

class FrmSymbols : public QWidget {
    Q_OBJECT
public:
    explicit FrmSymbols(QWidget* parent = nullptr);
    ~FrmSymbols() override;

    CtrFonts* CtrFonts1() const { return m_CtrFonts1; }

    // The record text of a closed path through the points with the given
    // point types (points 0 to lastIndex).
    static QString SymbolPathRecord(const std::vector<int>& xs, const std::vector<int>& ys,
                                    const std::vector<unsigned char>& types, int lastIndex);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command1_Click();
    void Form_Load();
    void Form_Unload();
    void InsertSymbolPath(const std::vector<int>& xs, const std::vector<int>& ys,
                          const std::vector<unsigned char>& types, int lastIndex);

    CtrFonts* m_CtrFonts1 = nullptr;
    QPushButton* Command1 = nullptr;
    bool m_unloaded = false;
};
