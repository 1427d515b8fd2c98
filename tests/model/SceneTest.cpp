// The group: z-order moves, record writing and reading (one bad shape is left
// out, the rest reads), selection and transformations passed to children.
#include "DocumentFixture.h"
#include "FakeShape.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/testing/ScriptedPrompter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>

using ShapePtr = ShapeGroup::ShapePtr;

namespace {

// Gives each test its own FakeShape per letter, labelled by its text, so a shape list compares as
// a string such as "ABCD".
class SceneTest : public DocumentFixture {
protected:
    // Shapes labelled by letter, kept for the whole test.
    ShapePtr shape(char label)
    {
        // operator[] inserts an empty pointer on first use, and that slot is filled once. Every
        // later call with the same letter then returns the same object, so target lists name the
        // group's own children.
        auto& s = shapes_[label];
        if (!s) {
            auto f = std::make_shared<FakeShape>();
            f->textDraw = QString(QChar::fromLatin1(label));
            s = f;
        }
        return s;
    }
    ShapeGroup sceneOf(const char* labels)
    {
        ShapeGroup g;
        // Letters are added in order. In the z-order cases Front moves a shape to the end, so the
        // last letter is the topmost shape.
        for (const char* c = labels; *c; ++c) g.SceneObjects.Add(shape(*c));
        return g;
    }
    ShapeGroup::ShapeCollection targetsOf(const char* labels)
    {
        ShapeGroup::ShapeCollection t;
        for (const char* c = labels; *c; ++c) t.Add(shape(*c));
        return t;
    }
    static QString labelsOf(const ShapeGroup::ShapeCollection& list)
    {
        QString out;
        // Concatenates the labels in list order, giving the string the cases compare.
        for (const ShapePtr& s : list) out += s->TextDraw();
        return out;
    }

private:
    std::map<char, ShapePtr> shapes_;
};

// Builds a PathShape of the given draw type (9 unless told otherwise) through the given points.
// The first point gets type 6 and each later point gets type 2.
std::shared_ptr<PathShape> generalPath(std::initializer_list<QPoint> pts, int typeDraw = 9)
{
    auto p = std::make_shared<PathShape>();
    p->SetTypeDraw(typeDraw);
    p->SetNumPoints(static_cast<int>(pts.size()));
    int i = 1;
    for (const QPoint& q : pts) {
        p->SetX(i, static_cast<float>(q.x()));
        p->SetY(i, static_cast<float>(q.y()));
        p->SetTypePoint(i, i == 1 ? 6 : 2);
        ++i;
    }
    return p;
}

// What stands inside "Scene(" ... ")", as the callers of the reader pass it.
QString sceneContent(const QString& record)
{
    // ParseToken takes the first name(value) token from rest. The value is the record's inner
    // content, which is what SetSerialization is given in the round-trip tests.
    QString rest = record, name, value;
    RecordTokens::ParseToken(rest, name, value);
    return value;
}

} // namespace

TEST_F(SceneTest, PicturePixelsCountThePicturesOfNestedGroupsToo)
{
    // What restoring a snapshot may decode: every picture's pixels, in the
    // groups at any depth as well as beside them; other shapes count none.
    const auto picture = [](int w, int h) {
        // A FakeShape of picture type holding a w by h image; only its pixel count matters here.
        auto shape = std::make_shared<FakeShape>();
        shape->SetTypeDraw(TypeDraw::Picture);
        shape->SetPicture(platform::Picture::fromImage(QImage(w, h, QImage::Format_RGB32)));
        return shape;
    };
    auto inner = std::make_shared<ShapeGroup>();
    inner->SceneObjects.Add(picture(30, 20));
    auto outer = std::make_shared<ShapeGroup>();
    outer->SceneObjects.Add(inner);
    outer->SceneObjects.Add(picture(10, 10));
    ShapeGroup root;
    root.SceneObjects.Add(outer);
    root.SceneObjects.Add(picture(4, 5));
    // A shape without a picture adds no pixels.
    root.SceneObjects.Add(std::make_shared<FakeShape>());
    // 600 pixels from the doubly nested picture, plus 100 from the one beside that group, plus 20
    // at the top level, gives 720.
    EXPECT_EQ(root.PicturePixels(), 30 * 20 + 10 * 10 + 4 * 5);
}

TEST_F(SceneTest, ZOrderMovesKeepEveryShapeExactlyOnce)
{
    // Front and Back move the targets to the end or the start of the list; Forward and Backward
    // move them one step.
    enum Op { Front, Back, Forward, Backward };
    struct Case {
        const char* list;
        Op op;
        const char* targets;
        const char* expected;
    } cases[] = {
        {"ABCD", Forward, "B", "ACBD"},
        {"ABCD", Backward, "C", "ACBD"},
        {"ABCD", Front, "B", "ACDB"},
        {"ABCD", Back, "C", "CABD"},
        {"ABC", Front, "CA", "BCA"},
        {"ABC", Back, "CA", "ACB"},
        {"ABCD", Forward, "D", "ABCD"},   // already on top
        {"ABCD", Backward, "A", "ABCD"},  // already at the bottom
        {"A", Backward, "A", "A"},
        {"A", Forward, "A", "A"},
        {"ABCD", Front, "", "ABCD"},
        {"ABCD", Back, "", "ABCD"},
        {"ABCD", Forward, "", "ABCD"},
        {"ABCD", Backward, "", "ABCD"},
        // several targets move as one block past the nearest other shape
        {"ABCD", Forward, "BC", "ADBC"},
        {"ABCD", Backward, "CB", "CBAD"},
        {"ABCD", Forward, "DA", "ABCD"},  // the first target is on top: nothing moves
        {"ABCD", Backward, "AC", "ACBD"},
        {"ABCD", Forward, "AD", "BADC"},
        // a target named twice counts once; shapes that are not children are ignored
        {"ABCD", Front, "BB", "ACDB"},
        {"ABCD", Back, "CC", "CABD"},
        {"ABCD", Forward, "BB", "ACBD"},
        {"ABCD", Backward, "CC", "ACBD"},
        {"ABCD", Front, "XB", "ACDB"},
        {"ABCD", Back, "XC", "CABD"},
        {"ABCD", Forward, "X", "ABCD"},
        {"ABCD", Backward, "XC", "ACBD"},
    };
    // Each case builds a fresh group from the same letter shapes. For example, Forward on targets
    // BC in ABCD moves the block past D, giving ADBC.
    for (const Case& c : cases) {
        ShapeGroup g = sceneOf(c.list);
        const auto targets = targetsOf(c.targets);
        switch (c.op) {
        case Front: g.MoveToFront(targets); break;
        case Back: g.MoveToBack(targets); break;
        // The method name is used as the group declares it.
        case Forward: g.MoveToFoward(targets); break;
        case Backward: g.MoveToBackward(targets); break;
        }
        EXPECT_EQ(labelsOf(g.SceneObjects), c.expected)
            << c.list << " op " << c.op << " targets " << c.targets;
    }
}

TEST_F(SceneTest, MovesWithTheSelectionAsTargets)
{
    // Select All can list the whole drawing; every move still keeps each shape once.
    ShapeGroup g = sceneOf("ABC");
    // Each move, and RemoveObjects too, gets the group's own SceneObjects as its target list, so
    // the list being changed is also the list being read.
    for (auto move : {&ShapeGroup::MoveToFront, &ShapeGroup::MoveToBack, &ShapeGroup::MoveToFoward,
                      &ShapeGroup::MoveToBackward, &ShapeGroup::RemoveObjects}) {
        ShapeGroup h = sceneOf("ABC");
        (h.*move)(h.SceneObjects); // the very list as its own targets
        const QString after = labelsOf(h.SceneObjects);
        // Removing every child by its own list must leave the group empty.
        if (move == &ShapeGroup::RemoveObjects) {
            EXPECT_EQ(after, "");
        } else {
            // The order after such a move is not pinned down, so the labels are sorted and only
            // the set is compared.
            QString sorted = after;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, "ABC");
        }
    }
    // B is already a child and X is named twice, yet only one X is appended, giving ABCX.
    g.PasteObject(targetsOf("BXX"));
    EXPECT_EQ(labelsOf(g.SceneObjects), "ABCX");
    // C is removed, and Y, which is not a child, is ignored.
    g.RemoveObjects(targetsOf("CY"));
    EXPECT_EQ(labelsOf(g.SceneObjects), "ABX");
}

TEST_F(SceneTest, RecordTextWrapsEachChildOnItsOwnLine)
{
    ShapeGroup g;
    // An empty group still writes its opening, a CRLF, two spaces of indent and the closing
    // parenthesis.
    EXPECT_EQ(g.Serialization(), "Scene(\r\n  )");
    auto a = std::make_shared<FakeShape>();
    a->serialization = QStringLiteral("Polyline( X(1))");
    g.SceneObjects.Add(a);
    // Each child's record goes on its own CRLF-separated line behind the two-space indent.
    EXPECT_EQ(g.Serialization(), "Scene(\r\n  Polyline( X(1))\r\n  )");
}

TEST_F(SceneTest, DrawingOfGeneralPathsReadsBackToTheSameText)
{
    auto g = std::make_shared<ShapeGroup>();
    auto p1 = generalPath({{0, 0}, {10, 0}, {10, 10}});
    // Point 3 gets type 3 in place of the 2 that generalPath gave it.
    p1->SetTypePoint(3, 3);
    p1->IsClosed = true;
    p1->SetFillStyle(0);
    Geometry::TransformMatrix m;
    Geometry::ScaleAbout(m, 1.5f, 0.75f, 5, 5);
    p1->AddTransformation(m);
    auto p2 = generalPath({{-4, 7}, {8, 9}});
    // An accented letter, a tilde and an unmatched "(" test how the text is written and read.
    p2->SetTextDraw(QStringLiteral("caf\u00e9 ~ (tilde"));
    auto inner = std::make_shared<ShapeGroup>();
    inner->SceneObjects.Add(generalPath({{1, 1}, {2, 2}}));
    g->SceneObjects.Add(p1);
    g->SceneObjects.Add(inner);
    g->SceneObjects.Add(p2);

    const QString written = g->Serialization();
    ShapeGroup back;
    // Only the content is read, so p1, the inner group and p2 become the three direct children.
    back.SetSerialization(sceneContent(written));
    ASSERT_EQ(back.SceneObjects.Count(), 3);
    EXPECT_TRUE(back.ReadErrors().isEmpty());
    // Writing the read-back group must reproduce the first text exactly.
    EXPECT_EQ(back.Serialization(), written);
    // Accents and "~" survive; the unmatched "(" came back as "[".
    EXPECT_EQ(back.SceneObjects.Item(3)->TextDraw(), QStringLiteral("caf\u00e9 ~ [tilde"));
    // The reader makes the transformed points.
    float x0, y0, x1, y1;
    // The read shape's box equals the original's only after the original applies its matrix, so
    // the reader applies the stored transformation.
    back.SceneObjects.Item(1)->Bound(x0, y0, x1, y1);
    p1->MakeTransformation();
    float e0, f0, e1, f1;
    p1->Bound(e0, f0, e1, f1);
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(e0, f0, e1, f1));

    // The whole record instead of its content gives one nested group.
    ShapeGroup wrapped;
    // The full "Scene(...)" record reads as one child group whose own record is the original text.
    wrapped.SetSerialization(written);
    ASSERT_EQ(wrapped.SceneObjects.Count(), 1);
    EXPECT_EQ(wrapped.SceneObjects.Item(1)->Serialization(), written);
}

TEST_F(SceneTest, ReadingSkipsRecordsItCannotMakeAndEmptyTexts)
{
    ShapeGroup g;
    g.SceneObjects.Add(std::make_shared<FakeShape>());
    // A read replaces the existing children: the FakeShape added above is gone after an empty
    // text.
    g.SetSerialization(QString());
    EXPECT_TRUE(g.SceneObjects.IsEmpty());
    g.SetSerialization(QStringLiteral("\r\n   \r\n\t "));
    EXPECT_TRUE(g.SceneObjects.IsEmpty());
    // Of these three records only the Scene one yields a child, an empty nested group.
    g.SetSerialization(QStringLiteral("Page (W(794) H(1123) C(16777215)) polydraw(X(1)) Scene( )"));
    ASSERT_EQ(g.SceneObjects.Count(), 1);
    EXPECT_NE(dynamic_cast<ShapeGroup*>(g.SceneObjects.Item(1).get()), nullptr);
}

TEST_F(SceneTest, OneBadShapeIsLeftOutAndReportedOnce)
{
    const QString good1 = generalPath({{1, 2}, {3, 4}})->Serialization();
    const QString good2 = generalPath({{5, 6}, {7, 8}})->Serialization();
    QString bad = generalPath({{9, 9}, {9, 9}})->Serialization();
    // Replacing the number in DrawWidth(1) with a word makes this record unreadable.
    bad.replace(QLatin1StringView("DrawWidth(1)"), QLatin1StringView("DrawWidth(wide)"));
    // The same bad record, wrapped in a nested group.
    QString badNested = QStringLiteral("Scene(\r\n  ") + bad + QStringLiteral("\r\n  )");

    platform::testing::ScriptedPrompter prompter;
    // Scripts the answer to the one message box the read is expected to show.
    prompter.answer(platform::mb::OK);
    ShapeGroup g;
    g.SetSerialization(good1 + QStringLiteral("\r\n") + bad + QStringLiteral("\r\n") + badNested +
                       QStringLiteral("\r\n") + good2);

    // The bad record is dropped at both levels, but its wrapping group stays, empty, as item 2.
    ASSERT_EQ(g.SceneObjects.Count(), 3); // two paths and the (now empty) nested group
    EXPECT_EQ(g.SceneObjects.Item(1)->Serialization(), good1);
    EXPECT_EQ(g.SceneObjects.Item(3)->Serialization(), good2);
    ASSERT_EQ(g.ReadErrors().size(), 2);
    // Both failures are kept, the first with error 13, and they are reported together in a single
    // prompt.
    EXPECT_EQ(g.ReadErrors().first().number, 13);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_TRUE(prompter.requests.first().text.startsWith(QLatin1StringView("2 shapes could not be read")));

    // A clean read reports nothing and forgets the old errors.
    g.SetSerialization(good1);
    EXPECT_TRUE(g.ReadErrors().isEmpty());
    EXPECT_EQ(prompter.requests.size(), 1);
}

TEST_F(SceneTest, GroupsNestedTooDeepAreLeftOutAndTheRestReads)
{
    // Nesting as deep as allowed reads whole; the group one level deeper is
    // left out, counted once for the limit, and what stands beside the
    // groups still reads.
    const QString path = generalPath({{1, 2}, {3, 4}})->Serialization();
    auto nested = [&](int levels) {
        // nested(n) wraps the path in n "Scene( " openings, followed by n closing parentheses.
        return QString(QStringLiteral("Scene( ")).repeated(levels) + path + QString(u')').repeated(levels);
    };
    // Counts the chain of groups that each hold exactly one child group.
    auto depthOf = [](const ShapeGroup& g) {
        int depth = 0;
        const ShapeGroup* at = &g;
        while (at->SceneObjects.Count() == 1) {
            const auto* inner = dynamic_cast<const ShapeGroup*>(at->SceneObjects.Item(1).get());
            if (!inner) break;
            at = inner;
            ++depth;
        }
        return depth;
    };
    platform::testing::ScriptedPrompter prompter;
    prompter.strict = false;

    ShapeGroup deepest;
    // Exactly MaxGroupDepth levels read in full, with no error.
    deepest.SetSerialization(nested(ShapeGroup::MaxGroupDepth));
    EXPECT_TRUE(deepest.ReadErrors().isEmpty());
    EXPECT_EQ(depthOf(deepest), ShapeGroup::MaxGroupDepth);

    ShapeGroup tooDeep;
    // One level past the limit, between two plain paths. The middle child is what was kept of the
    // chain, and the two paths around it read normally.
    tooDeep.SetSerialization(path + QStringLiteral(" ") + nested(ShapeGroup::MaxGroupDepth + 1) + QStringLiteral(" ") + path);
    // Hitting the depth limit is counted in ReadLimitsMet, not added as a read error.
    EXPECT_TRUE(tooDeep.ReadErrors().isEmpty());
    EXPECT_EQ(tooDeep.ReadLimitsMet().tooDeep, 1);
    ASSERT_EQ(tooDeep.SceneObjects.Count(), 3);
    EXPECT_EQ(tooDeep.SceneObjects.Item(1)->Serialization(), path);
    EXPECT_EQ(tooDeep.SceneObjects.Item(3)->Serialization(), path);
    // The limit is reported in a single prompt.
    EXPECT_EQ(prompter.requests.size(), 1);

    // A file of nothing but openings, as a crafted file has it.
    ShapeGroup openings;
    // 20000 openings with no closing count as one depth limit reached, not one per level.
    openings.SetSerialization(QString(QStringLiteral("Scene(")).repeated(20000));
    EXPECT_EQ(openings.ReadLimitsMet().tooDeep, 1);
}

TEST_F(SceneTest, AReadingMakesNoMoreShapesThanTheMemoryAllows)
{
    platform::testing::ScriptedPrompter prompter;
    prompter.strict = false;
    // Sizes the machine's memory so that 4096 shapes of the cheapest kind fit.
    const testsupport::MachineMemory machine(testsupport::MachineMemory::ForShapes(4096, ShapeGroup::CheapestShapeBytes));
    const QString tiny = QStringLiteral("PolyDraw(PolyDraw())");
    const int records = 20000;
    ShapeGroup g;
    // Each record makes one shape, so 20000 - 4096 = 15904 are left out.
    g.SetSerialization(tiny.repeated(records));
    EXPECT_EQ(g.SceneObjects.Count(), 4096);
    // Every shape left out is counted and reported once, with the limit;
    // none of them is an error of its record.
    EXPECT_EQ(g.ReadLimitsMet().beyondShapes, records - 4096);
    EXPECT_EQ(g.ReadLimitsMet().shapeLimit, 4096);
    EXPECT_EQ(g.ReadErrorCount(), 0);
    ASSERT_EQ(prompter.requests.size(), 1);
    // The single prompt starts with that count, 15904.
    EXPECT_TRUE(prompter.requests.first().text.startsWith(QString::number(records - 4096) + QStringLiteral(" shapes are left out")));
}

TEST_F(SceneTest, WhatTheProgramWritesReadsWhole)
{
    platform::testing::ScriptedPrompter prompter;
    ShapeGroup many;
    // 6000 two-point paths are written and read back, each one kept and none in error.
    for (int i = 0; i < 6000; ++i) many.SceneObjects.Add(generalPath({{i, 1}, {2, i}}));
    ShapeGroup back;
    back.SetSerialization(sceneContent(many.Serialization()));
    EXPECT_TRUE(back.ReadErrors().isEmpty());
    EXPECT_EQ(back.SceneObjects.Count(), 6000);
}

TEST_F(SceneTest, RegisteredFactoryMakesTheShapesAndABadPictureIsLeftOut)
{
    // The factory makes a PathShape for the names Picture and RectAngle, and nothing for any other
    // name.
    ShapeGroup::SetShapeFactory([](QStringView name) -> ShapePtr {
        if (name == u"Picture" || name == u"RectAngle") return std::make_shared<PathShape>();
        return nullptr;
    });
    platform::testing::ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    ShapeGroup g;
    // Of the four records, the Ellipse has no factory and the Picture holds the image text "AAAA".
    g.SetSerialization(QStringLiteral("RectAngle( TypeDraw(4) NumPoints(1) X(3) Y(4) P(6))"
                                      " Picture( TypeDraw(10) Image ( AAAA ))"
                                      " Ellipse( TypeDraw(5) )"
                                      " RectAngle( TypeDraw(4) )"));
    // Both RectAngles are kept, and the first has TypeDraw 4.
    ASSERT_EQ(g.SceneObjects.Count(), 2);
    EXPECT_EQ(g.SceneObjects.Item(1)->TypeDraw(), 4);
    ASSERT_EQ(g.ReadErrors().size(), 1);
    // Only the bad picture is an error, number 999; the unmade Ellipse adds none.
    EXPECT_EQ(g.ReadErrors().first().number, 999);
    EXPECT_EQ(prompter.requests.size(), 1);
}

TEST_F(SceneTest, SelectAllListsEachChildOnceFromTheTopDown)
{
    ShapeGroup g = sceneOf("ABC");
    // The selection lists children from the topmost down, so ABC gives CBA.
    g.SelectAllObject();
    EXPECT_EQ(labelsOf(Document::Selection), "CBA");
    for (const ShapePtr& s : g.SceneObjects) EXPECT_TRUE(s->Selected());

    // A shape selected before keeps its single place.
    Document::DeselectAll();
    Document::SelectObject(shape('B'));
    g.SelectAllObject();
    // B, selected first, keeps its place at the front; C and A follow top-down.
    EXPECT_EQ(labelsOf(Document::Selection), "BCA");

    shape('A')->SetEditPoint(true);
    // Deselecting clears the document selection and also each child's selected and edit-point
    // flags.
    g.DeselectAllObject();
    EXPECT_TRUE(Document::Selection.IsEmpty());
    for (const ShapePtr& s : g.SceneObjects) {
        EXPECT_FALSE(s->Selected());
        EXPECT_FALSE(s->EditPoint());
    }
    EXPECT_EQ(g.SelectObj(), nullptr);
    shape('A')->SetSelected(true);
    shape('B')->SetSelected(true);
    // With A and B both selected, B is returned, the later one in the list and so the one nearer
    // the top.
    EXPECT_EQ(g.SelectObj(), shape('B'));
}

TEST_F(SceneTest, SelectionAndTransformationsReachTheChildren)
{
    ShapeGroup g;
    EXPECT_FALSE(g.Selected());
    auto a = generalPath({{0, 0}, {10, 0}}, 0);
    auto b = generalPath({{0, 5}, {10, 5}}, 0);
    a->MakeTransformation();
    b->MakeTransformation();
    g.SceneObjects.Add(a);
    g.SceneObjects.Add(b);

    // Selecting the group selects each child.
    g.SetSelected(true);
    EXPECT_TRUE(a->Selected() && b->Selected() && g.Selected());
    b->SetSelected(false);

    Geometry::TransformMatrix move;
    Geometry::Translate(move, 100, 0);
    g.AddTransformation(move);
    // a is selected and moves to (100, 0), while b, now deselected, keeps (0, 5).
    g.MakeTransformation(); // only selected or edited children recompute
    EXPECT_EQ(a->TrPoints()(1), QPoint(100, 0));
    EXPECT_EQ(b->TrPoints()(1), QPoint(0, 5));
    // NewTransformation recomputes b too, which moves it to (100, 5).
    g.NewTransformation();
    EXPECT_EQ(b->TrPoints()(1), QPoint(100, 5));
    // Both children return to their untransformed points.
    g.ClearTransformation();
    EXPECT_EQ(a->TrPoints()(1), QPoint(0, 0));
    EXPECT_EQ(b->TrPoints()(1), QPoint(0, 5));
}

TEST_F(SceneTest, BoundsComeFromTheFirstChild)
{
    ShapeGroup g;
    float x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    // The starting -1 values are overwritten with zeros.
    g.Bound(x0, y0, x1, y1); // an empty group has no box: zeros, no error
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(0.f, 0.f, 0.f, 0.f));
    g.StartBound(x0, y0);
    EXPECT_EQ(std::make_tuple(x0, y0), std::make_tuple(0.f, 0.f));

    auto p = generalPath({{3, 4}, {30, -2}});
    p->MakeTransformation();
    g.SceneObjects.Add(p);
    g.SceneObjects.Add(generalPath({{-100, -100}, {100, 100}}));
    g.Bound(x0, y0, x1, y1);
    // Only the first child counts: its points (3, 4) and (30, -2) give x from 3 to 30 and y from
    // -2 to 4, and the larger second path is ignored.
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(3.f, -2.f, 30.f, 4.f));
    g.StartBound(x0, y0);
    // StartBound gives the first child's first point, (3, 4).
    EXPECT_EQ(std::make_tuple(x0, y0), std::make_tuple(3.f, 4.f));
}

TEST_F(SceneTest, FindObjectAtTakesTheTopmostRegionHoldingTheRoundedPoint)
{
    ShapeGroup g = sceneOf("ABC");
    // A covers 0..100 and B covers 50..150 on each axis; B comes later in the list, so it is on
    // top.
    shape('A')->SethRegion(platform::gdi::Region::rect(0, 0, 100, 100));
    shape('B')->SethRegion(platform::gdi::Region::rect(50, 50, 150, 150));
    // C has no region at all, and a nested group is never found.
    g.SceneObjects.Add(std::make_shared<ShapeGroup>());

    const struct {
        float x, y;
        char expected; // 0: none
    } cases[] = {
        {10, 10, 'A'}, {60, 60, 'B'}, {98.5f, 10, 'A'}, {99.5f, 10, 0}, {149.4f, 149.4f, 'B'},
        {-0.5f, 0, 'A'}, {-0.6f, 0, 0}, {3e10f, 0, 0},
    };
    for (const auto& c : cases) {
        const ShapePtr hit = g.FindObjectAt(c.x, c.y);
        if (c.expected)
            EXPECT_EQ(hit, shape(c.expected)) << c.x << "," << c.y;
        else
            EXPECT_EQ(hit, nullptr) << c.x << "," << c.y;
    }
}

TEST_F(SceneTest, BoundOfAGroupIsTheBoxOfItsFirstChildsRegion)
{
    // B's larger region does not widen the group's box.
    ShapeGroup g = sceneOf("AB");
    shape('A')->SethRegion(platform::gdi::Region::rect(10, 20, 30, 50));
    shape('B')->SethRegion(platform::gdi::Region::rect(0, 0, 500, 500));
    float x0, y0, x1, y1;
    g.Bound(x0, y0, x1, y1);
    // The group's box is A's region, 10, 20, 30, 50, because A is the first child.
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(10.f, 20.f, 30.f, 50.f));
}

TEST_F(SceneTest, StyleValuesAreTheGroupsOwn)
{
    ShapeGroup g = sceneOf("A");
    g.SetFillColor(255);
    g.SetDrawWidth(7);
    // The group keeps no angle and no edit point, which the checks below read as 0 and false.
    g.SetAngle(30);
    g.SetEditPoint(true);
    EXPECT_EQ(g.FillColor(), 255);
    EXPECT_EQ(g.DrawWidth(), 7);
    EXPECT_EQ(g.Angle(), 0);
    EXPECT_FALSE(g.EditPoint());
    // Setting the group's style leaves its child A at 0 for both values.
    EXPECT_EQ(shape('A')->FillColor(), 0);
    EXPECT_EQ(shape('A')->DrawWidth(), 0);
    EXPECT_EQ(g.Info(), QString());
    EXPECT_FALSE(g.IsAt(0, 0));
    // Every value a style text sets is kept, and another group keeps none of them.
    const QString style = QStringLiteral(
        "DrawWidth(3) DrawStyle(2) ForeColor(9) FillColor(10) FillColor2(11) FillMode(2) Pattern(p.bmp) Gradient(4) "
        "FillStyle(9) TextDraw(t) TypeDraw(5) TypeFill(1) Shade(True) ObjLock(True) Blend(50) Bold(True) Charset(2) "
        "Italic(True) Name(Arial) Size(12) Strikethrough(True) Underline(True) Weight(700)");
    // Applies each style token to the group in turn.
    QStringView rest(style), key, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, key, value);
        RecordTokens::ReadStyleValue(g, key, value);
    }
    const QString written = RecordTokens::WriteStyleText(g);
    for (const QString& item : style.split(u' '))
        EXPECT_TRUE(written.contains(item)) << qPrintable(item);
    const ShapeGroup other = sceneOf("B");
    // Another group writes the same style as a new one, so the values set on g were not shared.
    EXPECT_EQ(RecordTokens::WriteStyleText(other), RecordTokens::WriteStyleText(ShapeGroup()));
    EXPECT_EQ(other.Pattern(), QString());
}
