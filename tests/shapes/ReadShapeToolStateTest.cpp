// A shape read from a record is a shape of the drawing and nothing of a tool:
// reading, painting, hit-testing and writing it never make its tool block,
// and the members a tool or the canvas may set on it afterwards leave its
// record as it was unless they are part of the record.
#include "ToolFixture.h"

#include "model/RecordTokens.h"
#include "shapes/TextShape.h"

using namespace shapetest;

namespace {

class ReadShapes : public ToolFixture {};

// The value of a record: what stands inside "Name(...)".
QString recordValue(const QString& record, QString& name)
{
    QString text = record, value;
    RecordTokens::ParseToken(text, name, value);
    return value;
}

struct RecordCase {
    const char* record;
};

// One record of every kind the reader makes a wrapper for.
const RecordCase records[] = {
    {"Ellipse(  IsBox(False) Ellipse( ForeColor(255) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"RectAngle(  IsBox(True) RectAngle( TypeDraw(4) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"Polygon(  IsBox(False) Polygon( TypeDraw(3) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"Picture(  IsBox(False) Picture( TypeDraw(0) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"Polyline( IsClosed(True) Polyline( NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"FreePolygon( IsClosed(False) Polyline( NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"PolyDraw( PolyDraw( NumPoints(4) X(1) Y(2) P(6) X(30) Y(40) P(2) X(50) Y(2) P(2) X(1) Y(2) P(2)))"},
    {"Scribble(  IsBox(False) Scribble( TypeDraw(1) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2)))"},
    {"Text(  IsBox(True) Text( TypeDraw(6) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2))"
     " CurrentX(5) CurrentY(6) Charset(2) AlingText(0))"},
};

}

TEST_F(ReadShapes, ReadPaintedAndHitTestedDrawingMakesNoToolBlock)
{
    QString text;
    for (const RecordCase& c : records) text += QString::fromLatin1(c.record) + u' ';
    Document::TheScene->SetSerialization(text);
    ASSERT_EQ(shapeCount(), int(std::size(records)));
    const QString written = Document::TheScene->Serialization();

    canvas.Redraw();
    for (const auto& child : Document::TheScene->SceneObjects) {
        child->IsAt(15, 20);
        child->RegionContains(15, 20);
        float x0, y0, x1, y1;
        child->Bound(x0, y0, x1, y1);
        child->SetCanvas(nullptr);
        (void)child->Canvas();
    }
    EXPECT_EQ(Document::TheScene->Serialization(), written);
    for (int i = 1; i <= shapeCount(); ++i) {
        SCOPED_TRACE(records[i - 1].record);
        const auto wrapper = std::dynamic_pointer_cast<ShapeWrapper>(Document::TheScene->SceneObjects.Item(i));
        ASSERT_TRUE(wrapper);
        EXPECT_FALSE(wrapper->HoldsToolBlock());
        EXPECT_EQ(wrapper->OwnPointCount(), 0);
    }
}

TEST(ReadShapeRecords, SettersOnAReadShapeKeepItsRecord)
{
    for (const RecordCase& c : records) {
        SCOPED_TRACE(c.record);
        QString name;
        const QString value = recordValue(QString::fromLatin1(c.record), name);
        const auto shape = std::dynamic_pointer_cast<ShapeWrapper>(ShapeFactory::CreateShape(name));
        ASSERT_TRUE(shape);
        shape->SetSerialization(value);
        const QString record = shape->Serialization();
        const quint64 revision = shape->RecordRevision();

        // What the object keeps itself, set again as it stands: nothing changes.
        shape->SetTypeFill(shape->TypeFill());
        shape->SetShade(shape->Shade());
        shape->SetCharset(shape->Charset());
        shape->SetCurrentX(shape->CurrentX());
        shape->SetCurrentY(shape->CurrentY());
        EXPECT_FALSE(shape->HoldsToolBlock());
        EXPECT_EQ(shape->RecordRevision(), revision);
        EXPECT_EQ(shape->Serialization(), record);

        // The tool's presets are no part of a read shape's record.
        ShapeWrapper::ToolPresets& presets = shape->PresetsForSet();
        presets.m_ForeColor = 0x123456;
        presets.m_Pattern = QStringLiteral("hatch.bmp");
        presets.m_Charset = 7;
        presets.m_CurrentX = 99;
        EXPECT_TRUE(shape->HoldsToolBlock());
        EXPECT_EQ(shape->Serialization(), record);

        // A point list handed to the shape, as the point editor does, leaves
        // the inner path's points and the record's points as they were.
        OneBasedArray<float> x(2), y(2);
        OneBasedArray<unsigned char> t(2);
        x(1) = 1, y(1) = 2, t(1) = TypePoint::MoveTo, x(2) = 30, y(2) = 40, t(2) = TypePoint::LineTo;
        if (name != u"Text") {
            shape->NewTrPoint(2, x, y, t);
            EXPECT_EQ(shape->OwnPointCount(), 2);
        }
        const auto again = std::dynamic_pointer_cast<ShapeWrapper>(ShapeFactory::CreateShape(name));
        again->SetSerialization(value);
        // A text's record holds more than it can compare.
        if (name != u"Text") {
            EXPECT_TRUE(shape->WritesSameRecord(*again));
        }
        EXPECT_EQ(shape->Serialization(), record);
    }
}

TEST(ReadShapeRecords, ValuesAReadShapeKeepsItselfAreKeptWithoutAPriorBlock)
{
    // An ellipse keeps TypeFill and Shade in the object, outside its record.
    EllipseShape ellipse;
    ellipse.SetSerialization(QStringLiteral("IsBox(False) Ellipse( NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2))"));
    const QString record = ellipse.Serialization();
    ellipse.SetTypeFill(3);
    ellipse.SetShade(true);
    EXPECT_EQ(ellipse.TypeFill(), 3);
    EXPECT_TRUE(ellipse.Shade());
    EXPECT_EQ(ellipse.Serialization(), record);

    // A text writes its anchor and character set; a change is a new record.
    TextShape text;
    text.SetSerialization(QStringLiteral("IsBox(True) Text( TypeDraw(6) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2))"
                                         " CurrentX(5) CurrentY(6) Charset(2)"));
    EXPECT_FALSE(text.HoldsToolBlock());
    EXPECT_EQ(text.CurrentX(), 5);
    EXPECT_EQ(text.CurrentY(), 6);
    EXPECT_EQ(text.Charset(), 2);
    const quint64 revision = text.RecordRevision();
    text.SetCurrentX(7);
    text.SetCharset(0);
    EXPECT_NE(text.RecordRevision(), revision);
    EXPECT_FALSE(text.HoldsToolBlock());
    TextShape back;
    QString name;
    back.SetSerialization(recordValue(text.Serialization(), name));
    EXPECT_EQ(name, "Text");
    EXPECT_EQ(back.CurrentX(), 7);
    EXPECT_EQ(back.CurrentY(), 6);
    EXPECT_EQ(back.Charset(), 0);
}
