/*
 * A panel for picking a glyph from a symbol font, or from a font file in the program's "fonts"
 * folder, and for taking that glyph's outline. The combo box lists the four fixed symbol fonts
 * first, then each file font that declares a full name; m_FontPaths is indexed by the same rows.
 * Choosing a font sets the face of the text box holding codes 33 to 255 and of the preview. Moving
 * the caret in the text box previews the character under it and takes its outline at 100 points
 * into m_SymbolPoints and m_SymbolTypes, which GetPointCoods and GetPointType read out.
 * ReadProperties must run first, since it creates the font reader and fills the glyph text.
 */
#include "panels/SymbolPicker.h"

#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/Surface.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextCursor>

#include <span>

namespace {

// Layout numbers are in twips, 15 to a pixel; integer division drops remainders.
constexpr int kTwips = 15;

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

const QStringList& symbolFonts()
{
    // These names fill combo rows 0 to 3, and isSymbolFace treats them as symbol faces without
    // looking at any file.
    static const QStringList names{QStringLiteral("Webdings"), QStringLiteral("Wingdings"),
                                   QStringLiteral("Wingdings 2"), QStringLiteral("Wingdings 3")};
    return names;
}

// The text box holds codes 33 to 255, so text position p shows code p + 33.
constexpr int kFirstCode = 33;
constexpr int kLastCode = 255;
// Preview sizes above this are drawn at it; the outline is always taken at it.
constexpr double kExportPoints = 100;

}

// Builds and places the controls and connects their signals. The glyph text and the file fonts
// only arrive with ReadProperties.
SymbolPicker::SymbolPicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SymbolPicker"));
    resize(3030 / kTwips, 6705 / kTwips);

    cboFont = new QComboBox(this);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->setEditable(false);
    cboFont->setGeometry(twips(60, 150, 2835, 315));
    cboFont->setToolTip(QStringLiteral("Symbols"));
    cboFont->addItems(symbolFonts());
    // Symbol fonts this machine lacks stay listed, greyed, as not installed.
    if (auto* model = qobject_cast<QStandardItemModel*>(cboFont->model())) {
        for (int i = 0; i < symbolFonts().size(); ++i) {
            // hasFamily checks whether the font is installed; installed fonts stay selectable.
            if (platform::text::hasFamily(symbolFonts()[i])) continue;
            QStandardItem* item = model->item(i);
            // A disabled item cannot be chosen in the list, though it still takes its row index.
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            item->setToolTip(QStringLiteral("Not installed"));
        }
    }

    Picturefont = new platform::Surface(this);
    Picturefont->setObjectName(QStringLiteral("Picturefont"));
    Picturefont->setGeometry(twips(45, 585, 2610, 1755));
    Picturefont->SetAutoRedraw(true);
    Picturefont->SetBackColor(0xFFFFFF);
    Picturefont->SetForeColor(0);
    Picturefont->SetToolTipText(QStringLiteral("Preview select"));

    SizeBar = new QScrollBar(Qt::Vertical, this);
    SizeBar->setObjectName(QStringLiteral("SizeBar"));
    SizeBar->setGeometry(twips(2670, 600, 240, 1755));
    // The preview size runs from 20 to 300 points; SymbolBar runs from 8.
    SizeBar->setRange(20, 300);
    SizeBar->setValue(20);

    txtSymbol = new QPlainTextEdit(this);
    txtSymbol->setObjectName(QStringLiteral("txtSymbol"));
    txtSymbol->setGeometry(twips(60, 2415, 2850, 3855));
    txtSymbol->setReadOnly(true);
    // Locked, but the caret still moves by mouse and arrow keys.
    txtSymbol->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtSymbol->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSymbol->setToolTip(QStringLiteral("Select symbol"));
    txtSymbol->installEventFilter(this);
    // Mouse releases go to the viewport and key releases to the edit itself, so both are filtered.
    txtSymbol->viewport()->installEventFilter(this);
    m_glyphFont.SetName(QStringLiteral("Webdings"));
    m_glyphFont.SetSize(18);
    // Charset 2 is the value cboFont_Click sets when isSymbolFace finds a symbol face.
    m_glyphFont.SetCharset(2);
    applyGlyphFont();

    LabelInfo = new QLabel(QStringLiteral("Point :"), this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setGeometry(twips(105, 6345, 1440, 255));

    TextSize = new QLineEdit(this);
    TextSize->setObjectName(QStringLiteral("TextSize"));
    TextSize->setGeometry(twips(1980, 6330, 645, 285));
    TextSize->setAlignment(Qt::AlignCenter);

    SymbolBar = new QScrollBar(Qt::Vertical, this);
    SymbolBar->setObjectName(QStringLiteral("SymbolBar"));
    SymbolBar->setGeometry(twips(2640, 6330, 255, 285));
    SymbolBar->setRange(8, 300);
    SymbolBar->setValue(20);

    // Each lambda ignores the signal's argument and reads the control's current value itself.
    connect(cboFont, &QComboBox::currentIndexChanged, this, [this] { cboFont_Click(); });
    connect(SizeBar, &QScrollBar::valueChanged, this, [this] { SizeBar_Change(); });
    connect(SymbolBar, &QScrollBar::valueChanged, this, [this] { SymbolBar_Change(); });
    connect(Picturefont, &platform::Surface::MouseMove, this, [this] { Picturefont_MouseMove(); });
}

SymbolPicker::~SymbolPicker() = default;

void SymbolPicker::NewPreview()
{
    // The old reader is released before its replacement is created.
    m_FontReader.reset();
    m_FontReader = std::make_unique<FontFileInfo>();
}

void SymbolPicker::SetFont(const platform::text::StdFont& font)
{
    m_glyphFont = font;
    applyGlyphFont();
    // The host is told that "Font" changed, presumably so that it can store it again.
    emit PropertyChanged(QStringLiteral("Font"));
}

void SymbolPicker::SetSymbol(const QString& symbol)
{
    m_Symbol = symbol;
    emit PropertyChanged(QStringLiteral("Symbol"));
}

void SymbolPicker::InitProperties()
{
    // Only the symbol is reset; the font keeps its value.
    m_Symbol.clear();
}

void SymbolPicker::ReadProperties(const platform::PropertyBag& bag)
{
    // A stored "Font" that is missing or not a StdFont gives the ambient font instead.
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), QVariant::fromValue(m_ambientFont));
    m_glyphFont = font.canConvert<platform::text::StdFont>() ? font.value<platform::text::StdFont>() : m_ambientFont;
    applyGlyphFont();
    m_Symbol = bag.ReadProperty<QString>(QStringLiteral("Symbol"), QString());

    // The file fonts, each under the full name it declares; files without
    // one are left out.
    const QDir folder(platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("fonts")));
    const QStringList files =
        folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Paths are aligned with combo rows: rows 0 to 3 (the symbol fonts) keep empty paths. If a.ttf
    // has no full name and b.ttf has one, b.ttf gets row 4 and m_FontPaths[4]. Slots for skipped
    // files stay empty.
    m_FontPaths = QStringList();
    for (int i = 0; i < files.size() + symbolFonts().size(); ++i) m_FontPaths.append(QString());
    int appended = 0;
    for (const QString& name : files) {
        const QString path = folder.filePath(name);
        FontFileInfo reader;
        reader.SetFontFile(path);
        const QString full = reader.FullName();
        // A file without a declared full name is neither listed nor given a path.
        if (full.isEmpty()) continue;
        cboFont->addItem(full);
        m_FontPaths[symbolFonts().size() + appended] = path;
        ++appended;
    }

    m_FontReader = std::make_unique<FontFileInfo>();

    m_glyphFont.SetSize(24);
    QString glyphs;
    // Appends 223 characters, codes 33 to 255 decoded as Windows-1252.
    for (int code = kFirstCode; code <= kLastCode; ++code) glyphs.append(platform::cp1252::chr(code));
    applyGlyphFont();
    txtSymbol->setPlainText(glyphs);

    setPreviewFontSize(36);
    // setValue with an unchanged value emits no valueChanged, so the handler is called directly in
    // that case.
    if (SizeBar->value() == 36)
        SizeBar_Change();
    else
        SizeBar->setValue(36);

    if (cboFont->count() > 0) {
        // Likewise, re-selecting row 0 emits nothing, so cboFont_Click is called directly. When
        // row 0's font is not installed, cboFont_Click leaves the face empty.
        if (cboFont->currentIndex() == 0)
            cboFont_Click();
        else
            cboFont->setCurrentIndex(0);
    }
}

void SymbolPicker::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(m_glyphFont), QVariant::fromValue(m_ambientFont));
    bag.WriteProperty(QStringLiteral("Symbol"), m_Symbol, QString());
}

void SymbolPicker::cboFont_Click()
{
    // A fresh reader for each choice, so a symbol font never uses the previous file's data.
    m_FontReader.reset();
    m_FontReader = std::make_unique<FontFileInfo>();

    const int index = cboFont->currentIndex();
    const QString text = cboFont->currentText();
    QString face;
    QString file;
    // The fixed symbol fonts are used by family name; any other row is read from its file, and the
    // face is the name that file declares.
    if (symbolFonts().contains(text)) {
        // A symbol font this machine lacks would be drawn in some other face.
        if (platform::text::hasFamily(text)) face = text;
    } else if (index >= 0 && index < m_FontPaths.size() && !m_FontPaths[index].isEmpty()) {
        file = m_FontPaths[index];
        m_FontReader->SetFontFile(file);
        face = m_FontReader->FaceName();
    }
    m_CurrentFace = face;
    // With no face, the glyph font stays as it was and SymbolPick does nothing until a usable font
    // is chosen.
    if (face.isEmpty()) return;

    m_glyphFont.SetName(face);
    m_glyphFont.SetSize(24);
    m_glyphFont.SetStrikethrough(false);
    m_glyphFont.SetUnderline(false);
    m_glyphFont.SetBold(false);
    m_glyphFont.SetItalic(false);
    // A symbol face gets charset 2, anything else 0.
    m_glyphFont.SetCharset(isSymbolFace(face, file) ? 2 : 0);
    applyGlyphFont();
    QTextCursor c = txtSymbol->textCursor();
    // The caret goes to position 1, or to 0 when the text is empty.
    c.setPosition(std::min(1, txtSymbol->document()->characterCount() - 1));
    txtSymbol->setTextCursor(c);

    Picturefont->Cls();
    // The preview takes the new face and styles but keeps its own size.
    platform::text::StdFont f = Picturefont->Font();
    f.SetName(m_glyphFont.Name());
    f.SetStrikethrough(m_glyphFont.Strikethrough());
    f.SetUnderline(m_glyphFont.Underline());
    f.SetBold(m_glyphFont.Bold());
    f.SetItalic(m_glyphFont.Italic());
    f.SetCharset(m_glyphFont.Charset());
    Picturefont->SetFont(f);
}

bool SymbolPicker::isSymbolFace(const QString& face, const QString& file) const
{
    // Any of the four fixed symbol fonts counts, even without a file.
    if (symbolFonts().contains(face)) return true;
    if (file.isEmpty()) return false;
    // A font whose glyphs sit in the private symbol area and that has no
    // letters is drawn with the symbol character set.
    const QRawFont raw(file, 12);
    if (!raw.isValid()) return false;
    // Any character from 'A' to 'z', the punctuation between them included, makes the font a text
    // font.
    for (char32_t c = 'A'; c <= 'z'; ++c)
        if (raw.supportsCharacter(c)) return false;
    // Otherwise the font counts as a symbol face only if it has a glyph from U+F020 to U+F0FF.
    for (char32_t c = 0xF020; c <= 0xF0FF; ++c)
        if (raw.supportsCharacter(c)) return true;
    return false;
}

void SymbolPicker::SymbolPick()
{
    // Nothing happens before ReadProperties has created the reader, or while no usable face is
    // chosen.
    if (!m_FontReader || m_CurrentFace.isEmpty()) return;

    // characterCount includes the document's closing separator, so length is the plain text's
    // length, 223 once filled.
    const int length = txtSymbol->document()->characterCount() - 1;
    QTextCursor c = txtSymbol->textCursor();
    const int p = std::clamp(c.selectionStart(), 0, std::max(0, length));
    c.setPosition(p);
    // The character after the caret is selected, or nothing when the caret is at the end.
    c.setPosition(std::min(p + 1, length), QTextCursor::KeepAnchor);
    txtSymbol->setTextCursor(c);

    Picturefont->Cls();
    platform::text::StdFont f = Picturefont->Font();
    f.SetName(m_CurrentFace);
    f.SetStrikethrough(m_glyphFont.Strikethrough());
    f.SetUnderline(m_glyphFont.Underline());
    f.SetBold(m_glyphFont.Bold());
    f.SetItalic(m_glyphFont.Italic());
    f.SetCharset(m_glyphFont.Charset());
    // A preview larger than 100 points is shown at 100 points.
    if (f.Size() > kExportPoints) f.SetSize(kExportPoints);
    Picturefont->SetFont(f);
    Picturefont->SetCurrentX(0);
    Picturefont->SetCurrentY(0);

    // At the end of the text (p = 223), code 255 is shown again; m_Symbol and the outline stay as
    // they were.
    if (p + kFirstCode > kLastCode) {
        Picturefont->Print(QString(platform::cp1252::chr(p + kFirstCode - 1)));
        return;
    }
    // Caret at 0 gives code 33; caret at 222 gives code 255.
    m_Symbol = QString(platform::cp1252::chr(p + kFirstCode));
    Picturefont->Print(m_Symbol);

    int n = 0;
    ExportSymbol(n);
    // The label shows how many outline points were taken, 0 when none were.
    LabelInfo->setText(QStringLiteral("Point :") + platform::rt::str(n));
}

void SymbolPicker::ExportSymbol(int& iCounter)
{
    // An empty symbol leaves the counter, points and types exactly as they were.
    if (m_Symbol.isEmpty()) return;

    // The outline is always taken at 100 points, whatever the preview size.
    setPreviewFontSize(kExportPoints);
    m_SymbolPoints.clear();
    m_SymbolTypes.clear();
    iCounter = 0;

    platform::gdi::DeviceContext& dc = Picturefont->hDC();
    dc.beginPath();
    Picturefont->SetCurrentX(0);
    Picturefont->SetCurrentY(0);
    // The glyph is traced into the open path at (0, 0).
    Picturefont->Print(m_Symbol, false);
    dc.endPath();

    // The first call, with empty buffers, is used only to learn the point count.
    const int n = dc.getPath({}, {});
    if (n > 0) {
        m_SymbolPoints.resize(std::size_t(n));
        m_SymbolTypes.resize(std::size_t(n));
        // A second call that returns a different count leaves both vectors empty and the counter
        // at 0.
        if (dc.getPath(std::span<QPoint>(m_SymbolPoints), std::span<unsigned char>(m_SymbolTypes)) == n) {
            iCounter = n;
        } else {
            m_SymbolPoints.clear();
            m_SymbolTypes.clear();
        }
    }
    // The path is dropped from the device context once copied, or when nothing was copied.
    dc.abortPath();

    // The preview goes back to SymbolBar's value, which SizeBar_Change keeps equal to SizeBar.
    setPreviewFontSize(SymbolBar->value());
}

void SymbolPicker::GetPointCoods(int& iCounter, int& X, int& Y) const
{
    // An index outside the points leaves X and Y unchanged.
    if (iCounter < 0 || std::size_t(iCounter) >= m_SymbolPoints.size()) return;
    X = m_SymbolPoints[std::size_t(iCounter)].x();
    Y = m_SymbolPoints[std::size_t(iCounter)].y();
}

unsigned char SymbolPicker::GetPointType(int& iCounter) const
{
    // An index outside the types returns 0.
    if (iCounter < 0 || std::size_t(iCounter) >= m_SymbolTypes.size()) return 0;
    return m_SymbolTypes[std::size_t(iCounter)];
}

void SymbolPicker::SizeBar_Change()
{
    setPreviewFontSize(SizeBar->value());
    // SymbolBar follows SizeBar, and its own handler updates the TextSize box.
    SymbolBar->setValue(SizeBar->value());
    // The current glyph is redrawn at the new size and its outline taken again.
    SymbolPick();
}

void SymbolPicker::SymbolBar_Change()
{
    TextSize->setText(QString::number(SymbolBar->value()));
}

void SymbolPicker::Picturefont_MouseMove()
{
    // The tooltip shows the preview's actual size, which may be the 100-point cap rather than
    // SizeBar's value.
    Picturefont->SetToolTipText(QStringLiteral("Preview symbol size=") + platform::rt::str(Picturefont->Font().Size()));
}

void SymbolPicker::applyGlyphFont()
{
    txtSymbol->setFont(m_glyphFont.toQFont());
}

void SymbolPicker::setPreviewFontSize(double points)
{
    platform::text::StdFont f = Picturefont->Font();
    f.SetSize(points);
    Picturefont->SetFont(f);
}

bool SymbolPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The release comes after the edit has placed the caret, so SymbolPick reads the new position.
    if (watched == txtSymbol->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The text box has placed its caret by now.
        SymbolPick();
    } else if (watched == txtSymbol && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only arrow keys move the caret in the read-only text; other keys pick nothing.
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) SymbolPick();
    }
    // Events are never consumed, so the text box handles them as usual.
    return QWidget::eventFilter(watched, event);
}
