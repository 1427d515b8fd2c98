// The main window's command surface: the menu tree with its captions,
// shortcuts and start states, the commands behind the items, and the
// buttons of the four toolbars.
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/WebAddresses.h"
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "panels/ImageToolbar.h"
#include "panels/SymbolsWindow.h"
#include "platform/ui/Cursors.h"
#include "services/Helpers.h"
#include "services/WebPages.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Each start state is its own bit, so rows combine them with | and BuildMenus tests each with &:
// Hidden | Disabled is 3, and the item is both hidden and greyed.
enum Flags : unsigned {
    Hidden = 1,
    Disabled = 2,
    Checked = 4,
    Checkable = 8,
};

// One line of the menu tree: its depth (0 a menu on the bar), its name, its
// caption ("-" a separator line), its shortcut and its start state.
struct MenuLine {
    // Rows nest by this number alone: a row belongs to the nearest row above it that is one level
    // shallower. So a row may be at most one level deeper than the row before it.
    int depth;
    // The key under which BuildMenus stores the action in m_Items, and a submenu in m_Menus;
    // commands, toolbar buttons and enable calls all look items up by it.
    const char* name;
    // A '&' marks the access key, and "&&" shows a literal ampersand, as in "Black && White".
    const char* caption;
    // An empty string means no key; anything else is parsed by QKeySequence.
    const char* shortcut;
    // Zero or more Flags joined with |.
    unsigned flags;
};

// Items of an array carry their index in their name: "mnu_Edges3".
const MenuLine kMenuTree[] = {
    {0, "mnuFile", "&File", "", 0},
    {1, "mnuFileNew", "&New", "Ctrl+N", 0},
    {1, "mnuFileOpen", "&Open...", "Ctrl+O", 0},
    {1, "mnuFileOpenSep", "-", "", 0},
    {1, "mnuFileSave", "&Save", "Ctrl+S", Disabled},
    {1, "mnuFileSaveAs", "Save &As...", "Ctrl+A", 0},
    {1, "mnuFileSaveBitmapSep", "-", "", 0},
    {1, "mnuImport", "Import ...", "Ctrl+I", 0},
    {1, "mnuFileSaveBitmap", "Export ...", "Ctrl+E", 0},
    {1, "mnuFileSaveMetafile", "Export &Metafile...", "Ctrl+M", Hidden | Disabled},
    {1, "mnuFilePrintSep", "-", "", 0},
    {1, "mnuprintersetup", "Printer setup", "", 0},
    {1, "mnuprint", "Print", "Ctrl+P", 0},
    {1, "mnuFileExitSep", "-", "", 0},
    {1, "mnuFileExit", "E&xit", "", 0},
    {1, "mnuFileMRU0", "-", "", Hidden},
    {0, "mnuedit", "&Edit", "", 0},
    {1, "mnuEditUndo", "&Undo", "Ctrl+Z", 0},
    {1, "mnuEditRedo", "&Redo", "Ctrl+Y", 0},
    {1, "mnusepcut", "-", "", 0},
    {1, "mnuCut", "Cut", "Ctrl+X", 0},
    {1, "MnuCopy", "Copy", "Ctrl+C", 0},
    {1, "mnupaste", "Paste", "Ctrl+V", 0},
    {1, "mnusepclear", "-", "", 0},
    {1, "mnuclear", "Clear ClipBoard", "", 0},
    {1, "mnusepDel", "-", "", 0},
    {1, "mnuDelete", "Delete", "Del", 0},
    {0, "mnuView", "&View", "", 0},
    {1, "Mnunormal", "Normal", "", Checkable | Checked},
    {1, "mnuSimpleWireframe", "Simple Wireframe", "", Checkable},
    {1, "mnufullscreenpreview", "-", "", 0},
    {1, "mnufullscreen", "Full screen preview", "", Disabled},
    {1, "mnusepSymbol", "-", "", 0},
    {1, "mnuSymbol", "Symbol", "", 0},
    {1, "mnusepform", "-", "", 0},
    {1, "mnuCrossHairs", "Cross Hairs", "", Checkable},
    {1, "mnuRuler", "Rulers", "", Checkable},
    {1, "mnupenform", "Pen form", "", 0},
    {1, "mnufillform", "Fill form", "", 0},
    {1, "mnutransformform", "Transform form", "", 0},
    {1, "mnuObjectPoint", "Object Point", "", Hidden | Disabled},
    {0, "mnuTools", "T&ools", "", Hidden | Disabled},
    {1, "mnuTool1", "Arrrow", "", 0},
    {1, "mnuTool2", "Pointer", "", 0},
    {1, "mnuTool3", "Polyline", "", 0},
    {1, "mnuTool4", "Polygon", "", 0},
    {1, "mnuTool5", "Free Line", "", 0},
    {1, "mnuTool6", "Curve", "", 0},
    {1, "mnuTool7", "Rectangle", "", 0},
    {1, "mnuTool8", "Polygon", "", 0},
    {1, "mnuTool9", "Ellipse", "", 0},
    {0, "mnuText", "&Text", "", 0},
    {1, "mnuedittext", "Edit text", "", 0},
    {1, "mnuexptudetext", "Extrude text", "", Disabled},
    {1, "sepparag", "-", "", 0},
    {1, "mnuConvertparagraph", "Convert paragraph", "", Disabled},
    {1, "mnuConvertarttext", "Convert Art Text", "", Disabled},
    {1, "sepfittext", "-", "", 0},
    {1, "mnufitPath", "Fit Text To Path", "", Disabled},
    {1, "mnufitframe", "Fit Text to Frame", "", Disabled},
    {0, "mnuBitMap", "&Bitmap", "", 0},
    {1, "mnuFilter", "Filter", "Ctrl+F", 0},
    {1, "sepbitmap", "-", "", 0},
    {1, "mnuDefinition", "Definition", "", 0},
    {2, "mnu_Definition1", "Smooth", "", 0},
    {2, "mnu_Definition2", "Blur", "", 0},
    {2, "mnu_Definition3", "Sharpen", "", 0},
    {2, "mnu_Definition4", "Sharpen More", "", 0},
    {2, "mnu_Definition5", "Diffuse", "", 0},
    {2, "mnu_Definition6", "Diffuse More", "", 0},
    {2, "mnu_Definition7", "Pixelize", "", 0},
    {2, "mnu_Definition8", "Rect", "", 0},
    {2, "mnu_Definition9", "Fog", "", 0},
    {1, "mnuEdges", "Edges", "", 0},
    {2, "mnu_Edges1", "Emboss", "", 0},
    {2, "mnu_Edges2", "Emboss More", "", 0},
    {2, "mnu_Edges3", "Engrave", "", 0},
    {2, "mnu_Edges4", "Engrave More", "", 0},
    {2, "mnu_Edges5", "Relief", "", 0},
    {2, "mnu_Edges6", "Edge Enhance", "", 0},
    {2, "mnu_Edges7", "Contour", "", 0},
    {2, "mnu_Edges8", "Connected Contour", "", 0},
    {2, "mnu_Edges9", "Neon", "", 0},
    {2, "mnu_Edges10", "Art", "", 0},
    {2, "mnu_Edges11", "Wave", "", 0},
    {2, "mnu_Edges12", "Crease", "", 0},
    {2, "mnu_Edges13", "Stranges", "", 0},
    {1, "mnuColors", "Colors", "", 0},
    {2, "mnu_Colors1", "GreyScale", "", 0},
    {2, "mnu_Colors2", "Black && White", "", 0},
    {3, "mnu_Colors21", "Nearest Color", "", 0},
    {3, "mnu_Colors22", "Enhanced Diffusion", "", 0},
    {3, "mnu_Colors23", "Ordered Dither", "", 0},
    {3, "mnu_Colors24", "Floyd-Steinberg", "", 0},
    {3, "mnu_Colors25", "Burke", "", 0},
    {3, "mnu_Colors26", "Stucki", "", 0},
    {2, "mnu_Colors3", "Negative", "", 0},
    {2, "mnu_Colors4", "Swap Colors", "", 0},
    {3, "mnu_Colors41", "RGB -> BRG", "", 0},
    {3, "mnu_Colors42", "RGB -> GBR", "", 0},
    {3, "mnu_Colors43", "RGB -> RBG", "", 0},
    {3, "mnu_Colors44", "RGB -> BGR", "", 0},
    {3, "mnu_Colors45", "RGB -> GRB", "", 0},
    {2, "mnu_Colors5", "Aqua", "", 0},
    {2, "mnu_Colors6", "Add Noise", "", 0},
    {2, "mnu_Colors7", "Gamma Correction", "", 0},
    {2, "mnu_Colors8", "Sepia", "", 0},
    {2, "mnu_Colors9", "Ice", "", 0},
    {2, "mnu_Colors10", "Comic", "", 0},
    {1, "mnuIntensity", "Intensity", "", 0},
    {2, "mnu_Intensity1", "Brighter", "Ctrl+Shift+F3", 0},
    {2, "mnu_Intensity2", "Darker", "Ctrl+Shift+F4", 0},
    {2, "mnu_Intensity3", "Increase Contrast", "Ctrl+Shift+F5", 0},
    {2, "mnu_Intensity4", "Decrease Contrast", "Ctrl+Shift+F6", 0},
    {2, "mnu_Intensity5", "Dilate", "", 0},
    {2, "mnu_Intensity6", "Erode", "", 0},
    {2, "mnu_Intensity7", "Contrast Stretch", "", 0},
    {2, "mnu_Intensity8", "Increase Saturation", "Ctrl+Shift+F11", 0},
    {2, "mnu_Intensity9", "Decrease Saturation", "Ctrl+Shift+F12", 0},
    {1, "mnuOther", "Effect", "", 0},
    {2, "mnu_Other1", "Grid 3d ", "", 0},
    {2, "mnu_Other2", "Mirror Right to Left ", "", 0},
    {2, "mnu_Other3", "Mirror Left to Right", "", 0},
    {2, "mnu_Other4", "Mirror Down to Top", "", 0},
    {2, "mnu_Other5", "Mirror Top to Down", "", 0},
    {0, "mnuArrange", "&Arrange", "", 0},
    {1, "mnutransform", "&Transform", "", 0},
    {2, "mnuMove", "&Position", "Ctrl+F5", 0},
    {2, "mnuTransformRotate", "&Rotate", "Ctrl+F6", 0},
    {2, "mnuTransformScale", "&Scale", "Ctrl+F7", 0},
    {2, "mnuskew", "S&kew", "Ctrl+F8", 0},
    {2, "mnuReflect", "&Mirror", "Ctrl+F9", 0},
    {1, "mnuTransformClear", "&Clear Transformations", "", 0},
    {1, "mnusepSelectAll", "-", "", 0},
    {1, "mnuselectall", "Select All", "Shift+F1", 0},
    {1, "mnuunselectall", "UnSelect all", "Shift+F2", 0},
    {1, "mnuSepBringFront", "-", "", 0},
    // Ctrl+F1 zooms to the current shape when it is released; one key, one command.
    {1, "mnuArrangeSendToFront", "&Bring To Front", "", Disabled},
    {1, "mnuArrangeSendToForward", "&Bring To Forward", "Ctrl+F2", Disabled},
    {1, "mnuArrangeSendToBackward", "&Send To Backward", "Ctrl+F3", Disabled},
    {1, "mnuArrangeSendToBack", "&Send To Back", "Ctrl+F4", Disabled},
    {1, "mnusepLock", "-", "", 0},
    {1, "mnuLock", "Lock Object", "", Disabled},
    {1, "mnuunloackobject", "Unlock Object", "", Disabled},
    {1, "mnuUnlockAllObject", "Unlock All Object", "", Disabled},
    {0, "mnuHelp", "Help", "", 0},
    {1, "mnudownload", "Download", "", 0},
    {2, "mnuDownLoad11", "Texture 1", "", 0},
    {2, "mnuDownLoad12", "Texture 2", "", 0},
    {2, "mnuDownLoad13", "Texture 3", "", 0},
    {2, "mnuDownLoad14", "Fonts-Symbols 1", "", 0},
    {2, "mnuDownLoad15", "Fonts-Symbols 2", "", 0},
    {2, "mnuDownLoad16", "Fonts-Symbols 3", "", 0},
    {1, "sephelp", "-", "", 0},
    {1, "mnuabout", "About", "F1", 0},
    {0, "gfd", "More Free Software", "", 0},
};

// The items the main toolbar's buttons run, button 1 first.
const char* const kToolbar1Items[] = {"mnuFileNew",  "mnuFileOpen", "mnuFileSave", "mnuFileSaveBitmap",
                                      "mnuprint",    "mnuCut",      "MnuCopy",     "mnupaste",
                                      "mnuEditUndo", "mnuEditRedo", "mnuDelete",   "mnuSymbol",
                                      "mnupenform",  "mnufillform", "mnutransformform"};

} // namespace

// Looks the action up by its tree name, or by a name ShowRecentFiles added later, such as
// "mnuFileMRU2".
QAction* MainWindow::MenuItem(const QString& name) const
{
    return m_Items.value(name);
}

// A name with no item is passed over, so callers need not check that the item exists.
void MainWindow::EnableItem(const QString& name, bool on)
{
    if (QAction* item = m_Items.value(name)) item->setEnabled(on);
}

// The guard is a local of this call, so the busy cursor covers exactly the time the command runs.
void MainWindow::Busy(const std::function<void()>& command)
{
    platform::HourglassGuard busy;
    command();
}

// Builds the whole menu bar from kMenuTree in one pass and stores every item by name. It then
// wires toolbar-shared items to commit a held shape, wires each command through `on`, and lets the
// bitmap and export builders attach theirs. Those builders find their items by name, so they run
// last.
void MainWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    std::vector<QMenu*> parents; // the open menu at each depth
    const int n = int(std::size(kMenuTree));
    for (int i = 0; i < n; ++i) {
        const MenuLine& m = kMenuTree[i];
        const QString name = QString::fromLatin1(m.name);
        const QString caption = QString::fromLatin1(m.caption);
        // A row opens a submenu exactly when the next row is deeper. For example, "mnu_Colors2"
        // (depth 2) is followed by "mnu_Colors21" (depth 3), so it becomes a submenu. "gfd", the
        // last row, has nothing after it and becomes a plain action on the bar.
        const bool hasChildren = i + 1 < n && kMenuTree[i + 1].depth > m.depth;
        // Trimming to the row's depth drops every menu at its level or deeper, so back() is the
        // parent one level up. At "mnu_Colors3" (depth 2), after "mnu_Colors26" (depth 3), the
        // list keeps [mnuBitMap, mnuColors], and the item goes into Colors.
        parents.resize(size_t(m.depth));
        QAction* item = nullptr;
        if (hasChildren) {
            QMenu* menu = m.depth == 0 ? bar->addMenu(caption) : parents.back()->addMenu(caption);
            menu->setObjectName(name);
            m_Menus.insert(name, menu);
            parents.push_back(menu);
            // A submenu is stored as its menu action, so the flags and visibility set below apply
            // to its entry. Hiding "mnuTools" this way hides the whole menu.
            item = menu->menuAction();
        } else if (m.depth == 0) {
            // A top-level row with no children becomes a command placed directly on the bar.
            item = bar->addAction(caption);
        } else if (caption == QLatin1String("-")) {
            // Separators are stored by name like any item, which is how ShowRecentFiles can later
            // show the hidden "mnuFileMRU0" line above the recent files.
            item = parents.back()->addSeparator();
        } else {
            item = parents.back()->addAction(caption);
        }
        item->setObjectName(name);
        // Rows with an empty shortcut get no key at all.
        if (*m.shortcut) item->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
        // Start states come only from the row's flags. For example, "Mnunormal" (Checkable |
        // Checked) starts ticked, and "mnuFileSaveMetafile" (Hidden | Disabled) starts invisible
        // and greyed.
        item->setCheckable((m.flags & Checkable) != 0);
        item->setChecked((m.flags & Checked) != 0);
        item->setVisible((m.flags & Hidden) == 0);
        item->setEnabled((m.flags & Disabled) == 0);
        m_Items.insert(name, item);
    }

    // A shape still held by its drawing tool is committed before any command
    // a toolbar button also runs, as the button does: from the menu or its
    // key, Undo would otherwise drop it and step back over the shape before,
    // and New would not ask to keep it. Connected first, so it runs first.
    for (const char* name : kToolbar1Items)
        connect(m_Items.value(QString::fromLatin1(name)), &QAction::triggered, this, [this] {
            // While an effect runs, even the commit is skipped, just as the command itself is.
            if (!m_EffectRunning) CommitHeldShape();
        });

    // Each command is kept by its item's name, so that toolbar buttons run
    // the same command as their menu items.
    auto on = [this](const char* name, std::function<void()> handler) {
        const QString key = QString::fromLatin1(name);
        // Stored by name so that editToolbar_ButtonClick can run the same handler without going
        // through the action, even while the action is greyed.
        m_Commands.insert(key, handler);
        // While an effect runs, nothing else may touch the drawing.
        connect(m_Items.value(key), &QAction::triggered, this, [this, handler] {
            if (!m_EffectRunning) handler();
        });
    };
    on("mnuFileNew", [this] { mnuFileNew_Click(); });
    on("mnuFileOpen", [this] { mnuFileOpen_Click(); });
    on("mnuFileSave", [this] { mnuFileSave_Click(); });
    on("mnuFileSaveAs", [this] { mnuFileSaveAs_Click(); });
    on("mnuFileExit", [this] { close(); });
    // Save stays greyed on a drawing without a name, and a greyed item's key
    // does nothing; yet Ctrl+S must run Save As then, as the Save button
    // does. A key of the window's own takes over exactly while the item is
    // greyed, so that the two never claim the key at the same time.
    QAction* save = m_Items.value(QStringLiteral("mnuFileSave"));
    // Parented to the window, this key stays usable while the Save item is greyed, and it is
    // deleted along with the window.
    auto* saveKey = new QShortcut(save->shortcut(), this);
    saveKey->setObjectName(QStringLiteral("mnuFileSaveKey"));
    // Save starts greyed (Disabled in the tree), so this key starts enabled. From then on the two
    // always take opposite states.
    saveKey->setEnabled(!save->isEnabled());
    connect(save, &QAction::enabledChanged, saveKey, [saveKey](bool on) { saveKey->setEnabled(!on); });
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_EffectRunning) return;
        // The key does not trigger the Save action, so the commit hook wired to that action never
        // runs; the held shape is committed here instead.
        CommitHeldShape();
        mnuFileSave_Click();
    });
    // Undo and Redo manage their own snapshots and busy cursor, so they are not wrapped in Busy.
    on("mnuEditUndo", [this] { UndoStep(); });
    on("mnuEditRedo", [this] { RedoStep(); });
    // The clipboard and delete commands run under a busy cursor.
    on("mnuCut", [this] { Busy([this] { TheCanvas->CutObject(); }); });
    on("MnuCopy", [this] { Busy([this] { TheCanvas->CopyObject(); }); });
    on("mnupaste", [this] { Busy([this] { TheCanvas->PasteObject(); }); });
    on("mnuclear", [this] { Busy([this] { TheCanvas->ClearObject(); }); });
    on("mnuDelete", [this] { Busy([this] { TheCanvas->DelObject(); }); });
    // mnuedit_Click runs every time the Edit menu is about to open, not when an item is chosen.
    connect(m_Menus.value(QStringLiteral("mnuedit")), &QMenu::aboutToShow, this, &MainWindow::mnuedit_Click);

    // The two view items act as a pair: SetWireframe ticks one and unticks the other.
    on("Mnunormal", [this] { SetWireframe(false); });
    on("mnuSimpleWireframe", [this] { SetWireframe(true); });
    on("mnuSymbol", [this] { mnuSymbol_Click(); });
    // The tick is read back from the canvas after toggling it, so the menu always shows the canvas
    // state, whatever Qt's own toggle did to the check.
    on("mnuCrossHairs", [this] {
        TheCanvas->SetCrossMouse(!TheCanvas->CrossMouse());
        m_Items.value(QStringLiteral("mnuCrossHairs"))->setChecked(TheCanvas->CrossMouse());
    });
    on("mnuRuler", [this] {
        TheCanvas->SetDrawRuler(!TheCanvas->DrawRuler());
        m_Items.value(QStringLiteral("mnuRuler"))->setChecked(TheCanvas->DrawRuler());
    });
    on("mnupenform", [this] { Open_Form(12); });
    on("mnufillform", [this] { Open_Form(13); });
    // The transform form and the Position item open the same transform page, 0. The Arrange items
    // below open pages 0 to 4.
    on("mnutransformform", [this] { TheCanvas->ViewTransform(0); });
    on("mnuMove", [this] { TheCanvas->ViewTransform(0); });
    on("mnuTransformRotate", [this] { TheCanvas->ViewTransform(1); });
    on("mnuTransformScale", [this] { TheCanvas->ViewTransform(2); });
    on("mnuskew", [this] { TheCanvas->ViewTransform(3); });
    on("mnuReflect", [this] { TheCanvas->ViewTransform(4); });
    on("mnuedittext", [this] { TheCanvas->EditText(); });
    on("mnuObjectPoint", [this] { TheCanvas->SetShowObjectPoint(true); });

    on("mnuTransformClear", [this] { TheCanvas->ClearTransform(); });
    // The arrange toolbar's first two buttons do the same.
    on("mnuselectall", [this] { SelectAllShapes(true); });
    on("mnuunselectall", [this] { SelectAllShapes(false); });
    // The order codes are: front 0, back 1, forward 2, backward 3. Menu rows run front, forward,
    // backward, back, so they pass 0, 2, 3, 1. Arrange buttons 3 to 6 pass them in numeric order.
    on("mnuArrangeSendToFront", [this] { Busy([this] { TheCanvas->SetObjectOrder(0); }); });
    on("mnuArrangeSendToForward", [this] { Busy([this] { TheCanvas->SetObjectOrder(2); }); });
    on("mnuArrangeSendToBackward", [this] { Busy([this] { TheCanvas->SetObjectOrder(3); }); });
    on("mnuArrangeSendToBack", [this] { Busy([this] { TheCanvas->SetObjectOrder(1); }); });

    // These six items (mnuDownLoad11 to 16) are connected directly, not through `on`. They get no
    // m_Commands entry and no m_EffectRunning check, and open download page i through the shell.
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("mnuDownLoad1%1").arg(i);
        connect(m_Items.value(name), &QAction::triggered, this,
                [i] { Helpers::ShellOpen(WebAddresses::DownloadPage(i), 5); });
    }
    on("mnuabout", [this] { mnuabout_Click(); });
    on("gfd", [] { WebPages::OpenURL(WebAddresses::MakerSite()); });
    // These two look up items already built above, so they must come after the tree loop.
    BuildBitmapCommands();
    BuildExportCommands();
}

// ---------------------------------------------------------------- view commands

void MainWindow::SetWireframe(bool on)
{
    // Sets the global draw mode, then the pair of ticks, then redraws so the change shows at once.
    Document::Wireframe = on;
    m_Items.value(QStringLiteral("Mnunormal"))->setChecked(!on);
    m_Items.value(QStringLiteral("mnuSimpleWireframe"))->setChecked(on);
    TheCanvas->Redraw();
}

void MainWindow::SelectAllShapes(bool select)
{
    // Only the canvas selection changes; the menus follow through
    // TheCanvas_EnableMenusForSelection below.
    if (select)
        TheCanvas->SelectAllObject();
    else
        TheCanvas->UnSelectAllObject();
    // The canvas raises no event for these; the commands that need a
    // selection come on or go off here.
    TheCanvas_EnableMenusForSelection();
}

void MainWindow::mnuSymbol_Click()
{
    // The flag is set on every call, whether or not the window already exists.
    Document::SymbolsShown = true;
    // The window is made only once, as a top-level window with no parent. Later calls just show it
    // and bring it to the front.
    if (!m_Symbols) {
        m_Symbols = new SymbolsWindow(nullptr);
        m_Symbols->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_Symbols->show();
    m_Symbols->raise();
    m_Symbols->activateWindow();
}

void MainWindow::mnuabout_Click()
{
    // The box lives only for this call.
    AboutBox about(this);
    about.ShowForm(true);
}

// Forwards the index straight to the canvas as a tool number; the pen and fill form items use 12
// and 13.
void MainWindow::Open_Form(short index)
{
    TheCanvas->SelectTool(index);
}

void MainWindow::SelectArrowTool()
{
    // Presses the first draw toolbar button and selects tool 1 on the canvas, so the toolbar and
    // the canvas agree.
    drawToolbar->CheckButton(1, true);
    TheCanvas->SelectTool(1);
}

// ---------------------------------------------------------------- toolbars

void MainWindow::CommitHeldShape(short pressedTool)
{
    // The commit returns to the arrow; a tool button the click has pressed
    // stays pressed.
    const bool pressed = pressedTool > 0 && drawToolbar->IsButtonChecked(pressedTool);
    // Committing the shape returns the toolbar to the arrow, so the pressed state read before the
    // commit is restored after it.
    TheCanvas->FinishToolShape();
    if (pressed) drawToolbar->CheckButton(pressedTool, true);
}

void MainWindow::drawToolbar_ButtonClick(int Index)
{
    // While an effect runs, nothing else may touch the drawing or the view.
    if (m_EffectRunning) return;
    // Passing the index keeps the clicked button pressed through the commit.
    CommitHeldShape(short(Index));
    TheCanvas->SelectTool(short(Index));
    const QString tip = drawToolbar->GetTooltip(short(Index));
    // Pen and Fill buttons open a form and then hand back to the arrow. They are recognised by
    // tooltip text, so renaming those tips changes this behaviour.
    if (tip == QLatin1String("Pen") || tip == QLatin1String("Fill")) SelectArrowTool();
}

void MainWindow::editToolbar_ButtonClick(int Index)
{
    // Buttons are numbered from 1 into kToolbar1Items; any other index does nothing. Button 9 is
    // "mnuEditUndo" and 10 is "mnuEditRedo", matching the buttons EnableUndoRedo switches.
    if (Index < 1 || Index > int(std::size(kToolbar1Items))) return;
    const QString name = QString::fromLatin1(kToolbar1Items[Index - 1]);
    if (m_EffectRunning) return;
    CommitHeldShape();
    // The button runs the item's command even while the item itself is off
    // (Save on a drawing without a name runs Save As).
    if (const auto command = m_Commands.value(name)) command();
}

void MainWindow::arrangeToolbar_ButtonClick(int Index)
{
    if (m_EffectRunning) return;
    CommitHeldShape();
    // Buttons 1 and 2 select and unselect all. Buttons 3 to 6 pass order codes 0 to 3. Button 7
    // flips the lock state the canvas reports. Any other index only commits the held shape.
    switch (Index) {
    case 1: SelectAllShapes(true); break;
    case 2: SelectAllShapes(false); break;
    case 3: TheCanvas->SetObjectOrder(0); break;
    case 4: TheCanvas->SetObjectOrder(1); break;
    case 5: TheCanvas->SetObjectOrder(2); break;
    case 6: TheCanvas->SetObjectOrder(3); break;
    case 7: TheCanvas->SetLockObject(!TheCanvas->LockObject()); break;
    default: break;
    }
}

void MainWindow::zoomToolbar_ButtonClick(int Index)
{
    if (m_EffectRunning) return;
    CommitHeldShape();
    switch (Index) {
    // Buttons 1 and 9 pick canvas tools. Buttons 2 to 5 change the scale: fit to page, ×0.9 to
    // zoom out, ×1.1 to zoom in, and fit the current shape.
    case 1: TheCanvas->SelectTool(19); break;
    case 2: TheCanvas->SetScaleFull(); break;
    case 3: TheCanvas->SetScaleFactor(0.9f); break;
    case 4: TheCanvas->SetScaleFactor(1.1f); break;
    case 5: TheCanvas->SetScaleObject(); break;
    // Button 6 leaves without refreshing the zoom display.
    case 6: return;
    case 9: TheCanvas->SelectTool(18); break;
    default: break;
    }
    // Reached for every other index, unknown ones included, so the zoom display is refreshed after
    // each scale change.
    ShowZoom();
}
