// The limits on what one drawing read may make: as many shapes as the
// machine's memory holds at the least a shape costs, and groups nested 256
// deep. A drawing within them opens whole, however short its records; one
// beyond them says which limit it met, keeps what it read, and a save over
// the file it came from asks first, since it would lose what was left out.
// A shape whose record is malformed is skipped as before, and asks nothing.
#include "CanvasFixture.h"

#include "support/CompactGroups.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

using namespace canvastest;
namespace mb = platform::mb;

namespace {

// Where the ellipse of a group read from compactGroupsDrawing starts.
QPoint startOf(const Document::ShapePtr& group)
{
    const ShapeGroup* g = group->AsGroup();
    if (!g || g->SceneObjects.Count() != 1) return QPoint(-1, -1);
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    g->SceneObjects.Item(1)->ReadPoint(n, x, y, t);
    return n == 4 ? QPoint(int(x(1)), int(y(1))) : QPoint(-1, -1);
}

const QString kRectangle = QStringLiteral("  RectAngle(  IsBox(True) RectAngle( NumPoints(5) X(10) Y(10) P(6) X(60) Y(10) P(2) "
                                          "X(60) Y(40) P(2) X(10) Y(40) P(2) X(10) Y(10) P(3)))\r\n");

QByteArray drawingOf(const QString& records)
{
    return "Page (W(500)  H(200) C(16777215))\r\nScene(\r\n" + records.toLatin1() + "  )\r\n";
}

} // namespace

class ShapeLimits : public CanvasFixture {
protected:
    bool open(const QString& file) { return canvas->OpenDraw(file, QFileInfo(file).fileName()); }
};

TEST_F(ShapeLimits, ACompactDrawingOfTenThousandGroupsOpensWhole)
{
    const int groups = 10342;
    const QByteArray bytes = testsupport::compactGroupsDrawing(groups);
    ASSERT_LE(bytes.size(), 1 << 20);
    const QString file = path(QStringLiteral("compact.qrvl"));
    ASSERT_TRUE(testsupport::writeFile(file, bytes));

    // No message: the prompter would fail on one it was not told to answer.
    ASSERT_TRUE(open(file));
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), groups);
    for (int i = 1; i <= groups; ++i)
        ASSERT_EQ(startOf(Document::TheScene->SceneObjects.Item(i)), testsupport::compactGroupStart(i - 1)) << "group " << i;
    EXPECT_FALSE(Document::TheScene->ReadLimitsMet().Any());
    EXPECT_TRUE(canvas->IncompleteFile().isEmpty());
}

TEST_F(ShapeLimits, BeyondALimitTheDrawingSaysWhichKeepsWhatItReadAndASaveOverItsFileAsksFirst)
{
    // One reading may make 1,000 shapes here: 500 groups of one ellipse.
    const testsupport::MachineMemory machine(testsupport::MachineMemory::ForShapes(1000, ShapeGroup::CheapestShapeBytes));
    const QString nestedTooDeep = QString(QStringLiteral("Scene(")).repeated(ShapeGroup::MaxGroupDepth + 1) + kRectangle +
                                  QString(u')').repeated(ShapeGroup::MaxGroupDepth + 1) + QStringLiteral("\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
        QString told;  // the start of the message when opened
        int shapes;    // what the drawing holds then (the groups around one too deep stay)
        bool asks;     // whether a save over the file asks first
    } cases[] = {
        {"beyond the shapes", testsupport::compactGroupsDrawing(700),
         QStringLiteral("400 shapes are left out of the drawing: it holds more shapes than this computer's memory allows "
                        "in one drawing (1000, a group counting as one shape)."),
         500, true},
        {"nested too deep", drawingOf(kRectangle + nestedTooDeep + kRectangle),
         QStringLiteral("One group is left out of the drawing with all it holds: groups may nest at most 256 deep."), 3,
         true},
        // A record that cannot be read is no limit: it is lost on reading,
        // as before, and saving asks nothing.
        {"malformed", drawingOf(kRectangle + QStringLiteral("  RectAngle( IsBox(perhaps) RectAngle( NumPoints(1) X(2) Y(2) P(6)))\r\n")),
         QStringLiteral("One shape could not be read and was left out of the drawing."), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("limits.qrvl")), other = path(QStringLiteral("other.qrvl"));
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        QFile::remove(other);
        prompter->requests.clear();

        prompter->answer(mb::OK);
        ASSERT_TRUE(open(file));
        ASSERT_EQ(prompter->requests.size(), 1);
        const QString told = prompter->requests[0].text;
        EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Out of memory")) || told.contains(QStringLiteral("Zorvan file")))
            << told.toStdString();
        // What was read before the limit is there, in order.
        ASSERT_EQ(Document::TheScene->SceneObjects.Count(), c.shapes);
        if (c.shapes == 500) {
            for (int i = 1; i <= 500; ++i)
                ASSERT_EQ(startOf(Document::TheScene->SceneObjects.Item(i)), testsupport::compactGroupStart(i - 1));
        }
        EXPECT_EQ(canvas->IncompleteFile(), c.asks ? file : QString());
        if (!c.asks) {
            EXPECT_TRUE(canvas->SaveDraw(file, file));
            EXPECT_EQ(prompter->requests.size(), 1);
            continue;
        }

        // No: the file stays as it was, byte for byte.
        prompter->answer(mb::No);
        EXPECT_FALSE(canvas->SaveDraw(file, file));
        ASSERT_EQ(prompter->requests.size(), 2);
        const QString asked = prompter->requests[1].text;
        EXPECT_TRUE(asked.startsWith(file + QStringLiteral(" holds shapes that are not in the drawing:"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(c.told)) << asked.toStdString();
        EXPECT_EQ(prompter->requests[1].style, mb::YesNo + mb::Exclamation);
        EXPECT_EQ(testsupport::fileBytes(file), c.bytes);

        // Another file is no loss: written without a question. The file it
        // was read from still asks.
        EXPECT_TRUE(canvas->SaveDraw(other, other));
        EXPECT_EQ(prompter->requests.size(), 2);
        EXPECT_FALSE(testsupport::fileBytes(other).isEmpty());

        // Yes: written, and from then on the file holds the drawing.
        prompter->answer(mb::Yes);
        EXPECT_TRUE(canvas->SaveDraw(file, file));
        EXPECT_EQ(prompter->requests.size(), 3);
        EXPECT_EQ(testsupport::fileBytes(file), testsupport::fileBytes(other));
        EXPECT_TRUE(canvas->IncompleteFile().isEmpty());
        EXPECT_TRUE(canvas->SaveDraw(file, file));
        EXPECT_EQ(prompter->requests.size(), 3);
    }
}
