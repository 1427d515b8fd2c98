// Undo and Redo in the real main window after every kind of edit, made as
// the user makes it: the drawing becomes exactly the step the history holds
// (its record text, and the pixels a fresh opening of that text shows), and
// the shapes the edit did not touch stay the very same objects.
#include "MainWindowFixture.h"

#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/ui/PopupMenu.h"
#include "shapes/TextDialogDriver.h"

#include <QTextEdit>

using namespace mainwindowtest;

namespace {

// A picture shape's record, with an embedded picture of its own.
QString pictureRecord(int x, int y)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int j = 0; j < 48; ++j)
        for (int i = 0; i < 64; ++i) image.setPixel(i, j, qRgb(i * 4, j * 5, (i ^ j) * 3));
    PathShape p;
    p.SetTypeDraw(TypeDraw::Picture);
    p.SetNumPoints(5);
    const int px[] = {x, x + 64, x + 64, x, x}, py[] = {y, y, y + 48, y + 48, y};
    for (int i = 1; i <= 5; ++i) {
        p.SetX(i, float(px[i - 1]));
        p.SetY(i, float(py[i - 1]));
        p.SetTypePoint(i, i == 1 ? 6 : i == 5 ? 3 : 2);
    }
    p.SetFillStyle(1);
    p.IsClosed = true; // as a drawing saved after it was shown says
    p.SetPicture(platform::gdi::Picture::fromImage(image));
    return QStringLiteral("Picture(  IsBox(False) ") + p.Serialization() + u')';
}

class UndoKeepsShapes : public MainWindowFixture {
protected:
    QString menuChoice;
    platform::PopupMenu::Chooser previousChooser;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
        previousChooser = platform::PopupMenu::installChooser([this](const QList<platform::PopupMenu::Item>& items) {
            for (const auto& item : items)
                if (!item.separator && item.text == menuChoice) return item.id;
            return 0;
        });
    }
    void TearDown() override
    {
        platform::PopupMenu::installChooser(previousChooser);
        MainWindowFixture::TearDown();
    }

    // Four rectangles and a picture, opened from a file.
    void openDrawing()
    {
        const QString file = path(QStringLiteral("shapes.qrvl"));
        QString scene = QStringLiteral("Scene(\r\n");
        const QRect boxes[] = {{100, 100, 120, 80}, {300, 120, 90, 110}, {150, 350, 160, 60}, {420, 300, 70, 70}};
        for (const QRect& b : boxes)
            scene += QStringLiteral("  RectAngle(") + rectangleRecord(b.left(), b.top(), b.right(), b.bottom()) +
                     QStringLiteral(")\r\n");
        scene += QStringLiteral("  ") + pictureRecord(500, 500) + QStringLiteral("\r\n  )");
        writeAll(file, DrawingFile::Compose(794, 1124, 0xFFFFFF, scene).toLatin1());
        dialogs->answerFiles({file});
        trigger("mnuFileOpen");
        ASSERT_EQ(shapeCount(), 5);
    }

    std::vector<Document::ShapePtr> shapes() const { return Document::TheScene->SceneObjects.vector(); }

    // A drag from a mark of the current shape's box, placed by `at` from
    // the box (left, top, right, bottom); the pointer rests on the mark first.
    void dragMark(const std::function<QPointF(float, float, float, float)>& at, QPointF by)
    {
        const DrawControl& c = *canvas();
        const QPointF from = at(c.XminBox, c.YminBox, c.XmaxBox, c.YmaxBox);
        move(float(from.x()), float(from.y()));
        press(float(from.x()), float(from.y()));
        move(float(from.x() + by.x() / 2), float(from.y() + by.y() / 2));
        move(float(from.x() + by.x()), float(from.y() + by.y()));
        release(float(from.x() + by.x()), float(from.y() + by.y()));
    }
    Document::ShapePtr lastShape() const { return shapeCount() > 0 ? shape(shapeCount()) : nullptr; }

    // The canvas as it shows the drawing now, and the drawing's record text
    // once shown (a first showing settles what a record says of a closed
    // outline and of a fill rule never set).
    std::pair<QImage, QString> shown()
    {
        canvas()->Redraw();
        return {surface()->image().copy(), Document::TheScene->Serialization()};
    }
    // The same for a drawing read afresh from the text of the current step,
    // as the whole text was read before.
    std::pair<QImage, QString> shownFresh()
    {
        QString text = Document::UndoList->Item(Document::UndoIndex), name, value;
        RecordTokens::ParseToken(text, name, value);
        auto fresh = std::make_shared<ShapeGroup>();
        fresh->SetSerialization(value);
        const auto mine = Document::TheScene;
        Document::TheScene = fresh;
        const auto shownFresh = shown();
        Document::TheScene = mine;
        canvas()->Redraw();
        return shownFresh;
    }
};

} // namespace

class UndoKeepsShapesAfterEveryEdit : public UndoKeepsShapes {
public:
    // The drawing just before the edit proper, after what it takes first.
    std::string baselineText;
    std::vector<Document::ShapePtr> baseline;
    void takeBaseline()
    {
        baselineText = Document::TheScene->Serialization().toStdString();
        baseline = shapes();
    }

    // Each edit, as the user makes it; gives the shapes it changed, added
    // or removed.
    std::vector<Document::ShapePtr> edit(const std::string& name)
    {
        const auto s = shapes();
        takeBaseline();
        const auto centre = [](float l, float t, float r, float b) { return QPointF((l + r) / 2, (t + b) / 2); };
        if (name == "move") {
            pick(s[1]);
            dragMark(centre, {40, 25});
            return {s[1]};
        }
        if (name == "scale") {
            pick(s[2]);
            dragMark([](float, float, float r, float b) { return QPointF(r + 3, b + 3); }, {30, 20});
            return {s[2]};
        }
        if (name == "rotate") {
            pick(s[3]);
            dragMark([](float, float t, float r, float b) { return QPointF(r + 20, (t + b) / 2); }, {0, 40});
            return {s[3]};
        }
        if (name == "fill") {
            pick(s[0]);
            clickCell(1, Qt::LeftButton);
            return {s[0]};
        }
        if (name == "pen") {
            pick(s[1]);
            clickCell(2, Qt::RightButton);
            return {s[1]};
        }
        if (name == "add") {
            drawRectangle({600, 80}, {700, 160});
            return {lastShape()};
        }
        if (name == "delete") {
            pick(s[2]);
            trigger("mnuDelete");
            return {s[2]};
        }
        if (name == "stacking") {
            pick(s[0]);
            trigger("mnuArrangeSendToFront");
            return {};
        }
        if (name == "paste of several") {
            // Records copied from another drawing.
            platform::sys::Clipboard::setText(QStringLiteral("RectAngle(") + rectangleRecord(40, 40, 90, 70) +
                                              QStringLiteral(")\r\n  RectAngle(") + rectangleRecord(60, 60, 110, 95) +
                                              QStringLiteral(")\r\n  ") + pictureRecord(600, 600));
            w->TheCanvas_EnableMenusForSelection(); // as the Edit menu opens
            trigger("mnupaste");
            std::vector<Document::ShapePtr> added;
            for (const auto& p : shapes())
                if (std::find(s.begin(), s.end(), p) == s.end()) added.push_back(p);
            EXPECT_GT(added.size(), 1u);
            return added;
        }
        if (name == "picture effect") {
            pick(s[4]);
            trigger("mnu_Colors3");
            return {s[4]};
        }
        if (name == "text edit") {
            // A text first, drawn with its tool; then its words changed.
            clickButton(w->drawToolbar, 11);
            auto driven = texttest::driveNextDialog([](texttest::DialogControls& c) {
                QTest::keyClicks(c.text, QStringLiteral("Ab"));
                QTest::mouseClick(c.ok, Qt::LeftButton);
            });
            click(150, 600);
            EXPECT_TRUE(*driven);
            const Document::ShapePtr text = lastShape();
            pick(text);
            takeBaseline();
            driven = texttest::driveNextDialog([](texttest::DialogControls& c) {
                QTest::keyClick(c.text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(c.text, QStringLiteral("Cd"));
                QTest::mouseClick(c.ok, Qt::LeftButton);
            });
            trigger("mnuedittext");
            EXPECT_TRUE(*driven);
            EXPECT_EQ(text->TextDraw(), "Cd");
            return {text};
        }
        if (name == "node drag") {
            pick(s[3]);
            clickButton(w->drawToolbar, 2);
            EXPECT_EQ(canvas()->DrawingMode, 2);
            takeBaseline();
            const QPointF p = onOutline(s[3]);
            move(float(p.x()), float(p.y()));
            press(float(p.x()), float(p.y()));
            move(float(p.x()) - 20, float(p.y()) - 10);
            move(float(p.x()) - 40, float(p.y()) - 30);
            release(float(p.x()) - 40, float(p.y()) - 30);
            return {s[3]};
        }
        if (name == "node command") {
            // A free-hand line first, closed from the node menu.
            clickButton(w->drawToolbar, 5);
            move(100, 700);
            press(100, 700);
            for (int i = 1; i <= 10; ++i) move(float(100 + 20 * i), i % 2 ? 720.f : 700.f);
            release(300, 700);
            const Document::ShapePtr line = lastShape();
            pick(line);
            clickButton(w->drawToolbar, 2);
            EXPECT_EQ(canvas()->DrawingMode, 2);
            takeBaseline();
            menuChoice = QStringLiteral("Auto Close");
            const QPointF p = onOutline(line);
            move(float(p.x()), float(p.y()));
            press(float(p.x()), float(p.y()), Qt::RightButton);
            release(float(p.x()), float(p.y()), Qt::RightButton);
            return {line};
        }
        ADD_FAILURE() << "no edit " << name;
        return {};
    }
};

TEST_F(UndoKeepsShapesAfterEveryEdit, TheStepIsExactAndUntouchedShapesStay)
{
    const char* const edits[] = {"move",   "scale",  "rotate",           "fill",           "pen",       "add",
                                 "delete", "stacking", "paste of several", "picture effect", "text edit", "node command",
                                 "node drag"};
    for (const char* name : edits) {
        SCOPED_TRACE(name);
        openDrawing();
        const std::vector<Document::ShapePtr> opened = shapes();
        const std::vector<Document::ShapePtr> touched = edit(name);
        const std::vector<Document::ShapePtr> edited = shapes();
        const std::string editedText = Document::TheScene->Serialization().toStdString();
        ASSERT_NE(editedText, baselineText);
        // The shapes from the file that the edit left alone.
        std::vector<Document::ShapePtr> untouched;
        for (const auto& s : opened)
            if (std::find(touched.begin(), touched.end(), s) == touched.end()) untouched.push_back(s);

        const auto check = [&](const char* step, const std::vector<Document::ShapePtr>& order) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(Document::Selection.IsEmpty());
            EXPECT_EQ(canvas()->Obj, nullptr);
            const auto mine = shown(), fresh = shownFresh();
            EXPECT_EQ(mine.second, fresh.second);
            EXPECT_TRUE(mine.first == fresh.first);
            // Each untouched shape is itself, where the step has it.
            const auto now = shapes();
            for (const auto& s : untouched) {
                const auto at = std::find(order.begin(), order.end(), s);
                if (at == order.end()) continue;
                const std::size_t i = std::size_t(at - order.begin());
                ASSERT_LT(i, now.size());
                EXPECT_EQ(now[i], s) << "shape " << i + 1;
            }
        };
        trigger("mnuEditUndo");
        EXPECT_EQ(Document::TheScene->Serialization().toStdString(), baselineText);
        check("undone", baseline);
        trigger("mnuEditRedo");
        EXPECT_EQ(Document::TheScene->Serialization().toStdString(), editedText);
        check("redone", edited);
        trigger("mnuEditUndo");
        check("undone again", baseline);
        trigger("mnuEditRedo");
        check("redone again", edited);
        Document::IsDirty = false;
    }
}
