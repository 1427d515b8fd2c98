#pragma once
// The "Symbols" tool window: the symbol picker and an "Insert" button that adds
// the picked symbol's outline to the drawing as a closed, black-filled path.
//
// The main window shows it without making it modal, sets SymbolsShown, and
// destroys it once it has closed; each new window reads the fonts folder again.
#include <QString>
#include <QWidget>

#include <vector>

class SymbolPicker;
class QPushButton;

class SymbolsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SymbolsWindow(QWidget* parent = nullptr);
    ~SymbolsWindow() override;

    SymbolPicker* Picker() const { return m_Picker; }

    // The record text of a closed path through the points with the given
    // point types (points 0 to lastIndex).
    static QString SymbolPathRecord(const std::vector<int>& xs, const std::vector<int>& ys,
                                    const std::vector<unsigned char>& types, int lastIndex);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CommandInsert_Click();
    void Form_Load();
    void Form_Unload();
    void InsertSymbolPath(const std::vector<int>& xs, const std::vector<int>& ys,
                          const std::vector<unsigned char>& types, int lastIndex);

    SymbolPicker* m_Picker = nullptr;
    QPushButton* CommandInsert = nullptr;
    bool m_unloaded = false;
};
