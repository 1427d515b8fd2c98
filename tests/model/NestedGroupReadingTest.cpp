// Reading nested groups: the shapes a drawing's text turns into, and the text
// written back, for nesting at and around the depth limit, unbalanced and
// empty groups, shapes between groups and names spread over blanks and line
// breaks. The group reader finds where each group ends while it reads it; the
// reference here reads the plain way, cutting each group's value out with the
// token reader first, and both must agree on every text.
#include "DocumentFixture.h"
#include "FakeShape.h"
#include "model/RecordTokens.h"
#include "platform/testing/ScriptedPrompter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>

namespace {

constexpr int kMax = ShapeGroup::MaxGroupDepth;

// A shape that writes back the name it was made for and the value it was
// given: "Name(value)", or the bare name for an item without parentheses.
class RecordedShape : public FakeShape {
public:
    explicit RecordedShape(QStringView name) : recordName(name.toString()) {}
    void SetSerialization(const QString& t) override
    {
        serialization = t.isNull() ? recordName : recordName + u'(' + t + u')';
    }
    QString recordName;
};

bool recorded(QStringView name)
{
    return name == u"Ellipse" || name == u"Polygon" || name == u"Text";
}

// The written record with each child's line break shown as one blank.
std::string outline(const ShapeGroup& g)
{
    return g.Serialization().replace(QStringLiteral("\r\n  "), QStringLiteral(" ")).toStdString();
}

// What a reading left out for its limits, as the reference counts it.
struct LeftOut {
    qsizetype beyondShapes = 0, tooDeep = 0;
    bool operator==(const LeftOut&) const = default;
};

LeftOut leftOut(const ShapeGroup& g)
{
    return {g.ReadLimitsMet().beyondShapes, g.ReadLimitsMet().tooDeep};
}

void PrintTo(const LeftOut& l, std::ostream* os)
{
    *os << "{beyond " << l.beyondShapes << ", too deep " << l.tooDeep << "}";
}

// The reading by the definition: every group's value is cut out first and
// then read as a text of its own. A group past the depth limit is passed
// over; once no more shapes may be made, every item is counted, those in the
// groups that are not made too.
QString reference(QStringView text, int depth, qsizetype& left, LeftOut& out)
{
    QString written = QStringLiteral("Scene(");
    QStringView rest = text, name, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, name, value);
        const bool group = name == u"Scene";
        if (!group && !recorded(name)) continue;
        if (group && depth >= kMax) {
            ++out.tooDeep;
            continue;
        }
        if (left <= 0) {
            ++out.beyondShapes;
            if (group) reference(value, depth + 1, left, out);
            continue;
        }
        --left;
        written += u' ';
        if (group)
            written += reference(value, depth + 1, left, out);
        else
            written += value.isNull() ? name.toString() : name.toString() + u'(' + value.toString() + u')';
    }
    return written + QStringLiteral(" )");
}

std::string referenceOutline(const QString& text, LeftOut& out)
{
    qsizetype left = ShapeGroup::MaxReadShapes();
    return reference(RecordTokens::SanitizeText(text), 0, left, out).toStdString();
}

QString nested(int levels, const QString& inner)
{
    return QString(QStringLiteral("Scene( ")).repeated(levels) + inner + QString(u')').repeated(levels);
}

// The outline of `levels` groups, one inside the other, around `inner`.
QString chain(int levels, const QString& inner)
{
    QString out = inner;
    for (int i = 0; i < levels; ++i) out = out.isEmpty() ? QStringLiteral("Scene( )") : QStringLiteral("Scene( ") + out + QStringLiteral(" )");
    return out;
}

// The outline of a whole drawing: the reading group around its children.
QString root(const QString& children)
{
    return chain(1, children);
}

class NestedGroupReadingTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        prompter.strict = false;
        ShapeGroup::SetShapeFactory([](QStringView name) -> ShapeGroup::ShapePtr {
            if (!recorded(name)) return nullptr;
            return std::make_shared<RecordedShape>(name);
        });
    }
    platform::testing::ScriptedPrompter prompter;
};

TEST_F(NestedGroupReadingTest, DrawingsReadIntoTheSameShapesAndTextAsByDefinition)
{
    const QString deep = QStringLiteral("Ellipse(in)");
    const struct {
        QString text, expected;
        qsizetype tooDeep;
    } cases[] = {
        // Depth 1 and 2, shapes between and around the groups.
        {"Scene( Ellipse(1) )", "Scene( Scene( Ellipse(1) ) )", 0},
        {"Scene(Scene(Ellipse(1)))", "Scene( Scene( Scene( Ellipse(1) ) ) )", 0},
        {"Ellipse(a) Scene(Polygon(b) Scene(Text(c)) Ellipse(d)) Polygon(e)",
         "Scene( Ellipse(a) Scene( Polygon(b) Scene( Text(c) ) Ellipse(d) ) Polygon(e) )", 0},
        {"Scene(Scene(Ellipse(1))Polygon(2)Scene()Text(3))Ellipse(4)",
         "Scene( Scene( Scene( Ellipse(1) ) Polygon(2) Scene( ) Text(3) ) Ellipse(4) )", 0},
        // Empty groups, and a bare "Scene" item, which is an empty group too.
        {"Scene() Scene(   ) Scene(\r\n\r\n)", "Scene( Scene( ) Scene( ) Scene( ) )", 0},
        {"Scene(Scene(Scene()))", "Scene( Scene( Scene( Scene( ) ) ) )", 0},
        {"Scene( Scene ) Scene", "Scene( Scene( Scene( ) ) Scene( ) )", 0},
        {"Scene( Ellipse(1) Scene )", "Scene( Scene( Ellipse(1) Scene( ) ) )", 0},
        // Bare names and empty values, inside and outside a group.
        {"Scene( Ellipse ) Polygon", "Scene( Scene( Ellipse ) Polygon )", 0},
        {"Scene(Ellipse() Polygon( ) Text)", "Scene( Scene( Ellipse() Polygon() Text ) )", 0},
        // Names over blanks, line breaks, tabs and control characters.
        {"  Scene \r\n ( \r\n Ellipse \r\n (\r\n x \r\n) )", "Scene( Scene( Ellipse(x) ) )", 0},
        {"Scene\t(\tEllipse\t(1))", "Scene( Scene( Ellipse(1) ) )", 0},
        {"Sce ne(Ellipse(1)) Ellipse(2)", "Scene( Ellipse(2) )", 0},
        {"Scene(\x01"
         "Ellipse(\x7f"
         "1\x1f))",
         "Scene( Scene( Ellipse(1) ) )", 0},
        {"Scene(Text(caf\u00e9 ~ a  b))", "Scene( Scene( Text(caf\u00e9 ~ a  b) ) )", 0},
        // Parentheses inside values.
        {"Scene(Ellipse(a(b)c) Text(()) Polygon((x)(y)))", "Scene( Scene( Ellipse(a(b)c) Text(()) Polygon((x)(y)) ) )", 0},
        {"Scene(() Ellipse(1) (2) Polygon(3))", "Scene( Scene( Ellipse(1) Polygon(3) ) )", 0},
        // Unbalanced: an open group or value runs to the end; a stray ")"
        // joins the name of the next item.
        {"Scene( Ellipse(1)", "Scene( Scene( Ellipse(1) ) )", 0},
        {"Scene( Ellipse(1 ", "Scene( Scene( Ellipse(1) ) )", 0},
        {"Scene(Scene(Ellipse(x) Polygon", "Scene( Scene( Scene( Ellipse(x) Polygon ) ) )", 0},
        {"Scene(Scene(Scene(", "Scene( Scene( Scene( Scene( ) ) ) )", 0},
        {"Scene(Ellipse(1)) ) Ellipse(2) Polygon(3)", "Scene( Scene( Ellipse(1) ) Polygon(3) )", 0},
        {"Scene(Ellipse(1) )) Scene(Polygon(2))", "Scene( Scene( Ellipse(1) ) )", 0},
        {") Scene(Ellipse(1))", "Scene( )", 0},
        {")))", "Scene( )", 0},
        {"Scene)", "Scene( )", 0},
        {"Scene(Ellipse)) Polygon", "Scene( Scene( Ellipse ) )", 0},
        // Around the depth limit: the group one level too deep is left out,
        // counted once, and what stands beside it still reads.
        {nested(1, deep), root(chain(1, deep)), 0},
        {nested(kMax - 1, deep), root(chain(kMax - 1, deep)), 0},
        {nested(kMax, deep), root(chain(kMax, deep)), 0},
        {nested(kMax, QStringLiteral("Scene")), root(chain(kMax, QString())), 1},
        {QStringLiteral("Polygon(a) ") + nested(kMax + 1, deep) + QStringLiteral(" Polygon(b)"),
         root(QStringLiteral("Polygon(a) ") + chain(kMax, QString()) + QStringLiteral(" Polygon(b)")), 1},
        {nested(kMax - 1, QStringLiteral("Ellipse(1) Scene(Scene(Polygon(x))) Text(2)")),
         root(chain(kMax - 1, QStringLiteral("Ellipse(1) Scene( ) Text(2)"))), 1},
        {QString(QStringLiteral("Scene(")).repeated(kMax + 40), root(chain(kMax, QString())), 1},
    };
    for (const auto& c : cases) {
        const std::string label = c.text.left(80).toStdString();
        ShapeGroup g;
        g.SetSerialization(c.text);
        EXPECT_EQ(outline(g), c.expected.toStdString()) << label;
        EXPECT_TRUE(g.ReadErrors().isEmpty()) << label;
        EXPECT_EQ(leftOut(g), (LeftOut{0, c.tooDeep})) << label;
        LeftOut expectedLeftOut;
        EXPECT_EQ(referenceOutline(c.text, expectedLeftOut), c.expected.toStdString()) << label;
        EXPECT_EQ(expectedLeftOut, (LeftOut{0, c.tooDeep})) << label;
    }
}

TEST_F(NestedGroupReadingTest, TheRecordTextWrittenBackIsTheSame)
{
    ShapeGroup g;
    g.SetSerialization(QStringLiteral("Ellipse(a) Scene( Polygon(b) Scene( ) Text) Polygon(c)"));
    EXPECT_EQ(g.Serialization(), QStringLiteral("Scene(\r\n  Ellipse(a)\r\n  Scene(\r\n  Polygon(b)\r\n  Scene(\r\n  )"
                                                "\r\n  Text\r\n  )\r\n  Polygon(c)\r\n  )"));
    // Read again, the written text gives itself.
    const QString written = g.Serialization();
    ShapeGroup back;
    back.SetSerialization(written);
    EXPECT_EQ(back.SceneObjects.Count(), 1);
    EXPECT_EQ(back.SceneObjects.Item(1)->Serialization(), written);
}

TEST_F(NestedGroupReadingTest, ShapesRunningOutInsideNestedGroupsLeaveTheRestUnread)
{
    // A reading may make only so many shapes: the ones beyond, in a group or
    // beside it, are left out and counted, and so is everything a group that
    // cannot be made holds.
    const testsupport::MachineMemory machine(testsupport::MachineMemory::ForShapes(4096, ShapeGroup::CheapestShapeBytes));
    ASSERT_EQ(ShapeGroup::MaxReadShapes(), 4096);
    const QString many = QStringLiteral("Ellipse()").repeated(6000);
    const QString text = nested(3, many) + QStringLiteral(" Scene(Polygon(1) Polygon(2)) Text(t) Scene");
    LeftOut expectedLeftOut;
    const std::string expected = referenceOutline(text, expectedLeftOut);
    ASSERT_EQ(expectedLeftOut, (LeftOut{6000 - (4096 - 3) + 3 + 1 + 1, 0}));
    ShapeGroup g;
    g.SetSerialization(text);
    EXPECT_EQ(outline(g), expected);
    EXPECT_EQ(leftOut(g), expectedLeftOut);
    EXPECT_TRUE(g.ReadErrors().isEmpty());
    // Told once, with the count and the limit, as a limit and not as an error.
    ASSERT_EQ(prompter.requests.size(), 1);
    const QString told = prompter.requests.first().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("1912 shapes are left out of the drawing"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("(4096,"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Error"))) << told.toStdString();
}

TEST_F(NestedGroupReadingTest, RandomTextsReadAsByDefinition)
{
    // Short texts of names, parentheses, blanks and line breaks in any order,
    // balanced or not, read with the machine's limit on shapes and with one
    // that the texts reach.
    const QString pieces[] = {"Scene", "Scene", "Ellipse", "Text", "(", "(", "(", ")", ")", ")",
                              " ", "  ", "\r\n", "\t", "x", "Sce ne", "Scene (", "()"};
    for (const std::int64_t limit : {std::int64_t(0), std::int64_t(3)}) {
        std::optional<testsupport::MachineMemory> machine;
        if (limit) machine.emplace(testsupport::MachineMemory::ForShapes(limit, ShapeGroup::CheapestShapeBytes));
        std::mt19937 random(20261214);
        for (int round = 0; round < 4000; ++round) {
            QString text;
            const int count = int(random() % 30) + 1;
            for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
            LeftOut expectedLeftOut;
            const std::string expected = referenceOutline(text, expectedLeftOut);
            ShapeGroup g;
            g.SetSerialization(text);
            ASSERT_EQ(outline(g), expected) << text.toStdString();
            ASSERT_EQ(leftOut(g), expectedLeftOut) << text.toStdString();
        }
    }
}

} // namespace
