// The group reader with the shape classes registered: which record names
// make which shapes, cleaning and skipping, nested groups, a drawing made
// with the tools written, read and written again, and a bad shape skipped.
#include "ToolFixture.h"

#include "model/RecordTokens.h"
#include "shapes/TextShape.h"
#include "platform/testing/ScriptedPrompter.h"


using namespace shapetest;

namespace {

// Builds on the tool canvas and adds two helpers for checking what the group reader produced: one
// lists the kinds of a group's children, the other strips a root's outer "Scene(" record.
class SceneReader : public ToolFixture {
protected:
    // The kinds of a group's children as class names, in order.
    static QString kinds(const ShapeGroup& scene)
    {
        QStringList names;
        // A nested group recurses, so it shows as "Scene[...]" inside the list, and any child
        // outside these classes shows as "?"; an empty group gives an empty string.
        for (const auto& child : scene.SceneObjects) {
            if (std::dynamic_pointer_cast<RectangleShape>(child)) names << "RectangleShape";
            else if (std::dynamic_pointer_cast<PolylineShape>(child)) names << "PolylineShape";
            else if (std::dynamic_pointer_cast<FreeHandShape>(child)) names << "FreeHandShape";
            else if (std::dynamic_pointer_cast<EllipseShape>(child)) names << "EllipseShape";
            else if (std::dynamic_pointer_cast<TextShape>(child)) names << "TextShape";
            else if (auto group = std::dynamic_pointer_cast<ShapeGroup>(child)) names << "Scene[" + kinds(*group) + "]";
            else names << "?";
        }
        return names.join(' ');
    }
    // What stands inside a group's "Scene(" record.
    static QString content(const QString& sceneRecord)
    {
        // ParseToken takes the text by non-const reference, so it is handed a local copy and the
        // caller's record stays as given.
        QString text = sceneRecord, name, value;
        RecordTokens::ParseToken(text, name, value);
        // A record of another kind fails the test, but its value is still returned.
        EXPECT_EQ(name, "Scene");
        return value;
    }
};

}

// Record names are matched exactly: "rectangle" and "ELLIPSE" make nothing, and several names
// share one class.
TEST(ShapeFactoryNames, ClassByRecordName)
{
    struct Case {
        const char* name;
        const char* made;
    };
    const Case cases[] = {
        {"Polygon", "RectangleShape"},        {"RectAngle", "RectangleShape"},    {"Picture", "RectangleShape"},
        {"FreePolygon", "PolylineShape"}, {"Polyline", "PolylineShape"},  {"PolyDraw", "PolylineShape"},
        {"Curve", "PolylineShape"},       {"Scribble", "FreeHandShape"}, {"Ellipse", "EllipseShape"},
        {"Scene", "ShapeGroup"},         {"Text", "TextShape"},          {"TextFrame", "TextShape"},
        {"TextPath", ""},              {"FreePolyline", ""},        {"", ""},
        {"rectangle", ""},             {"ELLIPSE", ""},             {"Page", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shape = ShapeFactory::CreateShape(QString::fromLatin1(c.name));
        // made stays empty when CreateShape gives no shape or a class outside this list, which is
        // what the rows with "" expect.
        QString made;
        if (std::dynamic_pointer_cast<RectangleShape>(shape)) made = "RectangleShape";
        else if (std::dynamic_pointer_cast<PolylineShape>(shape)) made = "PolylineShape";
        else if (std::dynamic_pointer_cast<FreeHandShape>(shape)) made = "FreeHandShape";
        else if (std::dynamic_pointer_cast<EllipseShape>(shape)) made = "EllipseShape";
        else if (std::dynamic_pointer_cast<ShapeGroup>(shape)) made = "ShapeGroup";
        else if (std::dynamic_pointer_cast<TextShape>(shape)) made = "TextShape";
        EXPECT_EQ(made, QString::fromLatin1(c.made));
    }
}

TEST_F(SceneReader, MessyTextReadsAsTheRecordsSay)
{
    // A page line, unknown and wrongly cased names, tabs, CR LF and LF, a
    // regular polygon written with a blank before its parenthesis, text
    // text records and a nested group.
    const QString text = QStringLiteral(
        "Page(794 1123 3)\r\n"
        "RectAngle(\tIsBox(True) RectAngle( NumPoints(1) X(1) Y(1) P(6)))\r\n"
        " rectangle( IsBox(True) RectAngle( NumPoints(1) X(9) Y(9) P(6)))\n"
        "\tPolygon (  IsBox(False) Polygon( TypeDraw(3) NumPoints(1)\r\n X(2) Y(2) P(6)))"
        "  Widget(abc) TextPath(x) FreePolyline(y) Text( IsBox(True) Text( TextDraw(hi)))"
        " TextFrame()Ellipse(IsBox(False) Ellipse( TypeDraw(5) NumPoints(1) X(3) Y(3) P(6)))\t"
        "Scene( Scribble(  IsBox(False) Scribble( TypeDraw(1) NumPoints(1) X(4) Y(4) P(6)))\r\n)"
        "PolyDraw(PolyDraw( TypeDraw(9) NumPoints(1) X(5) Y(5) P(6)))");
    // Traced against the expected list: the page line, "rectangle", "Widget", "TextPath" and
    // "FreePolyline" are dropped. "Polygon (" with its blank reads as a RectangleShape, and the
    // empty "TextFrame()" still makes a TextShape.
    ShapeGroup scene;
    scene.SetSerialization(text);
    ASSERT_EQ(kinds(scene), "RectangleShape RectangleShape TextShape TextShape EllipseShape Scene[FreeHandShape] PolylineShape");
    const auto& c = scene.SceneObjects;
    // Items are one-based, so Item(1) is the first rectangle, whose one point is at 1,1 with type
    // 6.
    EXPECT_EQ(pointsText(*c.Item(1)), "1,1:6");
    // Item(2) is the Polygon record broken by a CR LF; its points and its TypeDraw of 3 still
    // read.
    EXPECT_EQ(pointsText(*c.Item(2)), "2,2:6");
    EXPECT_EQ(c.Item(2)->TypeDraw(), 3);
    EXPECT_EQ(c.Item(3)->TextDraw(), "hi");
    EXPECT_EQ(pointsText(*c.Item(5)), "3,3:6");
    // Item(6) is the nested group, and its first child holds the scribble's point.
    EXPECT_EQ(pointsText(*std::dynamic_pointer_cast<ShapeGroup>(c.Item(6))->SceneObjects.Item(1)), "4,4:6");
    // The PolyDraw record has no IsBox item and still reads.
    EXPECT_EQ(pointsText(*c.Item(7)), "5,5:6");
    EXPECT_EQ(c.Item(7)->TypeDraw(), 9);
    // Names that are skipped are not counted as read errors.
    EXPECT_TRUE(scene.ReadErrors().isEmpty());
}

TEST_F(SceneReader, EmptyTextsGiveNoChildren)
{
    ShapeGroup scene;
    // A child is made first, so the zero counts below show that reading replaces the children
    // rather than adding to them.
    scene.SetSerialization(QStringLiteral("RectAngle( IsBox(True))"));
    ASSERT_EQ(scene.SceneObjects.Count(), 1);
    for (const char* text : {"", "\r\n \r\n\t  \n"}) {
        scene.SetSerialization(QString::fromLatin1(text));
        EXPECT_EQ(scene.SceneObjects.Count(), 0);
    }
}

TEST_F(SceneReader, DrawingMadeWithTheToolsReadsBackAndSettles)
{
    // With the fixture's canvas, key 8 makes the rectangle tool, 9 the regular polygon, 3 the open
    // polyline, 5 and 6 freehand with TypeDraw 1 and 13, and 10 the ellipse.
    canvas.SelectTool(8);
    drag({{10, 20}, {60, 50}});
    takeFocusAway();
    surface->setFocus(Qt::OtherFocusReason);
    canvas.SelectTool(9);
    drag({{200, 100}, {230, 100}});
    canvas.SelectTool(3);
    click(10, 200);
    click(100, 250);
    click(0, 0, Qt::RightButton);
    canvas.SelectTool(5);
    drag({{300, 10}, {310, 20}, {320, 10}, {330, 20}, {340, 10}, {350, 20}, {360, 10}, {370, 20}, {380, 10}});
    canvas.SelectTool(6);
    drag({{300, 200}, {300, 210}, {300, 220}});
    canvas.SelectTool(10);
    drag({{100, 100}, {180, 160}});
    ASSERT_EQ(shapeCount(), 6);
    // One snapshot per commit after the first of the fresh drawing.
    EXPECT_EQ(Document::UndoList->Count(), 7);

    const QString first = Document::TheScene->Serialization();
    ShapeGroup second;
    // Reading the stripped content gives the children directly; reading the whole record would
    // give one nested group.
    second.SetSerialization(content(first));
    // The regular polygon reads back as a RectangleShape.
    EXPECT_EQ(kinds(second), "RectangleShape RectangleShape PolylineShape FreeHandShape FreeHandShape EllipseShape");
    EXPECT_TRUE(second.ReadErrors().isEmpty());
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pointsText(*second.SceneObjects.Item(i)), pointsText(*Document::TheScene->SceneObjects.Item(i)));
        EXPECT_EQ(second.SceneObjects.Item(i)->TypeDraw(), Document::TheScene->SceneObjects.Item(i)->TypeDraw());
    }
    // Every shape is written back as it was read.
    const QString written = second.Serialization();
    // The comparison is on the exact text, so any change to spacing or item order in a writer
    // breaks it.
    EXPECT_EQ(written, first);
    ShapeGroup third;
    third.SetSerialization(content(written));
    // A third read and write must also give identical text, so the record has settled.
    EXPECT_EQ(third.Serialization(), written);

    // An undo step gives back the drawing of that moment.
    Document::TheScene->SetSerialization(content(Document::UndoList->Item(3)));
    EXPECT_EQ(kinds(*Document::TheScene), "RectangleShape RectangleShape");
}

TEST_F(SceneReader, OwnContentGivesTheSameKindsAndTheWholeRecordOneGroup)
{
    const QString text = QStringLiteral(
        "Ellipse( Ellipse( NumPoints(1) X(1) Y(1) P(6))) Ellipse( Ellipse( NumPoints(1) X(1) Y(1) P(6)))"
        " Polyline( IsClosed(False)Polyline( NumPoints(2) X(0) Y(0) P(6) X(1) Y(1) P(2)))");
    ShapeGroup scene;
    scene.SetSerialization(text);
    EXPECT_EQ(kinds(scene), "EllipseShape EllipseShape PolylineShape");
    // Two records of one kind: two objects.
    EXPECT_NE(scene.SceneObjects.Item(1), scene.SceneObjects.Item(2));

    const QString record = scene.Serialization();
    ShapeGroup own;
    own.SetSerialization(content(record));
    EXPECT_EQ(kinds(own), kinds(scene));
    ShapeGroup whole;
    whole.SetSerialization(record);
    // The whole record, with its outer "Scene(", becomes one child group holding the three shapes.
    EXPECT_EQ(kinds(whole), "Scene[EllipseShape EllipseShape PolylineShape]");
}

TEST_F(SceneReader, ShapeThatCannotBeReadIsSkippedAndTheRestReads)
{
    platform::testing::ScriptedPrompter prompter;
    // One OK answer is queued for the prompt that the bad record raises.
    prompter.answer(platform::mb::OK);
    const QString text = QStringLiteral(
        "Ellipse( Ellipse( NumPoints(1) X(1) Y(1) P(6)))"
        " RectAngle( IsBox(perhaps) RectAngle( NumPoints(1) X(2) Y(2) P(6)))"
        " Scribble( IsBox(False) Scribble( NumPoints(1) X(3) Y(3) P(6)))");
    ShapeGroup scene;
    // "perhaps" is not a boolean, so the rectangle is dropped while the ellipse before it and the
    // scribble after it still read.
    scene.SetSerialization(text);
    EXPECT_EQ(kinds(scene), "EllipseShape FreeHandShape");
    ASSERT_EQ(scene.ReadErrors().size(), 1);
    EXPECT_EQ(scene.ReadErrors().first().number, platform::err::TypeMismatch);
    // One read error raises exactly one prompt.
    EXPECT_EQ(prompter.requests.size(), 1);
}

TEST_F(SceneReader, CutDrawingTextNeverBreaksTheReader)
{
    platform::testing::ScriptedPrompter prompter;
    // The prompter is made non-strict, because the cuts may raise any number of read errors.
    prompter.strict = false;
    canvas.SelectTool(8);
    drag({{10, 20}, {60, 50}});
    takeFocusAway();
    surface->setFocus(Qt::OtherFocusReason);
    canvas.SelectTool(6);
    drag({{300, 200}, {300, 210}, {300, 220}});
    canvas.SelectTool(10);
    drag({{100, 100}, {180, 160}});
    // The content holds three shapes: a rectangle, a freehand shape and an ellipse.
    const QString text = content(Document::TheScene->Serialization());
    // Every cut leaves a readable group: shapes that cannot be read are left out.
    for (qsizetype n = 0; n <= text.size(); n += 5) {
        ShapeGroup scene;
        scene.SetSerialization(text.left(n));
        // No cut may yield more shapes than the whole text holds, and the cut length is printed on
        // failure.
        EXPECT_LE(scene.SceneObjects.Count(), 3) << n;
    }
}
