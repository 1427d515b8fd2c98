// The fields few paths hold (pattern, text and font fields, blend, gradient,
// an embedded picture) live in a block that a path makes only when one of
// them takes a value other than a new path's. Records write back exactly as
// they were read with every field set and unset, a path that holds only
// the defaults makes no block, a copy or a path read with the same fields
// as the one before may share a block but never sees the other's changes,
// and undo and redo bring back fields set after the shape was made and
// cleared again.
#include "SceneFixture.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/RecordText.h"
#include "model/ShapeGroup.h"
#include "model/UndoHistory.h"
#include "platform/gdi/Picture.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeWrapper.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// An ellipse record as the program writes it: its style items in their
// order, each the default unless `set` names it.
QString ellipseRecord(const std::map<QString, QString>& set)
{
    const std::pair<const char*, const char*> items[] = {
        {"DrawWidth", "1"},     {"DrawStyle", "0"},  {"ForeColor", "0"},  {"FillColor", "0"},
        {"FillColor2", "0"},    {"FillMode", "1"},   {"Pattern", ""},     {"Gradient", "0"},
        {"FillStyle", "1"},     {"TextDraw", ""},    {"TypeDraw", "5"},   {"CurrentX", "0"},
        {"CurrentY", "0"},      {"TypeFill", "0"},   {"Shade", "False"},  {"ObjLock", "False"},
        {"Blend", "0"},         {"Bold", "False"},   {"Charset", "0"},    {"Italic", "False"},
        {"Name", "Arial"},      {"Size", "20"},      {"Strikethrough", "False"},
        {"Underline", "False"}, {"Weight", "400"},   {"Angle", "0"},
    };
    QString style;
    for (const auto& [key, fallback] : items) {
        const auto found = set.find(QString::fromLatin1(key));
        style += QStringLiteral(" %1(%2)").arg(QLatin1StringView(key), found != set.end() ? found->second : QLatin1StringView(fallback));
    }
    return QStringLiteral("Ellipse(  IsBox(False) Ellipse(") + style +
           QStringLiteral("\r\n    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(3)"
                          "\r\n    X(10) Y(20) P(6)\r\n    X(40) Y(25) P(2)\r\n    X(30) Y(60) P(3)))");
}

PathShape& innerPath(Shape& shape)
{
    auto* wrapper = dynamic_cast<ShapeWrapper*>(&shape);
    EXPECT_TRUE(wrapper && wrapper->InnerPath());
    return *wrapper->InnerPath();
}

class RareFields : public SceneFixture {
protected:
    // Undo or redo to snapshot i, as the main window does it.
    static void stepTo(int i)
    {
        Document::DeselectAll();
        Document::UndoIndex = short(i);
        Document::TheScene->RestoreSnapshot(*Document::UndoList, i);
    }
};

} // namespace

TEST_F(RareFields, RecordsWriteBackExactlyWithEveryFieldSetAndUnset)
{
    struct Case {
        const char* name;
        std::map<QString, QString> set;
        bool rare; // a rare field holds a value other than a new path's
    };
    const std::map<QString, QString> all = {
        {"DrawWidth", "4"},   {"DrawStyle", "2"},        {"ForeColor", "255"},     {"FillColor", "65280"},
        {"FillColor2", "16711680"}, {"FillMode", "2"},   {"Pattern", "dots.bmp"},  {"Gradient", "5"},
        {"FillStyle", "9"},   {"TextDraw", "words here"}, {"TypeFill", "3"},       {"Shade", "True"},
        {"ObjLock", "True"},  {"Blend", "128"},          {"Bold", "True"},         {"Charset", "2"},
        {"Italic", "True"},   {"Name", "Serif"},         {"Size", "31"},           {"Strikethrough", "True"},
        {"Underline", "True"}, {"Weight", "700"},        {"Angle", "33.5"},
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        // The defaults spelt out are no rare value.
        {"defaults", {{"Name", "Arial"}, {"Size", "20"}, {"Weight", "400"}, {"Bold", "False"}}, false},
        {"common fields only", {{"DrawWidth", "4"}, {"FillColor2", "7"}, {"Blend", "9"}, {"Gradient", "3"}}, false},
        {"pattern", {{"Pattern", "dots.bmp"}, {"FillStyle", "8"}}, true},
        {"text", {{"TextDraw", "a (b) c"}}, true},
        {"font name", {{"Name", "Serif"}}, true},
        {"empty font name", {{"Name", ""}}, true},
        {"size", {{"Size", "31"}}, true},
        {"weight", {{"Weight", "700"}}, true},
        {"bold", {{"Bold", "True"}}, true},
        {"italic", {{"Italic", "True"}}, true},
        {"charset", {{"Charset", "2"}}, true},
        {"strikethrough", {{"Strikethrough", "True"}}, true},
        {"underline", {{"Underline", "True"}}, true},
        {"everything", all, true},
    };
    for (const Case& c : cases) {
        const QString record = ellipseRecord(c.set);
        ShapeGroup drawing;
        drawing.SetSerialization(QStringLiteral("\r\n  ") + record);
        ASSERT_EQ(drawing.SceneObjects.Count(), 1) << c.name;
        Shape& shape = *drawing.SceneObjects.Item(1);
        EXPECT_EQ(shape.Serialization(), record) << c.name;
        PathShape& path = innerPath(shape);
        EXPECT_EQ(path.HoldsRareFields(), c.rare) << c.name;
        // What the path reports is what the record says.
        const auto value = [&](const char* key, const QString& fallback) {
            const auto found = c.set.find(QString::fromLatin1(key));
            return found != c.set.end() ? found->second : fallback;
        };
        EXPECT_EQ(path.Pattern(), value("Pattern", QString())) << c.name;
        EXPECT_EQ(path.TextDraw(), value("TextDraw", QString())) << c.name;
        EXPECT_EQ(path.Name(), value("Name", QStringLiteral("Arial"))) << c.name;
        EXPECT_EQ(QString::number(path.Size()), value("Size", QStringLiteral("20"))) << c.name;
        EXPECT_EQ(QString::number(path.Weight()), value("Weight", QStringLiteral("400"))) << c.name;
        EXPECT_EQ(path.Bold(), value("Bold", QStringLiteral("False")) == u"True") << c.name;
        EXPECT_EQ(path.Underline(), value("Underline", QStringLiteral("False")) == u"True") << c.name;
        // A copy pasted from the record text writes the same record.
        ShapeGroup pasted;
        pasted.SetSerialization(QStringLiteral("\r\n  ") + shape.Serialization());
        ASSERT_EQ(pasted.SceneObjects.Count(), 1) << c.name;
        EXPECT_EQ(pasted.SceneObjects.Item(1)->Serialization(), record) << c.name;
    }
}

TEST_F(RareFields, APathWithAPictureWritesBackExactlyAndHoldsItsBlock)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    PathShape p;
    p.SetTypeDraw(TypeDraw::Picture);
    p.SetNumPoints(3);
    for (int i = 1; i <= 3; ++i) {
        p.SetX(i, float(10 * i));
        p.SetY(i, float(7 * i));
        p.SetTypePoint(i, i == 1 ? TypePoint::MoveTo : TypePoint::LineTo);
    }
    EXPECT_FALSE(p.HoldsRareFields());
    p.SetPicture(platform::gdi::Picture::fromImage(image));
    const QString record = QStringLiteral("Picture(  IsBox(False) ") + p.Serialization() + QStringLiteral(")");
    ASSERT_TRUE(record.contains(QStringLiteral("Image (")));

    ShapeGroup drawing;
    drawing.SetSerialization(QStringLiteral("\r\n  ") + record);
    ASSERT_EQ(drawing.SceneObjects.Count(), 1);
    Shape& read = *drawing.SceneObjects.Item(1);
    EXPECT_EQ(read.Serialization(), record);
    EXPECT_EQ(read.Picture().image().convertToFormat(QImage::Format_RGB32), image);
    const auto held = read.HeldPictureBlock();
    ASSERT_TRUE(held);
    EXPECT_TRUE(record.contains(held->Text()));
}

TEST_F(RareFields, ACopyAndItsOriginalChangeApart)
{
    using Step = std::function<void(PathShape& original, PathShape& copy)>;
    struct Case {
        const char* name;
        bool originalHasBlock;
        Step step;
        QString originalName, copyName;
    };
    const auto serif = QStringLiteral("Serif");
    const auto mono = QStringLiteral("Mono");
    const auto arial = QStringLiteral("Arial");
    const Case cases[] = {
        {"copy changed", true, [&](PathShape&, PathShape& c) { c.SetName(mono); }, serif, mono},
        {"original changed", true, [&](PathShape& o, PathShape&) { o.SetName(mono); }, mono, serif},
        {"copy cleared", true, [&](PathShape&, PathShape& c) { c.SetName(arial); }, serif, arial},
        {"copy of a plain path changed", false, [&](PathShape&, PathShape& c) { c.SetName(mono); }, arial, mono},
        {"plain original changed", false, [&](PathShape& o, PathShape&) { o.SetName(mono); }, mono, arial},
    };
    for (const Case& c : cases) {
        for (bool assigned : {false, true}) {
            PathShape original;
            if (c.originalHasBlock) original.SetName(serif);
            std::unique_ptr<PathShape> made;
            if (assigned) {
                made = std::make_unique<PathShape>();
                made->SetBold(true); // a block of its own, which the assignment replaces
                *made = original;
            } else {
                made = std::make_unique<PathShape>(original);
            }
            PathShape& copy = *made;
            EXPECT_EQ(copy.HoldsRareFields(), c.originalHasBlock) << c.name;
            EXPECT_FALSE(copy.Bold()) << c.name;
            c.step(original, copy);
            EXPECT_EQ(original.Name(), c.originalName) << c.name << (assigned ? ", assigned" : ", copied");
            EXPECT_EQ(copy.Name(), c.copyName) << c.name << (assigned ? ", assigned" : ", copied");
        }
    }
}

TEST_F(RareFields, PathsReadOneAfterAnotherKeepTheirOwnFieldsAndChangeApart)
{
    // Each pair differs in one rare field only, after a run of three equal
    // paths: each reads back its own record, when the drawing is read and
    // when undo reads it back.
    const std::map<QString, QString> base = {{"Pattern", "dots.bmp"}, {"FillStyle", "8"}, {"Name", "Serif"}};
    const std::pair<const char*, const char*> changes[] = {
        {"Pattern", "lines.bmp"}, {"TextDraw", "words"},  {"Name", "Mono"},        {"Size", "31"},
        {"Weight", "700"},        {"Bold", "True"},        {"Italic", "True"},      {"Charset", "2"},
        {"Strikethrough", "True"}, {"Underline", "True"},
    };
    QStringList records;
    for (int i = 0; i < 3; ++i) records.append(ellipseRecord(base));
    for (const auto& [key, value] : changes) {
        std::map<QString, QString> other = base;
        other[QString::fromLatin1(key)] = QString::fromLatin1(value);
        records.append(ellipseRecord(base));
        records.append(ellipseRecord(other));
    }
    QString drawing;
    for (const QString& r : records) drawing += QStringLiteral("\r\n  ") + r;
    Document::TheScene->SetSerialization(drawing);
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), records.size());
    const auto expectRecords = [&](const QStringList& want, const char* when) {
        for (int i = 0; i < int(want.size()); ++i)
            EXPECT_EQ(child(i + 1).Serialization(), want[i]) << when << ", shape " << i + 1;
    };
    expectRecords(records, "as read");

    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState(); // 1: as read

    // 2: a change to one of the equal paths reaches none of the others.
    const QString serif = QStringLiteral("Serif"), dots = QStringLiteral("dots.bmp");
    innerPath(child(2)).SetPattern(QStringLiteral("waves.bmp"));
    innerPath(child(3)).SetName(QStringLiteral("Mono"));
    EXPECT_EQ(innerPath(child(1)).Pattern(), dots);
    EXPECT_EQ(innerPath(child(1)).Name(), serif);
    EXPECT_EQ(innerPath(child(2)).Name(), serif);
    EXPECT_EQ(innerPath(child(3)).Pattern(), dots);
    EXPECT_EQ(innerPath(child(4)).Pattern(), dots);
    QStringList changed = records;
    changed[1] = child(2).Serialization();
    changed[2] = child(3).Serialization();
    EXPECT_NE(changed[1], records[1]);
    EXPECT_NE(changed[2], records[2]);
    Document::SaveUndoState();

    // Undo reads the two paths back, equal again; a change after it stays
    // with its path.
    stepTo(1);
    expectRecords(records, "after undo");
    innerPath(child(3)).SetSize(9);
    EXPECT_EQ(innerPath(child(2)).Size(), 20);
    EXPECT_EQ(innerPath(child(1)).Size(), 20);
    EXPECT_EQ(child(2).Serialization(), records[1]);
    stepTo(2);
    expectRecords(changed, "after redo");
}

TEST_F(RareFields, UndoAndRedoBringBackFieldsSetAfterTheShapeWasMadeAndClearedAgain)
{
    Document::TheScene->SetSerialization(QStringLiteral("\r\n  ") + ellipseRecord({}) + QStringLiteral("\r\n  ") +
                                         ellipseRecord({{"DrawWidth", "3"}}));
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 2);
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState(); // 1: as read

    // 2: rare fields set on a shape that had none.
    PathShape& first = innerPath(child(1));
    first.SetPattern(QStringLiteral("hatch.bmp"));
    first.SetName(QStringLiteral("Serif"));
    first.SetTextDraw(QStringLiteral("note"));
    first.SetWeight(700);
    Document::SaveUndoState();

    // 3: a copy of it pasted, then cleared back to a new path's values; the
    // original keeps its fields.
    ShapeGroup clipboard;
    clipboard.SetSerialization(QStringLiteral("\r\n  ") + child(1).Serialization());
    Document::TheScene->PasteObject(clipboard.SceneObjects);
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 3);
    PathShape& pasted = innerPath(child(3));
    EXPECT_EQ(pasted.Name(), QStringLiteral("Serif"));
    pasted.SetPattern(QString());
    pasted.SetName(QStringLiteral("Arial"));
    pasted.SetTextDraw(QString());
    pasted.SetWeight(400);
    EXPECT_EQ(child(3).Serialization(), ellipseRecord({}));
    EXPECT_EQ(first.Name(), QStringLiteral("Serif"));
    Document::SaveUndoState();

    // 4: the first cleared again.
    first.SetPattern(QString());
    first.SetName(QStringLiteral("Arial"));
    first.SetTextDraw(QString());
    first.SetWeight(400);
    EXPECT_EQ(child(1).Serialization(), ellipseRecord({}));
    Document::SaveUndoState();
    ASSERT_EQ(Document::UndoList->Count(), 4);

    const QString plain = ellipseRecord({});
    const QString styled = ellipseRecord({{"Pattern", "hatch.bmp"}, {"TextDraw", "note"}, {"Name", "Serif"}, {"Weight", "700"}});
    const std::vector<QStringList> expected = {
        {plain},
        {styled},
        {styled, plain},
        {plain, plain},
    };
    for (int i : {3, 2, 1, 2, 3, 4, 1, 4}) {
        stepTo(i);
        EXPECT_EQ(Document::TheScene->Serialization(), Document::UndoList->Item(i)) << i;
        const QStringList& firstAndPasted = expected[std::size_t(i - 1)];
        EXPECT_EQ(child(1).Serialization(), firstAndPasted[0]) << i;
        EXPECT_EQ(innerPath(child(1)).Name(), i == 2 || i == 3 ? QStringLiteral("Serif") : QStringLiteral("Arial")) << i;
        if (firstAndPasted.size() > 1) {
            EXPECT_EQ(child(3).Serialization(), firstAndPasted[1]) << i;
        }
        EXPECT_EQ(Document::TheScene->SceneObjects.Count(), i >= 3 ? 3 : 2) << i;
    }
}

TEST_F(RareFields, ASnapshotOfEqualRecordsHoldsTheirTextOnce)
{
    // Equal pieces share their characters; others, and text appended after
    // a shared piece, stay apart.
    RecordText text;
    text.Append(QStringLiteral("Ellipse()"));
    text.Break();
    text.Append(QStringLiteral("Rectangle()"));
    text.Break();
    text.Append(QStringLiteral("Ellipse()"));
    EXPECT_FALSE(text.ShareEqual(1, 0));
    EXPECT_FALSE(text.Pieces()[1].isSharedWith(text.Pieces()[0]));
    ASSERT_TRUE(text.ShareEqual(2, 0));
    EXPECT_TRUE(text.Pieces()[2].isSharedWith(text.Pieces()[0]));
    text.Append(QStringLiteral(" more"));
    EXPECT_EQ(text.Pieces()[0], QStringLiteral("Ellipse()"));
    EXPECT_EQ(text.Joined(), QStringLiteral("Ellipse()Rectangle()Ellipse() more"));

    // A drawing of many equal records: its snapshot reads back exactly.
    QString drawing;
    for (int i = 0; i < 600; ++i) drawing += QStringLiteral("\r\n  ") + (i % 3 ? ellipseRecord({}) : ellipseRecord({{"Size", "9"}}));
    Document::TheScene->SetSerialization(drawing);
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 600);
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState();
    EXPECT_EQ(Document::UndoList->Item(1), QStringLiteral("Scene(") + drawing + QStringLiteral("\r\n  )"));
    EXPECT_LE(Document::UndoList->DistinctPieces(), 4);
}
