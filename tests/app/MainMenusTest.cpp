// The main window's command surface: the menu tree as it starts, the view,
// arrange and help commands, the four toolbars clicked with the mouse, the
// zoom keys, and which items and buttons are on after drawing, selecting,
// undo and redo.
#include "MainWindowFixture.h"

#include "app/AboutBox.h"
#include "app/WebAddresses.h"

#include <QLabel>
#include <QSet>
#include <QUrl>
#include <cmath>

using namespace mainwindowtest;

namespace {

// One action of the menu tree as the test sees it. The defaulted == compares every field, so any
// difference in name, caption, shortcut or state fails the row.
struct MenuRow {
    int depth;
    QString name;
    QString caption; // "-" for a separator line
    QString shortcut;
    // Letters are always added in the order H, D, C. For example "HD" means hidden and disabled.
    QString state; // "H" hidden, "D" disabled, "C" checked
    bool operator==(const MenuRow&) const = default;
};

// Lets GoogleTest print a row in a failure message instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const MenuRow& r)
{
    return os << r.depth << ' ' << r.name.toStdString() << " \"" << r.caption.toStdString() << "\" "
              << r.shortcut.toStdString() << " [" << r.state.toStdString() << ']';
}

// Walks the tree depth first, writing an action's row before the rows of its submenu at depth + 1.
// This is the same order expectedTree lists them in.
void walk(const QList<QAction*>& actions, int depth, std::vector<MenuRow>& out)
{
    for (QAction* a : actions) {
        QString state;
        if (!a->isVisible()) state += u'H';
        if (!a->isEnabled()) state += u'D';
        if (a->isChecked()) state += u'C';
        // A separator is shown as "-" whatever its text is. Shortcuts are written in portable form
        // so they read like "Ctrl+N" in any locale.
        out.push_back({depth, a->objectName(), a->isSeparator() ? QStringLiteral("-") : a->text(),
                       a->shortcut().toString(QKeySequence::PortableText), state});
        if (a->menu()) walk(a->menu()->actions(), depth + 1, out);
    }
}

// Items of an array: name + index, with their captions and one state.
void array(std::vector<MenuRow>& rows, int depth, const char* name, const QStringList& captions,
           const QStringList& shortcuts = {}, const QString& state = QString())
{
    // Names are numbered from 1. Example: "mnuTool" with nine captions gives mnuTool1 to mnuTool9.
    // Items past the end of the shortcut list get no shortcut.
    for (int i = 0; i < captions.size(); ++i)
        rows.push_back({depth, QString::fromLatin1(name) + QString::number(i + 1), captions[i],
                        i < shortcuts.size() ? shortcuts[i] : QString(), state});
}

// The menu tree in menu order, with the states a fresh drawing shows after
// the set-up: the commands that need a selection, an undo step or drawing
// records on the clipboard are off, and so are the Text and Bitmap menus. "&Bring To Front" has no shortcut: Ctrl+F1 zooms to the shape.
std::vector<MenuRow> expectedTree()
{
    // Rows are listed in the order walk produces them, and the tree is built piece by piece below.
    // The text and arrange parts are spliced in where they sit in the menu bar.
    std::vector<MenuRow> r = {
        {0, "mnuFile", "&File", "", ""},
        {1, "mnuFileNew", "&New", "Ctrl+N", ""},
        {1, "mnuFileOpen", "&Open...", "Ctrl+O", ""},
        {1, "mnuFileOpenSep", "-", "", ""},
        {1, "mnuFileSave", "&Save", "Ctrl+S", "D"},
        {1, "mnuFileSaveAs", "Save &As...", "Ctrl+A", ""},
        {1, "mnuFileSaveBitmapSep", "-", "", ""},
        {1, "mnuImport", "Import ...", "Ctrl+I", ""},
        {1, "mnuFileSaveBitmap", "Export ...", "Ctrl+E", ""},
        {1, "mnuFileSaveMetafile", "Export &Metafile...", "Ctrl+M", "HD"},
        {1, "mnuFilePrintSep", "-", "", ""},
        {1, "mnuprintersetup", "Printer setup", "", ""},
        {1, "mnuprint", "Print", "Ctrl+P", ""},
        {1, "mnuFileExitSep", "-", "", ""},
        {1, "mnuFileExit", "E&xit", "", ""},
        // A hidden action counts as disabled.
        {1, "mnuFileMRU0", "-", "", "HD"},
        {0, "mnuedit", "&Edit", "", ""},
        {1, "mnuEditUndo", "&Undo", "Ctrl+Z", "D"},
        {1, "mnuEditRedo", "&Redo", "Ctrl+Y", "D"},
        {1, "mnusepcut", "-", "", ""},
        {1, "mnuCut", "Cut", "Ctrl+X", "D"},
        {1, "MnuCopy", "Copy", "Ctrl+C", "D"},
        {1, "mnupaste", "Paste", "Ctrl+V", "D"},
        {1, "mnusepclear", "-", "", ""},
        {1, "mnuclear", "Clear ClipBoard", "", "D"},
        {1, "mnusepDel", "-", "", ""},
        {1, "mnuDelete", "Delete", "Del", "D"},
        {0, "mnuView", "&View", "", ""},
        {1, "Mnunormal", "Normal", "", "C"},
        {1, "mnuSimpleWireframe", "Simple Wireframe", "", ""},
        {1, "mnufullscreenpreview", "-", "", ""},
        {1, "mnufullscreen", "Full screen preview", "", "D"},
        {1, "mnusepSymbol", "-", "", ""},
        {1, "mnuSymbol", "Symbol", "", ""},
        {1, "mnusepform", "-", "", ""},
        {1, "mnuCrossHairs", "Cross Hairs", "", ""},
        {1, "mnuRuler", "Rulers", "", ""},
        {1, "mnupenform", "Pen form", "", ""},
        {1, "mnufillform", "Fill form", "", ""},
        {1, "mnutransformform", "Transform form", "", ""},
        {1, "mnuObjectPoint", "Object Point", "", "HD"},
        {0, "mnuTools", "T&ools", "", "HD"},
    };
    // The nine tool items sit at depth 1 under the hidden Tools menu, with no state of their own.
    array(r, 1, "mnuTool",
          {"Arrrow", "Pointer", "Polyline", "Polygon", "Free Line", "Curve", "Rectangle", "Polygon", "Ellipse"}, {},
          QString());
    const std::vector<MenuRow> text = {
        {0, "mnuText", "&Text", "", "D"},
        {1, "mnuedittext", "Edit text", "", ""},
        {1, "mnuexptudetext", "Extrude text", "", "D"},
        {1, "sepparag", "-", "", ""},
        {1, "mnuConvertparagraph", "Convert paragraph", "", "D"},
        {1, "mnuConvertarttext", "Convert Art Text", "", "D"},
        {1, "sepfittext", "-", "", ""},
        {1, "mnufitPath", "Fit Text To Path", "", "D"},
        {1, "mnufitframe", "Fit Text to Frame", "", "D"},
        {0, "mnuBitMap", "&Bitmap", "", "D"},
        {1, "mnuFilter", "Filter", "Ctrl+F", ""},
        {1, "sepbitmap", "-", "", ""},
        {1, "mnuDefinition", "Definition", "", ""},
    };
    // The Text and Bitmap menus follow Tools directly. Their submenu arrays are appended in
    // between the explicit rows.
    r.insert(r.end(), text.begin(), text.end());
    array(r, 2, "mnu_Definition",
          {"Smooth", "Blur", "Sharpen", "Sharpen More", "Diffuse", "Diffuse More", "Pixelize", "Rect", "Fog"});
    r.push_back({1, "mnuEdges", "Edges", "", ""});
    array(r, 2, "mnu_Edges",
          {"Emboss", "Emboss More", "Engrave", "Engrave More", "Relief", "Edge Enhance", "Contour",
           "Connected Contour", "Neon", "Art", "Wave", "Crease", "Stranges"});
    r.push_back({1, "mnuColors", "Colors", "", ""});
    r.push_back({2, "mnu_Colors1", "GreyScale", "", ""});
    // The doubled ampersand shows a literal "&" instead of marking a mnemonic letter.
    r.push_back({2, "mnu_Colors2", "Black && White", "", ""});
    // These depth 3 items share the prefix "mnu_Colors2", so their names run from mnu_Colors21 to
    // mnu_Colors26.
    array(r, 3, "mnu_Colors2",
          {"Nearest Color", "Enhanced Diffusion", "Ordered Dither", "Floyd-Steinberg", "Burke", "Stucki"});
    r.push_back({2, "mnu_Colors3", "Negative", "", ""});
    r.push_back({2, "mnu_Colors4", "Swap Colors", "", ""});
    array(r, 3, "mnu_Colors4", {"RGB -> BRG", "RGB -> GBR", "RGB -> RBG", "RGB -> BGR", "RGB -> GRB"});
    const char* const lastColours[] = {"Aqua", "Add Noise", "Gamma Correction", "Sepia", "Ice", "Comic"};
    // The last six colour items are named mnu_Colors5 to mnu_Colors10.
    for (int i = 0; i < 6; ++i)
        r.push_back({2, QStringLiteral("mnu_Colors%1").arg(i + 5), QString::fromLatin1(lastColours[i]), "", ""});
    r.push_back({1, "mnuIntensity", "Intensity", "", ""});
    array(r, 2, "mnu_Intensity",
          {"Brighter", "Darker", "Increase Contrast", "Decrease Contrast", "Dilate", "Erode", "Contrast Stretch",
           "Increase Saturation", "Decrease Saturation"},
          {"Ctrl+Shift+F3", "Ctrl+Shift+F4", "Ctrl+Shift+F5", "Ctrl+Shift+F6", "", "", "", "Ctrl+Shift+F11",
           "Ctrl+Shift+F12"});
    r.push_back({1, "mnuOther", "Effect", "", ""});
    array(r, 2, "mnu_Other",
          {"Grid 3d ", "Mirror Right to Left ", "Mirror Left to Right", "Mirror Down to Top", "Mirror Top to Down"});
    const std::vector<MenuRow> arrange = {
        {0, "mnuArrange", "&Arrange", "", ""},
        {1, "mnutransform", "&Transform", "", ""},
        {2, "mnuMove", "&Position", "Ctrl+F5", "D"},
        {2, "mnuTransformRotate", "&Rotate", "Ctrl+F6", "D"},
        {2, "mnuTransformScale", "&Scale", "Ctrl+F7", "D"},
        {2, "mnuskew", "S&kew", "Ctrl+F8", "D"},
        {2, "mnuReflect", "&Mirror", "Ctrl+F9", "D"},
        {1, "mnuTransformClear", "&Clear Transformations", "", "D"},
        {1, "mnusepSelectAll", "-", "", ""},
        {1, "mnuselectall", "Select All", "Shift+F1", ""},
        {1, "mnuunselectall", "UnSelect all", "Shift+F2", ""},
        {1, "mnuSepBringFront", "-", "", ""},
        {1, "mnuArrangeSendToFront", "&Bring To Front", "", "D"},
        {1, "mnuArrangeSendToForward", "&Bring To Forward", "Ctrl+F2", "D"},
        {1, "mnuArrangeSendToBackward", "&Send To Backward", "Ctrl+F3", "D"},
        {1, "mnuArrangeSendToBack", "&Send To Back", "Ctrl+F4", "D"},
        {1, "mnusepLock", "-", "", ""},
        {1, "mnuLock", "Lock Object", "", "D"},
        {1, "mnuunloackobject", "Unlock Object", "", "D"},
        {1, "mnuUnlockAllObject", "Unlock All Object", "", "D"},
        {0, "mnuHelp", "Help", "", ""},
        {1, "mnudownload", "Download", "", ""},
    };
    r.insert(r.end(), arrange.begin(), arrange.end());
    // These produce mnuDownLoad11 to mnuDownLoad16, which the help test triggers by name.
    array(r, 2, "mnuDownLoad1",
          {"Texture 1", "Texture 2", "Texture 3", "Fonts-Symbols 1", "Fonts-Symbols 2", "Fonts-Symbols 3"}, {},
          QString());
    r.push_back({1, "sephelp", "-", "", ""});
    r.push_back({1, "mnuabout", "About", "F1", ""});
    // The last entry at the top level of the menu bar.
    r.push_back({0, "gfd", "More Free Software", "", ""});
    return r;
}

// The zoom box and status panel 1 as they show a zoom factor.
QString zoomText(float factor)
{
    // Rounds the factor to a whole percent, with halves away from zero. Example: 1.234 gives
    // lround(123.4) = 123, shown as "123".
    return QString::number(std::lround(double(factor) * 100));
}

} // namespace

// Every test starts with the window open on an empty untitled drawing.
class MainMenus : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
    }
    // The drawing order as the shapes' left edges.
    QList<int> order() const
    {
        QList<int> out;
        // Shapes are indexed from 1. Each test gives its rectangles distinct left edges, so the
        // rounded left edge is enough to tell them apart.
        for (int i = 1; i <= shapeCount(); ++i) {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            shape(i)->Bound(x1, y1, x2, y2);
            out << int(std::lround(x1));
        }
        return out;
    }
};

TEST_F(MainMenus, TheMenuTreeStartsAsDesigned)
{
    std::vector<MenuRow> actual;
    walk(w->menuBar()->actions(), 0, actual);
    const std::vector<MenuRow> expected = expectedTree();
    // Runs to the longer of the two lists, so rows that are missing or extra at the end are
    // reported one by one.
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i >= actual.size()) {
            ADD_FAILURE() << "missing " << expected[i];
        } else if (i >= expected.size()) {
            ADD_FAILURE() << "extra " << actual[i];
        } else {
            EXPECT_EQ(actual[i], expected[i]) << "row " << i;
            // After a name mismatch every later row is shifted, so only the first mismatch is
            // reported.
            if (actual[i].name != expected[i].name) break; // the rest would only repeat the shift
        }
    }
}

TEST_F(MainMenus, ViewSwitchesKeepOneCheckMarkAndStoreTheCanvasSwitches)
{
    // Triggering Simple Wireframe twice leaves it on. The two view items behave as a choice where
    // exactly one is checked, not as a toggle.
    trigger("mnuSimpleWireframe");
    trigger("mnuSimpleWireframe");
    EXPECT_TRUE(Document::Wireframe);
    EXPECT_TRUE(item("mnuSimpleWireframe")->isChecked());
    EXPECT_FALSE(item("Mnunormal")->isChecked());
    trigger("Mnunormal");
    EXPECT_FALSE(Document::Wireframe);
    EXPECT_TRUE(item("Mnunormal")->isChecked());
    EXPECT_FALSE(item("mnuSimpleWireframe")->isChecked());

    trigger("mnuCrossHairs");
    EXPECT_TRUE(canvas()->CrossMouse());
    EXPECT_TRUE(item("mnuCrossHairs")->isChecked());
    // The switch is stored as the text "True" or "False" under the MOUSE section.
    EXPECT_EQ(platform::sys::Settings::get("MOUSE", "CROSS"), "True");
    trigger("mnuCrossHairs");
    EXPECT_FALSE(canvas()->CrossMouse());
    EXPECT_FALSE(item("mnuCrossHairs")->isChecked());
    EXPECT_EQ(platform::sys::Settings::get("MOUSE", "CROSS"), "False");

    trigger("mnuRuler");
    EXPECT_TRUE(canvas()->DrawRuler());
    EXPECT_TRUE(item("mnuRuler")->isChecked());
    EXPECT_EQ(platform::sys::Settings::get("DRAWCONTROL", "DrawRuler"), "True");
}

TEST_F(MainMenus, SelectAllAndUnselectAllFromMenuKeysAndButtons)
{
    addRectangle(10, 10, 60, 40);
    addRectangle(100, 10, 160, 40);
    key(Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(Document::Selection.Count(), 2);
    key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(Document::Selection.Count(), 0);
    trigger("mnuselectall");
    EXPECT_EQ(Document::Selection.Count(), 2);
    trigger("mnuunselectall");
    EXPECT_EQ(Document::Selection.Count(), 0);
    // Arrange toolbar buttons 1 and 2 do the same as Select All and UnSelect All.
    clickButton(w->arrangeToolbar, 1);
    EXPECT_EQ(Document::Selection.Count(), 2);
    clickButton(w->arrangeToolbar, 2);
    EXPECT_EQ(Document::Selection.Count(), 0);
}

TEST_F(MainMenus, StackingFromMenuShortcutAndArrangeButtons)
{
    addRectangle(10, 10, 60, 40);
    const auto middle = addRectangle(20, 20, 70, 50);
    addRectangle(30, 30, 80, 60);
    select(middle);
    // Starting order by left edge is 10, 20, 30. With the middle selected: front gives 10, 30, 20;
    // back gives 20, 10, 30; forward gives 10, 20, 30.
    ASSERT_TRUE(enabled("mnuArrangeSendToFront"));
    trigger("mnuArrangeSendToFront");
    EXPECT_EQ(order(), (QList<int>{10, 30, 20}));
    key(Qt::Key_F4, Qt::ControlModifier); // Send To Back
    EXPECT_EQ(order(), (QList<int>{20, 10, 30}));
    clickButton(w->arrangeToolbar, 5); // Bring Forward
    EXPECT_EQ(order(), (QList<int>{10, 20, 30}));
    clickButton(w->arrangeToolbar, 3); // Bring to front
    EXPECT_EQ(order(), (QList<int>{10, 30, 20}));
    clickButton(w->arrangeToolbar, 6); // Send Backward
    EXPECT_EQ(order(), (QList<int>{10, 20, 30}));
    clickButton(w->arrangeToolbar, 4); // Send to back
    EXPECT_EQ(order(), (QList<int>{20, 10, 30}));
    EXPECT_TRUE(Document::IsDirty);
}

TEST_F(MainMenus, LockButtonTogglesTheLockAndShowsItAtTheNextEnabling)
{
    const auto s = addRectangle(10, 10, 60, 40);
    select(s);
    clickButton(w->arrangeToolbar, 7);
    EXPECT_TRUE(canvas()->LockObject());
    EXPECT_TRUE(s->ObjLock());
    // The button's checked state only catches up with the lock when the enabling pass runs.
    w->TheCanvas_EnableMenusForSelection();
    EXPECT_TRUE(w->arrangeToolbar->IsButtonChecked(7));
    clickButton(w->arrangeToolbar, 7);
    EXPECT_FALSE(canvas()->LockObject());
    EXPECT_FALSE(s->ObjLock());
    w->TheCanvas_EnableMenusForSelection();
    EXPECT_FALSE(w->arrangeToolbar->IsButtonChecked(7));
}

TEST_F(MainMenus, HelpItemsOpenTheirPagesAndF1ShowsTheAboutBox)
{
    const std::vector<std::pair<const char*, QString>> cases = {
        {"mnuDownLoad11", WebAddresses::DownloadPage(1)}, {"mnuDownLoad13", WebAddresses::DownloadPage(3)},
        {"mnuDownLoad14", WebAddresses::DownloadPage(4)}, {"mnuDownLoad16", WebAddresses::DownloadPage(6)},
        {"gfd", WebAddresses::MakerSite()},
    };
    for (const auto& [name, address] : cases) {
        // The list is cleared for each item, so every trigger must open exactly one page.
        opened.clear();
        trigger(name);
        ASSERT_EQ(opened.size(), 1) << name;
        EXPECT_EQ(opened.first(), QUrl(address)) << name;
    }
    EXPECT_EQ(WebAddresses::DownloadPage(1).contains("textures"), true);
    EXPECT_EQ(WebAddresses::DownloadPage(4).contains("fonts"), true);

    // Escape, where the keyboard is as the box opens, closes it.
    bool shown = false, left = false;
    // The check is queued with a zero timeout, so it runs when the event loop turns after F1 has
    // opened the box. Only then can the box be found among the top-level widgets.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<AboutBox*>(top); about && about->isVisible()) {
                shown = true;
                const auto inBox = [about] {
                    QWidget* focus = QApplication::focusWidget();
                    return focus && (focus == about || about->isAncestorOf(focus));
                };
                // Waits until the keyboard focus is on the box or one of its children before
                // sending Escape.
                EXPECT_TRUE(QTest::qWaitFor(inBox)) << "the keyboard is not in the about box";
                if (inBox()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                left = !about->isVisible();
                // If Escape did not close the box it is closed here, so it does not stay open past
                // the test.
                if (!left) about->close();
            }
    });
    key(Qt::Key_F1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(left);
}

TEST(WebAddresses, EveryPageIsOnOneDomainTheProjectMayUseAndTheAboutBoxLinksToTheMakersSite)
{
    QStringList pages = {WebAddresses::ProductPage(), WebAddresses::MakerSite()};
    for (int i = 1; i <= 6; ++i) pages << WebAddresses::DownloadPage(i);
    for (const QString& page : pages) {
        const QUrl url(page, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << page.toStdString();
        EXPECT_EQ(url.scheme().toStdString(), "https") << page.toStdString();
        EXPECT_EQ(url.host().toStdString(), "quorvel.example") << page.toStdString();
    }
    // Every page must be different from all the others.
    EXPECT_EQ(QSet<QString>(pages.begin(), pages.end()).size(), pages.size());
    // Pages outside 1 to 6 come back empty.
    EXPECT_TRUE(WebAddresses::DownloadPage(0).isEmpty());
    EXPECT_TRUE(WebAddresses::DownloadPage(7).isEmpty());

    AboutBox about;
    EXPECT_EQ(about.LabelWebSite->text().toStdString(), WebAddresses::MakerSite().toStdString());
}

// ---------------------------------------------------------------- tool palette

TEST_F(MainMenus, EachPaletteButtonSelectsItsToolAndARightClickDoesNotPressIt)
{
    struct Tool {
        short mode;
        int cursor;
        bool armed;
    };
    // Takes a snapshot of the drawing mode, the cursor and whether a tool object is armed.
    auto now = [&] { return Tool{canvas()->DrawingMode, canvas()->CursorImage(), Document::ToolObject != nullptr}; };
    // For each button, selecting the tool directly shows what state to expect. Switching to
    // another tool first (3 when testing the arrow, otherwise 1) gives the click a change to make.
    for (int k : {3, 4, 5, 6, 7, 8, 9, 10, 11, 1}) {
        canvas()->SelectTool(short(k));
        const Tool wanted = now();
        canvas()->SelectTool(k == 1 ? 3 : 1);
        clickButton(w->drawToolbar, k);
        const Tool got = now();
        EXPECT_EQ(got.mode, wanted.mode) << k;
        EXPECT_EQ(got.cursor, wanted.cursor) << k;
        EXPECT_EQ(got.armed, wanted.armed) << k;
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(k)) << k;
    }

    // The right button selects the ellipse tool; the arrow stays pressed.
    clickButton(w->drawToolbar, 10, Qt::RightButton);
    // The right click still selects tool 10 on the canvas, but the palette keeps the arrow button
    // pressed.
    EXPECT_EQ(canvas()->DrawingMode, 10);
    EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1));
    EXPECT_FALSE(w->drawToolbar->IsButtonChecked(10));

    // Point editing takes the current shape's nodes.
    canvas()->SelectTool(1);
    // Button 2 is point editing, mode 2.
    clickButton(w->drawToolbar, 2);
    EXPECT_EQ(canvas()->DrawingMode, 2);
    EXPECT_TRUE(w->drawToolbar->IsButtonChecked(2));

    // The Pen and Fill buttons show their windows and leave the arrow pressed.
    for (int k : {12, 13}) {
        // Buttons 12 and 13 open the Pen and Fill windows without changing the drawing mode.
        clickButton(w->drawToolbar, k);
        EXPECT_EQ(canvas()->DrawingMode, 1) << k;
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1)) << k;
    }
    EXPECT_TRUE(canvas()->ShowPenProperty());
    EXPECT_TRUE(canvas()->ShowFillProperty());
}

TEST_F(MainMenus, ACommittedShapeReturnsToTheArrowButton)
{
    // After the rectangle is committed the canvas is back in mode 1 and the rectangle button is no
    // longer pressed.
    drawRectangle({100, 100}, {300, 250});
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(canvas()->DrawingMode, 1);
    EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1));
    EXPECT_FALSE(w->drawToolbar->IsButtonChecked(8));
}

TEST_F(MainMenus, AToolbarClickCommitsTheShapeStillHeldForEditing)
{
    // The rectangle waits for its corners to be edited; choosing another
    // tool, the arrow or a toolbar command must not lose it.
    for (int next : {10, 1, 0}) {
        const int before = shapeCount();
        clickButton(w->drawToolbar, 8);
        // The dragged rectangle is still held for editing and not yet in the drawing.
        drag({100, 100}, {300, 250});
        EXPECT_EQ(shapeCount(), before) << next;
        if (next > 0) {
            clickButton(w->drawToolbar, next);
            EXPECT_EQ(canvas()->DrawingMode, next) << next;
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(next)) << next;
        } else {
            clickButton(w->zoomToolbar, 4);
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1));
        }
        // Whatever was clicked, the held rectangle has now been added as one more shape.
        EXPECT_EQ(shapeCount(), before + 1) << next;
    }
}

// ---------------------------------------------------------------- zoom toolbar and keys

TEST_F(MainMenus, ZoomButtonsZoomAndShowTheFactor)
{
    // Checks that the zoom box and status panel 1 both show the current factor, rounded as
    // zoomText rounds it.
    auto shows = [&](const char* what) {
        const QString n = zoomText(Document::ZoomFactor);
        EXPECT_EQ(w->ComboZoom->currentText(), n + " %") << what;
        EXPECT_EQ(panel(1), "Zoom (" + n + "%)") << what;
    };
    // Zoom All sets the reference factor that the other zoom steps are measured against.
    clickButton(w->zoomToolbar, 2);
    const float full = Document::ZoomFactor;
    shows("zoom all");
    clickButton(w->zoomToolbar, 4);
    EXPECT_NEAR(Document::ZoomFactor / full, 1.1, 0.02);
    shows("zoom in");
    clickButton(w->zoomToolbar, 3);
    clickButton(w->zoomToolbar, 3);
    // Two zoom-out steps of 0.9 each after one zoom-in of 1.1: 1.1 × 0.81 = 0.891 of the full
    // view.
    EXPECT_NEAR(Document::ZoomFactor / full, 1.1 * 0.81, 0.02);
    shows("zoom out");

    // Without a current shape the view stays and the texts are refreshed.
    const float before = Document::ZoomFactor;
    // The panel is overwritten with "hint" so that the check below proves the click refreshed it.
    w->StatusLine->SetPanelText(1, "hint");
    clickButton(w->zoomToolbar, 5);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, before);
    shows("zoom object without a shape");

    // Zoom toolbar button 9 puts the canvas in mode 18 and button 1 in mode 19. The arrow is
    // selected in between so the second click has a change to make.
    clickButton(w->zoomToolbar, 9);
    EXPECT_EQ(canvas()->DrawingMode, 18);
    canvas()->SelectTool(1);
    clickButton(w->zoomToolbar, 1);
    EXPECT_EQ(canvas()->DrawingMode, 19);
}

TEST_F(MainMenus, KeypadPlusAndMinusZoomFromTheCanvasAndFromTheZoomBox)
{
    clickButton(w->zoomToolbar, 2);
    const float full = Document::ZoomFactor;
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(Document::ZoomFactor / full, 1.1, 0.02);
    key(Qt::Key_Minus, Qt::KeypadModifier);
    // Plus then minus on the keypad: 1.1 × 0.9 = 0.99 of the full view.
    EXPECT_NEAR(Document::ZoomFactor / full, 0.99, 0.02);
    EXPECT_EQ(panel(1), "Zoom (" + zoomText(Document::ZoomFactor) + "%)");

    // The main keyboard's plus and minus keys do not zoom.
    const float before = Document::ZoomFactor;
    // The same keys without the keypad modifier must leave the factor alone.
    key(Qt::Key_Plus);
    key(Qt::Key_Minus);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, before);

    // Keypad plus still zooms while the zoom box has the keyboard.
    w->ComboZoom->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(w->ComboZoom->hasFocus());
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(Document::ZoomFactor / before, 1.1, 0.02);
}

TEST_F(MainMenus, CtrlF1ZoomsToTheShapeOnReleaseAndDoesNotBringItToFront)
{
    // The bottom rectangle is drawn first, at left edge 100. The one on top starts at 120.
    const auto bottom = addRectangle(100, 100, 150, 130);
    addRectangle(120, 110, 170, 140);
    select(bottom);
    clickButton(w->zoomToolbar, 2);
    const float full = Document::ZoomFactor;
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    // The key press alone changes nothing. The zoom happens on release and more than doubles the
    // factor for this small shape.
    QTest::keyPress(target, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, full);
    QTest::keyRelease(target, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_GT(Document::ZoomFactor, full * 2);
    // The stacking order is unchanged: Ctrl+F1 does not trigger Bring To Front.
    EXPECT_EQ(order(), (QList<int>{100, 120}));
    EXPECT_EQ(w->ComboZoom->currentText(), zoomText(Document::ZoomFactor) + " %");
    // F1 without Ctrl does not zoom (it shows the about box, tested above).
}

// ---------------------------------------------------------------- enabling

TEST_F(MainMenus, EnablingFollowsDrawingSelectingUndoAndRedo)
{
    // The expected on/off state of each group of commands at one moment of the test.
    struct Expect {
        const char* when;
        bool undo, redo, stacking, del;
    };
    auto check = [&](const Expect& e) {
        EXPECT_EQ(enabled("mnuEditUndo"), e.undo) << e.when;
        EXPECT_EQ(w->editToolbar->IsButtonEnabled(9), e.undo) << e.when;
        EXPECT_EQ(enabled("mnuEditRedo"), e.redo) << e.when;
        EXPECT_EQ(w->editToolbar->IsButtonEnabled(10), e.redo) << e.when;
        // The four stacking menu items and arrange toolbar buttons 3 to 6 follow the same flag.
        for (const char* n : {"mnuArrangeSendToFront", "mnuArrangeSendToBack", "mnuArrangeSendToForward",
                              "mnuArrangeSendToBackward"})
            EXPECT_EQ(enabled(n), e.stacking) << e.when << ' ' << n;
        for (int b : {3, 4, 5, 6}) EXPECT_EQ(w->arrangeToolbar->IsButtonEnabled(b), e.stacking) << e.when << ' ' << b;
        EXPECT_EQ(enabled("mnuDelete"), e.del) << e.when;
        EXPECT_EQ(w->editToolbar->IsButtonEnabled(11), e.del) << e.when;
        // Cut and copy need a current shape, the transformations a selection;
        // nothing is on the clipboard here, so nothing is offered to paste.
        for (const char* n : {"mnuCut", "MnuCopy"}) EXPECT_EQ(enabled(n), e.del) << e.when << ' ' << n;
        // Edit toolbar buttons 6 and 7 follow the delete flag together with Cut and Copy.
        for (int b : {6, 7}) EXPECT_EQ(w->editToolbar->IsButtonEnabled(b), e.del) << e.when << ' ' << b;
        for (const char* n : {"mnuTransformClear", "mnuTransformRotate", "mnuTransformScale", "mnuskew", "mnuReflect",
                              "mnuMove"})
            EXPECT_EQ(enabled(n), e.stacking) << e.when << ' ' << n;
        for (const char* n : {"mnupaste", "mnuclear"}) EXPECT_FALSE(enabled(n)) << e.when << ' ' << n;
        // Edit toolbar button 8 stays off in every state this test reaches.
        EXPECT_FALSE(w->editToolbar->IsButtonEnabled(8)) << e.when;
    };

    // A fresh drawing has one snapshot, so Undo is off, and nothing is selected.
    check({"fresh drawing", false, false, false, false});
    drawRectangle({100, 100}, {300, 250});
    ASSERT_EQ(shapeCount(), 1);
    check({"after drawing", true, false, false, false});
    // Selecting the shape turns on stacking, delete, cut, copy and the transformations.
    select(shape(1));
    check({"selected", true, false, true, true});

    // Edit toolbar button 9 is Undo. It also clears the current shape and the selection.
    clickButton(w->editToolbar, 9);
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(canvas()->Obj, nullptr);
    EXPECT_TRUE(Document::Selection.IsEmpty());
    check({"after undo", false, true, false, false});
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shapeCount(), 1);
    check({"after redo", true, false, false, false});
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shapeCount(), 0);
    check({"after undo by key", false, true, false, false});

    // A new change after an undo removes the redo step.
    drawRectangle({50, 50}, {120, 90});
    check({"drawn after undo", true, false, false, false});
    // Two entries means the start snapshot plus the new rectangle; the redo step is gone.
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(MainMenus, DeleteKeyDeletesOnceAndNotWhileTypingInTheZoomBox)
{
    addRectangle(10, 10, 60, 40);
    const auto s = addRectangle(100, 10, 160, 40);
    canvas()->PrepareToEdit();
    select(s);
    // With the focus in the zoom box, Delete edits the box text and no shape is removed.
    w->ComboZoom->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 2);

    // Back on the drawing surface, one Delete removes exactly one shape. The undo count of two
    // shows that the delete added a single step.
    surface()->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(undoCount(), 2);
    EXPECT_TRUE(Document::IsDirty);
    // Nothing is selected after the delete, so Delete is off.
    EXPECT_FALSE(enabled("mnuDelete"));
}
