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

#include <gtest/gtest.h>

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

QList<int> numbers(const QList<platform::RuntimeError>& errors)
{
    QList<int> out;
    for (const auto& e : errors) out.append(e.number);
    return out;
}

// The reading by the definition: every group's value is cut out first and
// then read as a text of its own.
QString reference(QStringView text, int depth, qsizetype& left, QList<int>& errors)
{
    QString out = QStringLiteral("Scene(");
    QStringView rest = text, name, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, name, value);
        const bool group = name == u"Scene";
        if (!group && !recorded(name)) continue;
        if (group && depth >= kMax) {
            errors.append(28);
            continue;
        }
        if (left <= 0) {
            errors.append(7);
            continue;
        }
        --left;
        out += u' ';
        if (group)
            out += reference(value, depth + 1, left, errors);
        else
            out += value.isNull() ? name.toString() : name.toString() + u'(' + value.toString() + u')';
    }
    return out + QStringLiteral(" )");
}

std::string referenceOutline(const QString& text, QList<int>& errors)
{
    qsizetype left = text.size() / ShapeGroup::ShapeTextMin + ShapeGroup::MinShapeAllowance;
    return reference(RecordTokens::SanitizeText(text), 0, left, errors).toStdString();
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
        QList<int> errors;
    } cases[] = {
        // Depth 1 and 2, shapes between and around the groups.
        {"Scene( Ellipse(1) )", "Scene( Scene( Ellipse(1) ) )", {}},
        {"Scene(Scene(Ellipse(1)))", "Scene( Scene( Scene( Ellipse(1) ) ) )", {}},
        {"Ellipse(a) Scene(Polygon(b) Scene(Text(c)) Ellipse(d)) Polygon(e)",
         "Scene( Ellipse(a) Scene( Polygon(b) Scene( Text(c) ) Ellipse(d) ) Polygon(e) )", {}},
        {"Scene(Scene(Ellipse(1))Polygon(2)Scene()Text(3))Ellipse(4)",
         "Scene( Scene( Scene( Ellipse(1) ) Polygon(2) Scene( ) Text(3) ) Ellipse(4) )", {}},
        // Empty groups, and a bare "Scene" item, which is an empty group too.
        {"Scene() Scene(   ) Scene(\r\n\r\n)", "Scene( Scene( ) Scene( ) Scene( ) )", {}},
        {"Scene(Scene(Scene()))", "Scene( Scene( Scene( Scene( ) ) ) )", {}},
        {"Scene( Scene ) Scene", "Scene( Scene( Scene( ) ) Scene( ) )", {}},
        {"Scene( Ellipse(1) Scene )", "Scene( Scene( Ellipse(1) Scene( ) ) )", {}},
        // Bare names and empty values, inside and outside a group.
        {"Scene( Ellipse ) Polygon", "Scene( Scene( Ellipse ) Polygon )", {}},
        {"Scene(Ellipse() Polygon( ) Text)", "Scene( Scene( Ellipse() Polygon() Text ) )", {}},
        // Names over blanks, line breaks, tabs and control characters.
        {"  Scene \r\n ( \r\n Ellipse \r\n (\r\n x \r\n) )", "Scene( Scene( Ellipse(x) ) )", {}},
        {"Scene\t(\tEllipse\t(1))", "Scene( Scene( Ellipse(1) ) )", {}},
        {"Sce ne(Ellipse(1)) Ellipse(2)", "Scene( Ellipse(2) )", {}},
        {"Scene(\x01"
         "Ellipse(\x7f"
         "1\x1f))",
         "Scene( Scene( Ellipse(1) ) )", {}},
        {"Scene(Text(caf\u00e9 ~ a  b))", "Scene( Scene( Text(caf\u00e9 ~ a  b) ) )", {}},
        // Parentheses inside values.
        {"Scene(Ellipse(a(b)c) Text(()) Polygon((x)(y)))", "Scene( Scene( Ellipse(a(b)c) Text(()) Polygon((x)(y)) ) )", {}},
        {"Scene(() Ellipse(1) (2) Polygon(3))", "Scene( Scene( Ellipse(1) Polygon(3) ) )", {}},
        // Unbalanced: an open group or value runs to the end; a stray ")"
        // joins the name of the next item.
        {"Scene( Ellipse(1)", "Scene( Scene( Ellipse(1) ) )", {}},
        {"Scene( Ellipse(1 ", "Scene( Scene( Ellipse(1) ) )", {}},
        {"Scene(Scene(Ellipse(x) Polygon", "Scene( Scene( Scene( Ellipse(x) Polygon ) ) )", {}},
        {"Scene(Scene(Scene(", "Scene( Scene( Scene( Scene( ) ) ) )", {}},
        {"Scene(Ellipse(1)) ) Ellipse(2) Polygon(3)", "Scene( Scene( Ellipse(1) ) Polygon(3) )", {}},
        {"Scene(Ellipse(1) )) Scene(Polygon(2))", "Scene( Scene( Ellipse(1) ) )", {}},
        {") Scene(Ellipse(1))", "Scene( )", {}},
        {")))", "Scene( )", {}},
        {"Scene)", "Scene( )", {}},
        {"Scene(Ellipse)) Polygon", "Scene( Scene( Ellipse ) )", {}},
        // Around the depth limit: the group one level too deep is one error
        // 28 and what stands beside it still reads.
        {nested(1, deep), root(chain(1, deep)), {}},
        {nested(kMax - 1, deep), root(chain(kMax - 1, deep)), {}},
        {nested(kMax, deep), root(chain(kMax, deep)), {}},
        {nested(kMax, QStringLiteral("Scene")), root(chain(kMax, QString())), {28}},
        {QStringLiteral("Polygon(a) ") + nested(kMax + 1, deep) + QStringLiteral(" Polygon(b)"),
         root(QStringLiteral("Polygon(a) ") + chain(kMax, QString()) + QStringLiteral(" Polygon(b)")), {28}},
        {nested(kMax - 1, QStringLiteral("Ellipse(1) Scene(Scene(Polygon(x))) Text(2)")),
         root(chain(kMax - 1, QStringLiteral("Ellipse(1) Scene( ) Text(2)"))), {28}},
        {QString(QStringLiteral("Scene(")).repeated(kMax + 40), root(chain(kMax, QString())), {28}},
    };
    for (const auto& c : cases) {
        const std::string label = c.text.left(80).toStdString();
        ShapeGroup g;
        g.SetSerialization(c.text);
        EXPECT_EQ(outline(g), c.expected.toStdString()) << label;
        EXPECT_EQ(numbers(g.ReadErrors()), c.errors) << label;
        QList<int> expectedErrors;
        EXPECT_EQ(referenceOutline(c.text, expectedErrors), c.expected.toStdString()) << label;
        EXPECT_EQ(expectedErrors, c.errors) << label;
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
    // A text may make only so many shapes: the ones beyond, in a group or
    // beside it, are error 7 each, and a group that cannot be made takes
    // what it holds with it, one error for all.
    const QString many = QStringLiteral("Ellipse()").repeated(6000);
    const QString text = nested(3, many) + QStringLiteral(" Scene(Polygon(1) Polygon(2)) Text(t) Scene");
    QList<int> expectedErrors;
    const std::string expected = referenceOutline(text, expectedErrors);
    const qsizetype allowed = text.size() / ShapeGroup::ShapeTextMin + ShapeGroup::MinShapeAllowance;
    ASSERT_EQ(expectedErrors.size(), 3 + 6000 - allowed + 3);
    ShapeGroup g;
    g.SetSerialization(text);
    EXPECT_EQ(outline(g), expected);
    EXPECT_EQ(numbers(g.ReadErrors()), expectedErrors);
    EXPECT_EQ(prompter.requests.size(), 1);
}

TEST_F(NestedGroupReadingTest, RandomTextsReadAsByDefinition)
{
    // Short texts of names, parentheses, blanks and line breaks in any order,
    // balanced or not.
    const QString pieces[] = {"Scene", "Scene", "Ellipse", "Text", "(", "(", "(", ")", ")", ")",
                              " ", "  ", "\r\n", "\t", "x", "Sce ne", "Scene (", "()"};
    std::mt19937 random(20261214);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int count = int(random() % 30) + 1;
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        QList<int> expectedErrors;
        const std::string expected = referenceOutline(text, expectedErrors);
        ShapeGroup g;
        g.SetSerialization(text);
        ASSERT_EQ(outline(g), expected) << text.toStdString();
        ASSERT_EQ(numbers(g.ReadErrors()), expectedErrors) << text.toStdString();
    }
}

} // namespace
