// What the main window shows after the drawing changes hands: New, Open,
// Undo, Redo and Close, each from a modified and from a clean (just saved)
// drawing, with a shape current and selected and then another tool chosen.
// Afterwards: the change mark in the caption, the selection, the current
// shape, the tool the user chose, the page colour, the caption's name and
// the undo history as Undo and Redo offer it.
#include "MainWindowFixture.h"

using namespace mainwindowtest;

namespace {

constexpr int kDocColour = 0x00C0FF;   // the page of doc.qrvl
constexpr int kOtherColour = 0x40FF40; // the page of other.qrvl

void writeColouredDrawing(const QString& file, const QList<QRect>& boxes, int colour)
{
    QString scene = QStringLiteral("Scene(\r\n");
    for (const QRect& b : boxes)
        scene += QStringLiteral("  RectAngle(") + rectangleRecord(b.left(), b.top(), b.right(), b.bottom()) +
                 QStringLiteral(")\r\n");
    scene += QStringLiteral("  )");
    writeAll(file, DrawingFile::Compose(794, 1124, colour, scene).toLatin1());
}

} // namespace

class DocumentChangeState : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
        writeColouredDrawing(doc(), {QRect(QPoint(10, 10), QPoint(60, 40))}, kDocColour);
        writeColouredDrawing(other(),
                             {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40)),
                              QRect(QPoint(95, 10), QPoint(99, 40))},
                             kOtherColour);
    }
    QString doc() const { return path("doc.qrvl"); }
    QString other() const { return path("other.qrvl"); }

    bool undoOffered() const { return enabled("mnuEditUndo") && w->editToolbar->IsButtonEnabled(9); }
    bool redoOffered() const { return enabled("mnuEditRedo") && w->editToolbar->IsButtonEnabled(10); }
    bool undoOff() const { return !enabled("mnuEditUndo") && !w->editToolbar->IsButtonEnabled(9); }
    bool redoOff() const { return !enabled("mnuEditRedo") && !w->editToolbar->IsButtonEnabled(10); }

    // Picks the first shape with the arrow tool, then chooses the ellipse tool.
    void pickThenChooseTheEllipse()
    {
        clickButton(w->drawToolbar, 1);
        click(10, 25);
        ASSERT_EQ(canvas()->Obj, shape(1));
        ASSERT_EQ(Document::Selection.Count(), 1);
        clickButton(w->drawToolbar, 10);
        ASSERT_EQ(canvas()->DrawingMode, 10);
    }
    // The ellipse tool is still the one chosen: the palette shows it and the
    // next drag on the page draws an ellipse.
    void expectTheEllipseToolDraws()
    {
        EXPECT_EQ(canvas()->DrawingMode, 10);
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(10));
        EXPECT_FALSE(w->drawToolbar->IsButtonChecked(1));
        const int before = shapeCount();
        drag({500, 500}, {600, 560});
        ASSERT_EQ(shapeCount(), before + 1);
        EXPECT_EQ(shape(shapeCount())->TypeDraw(), 5);
    }
    void expectNothingSelected()
    {
        EXPECT_EQ(canvas()->Obj, nullptr);
        EXPECT_TRUE(Document::Selection.IsEmpty());
        EXPECT_EQ(canvas()->XmaxBox, 0);
        // The commands that need a selection are off.
        EXPECT_FALSE(enabled("mnuArrangeSendToFront"));
        EXPECT_FALSE(enabled("mnuDelete"));
        EXPECT_FALSE(enabled("MnuCopy"));
    }
};

TEST_F(DocumentChangeState, AfterNewOpenUndoRedoAndClose)
{
    enum Command { New, Open, Undo, Redo, Close };
    const char* const names[] = {"New", "Open", "Undo", "Redo", "Close"};
    for (Command command : {New, Open, Undo, Redo, Close}) {
        for (bool modified : {true, false}) {
            SCOPED_TRACE(std::string(names[command]) + (modified ? " from a modified drawing" : " from a clean one"));
            w.reset();
            resetModel();
            prompter.reset();
            dialogs.reset();
            prompter = std::make_unique<platform::testing::ScriptedPrompter>();
            dialogs = std::make_unique<platform::testing::ScriptedDialogs>();
            openWindow();

            // doc.qrvl with a second rectangle drawn on it (two undo steps);
            // for Redo that rectangle is undone again. Clean: then saved.
            w->OpenDraw(doc(), "doc.qrvl");
            ASSERT_EQ(canvas()->BackColor(), kDocColour);
            drawRectangle({100, 100}, {300, 250});
            if (command == Redo) key(Qt::Key_Z, Qt::ControlModifier);
            if (!modified) key(Qt::Key_S, Qt::ControlModifier);
            ASSERT_EQ(Document::IsDirty, modified);
            ASSERT_EQ(caption(), modified ? "Quorvel*[doc.qrvl]" : "Quorvel [doc.qrvl]");
            const int shapesBefore = shapeCount();
            const int stepsBefore = undoCount();
            const int indexBefore = Document::UndoIndex;
            pickThenChooseTheEllipse();
            prompter->requests.clear();

            if (modified && command != Undo && command != Redo) prompter->answer(command == Close ? mb::Cancel : mb::No);
            switch (command) {
            case New: {
                const auto pageDialog = drivePageDialog(true);
                trigger("mnuFileNew");
                EXPECT_TRUE(*pageDialog);
                break;
            }
            case Open:
                dialogs->answerFiles({other()});
                trigger("mnuFileOpen");
                break;
            case Undo: trigger("mnuEditUndo"); break;
            case Redo: trigger("mnuEditRedo"); break;
            case Close: trigger("mnuFileExit"); break;
            }
            // The save question comes exactly when the drawing was modified.
            const bool asks = modified && command != Undo && command != Redo;
            EXPECT_EQ(prompter->requests.size(), asks ? 1 : 0);

            switch (command) {
            case New:
                EXPECT_EQ(shapeCount(), 0);
                EXPECT_EQ(caption(), "Quorvel []");
                EXPECT_FALSE(Document::IsDirty);
                EXPECT_EQ(undoCount(), 1);
                EXPECT_TRUE(undoOff());
                EXPECT_TRUE(redoOff());
                EXPECT_FALSE(enabled("mnuFileSave"));
                // The page dialog offered the page colour there was.
                EXPECT_EQ(canvas()->BackColor(), kDocColour);
                expectNothingSelected();
                expectTheEllipseToolDraws();
                break;
            case Open:
                EXPECT_EQ(shapeCount(), 3);
                EXPECT_EQ(caption(), "Quorvel [other.qrvl]");
                EXPECT_FALSE(Document::IsDirty);
                EXPECT_EQ(undoCount(), 1);
                EXPECT_TRUE(undoOff());
                EXPECT_TRUE(redoOff());
                EXPECT_EQ(canvas()->BackColor(), kOtherColour);
                expectNothingSelected();
                expectTheEllipseToolDraws();
                break;
            case Undo:
            case Redo:
                EXPECT_EQ(shapeCount(), shapesBefore + (command == Undo ? -1 : 1));
                EXPECT_EQ(undoCount(), stepsBefore);
                EXPECT_EQ(Document::UndoIndex, indexBefore + (command == Undo ? -1 : 1));
                // Whatever was saved, the drawing now differs from the file.
                EXPECT_TRUE(Document::IsDirty);
                EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
                EXPECT_EQ(undoOffered(), command == Redo);
                EXPECT_EQ(redoOffered(), command == Undo);
                // The page is no part of the history.
                EXPECT_EQ(canvas()->BackColor(), kDocColour);
                expectNothingSelected();
                expectTheEllipseToolDraws();
                break;
            case Close:
                // Cancelled on a modified drawing: nothing at all changed.
                EXPECT_EQ(w->isVisible(), modified);
                if (!modified) break;
                EXPECT_EQ(shapeCount(), shapesBefore);
                EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
                EXPECT_TRUE(Document::IsDirty);
                EXPECT_EQ(undoCount(), stepsBefore);
                EXPECT_EQ(Document::UndoIndex, indexBefore);
                EXPECT_EQ(canvas()->BackColor(), kDocColour);
                expectTheEllipseToolDraws();
                break;
            }
        }
    }
}

// Leaving the save question or the dialog that follows it keeps the drawing
// there is, modified, with its name, its page and its history.
TEST_F(DocumentChangeState, ACommandGivenUpHalfWayKeepsTheModifiedDrawing)
{
    enum Way { CancelTheQuestion, NoThenCancelThePageDialog, NoThenCancelTheOpenDialog };
    for (Way way : {CancelTheQuestion, NoThenCancelThePageDialog, NoThenCancelTheOpenDialog}) {
        SCOPED_TRACE(int(way));
        w.reset();
        resetModel();
        openWindow();
        w->OpenDraw(doc(), "doc.qrvl");
        drawRectangle({100, 100}, {300, 250});
        const QString scene = Document::TheScene->Serialization();
        const int steps = undoCount();
        prompter->requests.clear();
        switch (way) {
        case CancelTheQuestion:
            prompter->answer(mb::Cancel);
            trigger("mnuFileNew");
            break;
        case NoThenCancelThePageDialog: {
            prompter->answer(mb::No);
            const auto pageDialog = drivePageDialog(false);
            trigger("mnuFileNew");
            EXPECT_TRUE(*pageDialog);
            break;
        }
        case NoThenCancelTheOpenDialog:
            prompter->answer(mb::No);
            dialogs->answerCancel();
            trigger("mnuFileOpen");
            break;
        }
        EXPECT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(Document::TheScene->Serialization(), scene);
        EXPECT_TRUE(Document::IsDirty);
        EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
        EXPECT_EQ(canvas()->Filename(), doc());
        EXPECT_EQ(canvas()->BackColor(), kDocColour);
        EXPECT_EQ(undoCount(), steps);
        EXPECT_TRUE(undoOffered());
        // Undo still steps back to the drawing as it was opened.
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shapeCount(), 1);
    }
}

// Undo and Redo at the ends of the history: nothing to take back at the
// first step, nothing to bring back at the last, and the drawing, the mark
// and the caption stay as they are.
TEST_F(DocumentChangeState, UndoAtTheFirstStepAndRedoAtTheLastChangeNothing)
{
    w->OpenDraw(doc(), "doc.qrvl");
    ASSERT_EQ(undoCount(), 1);
    const QString opened = Document::TheScene->Serialization();
    // The key, and the toolbar button as if it were pressed though it is off.
    const struct {
        Qt::Key key;
        int button;
    } ends[] = {{Qt::Key_Z, 9}, {Qt::Key_Y, 10}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.button);
        key(end.key, Qt::ControlModifier);
        emit w->editToolbar->ButtonClick(end.button, 1, 0, 0);
        EXPECT_EQ(Document::TheScene->Serialization(), opened);
        EXPECT_FALSE(Document::IsDirty);
        EXPECT_EQ(caption(), "Quorvel [doc.qrvl]");
        EXPECT_EQ(Document::UndoIndex, 1);
    }

    // Two steps: back to the first, where a further Undo stops; forward to
    // the last, where a further Redo stops.
    drawRectangle({100, 100}, {300, 250});
    const QString drawn = Document::TheScene->Serialization();
    ASSERT_EQ(undoCount(), 2);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document::TheScene->Serialization(), opened);
    EXPECT_TRUE(undoOff());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document::TheScene->Serialization(), opened);
    EXPECT_EQ(Document::UndoIndex, 1);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Document::TheScene->Serialization(), drawn);
    EXPECT_TRUE(redoOff());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Document::TheScene->Serialization(), drawn);
    EXPECT_EQ(Document::UndoIndex, 2);
    EXPECT_EQ(undoCount(), 2);
}

// The Bitmap menu belongs to the current picture shape: when a command
// leaves no current shape, the menu goes off with it.
TEST_F(DocumentChangeState, TheBitmapMenuGoesOffWithTheCurrentPictureShape)
{
    enum Command { New, Open, Undo, Redo, Delete, Cut };
    const char* const names[] = {"New", "Open", "Undo", "Redo", "Delete", "Cut"};
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    for (Command command : {New, Open, Undo, Redo, Delete, Cut}) {
        SCOPED_TRACE(names[command]);
        w.reset();
        resetModel();
        openWindow();
        w->OpenDraw(doc(), "doc.qrvl");
        // The picture shape as one undo step, then a rectangle as another.
        auto picture = std::make_shared<RectangleShape>();
        picture->m_TypeDraw = 10;
        picture->SetSerialization(QStringLiteral(
            "IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) TypeDraw(10) IsClosed(True) NumPoints(5) "
            "X(100) Y(100) P(6) X(300) Y(100) P(2) X(300) Y(250) P(2) X(100) Y(250) P(2) X(100) Y(100) P(3))"));
        picture->MakeTransformation();
        picture->SetPicture(platform::gdi::Picture::fromImage(image));
        Document::TheScene->SceneObjects.Add(picture);
        Document::SaveUndoState();
        drawRectangle({400, 400}, {500, 450});
        if (command == Redo) key(Qt::Key_Z, Qt::ControlModifier);
        clickButton(w->drawToolbar, 1);
        click(200, 175);
        ASSERT_EQ(canvas()->Obj->TypeDraw(), 10);
        ASSERT_TRUE(enabled("mnuBitMap"));
        // The drawing is modified: New and Open ask, and it is not saved.
        if (command == New || command == Open) prompter->answer(mb::No);
        switch (command) {
        case New: {
            const auto pageDialog = drivePageDialog(true);
            trigger("mnuFileNew");
            EXPECT_TRUE(*pageDialog);
            break;
        }
        case Open:
            dialogs->answerFiles({other()});
            trigger("mnuFileOpen");
            break;
        case Undo: key(Qt::Key_Z, Qt::ControlModifier); break;
        case Redo: key(Qt::Key_Y, Qt::ControlModifier); break;
        case Delete: key(Qt::Key_Delete); break;
        case Cut: key(Qt::Key_X, Qt::ControlModifier); break;
        }
        EXPECT_EQ(canvas()->Obj, nullptr);
        EXPECT_FALSE(enabled("mnuBitMap"));
        EXPECT_FALSE(enabled("mnuText"));
    }
}
