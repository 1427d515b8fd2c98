// Undo steps that read back only what changed: after every step the drawing
// is what reading the step's whole text gives (its record text, its shapes in
// order and their drawn points), the shapes whose records did not change are
// kept as the same objects, and a shape whose record text is the same but
// whose state is finer than its text is read again. Record revisions change
// with every change of a path's record.
#include "DrawFixture.h"
#include "FakeShape.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "model/UndoHistory.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A general path record, which the group's reader reads as a bare path.
QString pathRecord(int x, int y, int points = 6, float dx = 0)
{
    PathShape p;
    p.SetTypeDraw(TypeDraw::PolyDraw);
    p.SetNumPoints(points);
    for (int i = 1; i <= points; ++i) {
        p.SetX(i, float(x + i * 9));
        p.SetY(i, float(y + (i % 3) * 7));
        p.SetTypePoint(i, i == 1 ? 6 : i == points ? 3 : 2);
    }
    if (dx != 0) {
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        Geometry::Translate(m, dx, 0);
        p.AddTransformation(m);
    }
    return p.Serialization();
}

// The inner text of a record, `levels` record names deep, cleaned as the
// group's reader cleans it.
QString innerOf(const QString& record, int levels)
{
    const QString clean = RecordTokens::SanitizeText(record);
    QStringView rest = clean, name, value;
    for (int i = 0; i < levels; ++i) {
        RecordTokens::ParseToken(rest, name, value);
        rest = value;
    }
    return rest.toString();
}

Geometry::TransformMatrix moveBy(float dx, float dy)
{
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    Geometry::Translate(m, dx, dy);
    return m;
}

class SnapshotRestore : public DocumentFixture {
protected:
    static ShapeGroup& scene() { return *Document::TheScene; }
    static std::vector<Document::ShapePtr> shapes() { return scene().SceneObjects.vector(); }

    // A drawing read from its text, as a file is opened, and its first snapshot.
    static void open(const QStringList& records)
    {
        QString inner;
        for (const QString& r : records) inner += QStringLiteral("\r\n  ") + r;
        scene().SetSerialization(inner + QStringLiteral("\r\n  "));
        Document::UndoList = std::make_shared<UndoHistory>();
        Document::UndoIndex = 0;
        Document::SaveUndoState();
    }
    // Undo or redo to step i, as the main window takes it.
    static void stepTo(int i)
    {
        Document::DeselectAll();
        Document::UndoIndex = short(i);
        scene().RestoreSnapshot(*Document::UndoList, i);
    }
    // The drawing that reading the whole text of step i gives.
    static std::shared_ptr<ShapeGroup> freshRead(int i)
    {
        QString text = Document::UndoList->Item(i), name, value;
        RecordTokens::ParseToken(text, name, value);
        auto fresh = std::make_shared<ShapeGroup>();
        fresh->SetSerialization(value);
        return fresh;
    }
    // The drawing is what reading step i gives: its text, and each shape's
    // drawn points and flags.
    static void expectAsRead(int i, const std::string& what)
    {
        EXPECT_EQ(scene().Serialization(), Document::UndoList->Item(i)) << what;
        const auto fresh = freshRead(i);
        ASSERT_EQ(scene().SceneObjects.Count(), fresh->SceneObjects.Count()) << what;
        for (int k = 1; k <= fresh->SceneObjects.Count(); ++k) {
            auto* mine = dynamic_cast<PathShape*>(scene().SceneObjects.Item(k).get());
            auto* theirs = dynamic_cast<PathShape*>(fresh->SceneObjects.Item(k).get());
            ASSERT_TRUE(mine && theirs) << what << " shape " << k;
            EXPECT_EQ(mine->TrPoints().vector(), theirs->TrPoints().vector()) << what << " shape " << k;
            EXPECT_FALSE(mine->Selected() || mine->EditPoint()) << what << " shape " << k;
        }
    }
};

} // namespace

TEST_F(SnapshotRestore, UnchangedShapesAreKeptAndChangedOnesReadAgain)
{
    // Each edit on a drawing of six paths, with the shapes it leaves alone.
    struct Edit {
        const char* name;
        std::function<void()> apply;
        std::vector<int> untouched; // positions in the drawing before the edit
    };
    const auto at = [](int i) { return scene().SceneObjects.Item(i); };
    const Edit edits[] = {
        {"move", [&] { at(2)->AddTransformation(moveBy(12, -7)); }, {1, 3, 4, 5, 6}},
        {"scale",
         [&] {
             Geometry::TransformMatrix m;
             Geometry::ScaleAbout(m, 1.5f, 0.75f, 40, 40);
             at(3)->AddTransformation(m);
         },
         {1, 2, 4, 5, 6}},
        {"rotate",
         [&] {
             Geometry::TransformMatrix m;
             Geometry::RotateAbout(m, 0.3f, 50, 50);
             at(4)->AddTransformation(m);
             at(4)->SetAngle(17.2f);
         },
         {1, 2, 3, 5, 6}},
        {"fill", [&] { at(1)->SetFillColor(0x00FF00); }, {2, 3, 4, 5, 6}},
        {"pen", [&] { at(6)->SetDrawWidth(4); }, {1, 2, 3, 4, 5}},
        {"node edit", [&] { static_cast<PathShape&>(*at(5)).SetX(3, 321); }, {1, 2, 3, 4, 6}},
        {"add",
         [&] {
             auto p = std::make_shared<PathShape>();
             p->SetSerialization(innerOf(pathRecord(300, 10), 2));
             scene().SceneObjects.Add(p);
         },
         {1, 2, 3, 4, 5, 6}},
        {"delete", [&] { scene().SceneObjects.Remove(3); }, {1, 2, 4, 5, 6}},
        {"to front", [&] { scene().MoveToFront(Document::ShapeCollection{at(2)}); }, {1, 2, 3, 4, 5, 6}},
        {"one step back", [&] { scene().MoveToBackward(Document::ShapeCollection{at(5)}); }, {1, 2, 3, 4, 5, 6}},
        {"paste of several",
         [&] {
             ShapeGroup pasted;
             pasted.SetSerialization(QStringLiteral("\r\n  ") + pathRecord(500, 5) + QStringLiteral("\r\n  ") +
                                     pathRecord(520, 15) + QStringLiteral("\r\n  ") + pathRecord(540, 25));
             scene().PasteObject(pasted.SceneObjects);
         },
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Edit& e : edits) {
        open({pathRecord(10, 10), pathRecord(40, 30), pathRecord(70, 50), pathRecord(100, 70), pathRecord(130, 90),
              pathRecord(160, 110)});
        const std::vector<Document::ShapePtr> before = shapes();
        e.apply();
        Document::SaveUndoState();
        const std::vector<Document::ShapePtr> after = shapes();

        // Undo: the untouched shapes come back as themselves, where they were.
        stepTo(1);
        expectAsRead(1, std::string(e.name) + ", undone");
        for (int i : e.untouched) EXPECT_EQ(shapes()[std::size_t(i - 1)], before[std::size_t(i - 1)]) << e.name << " " << i;
        // Redo: so do they, wherever the edit put them.
        stepTo(2);
        expectAsRead(2, std::string(e.name) + ", redone");
        for (int i : e.untouched) {
            const auto it = std::find(after.begin(), after.end(), before[std::size_t(i - 1)]);
            ASSERT_NE(it, after.end()) << e.name;
            EXPECT_EQ(shapes()[std::size_t(it - after.begin())], *it) << e.name << " " << i;
        }
    }
}

TEST_F(SnapshotRestore, AShapeWhoseStateIsFinerThanItsTextIsReadAgain)
{
    // Moved by a hair less than half a unit, a path writes the record of one
    // moved by half a unit, yet its points round the other way. Two shapes
    // with one text, one of them so moved, and an undo to the step that
    // holds both: each must be what reading the text gives.
    const float hair = 0.49999997f;
    ASSERT_NE(hair, 0.5f);
    open({pathRecord(11, 10, 6, 0.5f), pathRecord(11, 10)});
    const auto read = shapes();
    read[1]->AddTransformation(moveBy(hair, 0));
    read[1]->MakeTransformation();
    ASSERT_EQ(read[1]->Serialization(), read[0]->Serialization());
    ASSERT_NE(static_cast<PathShape&>(*read[1]).TrPoints().vector(), static_cast<PathShape&>(*read[0]).TrPoints().vector());
    Document::SaveUndoState(); // step 2: both records the same piece
    read[0]->SetFillColor(0x0000FF);
    Document::SaveUndoState(); // step 3

    stepTo(2);
    expectAsRead(2, "two shapes of one text");
    EXPECT_NE(shapes()[0], read[0]); // its record changed
    EXPECT_NE(shapes()[1], read[1]); // finer than its record
    // Both are what reading gives now: the one whose record stays is kept.
    const auto now = shapes();
    stepTo(3);
    expectAsRead(3, "two shapes of one text, redone");
    EXPECT_EQ(shapes()[1], now[1]);
    stepTo(2);
    expectAsRead(2, "two shapes of one text, undone again");
    EXPECT_NE(std::find(shapes().begin(), shapes().end(), now[1]), shapes().end());

    // Changed and changed back before the snapshot: the same text again, but
    // not what reading gave; the first step reads it, and keeps it after.
    open({pathRecord(20, 20), pathRecord(60, 20)});
    const auto first = shapes();
    first[0]->AddTransformation(moveBy(30, 0));
    first[0]->AddTransformation(moveBy(-30, 0));
    first[1]->SetFillColor(0x00FFFF);
    Document::SaveUndoState();
    stepTo(1);
    expectAsRead(1, "changed and changed back");
    EXPECT_NE(shapes()[0], first[0]);
    EXPECT_NE(shapes()[1], first[1]);
    const auto again = shapes()[0];
    stepTo(2);
    expectAsRead(2, "changed and changed back, redone");
    EXPECT_EQ(shapes()[0], again);
}

TEST_F(SnapshotRestore, ShapesLeftSelectedOrInPointEditingAreKeptWithoutTheMarks)
{
    open({pathRecord(10, 10), pathRecord(40, 40)});
    const auto kept = shapes();
    kept[0]->SetSelected(true);
    kept[0]->SetEditPoint(true);
    kept[1]->SetFillColor(0x102030);
    Document::SaveUndoState();
    stepTo(1);
    EXPECT_EQ(shapes()[0], kept[0]);
    expectAsRead(1, "after marks");
}

TEST_F(SnapshotRestore, TextsOfAnotherFormAreReadWhole)
{
    // Steps taken whole, as earlier programs kept them, or records whose
    // parentheses do not close where the shape's own text ends: each step
    // reads as its whole text reads.
    const QString good = pathRecord(10, 10);
    const QString inner = QStringLiteral("\r\n  ") + good + QStringLiteral("\r\n  ") + pathRecord(40, 40);
    const QStringList texts{
        QStringLiteral("Scene(") + inner + QStringLiteral("\r\n  )"),
        QStringLiteral("Scene(") + inner + QStringLiteral(")\r\n  )"),
        QStringLiteral("Scene(\r\n  )"),
        QStringLiteral("Scene"),
        QString(),
    };
    for (const QString& t : texts) {
        open({good});
        Document::UndoList->Add(t);
        stepTo(2);
        EXPECT_EQ(scene().Serialization(), freshRead(2)->Serialization()) << t.toStdString();
        stepTo(1);
        expectAsRead(1, "back from " + t.toStdString());
    }

    // A shape whose record does not close inside its own piece: the snapshot
    // is read as its text reads, which joins it with the next record.
    auto odd = std::make_shared<FakeShape>();
    odd->serialization = QStringLiteral("PolyDraw(PolyDraw( NumPoints(2) X(1) Y(1) P(6) X(9) Y(9) P(2)");
    open({good});
    scene().SceneObjects.AddBefore(odd, 1);
    Document::SaveUndoState();
    const QString written = Document::UndoList->Item(2);
    stepTo(1);
    stepTo(2);
    EXPECT_EQ(scene().Serialization(), freshRead(2)->Serialization());
    EXPECT_EQ(scene().SceneObjects.Count(), freshRead(2)->SceneObjects.Count());
    EXPECT_NE(scene().Serialization(), written);
}

TEST_F(SnapshotRestore, ASnapshotWritesOnlyTheShapesThatChanged)
{
    // Paths that count how often they are written into a drawing's text.
    struct CountedPath : PathShape {
        mutable int writes = 0;
        void AppendSerialization(RecordText& out) const override
        {
            if (!out.Pieces().empty() && out.Pieces().front() == QLatin1StringView("Scene(")) ++writes;
            PathShape::AppendSerialization(out);
        }
    };
    std::vector<std::shared_ptr<CountedPath>> paths;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_shared<CountedPath>();
        p->SetSerialization(innerOf(pathRecord(10 + 30 * i, 10), 2));
        scene().SceneObjects.Add(p);
        paths.push_back(p);
    }
    Document::UndoList = std::make_shared<UndoHistory>();
    Document::SaveUndoState();
    const auto writes = [&] {
        std::vector<int> n;
        for (const auto& p : paths) n.push_back(p->writes);
        return n;
    };
    EXPECT_EQ(writes(), (std::vector<int>{1, 1, 1, 1}));

    paths[1]->AddTransformation(moveBy(5, 5)); // a release after a move
    Document::SaveUndoState();
    EXPECT_EQ(writes(), (std::vector<int>{1, 2, 1, 1}));
    paths[3]->SetFillColor(0x405060);
    scene().MoveToBack(Document::ShapeCollection{paths[2]});
    Document::SaveUndoState();
    EXPECT_EQ(writes(), (std::vector<int>{1, 2, 1, 2}));
    for (int i = 1; i <= 3; ++i) {
        Document::UndoIndex = short(i);
        scene().RestoreSnapshot(*Document::UndoList, i);
        EXPECT_EQ(scene().Serialization(), Document::UndoList->Item(i)) << i;
    }
    // Each step holds the one record that changed.
    const RecordText two = Document::UndoList->Pieces(2), three = Document::UndoList->Pieces(3);
    int shared = 0;
    for (const QString& a : three.Pieces())
        for (const QString& b : two.Pieces()) shared += a.isSharedWith(b);
    EXPECT_EQ(shared, 5); // "Scene(", three records and the closing line
}

TEST_F(SnapshotRestore, EveryChangeOfAPathsRecordTakesANewRevision)
{
    // A path as a drawing holds it: a matrix, a closing point the record
    // does not call closed yet, and no fill rule; or a picture.
    const auto general = [] {
        PathShape q;
        q.SetTypeDraw(TypeDraw::PolyDraw);
        q.SetSerialization(innerOf(pathRecord(10, 10, 6, 2.5f), 2));
        q.SetFillMode(0);
        q.IsClosed = false;
        return q;
    };
    const auto picture = [] {
        PathShape q;
        q.SetSerialization(innerOf(pathRecord(10, 10), 2));
        q.SetTypeDraw(TypeDraw::Picture);
        QImage img(6, 5, QImage::Format_RGB32);
        img.fill(Qt::blue);
        q.SetPicture(platform::gdi::Picture::fromImage(img));
        (void)q.Serialization();
        return q;
    };
    using Change = std::function<void(PathShape&)>;
    struct Case {
        const char* name;
        bool onPicture;
        Change change;
        Change settle = {}; // before the case: what it does not change
    };
    const Case cases[] = {
        {"DrawWidth", false, [](PathShape& p) { p.SetDrawWidth(7); }},
        {"DrawStyle", false, [](PathShape& p) { p.SetDrawStyle(3); }},
        {"ForeColor", false, [](PathShape& p) { p.SetForeColor(0x123456); }},
        {"FillColor", false, [](PathShape& p) { p.SetFillColor(0x654321); }},
        {"FillColor2", false, [](PathShape& p) { p.SetFillColor2(0x111111); }},
        {"FillMode", false, [](PathShape& p) { p.SetFillMode(2); }},
        {"Pattern", false, [](PathShape& p) { p.SetPattern(QStringLiteral("dots.bmp")); }},
        {"Gradient", false, [](PathShape& p) { p.SetGradient(5); }},
        {"FillStyle", false, [](PathShape& p) { p.SetFillStyle(6); }},
        {"TypeDraw", false, [](PathShape& p) { p.SetTypeDraw(TypeDraw::RectAngle); }},
        {"TextDraw", false, [](PathShape& p) { p.SetTextDraw(QStringLiteral("words")); }},
        {"TypeFill", false, [](PathShape& p) { p.SetTypeFill(3); }},
        {"Shade", false, [](PathShape& p) { p.SetShade(true); }},
        {"ObjLock", false, [](PathShape& p) { p.SetObjLock(true); }},
        {"Blend", false, [](PathShape& p) { p.SetBlend(128); }},
        {"Angle", false, [](PathShape& p) { p.SetAngle(33.5f); }},
        {"Bold", false, [](PathShape& p) { p.SetBold(true); }},
        {"Charset", false, [](PathShape& p) { p.SetCharset(2); }},
        {"Italic", false, [](PathShape& p) { p.SetItalic(true); }},
        {"Name", false, [](PathShape& p) { p.SetName(QStringLiteral("Serif")); }},
        {"Size", false, [](PathShape& p) { p.SetSize(31); }},
        {"Strikethrough", false, [](PathShape& p) { p.SetStrikethrough(true); }},
        {"Underline", false, [](PathShape& p) { p.SetUnderline(true); }},
        {"Weight", false, [](PathShape& p) { p.SetWeight(700); }},
        {"NumPoints", false, [](PathShape& p) { p.SetNumPoints(p.NumPoints() + 1); }},
        {"X", false, [](PathShape& p) { p.SetX(2, 555); }},
        {"Y", false, [](PathShape& p) { p.SetY(2, 444); }},
        {"TypePoint", false, [](PathShape& p) { p.SetTypePoint(2, 4); }},
        {"Identity", false, [](PathShape& p) { p.Identity(); }},
        {"ClearTransformation", false, [](PathShape& p) { p.ClearTransformation(); }},
        {"AddTransformation", false, [](PathShape& p) { p.AddTransformation(moveBy(3, 4)); }},
        {"NewPoint", false,
         [](PathShape& p) {
             OneBasedArray<float> x(2), y(2);
             OneBasedArray<unsigned char> t(2);
             x(1) = 1, y(1) = 2, t(1) = 6, x(2) = 30, y(2) = 40, t(2) = 2;
             p.NewPoint(2, x, y, t);
         }},
        {"SetSerialization", false,
         [](PathShape& p) { p.SetSerialization(QStringLiteral("NumPoints(2) X(1) Y(1) P(6) X(5) Y(5) P(2)")); }},
        // A drawing settles what the record says of the closed outline and
        // of the fill rule: each on its own.
        {"Draw closing the outline", false, [](PathShape& p) { p.Draw(nullptr, true); },
         [](PathShape& p) { p.SetFillMode(FillMode::Alternate); }},
        {"Draw setting the fill rule", false, [](PathShape& p) { p.Draw(nullptr, true); },
         [](PathShape& p) { p.IsClosed = true; }},
        {"Picture", true,
         [](PathShape& p) {
             QImage img(3, 3, QImage::Format_RGB32);
             img.fill(Qt::red);
             p.SetPicture(platform::gdi::Picture::fromImage(img));
         }},
        {"pixels painted in place", true,
         [](PathShape& p) {
             platform::gdi::Bitmap pixels = p.Picture().bitmap();
             QPainter(&pixels.image()).fillRect(0, 0, 2, 2, Qt::green);
         }},
    };
    for (const Case& c : cases) {
        PathShape p = c.onPicture ? picture() : general();
        if (c.settle) c.settle(p);
        const QString text = p.Serialization();
        const quint64 revision = p.RecordRevision();
        EXPECT_EQ(p.RecordRevision(), revision) << c.name; // asked again, the same
        c.change(p);
        ASSERT_NE(p.Serialization(), text) << c.name << ": the case must change the record";
        EXPECT_NE(p.RecordRevision(), revision) << c.name;
    }

    // What the record does not hold leaves the revision alone, and every
    // path, a copy too, has a number of its own.
    PathShape p = general();
    p.Draw(nullptr, true);
    const quint64 settled = p.RecordRevision();
    p.SetSelected(true);
    p.SetEditPoint(true);
    p.SethRegion(platform::gdi::Region::rect(0, 0, 5, 5));
    p.MakeTransformation();
    p.SetDrawWidth(p.DrawWidth());
    p.Draw(nullptr, true);
    (void)p.Serialization();
    EXPECT_EQ(p.RecordRevision(), settled);
    const PathShape copy = p;
    EXPECT_NE(copy.RecordRevision(), p.RecordRevision());
    EXPECT_NE(PathShape().RecordRevision(), PathShape().RecordRevision());
}
