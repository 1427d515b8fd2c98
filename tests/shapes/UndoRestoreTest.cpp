// Undo and redo on drawings of the shape classes: every snapshot reads back
// into a drawing that writes it again exactly, also after an undo, and a
// picture read back from a snapshot shares its block with the steps before,
// in the history and in the shape.
#include "SceneFixture.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "platform/gdi/Picture.h"
#include "shapes/ShapeFactory.h"

#include <QImage>
#include <functional>
#include <random>
#include <string_view>
#include <gtest/gtest.h>

namespace {

QString pointsRecord(int kind, int x, int y, int n, const platform::gdi::Picture& picture = {})
{
    PathShape p;
    p.SetTypeDraw(kind);
    p.SetNumPoints(n);
    for (int i = 1; i <= n; ++i) {
        p.SetX(i, float(x + i * 9));
        p.SetY(i, float(y + (i % 3) * 7));
        p.SetTypePoint(i, i == 1 ? 6 : 2);
    }
    p.SetPicture(picture);
    return p.Serialization();
}

class UndoRestore : public SceneFixture {
protected:
    // Undo or redo to snapshot i, as the main window does it.
    static void restore(int i)
    {
        Document::UndoIndex = short(i);
        QString text = Document::UndoList->Item(i), name, value;
        RecordTokens::ParseToken(text, name, value);
        Document::TheScene->SetSerialization(value);
    }
};

} // namespace

TEST_F(UndoRestore, EverySnapshotComesBackExactlyAndAPictureReadBackIsShared)
{
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QString drawing =
        QStringLiteral("Picture(  IsBox(False) ") +
        pointsRecord(TypeDraw::Picture, 10, 10, 5, platform::gdi::Picture::fromImage(image)) +
        QStringLiteral(")\r\n  RectAngle(  IsBox(False) ") + pointsRecord(TypeDraw::RectAngle, 100, 40, 5) +
        QStringLiteral(")\r\n  ") + pointsRecord(TypeDraw::PolyDraw, 5, 200, 12) +
        QStringLiteral("\r\n  Ellipse(  IsBox(False) ") + pointsRecord(TypeDraw::Ellipse, 60, 90, 13) +
        QStringLiteral(")\r\n  Scene(\r\n  Scribble(  IsBox(False) ") + pointsRecord(TypeDraw::Scribble, 0, 0, 30) +
        QStringLiteral(")\r\n  )");
    Document::TheScene->SetSerialization(drawing);
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 5);
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState();

    Geometry::TransformMatrix move;
    Geometry::SetIdentity(move);
    Geometry::Translate(move, 4, -3);
    child(1).AddTransformation(move);
    Document::SaveUndoState();
    child(2).SetFillColor(0x00FF00);
    child(3).SetDrawWidth(5);
    Document::SaveUndoState();
    Document::TheScene->SceneObjects.Remove(4);
    Document::SaveUndoState();
    ASSERT_EQ(Document::UndoList->Count(), 4);
    const qsizetype block = PictureBlock::Encode(child(1).Picture()).size();
    ASSERT_GT(block, 100000);

    // Undo to the start, redo to the end: each step writes its snapshot again.
    for (int i : {3, 2, 1, 2, 3, 4}) {
        restore(i);
        EXPECT_EQ(Document::TheScene->Serialization(), Document::UndoList->Item(i)) << i;
    }

    // An edit after an undo drops the redo steps; the picture, now a shape
    // read from the snapshot, shares its block with the kept steps.
    restore(2);
    child(2).SetFillColor(0x0000FF);
    Document::SaveUndoState();
    EXPECT_EQ(Document::UndoList->Count(), 3);
    EXPECT_EQ(Document::UndoIndex, 3);
    EXPECT_EQ(Document::UndoList->Item(3), Document::TheScene->Serialization());
    restore(3);
    EXPECT_EQ(Document::TheScene->Serialization(), Document::UndoList->Item(3));
    // The picture read back took the history's block as its own: it is
    // neither encoded again nor held twice.
    RecordText again;
    child(1).AppendSerialization(again);
    ASSERT_GE(again.Pieces().size(), 2u);
    const RecordText step = Document::UndoList->Pieces(3);
    bool held = false;
    for (const QString& piece : step.Pieces()) held |= piece.isSharedWith(again.Pieces()[1]);
    EXPECT_TRUE(held);
    const qsizetype pictures = [] {
        qsizetype n = 0;
        for (int i = 1; i <= Document::UndoList->Count(); ++i) n += Document::UndoList->Item(i).count(QStringLiteral("Image ("));
        return n;
    }();
    EXPECT_EQ(pictures, 3);
    // Three steps hold the picture, one block among them.
    EXPECT_LT(Document::UndoList->Bytes(), qint64(block) * 2 * 3 / 2);
}

namespace {

// Undo or redo to snapshot i, as the main window takes it now.
void stepTo(int i)
{
    Document::DeselectAll();
    Document::UndoIndex = short(i);
    Document::TheScene->RestoreSnapshot(*Document::UndoList, i);
}

Geometry::TransformMatrix moveBy(float dx, float dy)
{
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    Geometry::Translate(m, dx, dy);
    return m;
}

// A record of every shape class as it reads and writes it, the text shapes
// with their own items.
QStringList everyClassRecord()
{
    const auto wrapped = [](const char* name, int kind, int x) {
        return QString::fromLatin1(name) + QStringLiteral("(  IsBox(False) ") + pointsRecord(kind, x, 10, 5) +
               QStringLiteral(")");
    };
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return {
        wrapped("RectAngle", TypeDraw::RectAngle, 10),
        wrapped("Polygon ", TypeDraw::Polygon, 20),
        QStringLiteral("Picture(  IsBox(False) ") +
            pointsRecord(TypeDraw::Picture, 30, 10, 5, platform::gdi::Picture::fromImage(image)) + QStringLiteral(")"),
        pointsRecord(TypeDraw::PolyDraw, 40, 10, 7),
        QStringLiteral("FreePolygon( IsClosed(True)") + pointsRecord(TypeDraw::FreePolygon, 50, 10, 5) +
            QStringLiteral(")"),
        QStringLiteral("Polyline( IsClosed(False)") + pointsRecord(TypeDraw::Polyline, 60, 10, 5) + QStringLiteral(")"),
        wrapped("Scribble", TypeDraw::Scribble, 70),
        wrapped("Ellipse", TypeDraw::Ellipse, 80),
        QStringLiteral("Text(  IsBox(True) ") + pointsRecord(TypeDraw::Text, 90, 10, 5) +
            QStringLiteral(" CurrentX(90) CurrentY(10) Charset(0) AlingText(0))"),
        QStringLiteral("TextFrame(  IsBox(True) ") + pointsRecord(TypeDraw::TextFrame, 100, 10, 5) +
            QStringLiteral(" CurrentX(100) CurrentY(10) Charset(0) AlingText(1))"),
    };
}

using Change = std::function<void(Shape&)>;

// Every member of the shape face that writes, with a value other than the
// one a record of everyClassRecord has.
const std::vector<std::pair<const char*, Change>>& everyChange()
{
    static const std::vector<std::pair<const char*, Change>> changes = {
        {"DrawWidth", [](Shape& s) { s.SetDrawWidth(9); }},
        {"DrawStyle", [](Shape& s) { s.SetDrawStyle(2); }},
        {"ForeColor", [](Shape& s) { s.SetForeColor(0x0A0B0C); }},
        {"FillColor", [](Shape& s) { s.SetFillColor(0x0C0B0A); }},
        {"FillColor2", [](Shape& s) { s.SetFillColor2(0x101010); }},
        {"FillMode", [](Shape& s) { s.SetFillMode(2); }},
        {"Pattern", [](Shape& s) { s.SetPattern(QStringLiteral("hatch.bmp")); }},
        {"Gradient", [](Shape& s) { s.SetGradient(7); }},
        {"FillStyle", [](Shape& s) { s.SetFillStyle(4); }},
        {"TextDraw", [](Shape& s) { s.SetTextDraw(QStringLiteral("other words")); }},
        {"AlingText", [](Shape& s) { s.SetAlignText(2); }},
        {"TypeFill", [](Shape& s) { s.SetTypeFill(1); }},
        {"Shade", [](Shape& s) { s.SetShade(true); }},
        {"ObjLock", [](Shape& s) { s.SetObjLock(true); }},
        {"Blend", [](Shape& s) { s.SetBlend(100); }},
        {"Angle", [](Shape& s) { s.SetAngle(12.5f); }},
        {"Bold", [](Shape& s) { s.SetBold(true); }},
        {"Charset", [](Shape& s) { s.SetCharset(161); }},
        {"Italic", [](Shape& s) { s.SetItalic(true); }},
        {"Name", [](Shape& s) { s.SetName(QStringLiteral("Courier")); }},
        {"Size", [](Shape& s) { s.SetSize(44); }},
        {"Strikethrough", [](Shape& s) { s.SetStrikethrough(true); }},
        {"Underline", [](Shape& s) { s.SetUnderline(true); }},
        {"Weight", [](Shape& s) { s.SetWeight(700); }},
        {"CurrentX", [](Shape& s) { s.SetCurrentX(33.25f); }},
        {"CurrentY", [](Shape& s) { s.SetCurrentY(44.75f); }},
        {"Picture",
         [](Shape& s) {
             QImage img(5, 5, QImage::Format_RGB32);
             img.fill(Qt::yellow);
             s.SetPicture(platform::gdi::Picture::fromImage(img));
         }},
        {"AddTransformation", [](Shape& s) { s.AddTransformation(moveBy(6, 8)); }},
        {"ClearTransformation",
         [](Shape& s) {
             s.AddTransformation(moveBy(6, 8));
             (void)s.RecordRevision();
             s.ClearTransformation();
         }},
        {"NewPoint",
         [](Shape& s) {
             OneBasedArray<float> x(3), y(3);
             OneBasedArray<unsigned char> t(3);
             x(1) = 5, y(1) = 5, t(1) = 6, x(2) = 50, y(2) = 5, t(2) = 2, x(3) = 50, y(3) = 50, t(3) = 3;
             s.NewPoint(3, x, y, t);
         }},
        {"NewTrPoint",
         [](Shape& s) {
             s.AddTransformation(moveBy(6, 8));
             OneBasedArray<float> x(1), y(1);
             OneBasedArray<unsigned char> t(1);
             x(1) = 1, y(1) = 1, t(1) = 6;
             s.NewTrPoint(1, x, y, t);
         }},
        {"SetSerialization", [](Shape& s) { s.SetSerialization(QStringLiteral("IsBox(True)")); }},
        {"Draw", [](Shape& s) { s.Draw(nullptr, true); }},
    };
    return changes;
}

// The change that reads a record of nothing but IsBox: it leaves a shape
// whose text reads back as another (a bare path writes another class's
// name, a text without its path writes nothing), which no step can give
// back as it was.
bool isBareRecord(const char* change)
{
    return std::string_view(change) == "SetSerialization";
}

} // namespace

TEST_F(UndoRestore, EveryChangeOfAShapesRecordTakesANewRevision)
{
    // Whenever a change alters the record text, it must alter the revision.
    const auto& changes = everyChange();
    int changed = 0;
    for (const QString& record : everyClassRecord()) {
        for (const auto& [name, change] : changes) {
            Document::TheScene->SetSerialization(QStringLiteral("\r\n  ") + record);
            ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 1) << record.toStdString();
            Shape& s = child(1);
            // Drawn once, as every shape of a drawing on the screen is.
            s.Draw(nullptr, true);
            const QString text = s.Serialization();
            const quint64 revision = s.RecordRevision();
            change(s);
            if (s.Serialization() == text) continue;
            ++changed;
            EXPECT_NE(s.RecordRevision(), revision) << name << " on " << record.left(12).toStdString();
        }
    }
    EXPECT_GT(changed, 250);
}

// A snapshot writes one record for a shape that writes what the shape
// before it writes, told from their fields: a neighbour changed in any field
// its record holds is written as it is now. The history holds exactly the
// drawing's text, and Undo and Redo give back exactly the drawing it was.
TEST_F(UndoRestore, ANeighbourChangedInAnyFieldIsWrittenAsItIsNow)
{
    int changed = 0;
    for (const QString& record : everyClassRecord()) {
        for (const auto& [name, change] : everyChange()) {
            if (isBareRecord(name)) continue;
            SCOPED_TRACE(std::string(name) + " on " + record.left(12).toStdString());
            Document::TheScene->SetSerialization(QStringLiteral("\r\n  ") + record + QStringLiteral("\r\n  ") + record);
            ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 2);
            child(1).Draw(nullptr, true);
            child(2).Draw(nullptr, true);
            Document::UndoList = Document::NewUndoList();
            Document::UndoIndex = 0;
            Document::SaveUndoState();
            const QString before = Document::TheScene->Serialization();
            ASSERT_EQ(Document::UndoList->Item(1), before);
            change(child(2));
            const QString after = Document::TheScene->Serialization();
            if (after == before) continue;
            ++changed;
            Document::SaveUndoState();
            EXPECT_EQ(Document::UndoList->Item(2), after);
            stepTo(1);
            EXPECT_EQ(Document::TheScene->Serialization(), before);
            stepTo(2);
            EXPECT_EQ(Document::TheScene->Serialization(), after);
        }
    }
    EXPECT_GT(changed, 240);
}

namespace {

// A path as a file may hold it, which its first drawing settles: the last
// point closes the outline the record calls open, or the record names no
// fill rule.
QString unsettledRecord(int x, bool closing, bool fillRule)
{
    PathShape p;
    p.SetTypeDraw(TypeDraw::PolyDraw);
    p.SetNumPoints(4);
    for (int i = 1; i <= 4; ++i) {
        p.SetX(i, float(x + (i % 2) * 30));
        p.SetY(i, float(60 + (i / 2) * 25));
        p.SetTypePoint(i, i == 1 ? 6 : i == 4 && closing ? 3 : 2);
    }
    p.IsClosed = false;
    p.SetFillMode(fillRule ? FillMode::Alternate : 0);
    return p.Serialization();
}

} // namespace

// A long run of edits, snapshots, undo and redo over a drawing of every
// class, paths a drawing settles, and a group: shapes changed in every field,
// removed, restacked, added as copies of the last one, changed within the
// group, and the drawing painted in between, as the canvas paints it after
// every step. After each snapshot the history holds the drawing's text, and
// each step undone or redone is exactly the drawing the user had at that step.
TEST_F(UndoRestore, AnyRunOfEditsUndoAndRedoGivesBackEachDrawingAsItWas)
{
    const QStringList records = everyClassRecord();
    QString drawing;
    for (const QString& r : records) drawing += QStringLiteral("\r\n  ") + r;
    drawing += QStringLiteral("\r\n  ") + unsettledRecord(10, true, true) + QStringLiteral("\r\n  ") +
               unsettledRecord(60, false, false) + QStringLiteral("\r\n  RectAngle(  IsBox(False) ") +
               unsettledRecord(110, true, false) + u')';
    drawing += QStringLiteral("\r\n  Scene(\r\n  ") + records[0] + QStringLiteral("\r\n  ") + records[3] +
               QStringLiteral("\r\n  ") + unsettledRecord(160, true, false) + QStringLiteral("\r\n  )");
    Document::TheScene->SetSerialization(drawing);
    Document::ShapeCollection& objects = Document::TheScene->SceneObjects;
    ASSERT_EQ(objects.Count(), records.size() + 4);
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState();
    // The drawing at each step, as the user had it.
    std::vector<QString> steps{Document::TheScene->Serialization()};

    std::mt19937 random(20261216);
    const auto pick = [&](std::size_t n) { return int(random() % n); };
    std::vector<Change> changes;
    for (const auto& [name, change] : everyChange())
        if (!isBareRecord(name)) changes.push_back(change);
    const auto changeOne = [&](Shape& s) { changes[std::size_t(pick(changes.size()))](s); };
    int groupEdits = 0, paints = 0, undone = 0, redone = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int what = pick(10);
        if (what < 2 && Document::UndoIndex > 1) {
            stepTo(Document::UndoIndex - 1);
            ++undone;
        } else if (what < 4 && Document::UndoIndex < Document::UndoList->Count()) {
            stepTo(Document::UndoIndex + 1);
            ++redone;
        } else {
            for (int edits = 1 + pick(3); edits > 0; --edits) {
                const int n = objects.Count();
                const Document::ShapePtr any = objects.Item(1 + pick(std::size_t(n)));
                auto* group = dynamic_cast<ShapeGroup*>(any.get());
                switch (pick(7)) {
                case 6:
                    Document::TheScene->Draw(nullptr, true);
                    ++paints;
                    break;
                case 0:
                    if (n > 3) objects.Remove(objects.IndexOf(any));
                    break;
                case 1: {
                    ShapeGroup copy;
                    copy.SetSerialization(objects.Item(n)->Serialization());
                    for (const Document::ShapePtr& s : copy.SceneObjects) objects.Add(s);
                    break;
                }
                case 2:
                    Document::TheScene->MoveToBack(Document::ShapeCollection{any});
                    break;
                default:
                    if (!group) {
                        changeOne(*any);
                    } else if (group->SceneObjects.Count() > 0) {
                        changeOne(*group->SceneObjects.Item(1 + pick(std::size_t(group->SceneObjects.Count()))));
                        ++groupEdits;
                    }
                }
            }
            const std::size_t at = std::size_t(Document::UndoIndex);
            Document::SaveUndoState();
            ASSERT_EQ(std::size_t(Document::UndoIndex), at + 1);
            steps.resize(at);
            steps.push_back(Document::TheScene->Serialization());
            ASSERT_EQ(Document::UndoList->Item(Document::UndoIndex), steps.back());
        }
        ASSERT_EQ(Document::TheScene->Serialization(), steps[std::size_t(Document::UndoIndex) - 1]);
    }
    // The run took each way often.
    EXPECT_GT(groupEdits, 5);
    EXPECT_GT(paints, 10);
    EXPECT_GT(undone, 20);
    EXPECT_GT(redone, 10);
}

TEST_F(UndoRestore, APictureWhoseBlockStaysIsNeitherDecodedNorCopied)
{
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) image.setPixel(x, y, qRgb(x & 255, y, (x ^ y) & 255));
    Document::TheScene->SetSerialization(
        QStringLiteral("\r\n  Picture(  IsBox(False) ") +
        pointsRecord(TypeDraw::Picture, 10, 10, 5, platform::gdi::Picture::fromImage(image)) +
        QStringLiteral(")\r\n  RectAngle(  IsBox(False) ") + pointsRecord(TypeDraw::RectAngle, 100, 40, 5) +
        QStringLiteral(")"));
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState();
    const platform::gdi::Picture picture = child(1).Picture();
    child(1).AddTransformation(moveBy(7, 3)); // the picture moves: its block stays
    Document::SaveUndoState();
    child(2).AddTransformation(moveBy(-4, 9));
    Document::SaveUndoState();

    for (int i : {2, 1, 2, 3, 2, 1}) {
        stepTo(i);
        EXPECT_EQ(Document::TheScene->Serialization(), Document::UndoList->Item(i)) << i;
        // The very pixels of the first reading: never decoded again.
        EXPECT_TRUE(child(1).Picture().sameAs(picture)) << i;
        // The block the shape writes is the history's own piece.
        RecordText written;
        child(1).AppendSerialization(written);
        bool held = false;
        const RecordText step = Document::UndoList->Pieces(i);
        for (const QString& piece : step.Pieces())
            for (const QString& mine : written.Pieces()) held |= piece.size() > 1000 && piece.isSharedWith(mine);
        EXPECT_TRUE(held) << i;
    }
    // Between steps 2 and 3 only the rectangle moved: the picture shape is
    // kept as it is.
    stepTo(2);
    const auto kept = Document::TheScene->SceneObjects.Item(1);
    stepTo(3);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(1), kept);
    stepTo(2);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(1), kept);
}
