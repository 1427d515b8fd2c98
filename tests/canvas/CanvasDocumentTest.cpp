// New, open and save of drawing files on the real canvas: a drawing made
// with every mouse tool survives a save and a reopen byte for byte; every
// file that is refused leaves the open drawing exactly as it was.
#include "CanvasFixture.h"

#include "canvas/PageSizeDialog.h"
#include "model/UndoHistory.h"
#include "shapes/RectangleShape.h"
#include "shapes/TextDialogDriver.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace canvastest;

namespace {

// Works the page-size dialog that the next call opens: `drive` ends it.
std::shared_ptr<bool> drivePageDialog(std::function<void(PageSizeDialog*)> drive)
{
    // The flag is shared so that it outlives this function and the timer; the caller reads it once
    // the modal call has returned, and it stays false when no dialog was found.
    auto driven = std::make_shared<bool>(false);
    // A zero-delay timer fires only when an event loop runs, which here is the modal loop of the
    // dialog opened by the next call, so this must be set up before that call.
    QTimer::singleShot(0, [driven, drive = std::move(drive)] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Takes the first visible page-size dialog among the top-level windows; a hidden one
            // left from an earlier test is passed over.
            if (auto* f = qobject_cast<PageSizeDialog*>(top); f && f->isVisible()) {
                *driven = true;
                drive(f);
                // If `drive` did not close the dialog, rejecting it ends the modal loop so the
                // test cannot hang.
                if (f->isVisible()) f->reject();
                return;
            }
        }
        // No visible dialog when the timer fired, so the test fails here and the flag stays false.
        ADD_FAILURE() << "the page-size dialog is not shown";
    });
    return driven;
}

// Clicks the child button with this object name and fails the test, naming it, if there is none.
void pressButton(PageSizeDialog* form, const char* name)
{
    // Push buttons are tried first, then any other button kind, such as the orientation option
    // buttons.
    if (auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name)))
        QTest::mouseClick(b, Qt::LeftButton);
    else if (auto* w = form->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        QTest::mouseClick(w, Qt::LeftButton);
    else
        ADD_FAILURE() << name;
}

// Counts the blocks it hands out that are not given back yet: a shape made
// with it keeps its block while anything links to it, weakly or not.
template <class T>
struct CountedAllocator {
    using value_type = T;
    // Each instantiation counts into the `char` one, so blocks of rebound types, such as the one
    // `allocate_shared` makes, all land in a single counter.
    static inline int live = 0;
    CountedAllocator() = default;
    template <class U>
    CountedAllocator(const CountedAllocator<U>&)
    {
    }
    // Counts one block per call, whatever `n` is.
    T* allocate(std::size_t n)
    {
        ++CountedAllocator<char>::live;
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        --CountedAllocator<char>::live;
        std::allocator<T>().deallocate(p, n);
    }
    // Stateless, so any two copies compare equal and any copy may free a block another copy handed
    // out.
    template <class U>
    bool operator==(const CountedAllocator<U>&) const
    {
        return true;
    }
};

} // namespace

class CanvasDocument : public CanvasFixture {
protected:
    // Everything of the open drawing that a refused file must leave alone.
    struct State {
        // The scene as text, so any change to any shape shows up in the comparison.
        QString scene;
        int backColor, width, height;
        QString fileName, fileTitle;
        // An undo count of -1 stands for "no undo list at all".
        int undoCount, undoIndex;
        bool dirty;
        // Field-by-field comparison lets `EXPECT_EQ` check a whole snapshot at once.
        bool operator==(const State&) const = default;
    };
    State state() const
    {
        return State{sceneText(),
                     canvas->BackColor(),
                     canvas->CanvasWidth(),
                     canvas->CanvasHeight(),
                     canvas->Filename(),
                     canvas->FileTitle(),
                     Document::UndoList ? Document::UndoList->Count() : -1,
                     Document::UndoIndex,
                     Document::IsDirty};
    }

    // One shape with each mouse tool, as a user draws them.
    void drawWithEveryTool()
    {
        // Picks the tool, left-clicks each point, then right-clicks at the first point's x and y
        // 190 to end the shape.
        auto clicks = [this](short key, std::initializer_list<QPointF> points) {
            canvas->SelectTool(key);
            for (const QPointF& p : points) click(float(p.x()), float(p.y()));
            click(float(points.begin()->x()), 190, Qt::RightButton);
        };
        clicks(3, {{10, 10}, {60, 20}, {30, 50}});                 // polyline
        clicks(4, {{100, 10}, {150, 10}, {150, 60}});              // free polygon
        clicks(7, {{200, 10}, {260, 40}});                         // curve
        canvas->SelectTool(5);                                     // free-hand line
        drag({{20, 100}, {30, 120}, {40, 100}, {50, 120}, {60, 100}, {70, 120}, {80, 100}, {90, 120}, {100, 100}});
        // The fill colour is set before the brush so the stroke is saved with it.
        canvas->SetFillColor(0x00FFFF);
        canvas->SelectTool(6);                                     // brush stroke
        drag({{120, 100}, {120, 110}, {120, 120}, {120, 130}});
        canvas->SelectTool(8);                                     // rectangle: drag, then click away
        drag({{300, 10}, {340, 40}});
        // The click away commits the dragged rectangle.
        click(450, 180);
        canvas->SelectTool(9);                                     // regular polygon
        drag({{380, 60}, {400, 70}, {420, 60}});
        canvas->SelectTool(10);                                    // ellipse
        drag({{300, 100}, {360, 140}});
        canvas->SelectTool(11);                                    // text
        // The text tool opens a modal dialog on the click, so its driver must be armed before
        // `click(150, 150)`.
        const auto driven = texttest::driveNextDialog([](texttest::DialogControls& c) {
            // The lone "(" checks that saving keeps an unmatched parenthesis readable.
            QTest::keyClicks(c.text, "Quorvel (a");
            QTest::mouseClick(c.ok, Qt::LeftButton);
        });
        click(150, 150);
        EXPECT_TRUE(*driven);
        // The picture tool takes its image from the pattern file, so the photo is saved and set
        // before the drag.
        QImage photo(6, 4, QImage::Format_RGB32);
        photo.fill(qRgb(200, 30, 40));
        ASSERT_TRUE(photo.save(path("photo.png")));
        canvas->SetPattern(path("photo.png"));
        canvas->SelectTool(15);                                    // picture
        drag({{400, 120}, {460, 160}});
    }
};

TEST_F(CanvasDocument, ANewEmptyDrawingIsWrittenAsThreeLines)
{
    // `false` starts the new drawing without the page-size dialog.
    canvas->NewDraw(false);
    EXPECT_EQ(canvas->Filename(), "");
    ASSERT_TRUE(canvas->SaveDraw(path("empty.qrvl"), "empty"));
    // 16777215 is 0xFFFFFF, a white page; an empty scene still writes its opening and closing
    // lines.
    EXPECT_EQ(testsupport::fileBytes(path("empty.qrvl")), "Page (W(500)  H(200) C(16777215))\r\nScene(\r\n  )\r\n");
    EXPECT_EQ(canvas->Filename(), path("empty.qrvl"));
    EXPECT_EQ(canvas->FileTitle(), "empty");
    EXPECT_FALSE(Document::IsDirty);

    // The default page of a canvas without stored sizes.
    DrawControl fresh;
    // Without stored sizes the page falls back to 794 by 1124.
    fresh.InitProperties();
    ASSERT_TRUE(fresh.SaveDraw(path("default.qrvl"), "default"));
    EXPECT_EQ(testsupport::fileBytes(path("default.qrvl")), "Page (W(794)  H(1124) C(16777215))\r\nScene(\r\n  )\r\n");
}

TEST_F(CanvasDocument, EveryToolsShapeSurvivesASaveAndAReopen)
{
    drawWithEveryTool();
    // Ten tool uses give ten shapes.
    ASSERT_EQ(shapeCount(), 10);
    EXPECT_EQ(canvas->DrawingMode, 1); // each commit returned to the arrow
    // Eleven entries: the opening entry plus one per committed shape, given that a fresh drawing
    // holds one.
    EXPECT_EQ(Document::UndoList->Count(), 11);
    // 0xEEDDCC is 15654348, the number the page line must show.
    canvas->SetBackColor(0xEEDDCC);
    ASSERT_TRUE(canvas->SaveDraw(path("all.qrvl"), "all"));
    const QByteArray first = testsupport::fileBytes(path("all.qrvl"));
    EXPECT_TRUE(first.startsWith("Page (W(500)  H(200) C(15654348))\r\nScene(\r\n  PolyDraw("));
    // The unmatched parenthesis of the text is kept readable.
    EXPECT_TRUE(first.contains("TextDraw(Quorvel [a)"));

    canvas->NewDraw(false);
    canvas->SetBackColor(0xFFFFFF);
    EXPECT_EQ(shapeCount(), 0);
    prompter->strict = true;
    ASSERT_TRUE(canvas->OpenDraw(path("all.qrvl"), "all"));
    EXPECT_EQ(shapeCount(), 10);
    EXPECT_EQ(canvas->BackColor(), 0xEEDDCC);
    EXPECT_EQ(canvas->Filename(), path("all.qrvl"));
    // Opening starts a fresh history of one entry and leaves the drawing unmodified.
    EXPECT_EQ(Document::UndoList->Count(), 1);
    EXPECT_FALSE(Document::IsDirty);
    ASSERT_TRUE(canvas->SaveDraw(path("again.qrvl"), "again"));
    // Saving what was opened must give the very same bytes, which proves nothing was lost or
    // changed on the way.
    EXPECT_EQ(testsupport::fileBytes(path("again.qrvl")), first);
    // The page shows the opened drawing.
    EXPECT_EQ(at(250, 190), 0xCCDDEEu);
}

TEST_F(CanvasDocument, OpeningReadsThePageSizeAndColourAndResetsTheView)
{
    ASSERT_TRUE(testsupport::writeFile(path("big.qrvl"), "Page (W(1000)  H(700) C(255))\r\nScene(\r\n  )\r\n"));
    // A zoom of 3 before opening shows that opening sets the zoom back to 1.
    canvas->SetScaleFactor(3);
    ASSERT_TRUE(canvas->OpenDraw(path("big.qrvl"), "big"));
    EXPECT_EQ(canvas->CanvasWidth(), 1000);
    EXPECT_EQ(canvas->CanvasHeight(), 700);
    // Both view-width checks fit the page width times 1.2, rounded: 1000 gives 1200 here and 1123
    // gives 1348 below.
    EXPECT_EQ(canvas->View().ExtXmax, 1200);
    EXPECT_EQ(canvas->BackColor(), 255);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 1);
    // C(255) has only its low byte set, so the page is pure red.
    EXPECT_EQ(at(500, 350), 0xFF0000u); // a red page
    // A scene without a page line keeps the page.
    ASSERT_TRUE(testsupport::writeFile(path("bare.qrvl"), "Scene(\r\n  )\r\n"));
    ASSERT_TRUE(canvas->OpenDraw(path("bare.qrvl"), "bare"));
    EXPECT_EQ(canvas->CanvasWidth(), 1000);
    EXPECT_EQ(canvas->BackColor(), 255);
}

TEST_F(CanvasDocument, RefusedFilesChangeNothing)
{
    drawWithEveryTool();
    ASSERT_TRUE(canvas->SaveDraw(path("mine.qrvl"), "mine"));
    canvas->SetBackColor(0x00FF00);
    // The dirty flag is set so that the snapshot shows a refused open leaves it set.
    Document::IsDirty = true;
    const State before = state();
    QByteArray binary(4096, '\0');
    // Byte i is i·37 mod 256; since 37 is odd, each run of 256 bytes holds every value once, zeros
    // included.
    for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 37) & 0xFF);
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file at all
        const char* message;
    };
    const Case cases[] = {
        {"not a drawing", "Hello (world)", "Error loading file %1.\r\nThis is not a Zorvan file."},
        {"empty", QByteArray("", 0), "Error loading file %1.\r\nThis is not a Zorvan file."},
        {"binary", binary, "Error loading file %1.\r\nThis is not a Zorvan file."},
        {"cut short", "Page (W(794)  H(1124) C(1", "Error loading file %1.\r\nThis is not a Zorvan file."},
        {"page colour no number", "Page (W(794)  H(1124) C(blue))\r\nScene(\r\n  )\r\n",
         "Error 13 loading file %1.\r\nType mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString::fromLatin1(c.what) + ".qrvl");
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        // One OK is queued for the error box that each refused open shows.
        prompter->answer(platform::mb::OK);
        EXPECT_FALSE(canvas->OpenDraw(file, "x"));
        ASSERT_FALSE(prompter->requests.isEmpty());
        EXPECT_EQ(prompter->requests.last().text, QString::fromLatin1(c.message).arg(file));
        // Checked after every case, so a refusal that changes anything is caught at the case that
        // did it.
        EXPECT_EQ(state(), before);
    }
    prompter->answer(platform::mb::OK);
    EXPECT_FALSE(canvas->OpenDraw(path("missing.qrvl"), "x"));
    EXPECT_EQ(prompter->requests.last().text,
              QStringLiteral("Error 53 loading file %1.\r\nFile not found").arg(path("missing.qrvl")));
    // The error box offers only OK and is styled as critical.
    EXPECT_EQ(prompter->requests.last().style, platform::mb::OKOnly + platform::mb::Critical);
    EXPECT_EQ(state(), before);
}

TEST_F(CanvasDocument, ADrawingWithAnUnreadableShapeOpensWithTheRest)
{
    // The polyline is readable and the picture's image is not, so only the picture is lost.
    ASSERT_TRUE(testsupport::writeFile(path("partly.qrvl"),
                                       "Page (W(500)  H(200) C(16777215))\r\nScene(\r\n"
                                       "  Polyline( IsClosed(False) PolyDraw( DrawWidth(1) NumPoints(2) X(1) Y(1) P(6) X(50) Y(50) P(2)))\r\n"
                                       "  Picture(  IsBox(True) Picture( TypeDraw(10) NumPoints(1) X(0) Y(0) P(6)\r\n Image (\r\nnot base64!!\r\n )))\r\n"
                                       "  )\r\n"));
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(canvas->OpenDraw(path("partly.qrvl"), "partly"));
    EXPECT_EQ(shapeCount(), 1);
    // The lost shape costs exactly one message box, not one per bad line.
    EXPECT_EQ(prompter->requests.size(), 1);
}

TEST_F(CanvasDocument, SaveFailuresAreReportedAndKeepTheOldFile)
{
    prompter->answer(platform::mb::OK);
    // A save into a folder that does not exist fails with error 76 and leaves the file name unset.
    EXPECT_FALSE(canvas->SaveDraw(path("no/such/folder.qrvl"), "x"));
    EXPECT_EQ(prompter->requests.last().text,
              QStringLiteral("Error 76 saving file %1.\r\nPath not found").arg(path("no/such/folder.qrvl")));
    EXPECT_EQ(prompter->requests.last().style, platform::mb::OKOnly + platform::mb::Critical);
    EXPECT_EQ(canvas->Filename(), "");

    ASSERT_TRUE(canvas->SaveDraw(path("kept.qrvl"), "kept"));
    const QByteArray old = testsupport::fileBytes(path("kept.qrvl"));
    prompter->answer(platform::mb::OK);
    // Saving to the folder's own path cannot succeed; the earlier file and the current file name
    // must stay as they were.
    EXPECT_FALSE(canvas->SaveDraw(dir.path(), "folder"));
    EXPECT_EQ(testsupport::fileBytes(path("kept.qrvl")), old);
    EXPECT_EQ(canvas->Filename(), path("kept.qrvl"));
}

TEST_F(CanvasDocument, NewAndOpenForgetTheOldSelectionCurrentShapeAndHalfDrawnShape)
{
    drawWithEveryTool();
    const auto first = Document::TheScene->SceneObjects.Item(1);
    Document::SelectObject(first);
    canvas->Obj = first;
    // A nonzero box bound shows whether opening sets it back to 0.
    canvas->XmaxBox = 10;
    ASSERT_TRUE(canvas->SaveDraw(path("d.qrvl"), "d"));
    // Half a polyline is drawn when the drawing is replaced.
    canvas->SelectTool(3);
    // One click starts a polyline and leaves it half drawn in the tool object.
    click(10, 10);
    const auto halfDrawn = Document::ToolObject;
    ASSERT_TRUE(canvas->OpenDraw(path("d.qrvl"), "d"));
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_EQ(canvas->XmaxBox, 0);
    EXPECT_TRUE(Document::Selection.IsEmpty());
    // The polyline tool is still armed, afresh.
    EXPECT_EQ(canvas->DrawingMode, 3);
    ASSERT_TRUE(Document::ToolObject);
    // The tool object is new, not the half-drawn one, and is bound to the canvas surface.
    EXPECT_NE(Document::ToolObject, halfDrawn);
    EXPECT_EQ(Document::ToolObject->Canvas(), surface());

    canvas->SelectTool(1);
    canvas->Obj = Document::TheScene->SceneObjects.Item(2);
    Document::SelectObject(canvas->Obj);
    canvas->NewDraw(false);
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_EQ(shapeCount(), 0);
}

// New and Open let go of the drawing before: its shapes (links the last
// paint kept to them included) and its undo history.
TEST_F(CanvasDocument, NewAndOpenLetGoOfTheDrawingBeforeAndItsHistory)
{
    ASSERT_TRUE(canvas->SaveDraw(path("empty.qrvl"), "empty"));
    for (const bool byOpen : {false, true}) {
        SCOPED_TRACE(byOpen ? "open" : "new");
        {
            // A rectangle as the tool commits it, in a block of its own.
            const QString record = addRectangle()->Serialization();
            // `allocate_shared` puts the shape and its control block in one counted block, and
            // that block lives on while any shared or weak link remains.
            auto shape = std::allocate_shared<RectangleShape>(CountedAllocator<RectangleShape>());
            shape->SetSerialization(record);
            shape->MakeTransformation();
            Document::TheScene->SceneObjects.Add(shape);
        }
        Document::SaveUndoState();
        // The repaint makes the last paint keep its links to the shape.
        canvas->Redraw();
        // Exactly the one block of the rectangle is out before the drawing is replaced.
        ASSERT_EQ(CountedAllocator<char>::live, 1);
        const std::weak_ptr<UndoHistory> history = Document::UndoList;
        if (byOpen)
            ASSERT_TRUE(canvas->OpenDraw(path("empty.qrvl"), "empty"));
        else
            canvas->NewDraw(false);
        // Zero live blocks proves every shared and weak link to the old shape was let go.
        EXPECT_EQ(CountedAllocator<char>::live, 0);
        // The old history was released, not just emptied.
        EXPECT_TRUE(history.expired());
        EXPECT_EQ(Document::UndoList->Count(), 1);
    }
}

TEST_F(CanvasDocument, NewWithThePageDialogTakesTheChosenPageAndCancelKeepsTheDrawing)
{
    drawWithEveryTool();
    canvas->SetFilename(path("kept.qrvl"));
    const State before = state();
    // The dialog driver is armed before `NewDraw(true)`, whose modal dialog would otherwise block.
    const auto cancelled = drivePageDialog([](PageSizeDialog* f) { pressButton(f, "CmdCancel"); });
    canvas->NewDraw(true);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(state(), before);

    const auto chosen = drivePageDialog([](PageSizeDialog* f) {
        // Lying A4 gives the 1123 by 794 page checked below.
        pressButton(f, "optOrien1"); // A4 lying
        pressButton(f, "ComOk");
    });
    // Events are cleared so that the zoom-change check sees only this new drawing.
    host.events.clear();
    canvas->NewDraw(true);
    EXPECT_TRUE(*chosen);
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(canvas->CanvasWidth(), 1123);
    EXPECT_EQ(canvas->CanvasHeight(), 794);
    EXPECT_EQ(canvas->Filename(), "");
    EXPECT_EQ(canvas->View().ExtXmax, 1348);
    EXPECT_EQ(Document::UndoList->Count(), 1);
    EXPECT_TRUE(host.events.contains("ZoomChange"));
}
