// The main window's controls, its one-time set-up, the start counter, the
// layout on resize, the zoom keys and closing.
#include "app/MainWindow.h"

#include "app/ColorSwatch.h"
#include "app/ToolbarImages.h"
#include "app/SplashWindow.h"
#include "app/WebAddresses.h"
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "panels/ColorPalette.h"
#include "panels/SymbolsWindow.h"
#include "panels/ImageToolbar.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Picture.h"
#include "platform/print/Printer.h"
#include "platform/rt/Conversions.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Time.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/KeyboardHome.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Surface.h"
#include "services/Helpers.h"
#include "services/WebPages.h"
#include "services/FileAssociation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

namespace {

constexpr int kTwips = platform::sys::kTwipsPerPixel;
// Design heights and widths of the docked controls, in twips.
constexpr int kCoolBarHeight = 810;
constexpr int kPaletteWidth = 405;
constexpr int kColourStripHeight = 555;
constexpr int kStatusBarHeight = 585;
// The canvas never gets smaller than this, in twips.
constexpr int kSmallestCanvas = 3000;

int px(int twips)
{
    return twips / kTwips;
}

// A stored setting as a Boolean text; anything else counts as False.
bool storedFlag(const QString& section, const QString& key)
{
    return platform::sys::Settings::get(section, key, QStringLiteral("False")).trimmed().compare(
               QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quorvel "));
    setWindowIcon(ToolbarImages::ProgramIcon());
    resize(px(10875), px(8520));
    BuildControls();
    BuildMenus();
    Document::SetMainWindowHooks(this);
    // The window sees every key before the control that has the focus.
    m_KeyPreview = std::make_unique<platform::KeyPreview>(this);
    connect(m_KeyPreview.get(), &platform::KeyPreview::KeyUp, this, &MainWindow::Form_KeyUp);
}

MainWindow::~MainWindow()
{
    // The zoom box reports a choice when it loses the focus as the window
    // goes, after this window is no longer whole.
    if (ComboZoom) ComboZoom->disconnect(this);
    if (Document::MainWindow() == this) Document::SetMainWindowHooks(nullptr);
    if (m_Symbols) delete m_Symbols.data();
}

void MainWindow::BuildControls()
{
    m_Central = new QWidget(this);
    m_Central->setObjectName(QStringLiteral("MainWindowClient"));
    setCentralWidget(m_Central);
    m_Central->installEventFilter(this);

    CoolBar = new QWidget(m_Central);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
    editToolbar = new ImageToolbar(CoolBar);
    editToolbar->setObjectName(QStringLiteral("editToolbar"));
    zoomToolbar = new ImageToolbar(CoolBar);
    zoomToolbar->setObjectName(QStringLiteral("zoomToolbar"));
    arrangeToolbar = new ImageToolbar(CoolBar);
    arrangeToolbar->setObjectName(QStringLiteral("arrangeToolbar"));
    drawToolbar = new ImageToolbar(m_Central);
    drawToolbar->setObjectName(QStringLiteral("drawToolbar"));

    ComboZoom = new QComboBox(zoomToolbar);
    ComboZoom->setObjectName(QStringLiteral("ComboZoom"));
    ComboZoom->setEditable(true);
    ComboZoom->setInsertPolicy(QComboBox::NoInsert);
    ComboZoom->setEditText(QStringLiteral("ComboZoom"));
    // A typed value is taken as typed: "5" must not become "50 %".
    ComboZoom->setCompleter(nullptr);
    // The box, not its text field, has the keyboard focus and gets the keys.
    ComboZoom->installEventFilter(this);

    TheCanvas = new DrawControl(m_Central);
    TheCanvas->setObjectName(QStringLiteral("Canvas"));
    platform::PropertyBag stored;
    stored.WriteProperty(QStringLiteral("ShowCanvasSize"), true, false);
    TheCanvas->ReadProperties(stored);

    ColorStrip = new ColorPalette(m_Central);
    ColorStrip->setObjectName(QStringLiteral("ColorStrip"));
    // A colour picked while a drawing tool is armed is for the shape it
    // draws: the click must leave the tool drawing.
    TheCanvas->AddStyleControl(ColorStrip);

    StatusLine = new platform::StatusBar(m_Central);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->AddPanel(5700);
    StatusLine->AddPanel(2000);
    StatusLine->SetPanelToolTip(2, QStringLiteral("Mouse Position"));
    StatusLine->AddPanel(2000);
    StatusLine->SetPanelToolTip(3, QStringLiteral("Object measurement"));
    StatusLine->AddPanel(2000);
    StatusLine->AddPanel(1440);
    StatusLine->AddPanel(1000, platform::StatusBar::Style::Time);

    Swatch = new ColorSwatch(m_Central);
    Swatch->setObjectName(QStringLiteral("Swatch"));
    Swatch->InitProperties();
    Swatch->SetColorFill(0xFFFFFF);
    Swatch->SetColorBorder(0);
    Swatch->hide();

    // The canvas's events.
    connect(TheCanvas, &DrawControl::MouseMove, this, &MainWindow::TheCanvas_MouseMove);
    connect(TheCanvas, &DrawControl::SetDirty, this, &MainWindow::TheCanvas_SetDirty);
    connect(TheCanvas, &DrawControl::EnableMenusForSelection, this, &MainWindow::TheCanvas_EnableMenusForSelection);
    connect(TheCanvas, &DrawControl::ColorSelected, this, &MainWindow::TheCanvas_ColorSelected);
    connect(TheCanvas, &DrawControl::MsgControl, this, &MainWindow::TheCanvas_MsgControl);
    connect(TheCanvas, &DrawControl::EnableMenuText, this, &MainWindow::TheCanvas_EnableMenuText);
    connect(TheCanvas, &DrawControl::EnableMenuBitMap, this, &MainWindow::TheCanvas_EnableMenuBitMap);
    connect(TheCanvas, &DrawControl::ZoomChange, this, &MainWindow::TheCanvas_ZoomChange);
    connect(TheCanvas, &DrawControl::SizeCanvas, this, &MainWindow::TheCanvas_SizeCanvas);
    connect(ColorStrip, &ColorPalette::ColorSelected, this, &MainWindow::ColorStrip_ColorSelected);
    connect(ColorStrip, &ColorPalette::ColorOver, this, &MainWindow::ColorStrip_ColorOver);
    connect(ComboZoom, qOverload<int>(&QComboBox::activated), this, &MainWindow::ComboZoom_Click);
    connect(drawToolbar, &ImageToolbar::ButtonClick, this, [this](int i, short, int, int) { drawToolbar_ButtonClick(i); });
    connect(editToolbar, &ImageToolbar::ButtonClick, this, [this](int i, short, int, int) { editToolbar_ButtonClick(i); });
    connect(arrangeToolbar, &ImageToolbar::ButtonClick, this, [this](int i, short, int, int) { arrangeToolbar_ButtonClick(i); });
    connect(zoomToolbar, &ImageToolbar::ButtonClick, this, [this](int i, short, int, int) { zoomToolbar_ButtonClick(i); });
}

// ---------------------------------------------------------------- load

void MainWindow::Form_Load(const QString& commandLine)
{
    SetupMainWindow();
    // The whole command line names the drawing; a path in quotation marks
    // (as the desktop passes it) is taken without them.
    QString path = commandLine.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) path = path.mid(1, path.size() - 2);
    // A path relative to the folder the program was started in is made whole,
    // so that the recent-files list finds the drawing again from anywhere.
    if (!path.isEmpty() && Helpers::FileExists(path)) {
        const QFileInfo file(path);
        OpenDraw(file.absoluteFilePath(), file.fileName());
    }
    showMaximized();
    // The keyboard comes to the window as it opens, and back to it after each
    // dialog, also where no window manager gives it.
    new platform::KeyboardHome(this);
    activateWindow();
    // The keys are for the drawing from the start: left to itself the window
    // would give them to the zoom box, whose text field takes Delete and the
    // Ctrl keys of the menus.
    TheCanvas->PicCanvas()->setFocus(Qt::OtherFocusReason);
    Helpers::Delay(1000);
    LaunchCounter();
}

void MainWindow::SetupMainWindow()
{
    // A stored unit the program does not offer counts as pixels.
    bool ok = false;
    const int unit = platform::sys::Settings::get(QStringLiteral("Main"), QStringLiteral("ScaleMode"), QStringLiteral("3"))
                         .trimmed()
                         .toInt(&ok);
    Document::UnitScaleMode = short(ok && (unit == 3 || unit == 5 || unit == 6) ? unit : 3);

    ComboZoom->clear();
    for (const char* z : {"10 %", "25 %", "50 %", "100 %", "150 %", "200 %", "400 %"})
        ComboZoom->addItem(QString::fromLatin1(z));

    short button = 1;
    int colour = 0xFFFFFF;
    ColorStrip_ColorSelected(button, colour);
    button = 2;
    colour = 0;
    ColorStrip_ColorSelected(button, colour);

    // The strips' background is the toolbars' transparent colour.
    const int mask = ToolbarImages::Background;
    using platform::gdi::Picture;
    drawToolbar->SetBarOrientation(1);
    drawToolbar->BuildToolbar(Picture::fromImage(ToolbarImages::PicTools()), mask, 16, QStringLiteral("OOOOOOOOOOOOO"));
    drawToolbar->SetTooltips(QStringLiteral(
        "Arrow|Point|Polyline|FreePolygon|Free Line|Calligraphy|Curve|RectAngle|Polygon|Ellipse|Text Art|Pen|Fill"));
    drawToolbar->CheckButton(1, true);

    arrangeToolbar->SetBarOrientation(0);
    arrangeToolbar->BuildToolbar(Picture::fromImage(ToolbarImages::PicArrangeToolbar()), mask, 16, QStringLiteral("NN|NNNN|C|NN"));
    arrangeToolbar->SetTooltips(QStringLiteral(
        "Select all|UnselectAll|Bring to front|Send to back|Bring Forward|Send Backward|Lock|Group|Ungroup"));
    for (short i : {3, 4, 5, 6, 8}) arrangeToolbar->EnableButton(i, false);

    editToolbar->SetBarOrientation(0);
    editToolbar->BuildToolbar(Picture::fromImage(ToolbarImages::PicEditToolbar()), mask, 16,
                               QStringLiteral("NNNNN|NNN|NN|N|NNNN"));
    editToolbar->SetTooltips(QStringLiteral("New draw|Open draw|Save draw|Export draw|Print|Cut|Copy|Paste|Undo|Redo|"
                                             "Delete|Symbol|Pen|Fill|Transforming"));
    for (short i = 6; i <= 11; ++i) editToolbar->EnableButton(i, false);

    zoomToolbar->SetBarOrientation(0);
    zoomToolbar->BuildToolbar(Picture::fromImage(ToolbarImages::PicZoomToolbar()), mask, 16, QStringLiteral("NNNNNNNNN"));
    zoomToolbar->SetTooltips(QStringLiteral("Zoom Windows|Zoom All|Zoom (-)|Zoom (+)|Zoom object (Ctl+F1)||||Pan"));
    arrangeToolbar->EnableButton(8, false);
    arrangeToolbar->EnableButton(9, false);
    // Buttons whose commands the program does not have yet stay off.
    TheCanvas_EnableMenusForSelection();

    CheckFileAssociation();

    m_Items.value(QStringLiteral("mnuText"))->setEnabled(false);
    m_Items.value(QStringLiteral("mnuBitMap"))->setEnabled(false);

    LoadRecentFiles();
    // No printer: portrait.
    const short orientation = platform::Printer::current().Orientation();
    Document::PrinterOrientation = orientation == 2 ? short(2) : short(1);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int w = std::max(px(kSmallestCanvas), area.width() - px(1000));
        const int h = std::max(px(kSmallestCanvas), area.height() - px(1000));
        resize(w, h);
        move(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2);
    }

    TheCanvas->SetCrossMouse(storedFlag(QStringLiteral("MOUSE"), QStringLiteral("CROSS")));
    m_Items.value(QStringLiteral("mnuCrossHairs"))->setChecked(TheCanvas->CrossMouse());
    TheCanvas->SetDrawRuler(storedFlag(QStringLiteral("DRAWCONTROL"), QStringLiteral("DrawRuler")));
    m_Items.value(QStringLiteral("mnuRuler"))->setChecked(TheCanvas->DrawRuler());

    // The canvas starts with the arrow tool, as the pressed palette button shows.
    TheCanvas->SelectTool(1);
    m_SetUp = true;
    LayOut();
}

void MainWindow::CheckFileAssociation()
{
    FileAssociation reg;
    QString key = QStringLiteral("HKEY_CLASSES_ROOT\\.qrvl");
    QString entry;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() || !QFileInfo(program).isFile()) return;
    if (reg.GetBinaryValue(key, entry) != QFileInfo(program).fileName())
        reg.Register(QStringLiteral(".qrvl"), QStringLiteral("Quorvel"), program, true, program);
}

void MainWindow::LaunchCounter()
{
    const QString file = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("sat.txt"));
    QFile in(file);
    // No counter file (or one that cannot be read): nothing is asked or written.
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray all = in.read(4096);
    in.close();
    if (all.isEmpty()) return;
    QByteArray line = all;
    const int end = line.indexOf('\n');
    if (end >= 0) line.truncate(end);
    if (line.endsWith('\r')) line.chop(1);

    QByteArray next;
    if (line == " 9 ") {
        // The splash window must not stand over the question.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<SplashWindow*>(top)) splash->close();
        const int answer = platform::Prompter::instance().msgBox(
            QStringLiteral("Check for Update?"), platform::mb::YesNo + platform::mb::Question, QStringLiteral("Update"));
        if (answer == platform::mb::Yes) WebPages::OpenURL(WebAddresses::ProductPage());
        next = "1";
    } else {
        // A first line that is no number starts counting again.
        const double n = platform::rt::val(QString::fromLatin1(line));
        next = (QStringLiteral(" %1 ").arg(qint64(std::clamp(n, 0.0, 1e9)) + 1)).toLatin1();
    }
    // A count that cannot be written is let go; the old one stays whole.
    platform::sys::replaceFile(file, next + "\r\n");
}

// ---------------------------------------------------------------- layout, keys, closing

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Children send events while they are being made, before the window is complete.
    if (!StatusLine) return QMainWindow::eventFilter(watched, event);
    if (watched == m_Central && event->type() == QEvent::Resize) {
        LayOut();
    } else if (watched == ComboZoom && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ComboZoom_KeyUp(13);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::LayOut()
{
    const int W = m_Central->width(), H = m_Central->height();
    const int cool = px(kCoolBarHeight), palette = px(kPaletteWidth);
    const int strip = px(kColourStripHeight), status = px(kStatusBarHeight);

    CoolBar->setGeometry(0, 0, W, cool);
    // Band 1 on the first row, bands 2 and 3 side by side on the second.
    const int row = cool / 2;
    editToolbar->move(8, (row - editToolbar->height()) / 2);
    zoomToolbar->move(8, row + (row - zoomToolbar->height()) / 2);
    arrangeToolbar->move(8 + std::max(px(3195), zoomToolbar->width()) + 12, row + (row - arrangeToolbar->height()) / 2);
    ComboZoom->setGeometry(px(1755), px(15), px(960), px(315));
    ComboZoom->raise();

    drawToolbar->move(1, cool + 2);
    StatusLine->setGeometry(0, H - status, W, status);

    const int w = std::max(W - palette, px(kSmallestCanvas));
    const int h = std::max(H - status - cool, px(kSmallestCanvas));
    ColorStrip->setGeometry(palette, cool + h - strip, w, strip);
    TheCanvas->setGeometry(palette, cool, w, h - strip);
}

void MainWindow::Form_KeyUp(short& KeyCode, short Shift)
{
    if (KeyCode == 107)
        zoomToolbar_ButtonClick(4);
    else if (KeyCode == 109)
        zoomToolbar_ButtonClick(3);
    else if (KeyCode == 112 && (Shift & 2))
        zoomToolbar_ButtonClick(5);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !Document::SymbolsShown || !m_Symbols) return;
    // The symbols window goes with the main window and comes back with it.
    if (isMinimized())
        m_Symbols->hide();
    else
        m_Symbols->show();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A shape its drawing tool still holds is a change like any other: it
    // goes into the drawing before the question, as for New and Save.
    if (!m_EffectRunning) CommitHeldShape();
    const bool go = QuerySaveChanges();
    if (Document::SymbolsShown && m_Symbols) m_Symbols->close();
    if (!go) {
        event->ignore();
        return;
    }
    // Only our own shapes leave the clipboard; what the user copied elsewhere stays.
    const QString own = TheCanvas->OwnClipboardText();
    if (!own.isEmpty() && platform::sys::Clipboard::text() == own) platform::sys::Clipboard::clear();
    event->accept();
}
