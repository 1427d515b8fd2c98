// Commands that several entry points run, through every one of them: the
// menu item triggered as the user does, the shortcut as a real key press
// where the keyboard focus is, and the toolbar button clicked with the
// mouse. One table per family (stacking, zoom, edit, file, view, Bitmap
// items); each row starts from the same drawing and checks what the command
// did to the drawing or the view.
#include "MainWindowFixture.h"

#include "canvas/CanvasToolWindows.h"
#include "effects/FilterDialog.h"
#include "effects/FilterEngine.h"
#include "panels/SymbolsWindow.h"
#include "panels/ToolWindow.h"
#include "panels/TransformPanel.h"
#include "platform/print/Printer.h"

#include <cmath>

using namespace mainwindowtest;

namespace {

// One way of giving a command: what it is, and doing it.
struct Way {
    std::string how;
    std::function<void()> run;
};

} // namespace

class CommandEntryPoints : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
    }
    void TearDown() override
    {
        platform::Printer::setPrinterNamesForTests(std::nullopt);
        MainWindowFixture::TearDown();
    }

    Way menu(const char* name)
    {
        return {std::string("menu ") + name, [this, name] { trigger(name); }};
    }
    Way keys(Qt::Key k, Qt::KeyboardModifiers m, const char* name)
    {
        return {std::string("key ") + name, [this, k, m] { key(k, m); }};
    }
    Way button(ImageToolbar* bar, int k)
    {
        return {bar->objectName().toStdString() + " button " + std::to_string(k), [this, bar, k] { clickButton(bar, k); }};
    }

    // A fresh, clean, untitled drawing made with File, New (the changes of
    // the last one not kept), the arrow tool and the focus on the page.
    void freshDrawing()
    {
        if (Document::IsDirty) prompter->answer(mb::No);
        const auto pageDialog = drivePageDialog(true);
        trigger("mnuFileNew");
        ASSERT_TRUE(*pageDialog);
        ASSERT_EQ(caption(), "Quorvel []");
        w->SelectArrowTool();
        prompter->requests.clear();
        dialogs->requests.clear();
        surface()->setFocus(Qt::OtherFocusReason);
    }
    // The drawing order as the shapes' left edges.
    QList<int> order() const
    {
        QList<int> out;
        for (int i = 1; i <= shapeCount(); ++i) {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            shape(i)->Bound(x1, y1, x2, y2);
            out << int(std::lround(x1));
        }
        return out;
    }
    // A picture shape holding `image`, made current with the arrow tool, so
    // that the Bitmap menu is on.
    Document::ShapePtr pickedPicture(const QImage& image)
    {
        auto s = std::make_shared<RectangleShape>();
        s->m_TypeDraw = 10;
        s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) TypeDraw(10) "
                                           "IsClosed(True) NumPoints(5) X(100) Y(100) P(6) X(300) Y(100) P(2) "
                                           "X(300) Y(250) P(2) X(100) Y(250) P(2) X(100) Y(100) P(3))"));
        s->MakeTransformation();
        s->SetPicture(platform::gdi::Picture::fromImage(image));
        Document::TheScene->SceneObjects.Add(s);
        canvas()->PrepareToEdit();
        canvas()->Redraw();
        click(200, 175);
        EXPECT_EQ(canvas()->Obj, s);
        EXPECT_TRUE(enabled("mnuBitMap"));
        return s;
    }
};

// ---------------------------------------------------------------- stacking

TEST_F(CommandEntryPoints, StackingCommandsFromEveryEntryPoint)
{
    struct Row {
        std::vector<Way> ways;
        QList<int> order; // five shapes, the middle one (30) selected
    };
    const Row rows[] = {
        {{menu("mnuArrangeSendToFront"), button(w->arrangeToolbar, 3)}, {10, 20, 40, 50, 30}},
        {{menu("mnuArrangeSendToForward"), keys(Qt::Key_F2, Qt::ControlModifier, "Ctrl+F2"), button(w->arrangeToolbar, 5)},
         {10, 20, 40, 30, 50}},
        {{menu("mnuArrangeSendToBackward"), keys(Qt::Key_F3, Qt::ControlModifier, "Ctrl+F3"),
          button(w->arrangeToolbar, 6)},
         {10, 30, 20, 40, 50}},
        {{menu("mnuArrangeSendToBack"), keys(Qt::Key_F4, Qt::ControlModifier, "Ctrl+F4"), button(w->arrangeToolbar, 4)},
         {30, 10, 20, 40, 50}},
    };
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            SCOPED_TRACE(way.how);
            freshDrawing();
            Document::ShapePtr middle;
            for (int x : {10, 20, 30, 40, 50}) {
                const auto s = addRectangle(x, x, x + 100, x + 60);
                if (x == 30) middle = s;
            }
            canvas()->PrepareToEdit();
            select(middle);
            const int steps = undoCount();
            way.run();
            EXPECT_EQ(order(), row.order);
            EXPECT_TRUE(Document::IsDirty);
            EXPECT_EQ(caption(), "Quorvel*[]");
            EXPECT_EQ(undoCount(), steps + 1);
            // The moved shape stays the one selected.
            EXPECT_EQ(canvas()->Obj, middle);
            EXPECT_TRUE(middle->Selected());
        }
    }
}

// ---------------------------------------------------------------- zoom

TEST_F(CommandEntryPoints, ZoomCommandsFromEveryEntryPoint)
{
    enum Check { ZoomIn, ZoomOut, Whole, OnShape, ZoomWindowTool, PanTool };
    struct Row {
        std::vector<Way> ways;
        Check check;
    };
    // The zoom keys act when they are let go.
    const Row rows[] = {
        {{button(w->zoomToolbar, 4), keys(Qt::Key_Plus, Qt::KeypadModifier, "keypad +")}, ZoomIn},
        {{button(w->zoomToolbar, 3), keys(Qt::Key_Minus, Qt::KeypadModifier, "keypad -")}, ZoomOut},
        {{button(w->zoomToolbar, 2)}, Whole},
        {{button(w->zoomToolbar, 5), keys(Qt::Key_F1, Qt::ControlModifier, "Ctrl+F1")}, OnShape},
        {{button(w->zoomToolbar, 1)}, ZoomWindowTool},
        {{button(w->zoomToolbar, 9)}, PanTool},
    };
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            SCOPED_TRACE(way.how);
            freshDrawing();
            const auto s = addRectangle(400, 300, 460, 340);
            canvas()->PrepareToEdit();
            select(s);
            canvas()->XminBox = 400;
            canvas()->YminBox = 300;
            canvas()->XmaxBox = 460;
            canvas()->YmaxBox = 340;
            canvas()->SetScaleFull();
            const float full = Document::ZoomFactor;
            const int centreX = (Document::ViewXmin + Document::ViewXmax) / 2;
            // Zoomed in a little first, so that "the whole page" is a change.
            if (row.check == Whole) canvas()->SetScaleFactor(3);
            way.run();
            switch (row.check) {
            case ZoomIn:
                EXPECT_NEAR(Document::ZoomFactor / full, 1.1, 0.02);
                EXPECT_NEAR((Document::ViewXmin + Document::ViewXmax) / 2, centreX, 1);
                break;
            case ZoomOut: EXPECT_NEAR(Document::ZoomFactor / full, 0.9, 0.02); break;
            case Whole: EXPECT_FLOAT_EQ(Document::ZoomFactor, full); break;
            case OnShape:
                // The shape's box and 20 units around it, in view.
                EXPECT_LE(Document::ViewXmin, 380);
                EXPECT_GE(Document::ViewXmax, 480);
                EXPECT_LE(Document::ViewYmin, 280);
                EXPECT_GE(Document::ViewYmax, 360);
                EXPECT_GT(Document::ZoomFactor, full * 5);
                // Ctrl+F1 is no stacking command.
                EXPECT_FALSE(Document::IsDirty);
                break;
            case ZoomWindowTool:
                EXPECT_EQ(canvas()->DrawingMode, 19);
                EXPECT_FLOAT_EQ(Document::ZoomFactor, full);
                break;
            case PanTool:
                EXPECT_EQ(canvas()->DrawingMode, 18);
                EXPECT_FLOAT_EQ(Document::ZoomFactor, full);
                break;
            }
            // The zoom box and the status bar show the factor reached.
            const QString n = QString::number(std::lround(double(Document::ZoomFactor) * 100));
            EXPECT_EQ(w->ComboZoom->currentText(), n + " %");
            EXPECT_EQ(panel(1), "Zoom (" + n + "%)");
        }
    }
}

// ---------------------------------------------------------------- edit

TEST_F(CommandEntryPoints, EditCommandsFromEveryEntryPoint)
{
    enum Command { Undo, Redo, Cut, Copy, Paste, Delete, ClearClipboard };
    struct Row {
        Command command;
        std::vector<Way> ways;
        int shapes;            // shapes afterwards
        bool clipboardHoldsB;  // the clipboard holds the second shape's record afterwards
        bool dirty;
    };
    const Row rows[] = {
        {Undo, {menu("mnuEditUndo"), keys(Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"), button(w->editToolbar, 9)}, 1,
         false, true},
        {Redo, {menu("mnuEditRedo"), keys(Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"), button(w->editToolbar, 10)}, 2,
         false, true},
        {Cut, {menu("mnuCut"), keys(Qt::Key_X, Qt::ControlModifier, "Ctrl+X"), button(w->editToolbar, 6)}, 1, true, true},
        {Copy, {menu("MnuCopy"), keys(Qt::Key_C, Qt::ControlModifier, "Ctrl+C"), button(w->editToolbar, 7)}, 2, true,
         false},
        {Paste, {menu("mnupaste"), keys(Qt::Key_V, Qt::ControlModifier, "Ctrl+V"), button(w->editToolbar, 8)}, 3, true,
         true},
        {Delete, {menu("mnuDelete"), keys(Qt::Key_Delete, {}, "Del"), button(w->editToolbar, 11)}, 1, false, true},
        {ClearClipboard, {menu("mnuclear")}, 2, false, false},
    };
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            SCOPED_TRACE(way.how);
            freshDrawing();
            platform::sys::Clipboard::clear();
            // The first rectangle, then the second added as one undo step.
            addRectangle(10, 10, 60, 40);
            canvas()->PrepareToEdit();
            const auto b = addRectangle(100, 10, 160, 40);
            Document::SaveUndoState();
            w->TheCanvas_EnableMenusForSelection();
            const QString bRecord = b->Serialization();
            if (row.command == Redo) trigger("mnuEditUndo");
            if (row.command == Paste || row.command == ClearClipboard) {
                select(b);
                trigger("MnuCopy");
                Document::DeselectAll();
                canvas()->Obj = nullptr;
            }
            if (row.command != Undo && row.command != Redo) select(b);
            w->TheCanvas_EnableMenusForSelection();
            Document::IsDirty = false;
            surface()->setFocus(Qt::OtherFocusReason);

            way.run();
            EXPECT_EQ(shapeCount(), row.shapes);
            EXPECT_EQ(platform::sys::Clipboard::text().contains(bRecord), row.clipboardHoldsB);
            EXPECT_EQ(Document::IsDirty, row.dirty);
            EXPECT_EQ(caption().contains(u'*'), row.dirty);
            // What is left of the drawing: the first rectangle always stays.
            const QList<int> kept = row.shapes >= 2 ? QList<int>{10, 100} : QList<int>{10};
            EXPECT_EQ(order().mid(0, 2), kept);
            // Paste adds the record on top, where it was copied from.
            if (row.command == Paste && shapeCount() == 3) {
                EXPECT_EQ(shape(3)->Serialization(), bRecord);
            }
            // A removed shape is no longer current or selected.
            if (row.shapes < 2) {
                EXPECT_EQ(canvas()->Obj, nullptr);
                EXPECT_TRUE(Document::Selection.IsEmpty());
            }
        }
    }
}

// Copy offers Paste at once, from each of its entry points: the item, its
// key and the button, with nothing else in between to bring them up to date.
TEST_F(CommandEntryPoints, CopyOffersPasteAtOnceFromEveryEntryPoint)
{
    const Way copies[] = {menu("MnuCopy"), keys(Qt::Key_C, Qt::ControlModifier, "Ctrl+C"), button(w->editToolbar, 7)};
    const Way pastes[] = {menu("mnupaste"), keys(Qt::Key_V, Qt::ControlModifier, "Ctrl+V"), button(w->editToolbar, 8)};
    for (const Way& copy : copies) {
        for (const Way& paste : pastes) {
            SCOPED_TRACE(copy.how + ", then " + paste.how);
            freshDrawing();
            platform::sys::Clipboard::clear();
            const auto b = addRectangle(100, 10, 160, 40);
            canvas()->PrepareToEdit();
            Document::SaveUndoState();
            select(b);
            surface()->setFocus(Qt::OtherFocusReason);
            ASSERT_FALSE(enabled("mnupaste"));
            ASSERT_FALSE(w->editToolbar->IsButtonEnabled(8));

            copy.run();
            EXPECT_TRUE(enabled("mnupaste"));
            EXPECT_TRUE(w->editToolbar->IsButtonEnabled(8));
            EXPECT_TRUE(enabled("mnuclear"));
            EXPECT_FALSE(Document::IsDirty);
            paste.run();
            ASSERT_EQ(shapeCount(), 2);
            EXPECT_EQ(shape(2)->Serialization(), b->Serialization());
        }
    }
}

// ---------------------------------------------------------------- file

TEST_F(CommandEntryPoints, FileCommandsFromEveryEntryPoint)
{
    enum Command { New, Open, Save, SaveAs, Export, Import, Print };
    struct Row {
        Command command;
        std::vector<Way> ways;
    };
    const Row rows[] = {
        {New, {menu("mnuFileNew"), keys(Qt::Key_N, Qt::ControlModifier, "Ctrl+N"), button(w->editToolbar, 1)}},
        {Open, {menu("mnuFileOpen"), keys(Qt::Key_O, Qt::ControlModifier, "Ctrl+O"), button(w->editToolbar, 2)}},
        {Save, {menu("mnuFileSave"), keys(Qt::Key_S, Qt::ControlModifier, "Ctrl+S"), button(w->editToolbar, 3)}},
        {SaveAs, {menu("mnuFileSaveAs"), keys(Qt::Key_A, Qt::ControlModifier, "Ctrl+A")}},
        {Export, {menu("mnuFileSaveBitmap"), keys(Qt::Key_E, Qt::ControlModifier, "Ctrl+E"), button(w->editToolbar, 4)}},
        {Import, {menu("mnuImport"), keys(Qt::Key_I, Qt::ControlModifier, "Ctrl+I")}},
        {Print, {menu("mnuprint"), keys(Qt::Key_P, Qt::ControlModifier, "Ctrl+P"), button(w->editToolbar, 5)}},
    };
    const QString doc = path("doc.qrvl"), other = path("other.qrvl"), copy = path("copy.qrvl");
    const QString picture = path("green.png");
    QImage green(8, 6, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(green.save(picture));
    platform::Printer::setPrinterNamesForTests(QStringList());
    int n = 0;
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            SCOPED_TRACE(way.how);
            // A saved drawing of one rectangle, then a second drawn on it.
            writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
            writeDrawing(other, {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40)),
                                 QRect(QPoint(95, 10), QPoint(99, 40))});
            QFile::remove(copy);
            freshDrawing();
            w->OpenDraw(doc, "doc.qrvl");
            drawRectangle({100, 100}, {300, 250});
            ASSERT_EQ(shapeCount(), 2);
            prompter->requests.clear();
            dialogs->requests.clear();
            surface()->setFocus(Qt::OtherFocusReason);
            const QString exported = path(QStringLiteral("page%1").arg(++n));

            std::shared_ptr<bool> pageDialog;
            switch (row.command) {
            case New:
                prompter->answer(mb::No); // the changes are not kept
                pageDialog = drivePageDialog(true);
                break;
            case Open:
                prompter->answer(mb::No);
                dialogs->answerFiles({other});
                break;
            case SaveAs: dialogs->answerFiles({copy}); break;
            case Export:
                dialogs->answerFiles({exported}, 1);
                prompter->answer(mb::OK);
                break;
            case Import: dialogs->answerFiles({picture}); break;
            case Print: dialogs->answerCancel(); break;
            case Save: break;
            }
            way.run();
            EXPECT_EQ(dialogs->pending(), 0);

            switch (row.command) {
            case New:
                EXPECT_TRUE(*pageDialog);
                EXPECT_EQ(shapeCount(), 0);
                EXPECT_EQ(caption(), "Quorvel []");
                EXPECT_EQ(readAll(doc).count("IsBox(True)"), 1);
                break;
            case Open:
                EXPECT_EQ(shapeCount(), 3);
                EXPECT_EQ(caption(), "Quorvel [other.qrvl]");
                EXPECT_EQ(w->RecentFiles.value(0), other);
                break;
            case Save:
                EXPECT_TRUE(dialogs->requests.isEmpty());
                EXPECT_EQ(readAll(doc).count("IsBox(True)"), 2);
                EXPECT_EQ(caption(), "Quorvel [doc.qrvl]");
                EXPECT_FALSE(Document::IsDirty);
                break;
            case SaveAs:
                EXPECT_EQ(dialogs->requests.size(), 1);
                EXPECT_EQ(readAll(copy).count("IsBox(True)"), 2);
                EXPECT_EQ(readAll(doc).count("IsBox(True)"), 1);
                EXPECT_EQ(caption(), "Quorvel [" + copy + "]");
                break;
            case Export:
                EXPECT_FALSE(QImage(exported + ".bmp").isNull());
                EXPECT_TRUE(Document::IsDirty);
                break;
            case Import:
                // The picture tool is armed with the file: the next drag places it.
                EXPECT_EQ(canvas()->DrawingMode, 15);
                drag({400, 300}, {480, 360});
                ASSERT_EQ(shapeCount(), 3);
                EXPECT_EQ(shape(3)->TypeDraw(), 10);
                EXPECT_EQ(shape(3)->Picture().image().pixel(2, 2), qRgb(0, 200, 0));
                break;
            case Print:
                // No printer: the print goes into a PDF file, which is asked for.
                ASSERT_EQ(dialogs->requests.size(), 1);
                EXPECT_EQ(dialogs->requests[0].file.defaultExt, "pdf");
                EXPECT_EQ(shapeCount(), 2);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- view

TEST_F(CommandEntryPoints, ToolWindowCommandsFromEveryEntryPoint)
{
    enum Window { Pen, Fill, Transform, Symbols };
    struct Row {
        Window window;
        short page; // the Transform window's page
        std::vector<Way> ways;
    };
    const Row rows[] = {
        {Pen, 0, {menu("mnupenform"), button(w->editToolbar, 13), button(w->drawToolbar, 12)}},
        {Fill, 0, {menu("mnufillform"), button(w->editToolbar, 14), button(w->drawToolbar, 13)}},
        {Transform, 0, {menu("mnutransformform"), button(w->editToolbar, 15)}},
        {Transform, 0, {menu("mnuMove"), keys(Qt::Key_F5, Qt::ControlModifier, "Ctrl+F5")}},
        {Transform, 1, {menu("mnuTransformRotate"), keys(Qt::Key_F6, Qt::ControlModifier, "Ctrl+F6")}},
        {Transform, 2, {menu("mnuTransformScale"), keys(Qt::Key_F7, Qt::ControlModifier, "Ctrl+F7")}},
        {Transform, 3, {menu("mnuskew"), keys(Qt::Key_F8, Qt::ControlModifier, "Ctrl+F8")}},
        {Transform, 4, {menu("mnuReflect"), keys(Qt::Key_F9, Qt::ControlModifier, "Ctrl+F9")}},
        {Symbols, 0, {menu("mnuSymbol"), button(w->editToolbar, 12)}},
    };
    const canvas::CanvasToolWindows& tools = canvas()->ToolWindows();
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            SCOPED_TRACE(way.how);
            freshDrawing();
            // The transformations are offered for a selection.
            const auto s = addRectangle(10, 10, 60, 40);
            canvas()->PrepareToEdit();
            select(s);
            canvas()->SetShowPenProperty(false);
            canvas()->SetShowFillProperty(false);
            canvas()->SetShowTransformProperty(false);
            tools.TransformWindow->hide();
            // Another page than the one asked for.
            tools.PanelTransform->SetTypeTransform(row.page == 2 ? 3 : 2);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<SymbolsWindow*>(top)) top->close();
            QApplication::processEvents();

            way.run();
            QApplication::processEvents();
            EXPECT_EQ(tools.PenWindow->isVisible(), row.window == Pen);
            EXPECT_EQ(tools.FillWindow->isVisible(), row.window == Fill);
            EXPECT_EQ(tools.TransformWindow->isVisible(), row.window == Transform);
            if (row.window == Transform) {
                EXPECT_EQ(tools.PanelTransform->TypeTransform(), row.page);
            }
            bool symbols = false;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<SymbolsWindow*>(top) && top->isVisible()) symbols = true;
            EXPECT_EQ(symbols, row.window == Symbols);
            // Showing a window is no change of the drawing, and the arrow stays.
            EXPECT_FALSE(Document::IsDirty);
            EXPECT_EQ(canvas()->DrawingMode, 1);
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1));
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<SymbolsWindow*>(top)) top->close();
}

// ---------------------------------------------------------------- Bitmap

TEST_F(CommandEntryPoints, BitmapItemsFromTheMenuAndTheirKeys)
{
    struct Row {
        const char* item;
        Qt::Key key;
        int id, parameter;
    };
    const Row rows[] = {
        {"mnu_Intensity1", Qt::Key_F3, 14, 10},  {"mnu_Intensity2", Qt::Key_F4, 14, -10},
        {"mnu_Intensity3", Qt::Key_F5, 17, 20},  {"mnu_Intensity4", Qt::Key_F6, 17, -20},
        {"mnu_Intensity8", Qt::Key_F11, 30, 50}, {"mnu_Intensity9", Qt::Key_F12, 30, -50},
    };
    QImage base(12, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) base.setPixel(x, y, qRgb((x * 23 + y * 5) % 256, (y * 27 + 40) % 256, (x * y * 7 + 9) % 256));
    for (const Row& row : rows) {
        QImage expected = base.copy();
        int progress = 0;
        FilterEngine::ApplyFilter(row.id, expected, row.parameter, progress);
        const Way ways[] = {menu(row.item),
                            keys(row.key, Qt::ControlModifier | Qt::ShiftModifier,
                                 (std::string("Ctrl+Shift+") + row.item).c_str())};
        for (const Way& way : ways) {
            SCOPED_TRACE(way.how);
            freshDrawing();
            const auto s = pickedPicture(base);
            const int steps = undoCount();
            way.run();
            EXPECT_EQ(s->Picture().image(), expected.convertToFormat(s->Picture().image().format()));
            EXPECT_EQ(undoCount(), steps + 1);
            EXPECT_TRUE(Document::IsDirty);
        }
    }

    // The filter dialog from its item and from Ctrl+F, left with Cancel.
    for (const Way& way : {menu("mnuFilter"), keys(Qt::Key_F, Qt::ControlModifier, "Ctrl+F")}) {
        SCOPED_TRACE(way.how);
        freshDrawing();
        pickedPicture(base);
        // Looks again until the dialog shows, then leaves it.
        bool shown = false;
        int tries = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<FilterDialog*>(top); dlg && dlg->isVisible()) {
                    shown = true;
                    timer.stop();
                    dlg->findChild<QPushButton*>(QStringLiteral("ComCancel"))->click();
                    return;
                }
            }
            if (++tries > 400) timer.stop();
        });
        timer.start();
        way.run();
        timer.stop();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(Document::IsDirty);
    }
}

// ---------------------------------------------------------------- a shape still held by its tool

// A shape still held by its drawing tool (a rectangle waiting for its
// corners to be edited, a polyline whose points are clicked but not yet
// finished) is committed first by each command that a toolbar button also
// runs, whichever way the command is given: the menu and its key must not
// drop the shape, nor step back over it.
TEST_F(CommandEntryPoints, AShapeStillHeldIsCommittedFirstFromEveryEntryPoint)
{
    enum Command { Undo, Redo, New, Save, PenWindow };
    struct Row {
        Command command;
        std::vector<Way> ways;
    };
    const Row rows[] = {
        {Undo, {menu("mnuEditUndo"), keys(Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"), button(w->editToolbar, 9)}},
        {Redo, {menu("mnuEditRedo"), keys(Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"), button(w->editToolbar, 10)}},
        {New, {menu("mnuFileNew"), keys(Qt::Key_N, Qt::ControlModifier, "Ctrl+N"), button(w->editToolbar, 1)}},
        {Save, {menu("mnuFileSave"), keys(Qt::Key_S, Qt::ControlModifier, "Ctrl+S"), button(w->editToolbar, 3)}},
        {PenWindow, {menu("mnupenform"), button(w->editToolbar, 13)}},
    };
    const struct {
        const char* name;
        int button;     // on the tool palette
        int typeDraw;   // of the committed shape
    } tools[] = {{"rectangle", 8, 4}, {"polyline", 3, 9}};
    const QString doc = path("doc.qrvl");
    for (const auto& tool : tools) {
        for (const Row& row : rows) {
            for (const Way& way : row.ways) {
                SCOPED_TRACE(way.how + " with a " + tool.name + " held");
                // No answer left over from a row where nothing asked.
                prompter.reset();
                prompter = std::make_unique<platform::testing::ScriptedPrompter>();
                freshDrawing();
                canvas()->ToolWindows().PenWindow->hide();
                // doc.qrvl, opened clean: one rectangle; for Undo and Redo one
                // more is drawn, and for Redo that one is undone again.
                writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
                w->OpenDraw(doc, "doc.qrvl");
                if (row.command == Undo || row.command == Redo) drawRectangle({100, 10}, {160, 40});
                if (row.command == Redo) key(Qt::Key_Z, Qt::ControlModifier);
                const int shapes = shapeCount();
                const bool dirty = Document::IsDirty;

                clickButton(w->drawToolbar, tool.button);
                if (tool.button == 8) {
                    drag({300, 300}, {400, 380});
                } else {
                    click(300, 300);
                    click(400, 300);
                    click(400, 380);
                }
                ASSERT_EQ(shapeCount(), shapes);
                ASSERT_EQ(Document::IsDirty, dirty);
                prompter->requests.clear();
                // New asks first whether to keep the changes; its page dialog,
                // should it come, is left.
                if (row.command == New) prompter->answer(mb::Cancel);
                bool pageDialog = false;
                QTimer closer;
                closer.setInterval(5);
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* f = qobject_cast<PageSizeDialog*>(top); f && f->isVisible()) {
                            pageDialog = true;
                            f->reject();
                        }
                });
                closer.start();
                surface()->setFocus(Qt::OtherFocusReason);

                way.run();
                closer.stop();
                // The held shape, committed: the top one, where it was drawn.
                const auto heldOnTop = [&] {
                    const auto top = shape(shapeCount());
                    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    top->Bound(x1, y1, x2, y2);
                    return top->TypeDraw() == tool.typeDraw && std::abs(x1 - 300) <= 1 && std::abs(y1 - 300) <= 1;
                };
                switch (row.command) {
                case Undo:
                    // The held shape is the step taken back, not the one
                    // before it; Redo brings it again.
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_NEAR(order()[1], 100, 1);
                    EXPECT_TRUE(enabled("mnuEditRedo"));
                    trigger("mnuEditRedo");
                    ASSERT_EQ(shapeCount(), 3);
                    EXPECT_TRUE(heldOnTop());
                    break;
                case Redo:
                    // A new shape ends what there was to redo.
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_TRUE(heldOnTop());
                    EXPECT_FALSE(enabled("mnuEditRedo"));
                    break;
                case New:
                    // The held shape is a change: New asks, and Cancel keeps it.
                    EXPECT_EQ(prompter->requests.size(), 1);
                    EXPECT_FALSE(pageDialog);
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_TRUE(heldOnTop());
                    EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
                    break;
                case Save: {
                    // The file holds the held shape too.
                    EXPECT_FALSE(Document::IsDirty);
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_TRUE(heldOnTop());
                    const QByteArray saved = readAll(doc);
                    EXPECT_EQ(saved.count("TypeDraw(4)"), tool.typeDraw == 4 ? 2 : 1);
                    EXPECT_EQ(saved.count("TypeDraw(9)"), tool.typeDraw == 9 ? 1 : 0);
                    break;
                }
                case PenWindow:
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_TRUE(heldOnTop());
                    EXPECT_TRUE(canvas()->ToolWindows().PenWindow->isVisible());
                    break;
                }
            }
        }
    }
    canvas()->ToolWindows().PenWindow->hide();
}

// ---------------------------------------------------------------- Select All, then Cut, Copy or Delete

// After Select All, Cut, Copy and Delete act on every selected shape, with
// or without a current shape, from the menu, the key and the toolbar alike.
// What Cut and Copy put on the clipboard gives back, pasted, all the shapes
// in their stacking order.
TEST_F(CommandEntryPoints, CutCopyAndDeleteActOnTheWholeSelectionAfterSelectAll)
{
    enum Command { Cut, Copy, Delete };
    struct Row {
        Command command;
        std::vector<Way> ways;
    };
    const Row rows[] = {
        {Cut, {menu("mnuCut"), keys(Qt::Key_X, Qt::ControlModifier, "Ctrl+X"), button(w->editToolbar, 6)}},
        {Copy, {menu("MnuCopy"), keys(Qt::Key_C, Qt::ControlModifier, "Ctrl+C"), button(w->editToolbar, 7)}},
        {Delete, {menu("mnuDelete"), keys(Qt::Key_Delete, {}, "Del"), button(w->editToolbar, 11)}},
    };
    // Select All from each of its own entry points in turn.
    const Way selectAll[] = {menu("mnuselectall"), keys(Qt::Key_F1, Qt::ShiftModifier, "Shift+F1"),
                             button(w->arrangeToolbar, 1)};
    int turn = 0;
    for (const Row& row : rows) {
        for (const Way& way : row.ways) {
            for (bool current : {false, true}) {
                const Way& all = selectAll[turn++ % std::size(selectAll)];
                SCOPED_TRACE(way.how + " after " + all.how + (current ? ", a shape current" : ""));
                freshDrawing();
                platform::sys::Clipboard::clear();
                for (int x : {10, 100, 200}) addRectangle(x, 10, x + 60, 40);
                canvas()->PrepareToEdit();
                Document::SaveUndoState();
                // The middle one picked with the arrow.
                if (current) click(100, 25);
                surface()->setFocus(Qt::OtherFocusReason);
                all.run();
                ASSERT_EQ(Document::Selection.Count(), 3);
                Document::IsDirty = false;
                const int steps = undoCount();

                way.run();
                const bool removes = row.command != Copy;
                EXPECT_EQ(shapeCount(), removes ? 0 : 3);
                EXPECT_EQ(Document::IsDirty, removes);
                EXPECT_EQ(undoCount(), steps + (removes ? 1 : 0));
                if (removes) {
                    EXPECT_TRUE(Document::Selection.IsEmpty());
                }
                // Paste gives back what was cut or copied, on top.
                trigger("mnupaste");
                const QList<int> three{10, 100, 200};
                EXPECT_EQ(order(), row.command == Cut ? three : row.command == Copy ? three + three : QList<int>{});
            }
        }
    }
}

// ---------------------------------------------------------------- while an effect runs

// While a bitmap effect runs on a picture, no toolbar's button touches the
// drawing or the view, as the menus and their keys do not.
TEST_F(CommandEntryPoints, NoToolbarButtonActsWhileAnEffectRuns)
{
    QImage base(40, 30, QImage::Format_RGB32);
    base.fill(qRgb(10, 100, 200));
    const struct {
        ImageToolbar* bar;
        std::vector<int> buttons;
    } bars[] = {
        {w->drawToolbar, {3, 8, 10}},
        {w->editToolbar, {1, 6, 11}},
        {w->arrangeToolbar, {1, 2, 3, 4, 5, 6, 7}},
        {w->zoomToolbar, {1, 2, 3, 4, 5, 9}},
    };
    for (const auto& bar : bars) {
        for (int k : bar.buttons) {
            SCOPED_TRACE(bar.bar->objectName().toStdString() + " button " + std::to_string(k));
            freshDrawing();
            addRectangle(400, 400, 450, 450);
            const auto picture = pickedPicture(base);
            addRectangle(500, 400, 550, 450);
            canvas()->PrepareToEdit();
            trigger("mnuselectall");
            canvas()->SetScaleFactor(2);
            const QList<int> before = order();
            const float zoom = Document::ZoomFactor;
            const int left = Document::ViewXmin;
            bool tried = false;
            // The button's click as the toolbar reports it, while the effect
            // lets the event loop run.
            FilterEngine::SetYieldHook([&] {
                if (tried) return;
                tried = true;
                emit bar.bar->ButtonClick(k, 1, 0, 0);
            });
            trigger("mnu_Other2");
            FilterEngine::SetYieldHook({});
            EXPECT_TRUE(tried);
            EXPECT_EQ(order(), before);
            EXPECT_EQ(Document::Selection.Count(), 3);
            EXPECT_EQ(canvas()->Obj, picture);
            EXPECT_FLOAT_EQ(Document::ZoomFactor, zoom);
            EXPECT_EQ(Document::ViewXmin, left);
            EXPECT_EQ(canvas()->DrawingMode, 1);
            EXPECT_FALSE(canvas()->LockObject());
        }
    }
}
