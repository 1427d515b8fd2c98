/*
 * Builds the Edit Text dialog, sized in twips converted to pixels, and drives it through ShowForm.
 * Open loads the caller's font, text and alignment into the controls. The toolbar and the combo
 * boxes then edit a working font in m_TextFont, which the text box previews. Close copies that
 * font back only when OK has cleared the cancelled flag. A static font, created on first use,
 * remembers the last name and size picked across dialogs and supplies the name at Close. Line
 * breaks become LF for the text box and CR LF again on the way out.
 */
#include "shapes/EditTextDialog.h"

#include "shapes/FontHelpers.h"

#include "platform/Runtime.h"
#include "platform/ui/Cursors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Window and control sizes are laid out in twips.
constexpr int kTwipsPerPixel = 15;
// Integer division truncates: 330 twips give 22 pixels and 6645 give 443.
constexpr int px(int twips)
{
    return twips / kTwipsPerPixel;
}

struct ButtonInfo {
    const char* key;
    const char* tip;
};

// Toolbar buttons by index (1-based); empty keys are separators.
constexpr ButtonInfo kButtons[10] = {
    {nullptr, nullptr},
    {"TextLeft", "Align Text Left"},
    {"TextCenter", "Align Text Center"},
    {"TextRight", "Align Text Right"},
    {nullptr, nullptr},
    {"Bold", "Bold"},
    {"Italic", "Italic"},
    {"Underline", "Underline"},
    {"Strikethru", "Strikethru"},
    {nullptr, nullptr},
};

// The button pictures, drawn here so the program ships no image files for them.
QIcon ButtonPicture(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (index >= 1 && index <= 3) {
        // Lines of text flush left, centred or flush right.
        const int widths[4] = {12, 8, 12, 6};
        for (int row = 0; row < 4; ++row) {
            const int w = widths[row];
            // Centred, width 8 gives left = 2 + (12 - 8) / 2 = 4, a line over 4..11; flush right,
            // width 6 gives left = 8, a line over 8..13, so every flush-right line ends at 13.
            const int left = index == 1 ? 2 : index == 2 ? 2 + (12 - w) / 2 : 14 - w;
            p.drawLine(left, 3 + row * 3, left + w - 1, 3 + row * 3);
        }
    } else {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(13);
        f.setBold(index == 5);
        f.setItalic(index == 6);
        f.setUnderline(index == 7);
        f.setStrikeOut(index == 8);
        p.setFont(f);
        const char* letters = "BIUS";
        // Indexes 5 to 8 pick B, I, U or S, each drawn in the style it stands for; the constructor
        // passes only 1 to 3 and 5 to 8.
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(letters[index - 5])));
    }
    return QIcon(pm);
}

// Code 1 is right and 2 is centre; 0 and every other value fall to left.
Qt::Alignment ToQtAlignment(short align)
{
    switch (align) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Each step of the copy-back on OK stands alone: a value the font object
// refuses leaves that one property as it was.
template <class F>
void Step(F&& f)
{
    try {
        f();
    } catch (const platform::RuntimeError&) {
    }
}

}

const int EditTextDialog::kSizes[22] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 100, 200, 300};

std::optional<platform::text::StdFont> EditTextDialog::s_PrivateFont;

platform::text::StdFont& EditTextDialog::PrivateFont()
{
    if (!s_PrivateFont)
        s_PrivateFont.emplace();
    return *s_PrivateFont;
}

EditTextDialog::EditTextDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditTextDialog"));
    setWindowTitle(QStringLiteral("Edit Text"));
    // Fixed single border, caption only: no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(6645), px(4515));
    setModal(true);

    AlignToolbar = new QToolBar(this);
    AlignToolbar->setObjectName(QStringLiteral("AlignToolbar"));
    AlignToolbar->setGeometry(0, 0, px(6645), px(330) + 4);
    AlignToolbar->setIconSize(QSize(16, 16));
    AlignToolbar->setMovable(false);
    AlignToolbar->setFloatable(false);

    // Only the three alignment buttons join this exclusive group, so checking one unchecks the
    // others; the style buttons toggle on their own.
    m_AlignGroup = new QButtonGroup(this);
    m_AlignGroup->setExclusive(true);
    for (int i = 1; i <= 9; ++i) {
        if (!kButtons[i].key) {
            AlignToolbar->addSeparator();
            continue;
        }
        auto* b = new QToolButton(AlignToolbar);
        b->setObjectName(QString::fromLatin1(kButtons[i].key));
        b->setToolTip(QString::fromLatin1(kButtons[i].tip));
        b->setIcon(ButtonPicture(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        // Toolbar buttons take no focus: typing belongs to the text box.
        b->setFocusPolicy(Qt::NoFocus);
        if (i <= 3)
            m_AlignGroup->addButton(b, i);
        AlignToolbar->addWidget(b);
        m_Buttons[i] = b;
        // Each click carries its toolbar index, which is how AlignToolbar_ButtonClick tells the
        // buttons apart.
        connect(b, &QToolButton::clicked, this, [this, i](bool pressed) { AlignToolbar_ButtonClick(i, pressed); });
    }
    // Left is the starting state, matching SetTextAlignment(0) at the end of the constructor.
    m_Buttons[1]->setChecked(true);

    CboFontName = new QComboBox(AlignToolbar);
    CboFontName->setObjectName(QStringLiteral("CboFontName"));
    CboFontName->setEditable(true);
    CboFontName->setInsertPolicy(QComboBox::NoInsert);
    CboFontName->setProperty("Sorted", true);
    CboFontName->setToolTip(QStringLiteral("Font Name"));
    CboFontName->setFixedWidth(px(1905));
    AlignToolbar->addWidget(CboFontName);

    CboFontSize = new QComboBox(AlignToolbar);
    CboFontSize->setObjectName(QStringLiteral("CboFontSize"));
    CboFontSize->setEditable(true);
    CboFontSize->setInsertPolicy(QComboBox::NoInsert);
    CboFontSize->setToolTip(QStringLiteral("Font Size"));
    CboFontSize->setFixedWidth(px(705));
    // A starting size text; Open replaces it.
    CboFontSize->setEditText(QStringLiteral("15"));
    AlignToolbar->addWidget(CboFontSize);

    TextBox = new QTextEdit(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setAcceptRichText(false);
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextBox->setGeometry(px(60), px(420), px(6525), px(3450));

    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(px(2250), px(4035), px(1000), px(375));
    cmdOk->setAutoDefault(false);
    cmdOk->setDefault(false);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(3315), px(4035), px(1000), px(375));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setDefault(false);

    // editTextChanged fires on typed text and also on setEditText, so a name set in code updates
    // the preview and the remembered name unless signals are blocked.
    connect(CboFontName, &QComboBox::editTextChanged, this, [this](const QString& t) { CboFontName_Change(t); });
    // activated fires only on a user's pick, not on setCurrentIndex, which is why Open calls
    // CboFontSize_Click itself.
    connect(CboFontSize, &QComboBox::activated, this, [this](int index) { CboFontSize_Click(index); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    // Esc and the Cancel button both leave the cancelled flag set.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The text box shows the default font until Open applies the caller's.
    SetTextFont(m_TextFont);
    SetTextAlignment(0);
}

bool EditTextDialog::ShowForm(platform::text::StdFont& nfonts, QString& txt, short& mAlign)
{
    // Built on the stack, so the dialog and its child widgets are gone when ShowForm returns.
    EditTextDialog form;
    form.Open(nfonts, txt, mAlign);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    // The user types the text at once, as the tool's click promised.
    form.TextBox->setFocus();
    form.exec();
    // Only cmdOk_Click clears the flag that Open set; Cancel, Esc or any other way out of exec
    // leaves it true.
    const bool cancelled = form.m_Cancelled;
    if (!cancelled)
        form.Close(nfonts, txt, mAlign);
    return cancelled;
}

void EditTextDialog::Open(platform::text::StdFont& nfonts, const QString& txt, short mAlign)
{
    m_Cancelled = true;

    // The caller's own font is rounded here, before the user can cancel: 10.5 becomes 10 and 11.5
    // becomes 12.
    const double rounded = platform::rt::roundHalfEven(nfonts.Size());
    nfonts.SetSize(rounded);

    // The size list; the entry of the rounded size is picked, if there is one.
    {
        // Blocked while the list is rebuilt; a listed size reaches the preview through the
        // explicit CboFontSize_Click call below instead.
        const QSignalBlocker block(CboFontSize);
        CboFontSize->clear();
        int place = -1;
        for (int i = 0; i < 22; ++i) {
            CboFontSize->addItem(QString::number(kSizes[i]));
            if (kSizes[i] == rounded)
                place = i;
        }
        // Index -1 when the rounded size is not in the list, for example 13, so no entry is
        // picked; the edit text set afterwards still shows 13.
        CboFontSize->setCurrentIndex(place);
        // A listed size takes the same path as a user's pick, setting the preview's size and the
        // remembered size.
        if (place >= 0)
            CboFontSize_Click(place);
        CboFontSize->setEditText(QString::number(qint64(rounded)));
    }

    // Filled once per dialog; since each ShowForm builds a new dialog, that is once per opening.
    if (CboFontName->count() == 0) {
        platform::HourglassGuard busy;
        {
            // Filling is not a name pick; the name set next is.
            const QSignalBlocker block(CboFontName);
            FontHelpers::FillFontList(CboFontName);
        }
        // Not blocked, so "Arial" reaches CboFontName_Change and becomes the remembered name.
        CboFontName->setEditText(QStringLiteral("Arial"));
    }

    QString shown = txt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TextBox->setPlainText(shown);

    // With an empty caller name the box keeps the Arial set above.
    if (!nfonts.Name().isEmpty())
        CboFontName->setEditText(nfonts.Name());

    // The preview shows the font as passed, style included, and the alignment.
    platform::text::StdFont preview = nfonts;
    // currentText of an editable box is its edit text, so the preview takes the name just shown,
    // not an empty caller name.
    preview.SetName(CboFontName->currentText());
    SetTextFont(preview);
    // Any code other than 1 or 2 is shown as left.
    SetTextAlignment(mAlign == 1 || mAlign == 2 ? mAlign : 0);
    ShowButtons();
}

void EditTextDialog::Close(platform::text::StdFont& nfonts, QString& txt, short& mAlign)
{
    // The name comes from the remembered font, which every name change updated; this step has to
    // come before the name copy to nfonts below.
    Step([&] { m_TextFont.SetName(PrivateFont().Name()); });
    Step([&] { nfonts.SetBold(m_TextFont.Bold()); });
    Step([&] { nfonts.SetCharset(m_TextFont.Charset()); });
    Step([&] { nfonts.SetItalic(m_TextFont.Italic()); });
    Step([&] { nfonts.SetName(m_TextFont.Name()); });
    Step([&] { nfonts.SetSize(m_TextFont.Size()); });
    Step([&] { nfonts.SetStrikethrough(m_TextFont.Strikethrough()); });
    Step([&] { nfonts.SetUnderline(m_TextFont.Underline()); });
    Step([&] { nfonts.SetWeight(m_TextFont.Weight()); });
    // Holds 0, 1 or 2 only, since SetTextAlignment is never called with any other value.
    mAlign = m_Alignment;
    // The text box hands its line breaks back as CR LF.
    QString t = TextBox->toPlainText();
    // Each LF becomes CR LF, so text that came in as "a\r\nb" goes back out the same.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    txt = t;
}

void EditTextDialog::CboFontName_Change(const QString& text)
{
    // A name changes the preview's face only; its size and style stay.
    PrivateFont().SetName(text);
    platform::text::StdFont f = m_TextFont;
    f.SetName(text);
    SetTextFont(f);
}

void EditTextDialog::CboFontSize_Click(int index)
{
    // Out-of-range indexes such as -1 are ignored.
    if (index < 0 || index >= CboFontSize->count())
        return;
    // A value not above zero, NaN included, fails the negated test and is ignored.
    const double size = platform::rt::val(CboFontSize->itemText(index));
    if (!(size > 0))
        return;
    try {
        // The remembered size is set only after the copy has accepted it, so a refused size
        // changes neither.
        platform::text::StdFont f = m_TextFont;
        f.SetSize(size);
        PrivateFont().SetSize(size);
        SetTextFont(f);
    } catch (const platform::RuntimeError&) {
        // A size the font object refuses leaves the preview as it is.
    }
}

void EditTextDialog::AlignToolbar_ButtonClick(int index, bool pressed)
{
    // The alignment cases return before the copy is used; the style cases change the copy and
    // apply it as the new preview.
    platform::text::StdFont f = m_TextFont;
    switch (index) {
    case 1:
        // Button 2 is centre (code 2) and button 3 is right (code 1); ShowButtons maps them back
        // the same way.
        SetTextAlignment(0);
        return;
    case 2:
        SetTextAlignment(2);
        return;
    case 3:
        SetTextAlignment(1);
        return;
    case 5:
        f.SetBold(pressed);
        break;
    case 6:
        f.SetItalic(pressed);
        break;
    case 7:
        f.SetUnderline(pressed);
        break;
    case 8:
        f.SetStrikethrough(pressed);
        break;
    default:
        return;
    }
    SetTextFont(f);
}

void EditTextDialog::cmdOk_Click()
{
    m_Cancelled = false;
    accept();
}

void EditTextDialog::SetTextAlignment(short align)
{
    m_Alignment = align;
    // Set as the document's default for text typed later and merged into every existing block, so
    // paragraphs already in the box follow it too.
    QTextOption option = TextBox->document()->defaultTextOption();
    option.setAlignment(ToQtAlignment(align));
    TextBox->document()->setDefaultTextOption(option);
    QTextCursor all(TextBox->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(ToQtAlignment(align));
    all.mergeBlockFormat(format);
}

void EditTextDialog::SetTextFont(const platform::text::StdFont& font)
{
    m_TextFont = font;
    const QFont f = font.toQFont();
    // Set on the widget and as the document's default font, so text already in the box and text
    // typed later both show it.
    TextBox->setFont(f);
    TextBox->document()->setDefaultFont(f);
}

void EditTextDialog::ShowButtons()
{
    // Code 2 checks button 2, code 1 checks button 3 and anything else button 1; the exclusive
    // group unchecks the other two.
    const int alignButton = m_Alignment == 2 ? 2 : m_Alignment == 1 ? 3 : 1;
    m_Buttons[alignButton]->setChecked(true);
    m_Buttons[5]->setChecked(m_TextFont.Bold());
    m_Buttons[6]->setChecked(m_TextFont.Italic());
    m_Buttons[7]->setChecked(m_TextFont.Underline());
    m_Buttons[8]->setChecked(m_TextFont.Strikethrough());
}
