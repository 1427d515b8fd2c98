#pragma once
// The modal "Edit Text" dialog: the text of a text shape with its font name,
// size, style and alignment, previewed in the text box.
#include "platform/text/Fonts.h"

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QTextEdit;
class QToolBar;
class QToolButton;

class EditTextDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for the font, text and alignment (0 left, 1 right,
    // 2 centre) and returns True when the user cancelled. The font's size is
    // rounded to a whole number (halves to even) at once, OK or not. On OK the
    // font, text and alignment are overwritten with the choice; on Cancel
    // nothing else changes. The dialog is built for this call and gone when
    // it returns.
    static bool ShowForm(platform::text::StdFont& nfonts, QString& txt, short& mAlign);

    // The entries of the size box, in order.
    static const int kSizes[22];

    // The text box's alignment: 0 left, 1 right, 2 centre.
    short TextAlignment() const { return m_Alignment; }
    // The font previewed in the text box.
    const platform::text::StdFont& TextFont() const { return m_TextFont; }

private:
    explicit EditTextDialog(QWidget* parent = nullptr);

    void Open(platform::text::StdFont& nfonts, const QString& txt, short mAlign);
    void Close(platform::text::StdFont& nfonts, QString& txt, short& mAlign);

    void CboFontName_Change(const QString& text);
    void CboFontSize_Click(int index);
    void AlignToolbar_ButtonClick(int index, bool pressed);
    void cmdOk_Click();

    void SetTextAlignment(short align);
    void SetTextFont(const platform::text::StdFont& font);
    // The style buttons show the previewed font, the group its alignment.
    void ShowButtons();

    // Lives from one opening to the next: the last name and size picked.
    static platform::text::StdFont& PrivateFont();
    static std::optional<platform::text::StdFont> s_PrivateFont;

    bool m_Cancelled = true;
    short m_Alignment = 0;
    platform::text::StdFont m_TextFont;

    QToolBar* AlignToolbar = nullptr;
    QButtonGroup* m_AlignGroup = nullptr;
    QToolButton* m_Buttons[10] = {}; // by toolbar index; 4 and 9 are separators
    QComboBox* CboFontName = nullptr;
    QComboBox* CboFontSize = nullptr;
    QTextEdit* TextBox = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
};
