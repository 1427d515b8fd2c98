/*
 * Builds the Symbols tool window around a symbol picker and turns the picked character's outline
 * into path record text for the drawing. The constructor gives the picker a Webdings font through
 * a property bag. Insert asks the picker to capture the outline, copies each point's coordinates
 * and type into three parallel vectors, and hands them to SymbolPathRecord. The text goes to the
 * RecordInsertHooks object registered through RecordInsert::SetHooks; with none registered, Insert
 * does nothing.
 */
#include "panels/SymbolsWindow.h"

#include "model/Document.h"
#include "panels/SymbolPicker.h"
#include "platform/ui/PropertyBag.h"
#include "panels/RecordInsertHooks.h"
#include "services/Helpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {

// Layout numbers here are in twips and divided by this to get pixels, so 3000 / 15 gives a width
// of 200.
constexpr int kTwips = 15;

// Process-wide hook, null until SetHooks is called; the window only uses it and never deletes it.
RecordInsertHooks* g_insertHooks = nullptr;

}

namespace RecordInsert {

void SetHooks(RecordInsertHooks* hooks)
{
    g_insertHooks = hooks;
}

RecordInsertHooks* Hooks()
{
    return g_insertHooks;
}

}

SymbolsWindow::SymbolsWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SymbolsWindow"));
    setWindowTitle(QStringLiteral("Symbols"));
    setFixedSize(3000 / kTwips, 7110 / kTwips);

    m_Picker = new SymbolPicker(this);
    m_Picker->setObjectName(QStringLiteral("Picker"));
    m_Picker->setGeometry(15 / kTwips, 15 / kTwips, 2895 / kTwips, 6630 / kTwips);
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Webdings"));
    font.SetSize(24);
    font.SetCharset(2);
    platform::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(font));
    // Going through ReadProperties rather than SetFont also loads the picker's font list, glyph
    // box and first font choice.
    m_Picker->ReadProperties(bag);

    CommandInsert = new QPushButton(QStringLiteral("Insert"), this);
    CommandInsert->setObjectName(QStringLiteral("CommandInsert"));
    CommandInsert->setGeometry(120 / kTwips, 6690 / kTwips, 2775 / kTwips, 345 / kTwips);
    connect(CommandInsert, &QPushButton::clicked, this, [this] { CommandInsert_Click(); });

    Form_Load();
}

SymbolsWindow::~SymbolsWindow()
{
    Form_Unload();
}

void SymbolsWindow::Form_Load()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Puts the window against the right edge of the primary screen, centred vertically; with
        // no primary screen it stays where it is.
        move(s.left() + s.width() - width(), s.top() + (s.height() - height()) / 2);
    }
    Helpers::SetTopMost(*this, true);
}

void SymbolsWindow::Form_Unload()
{
    // Both closeEvent and the destructor call this, so the flag stops a second call from repeating
    // the cleanup.
    if (m_unloaded) return;
    m_unloaded = true;
    Document::SymbolsShown = false;
    Helpers::SetTopMost(*this, false);
}

void SymbolsWindow::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QWidget::closeEvent(event);
}

void SymbolsWindow::CommandInsert_Click()
{
    int n = 0;
    m_Picker->ExportSymbol(n);
    // ExportSymbol leaves n untouched when no symbol is picked, so the starting 0 ends the insert
    // here.
    if (n <= 0) return;
    const auto count = static_cast<std::size_t>(n);
    std::vector<int> xs(count), ys(count);
    std::vector<unsigned char> types(count);
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        m_Picker->GetPointCoods(i, x, y);
        xs[std::size_t(i)] = x;
        ys[std::size_t(i)] = y;
        types[std::size_t(i)] = m_Picker->GetPointType(i);
    }
    InsertSymbolPath(xs, ys, types, n - 1);
}

QString SymbolsWindow::SymbolPathRecord(const std::vector<int>& xs, const std::vector<int>& ys,
                                     const std::vector<unsigned char>& types, int lastIndex)
{
    // The count is clamped to the shortest vector and to zero: lastIndex 9 with 6 xs gives 6
    // points, and lastIndex -3 gives 0.
    const int n = std::max(0, std::min({lastIndex + 1, int(xs.size()), int(ys.size()), int(types.size())}));
    QString r = QStringLiteral(
        "PolyDraw(PolyDraw( DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(0) FillStyle(0) TextDraw()"
        " TypeDraw(9)"
        " CurrentX(0) CurrentY(0) TypeFill(0) Pattern() Shade(False) Bold(0) Charset(0) Italic(0) Name() Size(0)"
        " Strikethrough(0) Underline(0) Weight(400) Angle(0)"
        "\rTransformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True)");
    r += QStringLiteral(" NumPoints(") + QString::number(n) + QLatin1Char(')');
    for (int i = 0; i < n; ++i) {
        const auto k = std::size_t(i);
        r += QStringLiteral("\r\n    X(") + QString::number(xs[k]) + QStringLiteral(") Y(") + QString::number(ys[k]) +
             QStringLiteral(") P(") + QString::number(types[k]) + QLatin1Char(')');
    }
    r += QStringLiteral("))");
    return r;
}

void SymbolsWindow::InsertSymbolPath(const std::vector<int>& xs, const std::vector<int>& ys,
                                  const std::vector<unsigned char>& types, int lastIndex)
{
    // Straight into the drawing: the user's clipboard stays as it was.
    if (RecordInsertHooks* hooks = RecordInsert::Hooks()) hooks->InsertRecordText(SymbolPathRecord(xs, ys, types, lastIndex));
}
