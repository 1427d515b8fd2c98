// CNC coordinate text: paths collected while a redraw runs in export mode,
// flattened into unit steps with tool flags, written in the page unit.
#include "DrawFixture.h"
#include "support/FileSizeLimit.h"
#include "support/UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<PathShape> pathOf(std::initializer_list<std::tuple<int, int, int>> pts, bool locked = false)
{
    auto p = drawtest::path(TypeDraw::Polyline, pts);
    p->SetObjLock(locked);
    return p;
}

// The tool positions of one collected path as "x,y,z" texts.
QStringList positions(const CncExport::CncPath& e)
{
    QStringList out;
    for (std::size_t k = 0; k < e.X.size(); ++k)
        out << QStringLiteral("%1,%2,%3").arg(e.X[k]).arg(e.Y[k]).arg(e.Z[k]);
    return out;
}

// Collects the given path alone, as a redraw in export mode would.
std::vector<CncExport::CncPath> collect(const std::shared_ptr<PathShape>& p)
{
    CncExport::SetExportMode(true);
    p->Draw(nullptr, true);
    auto paths = CncExport::CollectedPaths();
    CncExport::SetExportMode(false);
    return paths;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

using CncExportTest = DocumentFixture;

TEST_F(CncExportTest, SmallDrawingIsWrittenInEachUnitWithLockedShapesLeftOut)
{
    Document::TheScene->SceneObjects.Add(pathOf({{96, 192, 6}, {98, 192, 2}}));
    Document::TheScene->SceneObjects.Add(pathOf({{10, 10, 6}, {50, 10, 2}, {50, 50, 2}, {10, 10, 3}}, true));
    Document::TheScene->SceneObjects.Add(pathOf({{0, 0, 6}, {0, 1, 2}}));

    const struct {
        short unit;
        const char* text;
    } cases[] = {
        {3, "X0000009600Y0000019200Z0E\r\n"
            "X0000009600Y0000019200Z1E\r\n"
            "X0000009700Y0000019200Z1E\r\n"
            "X0000009800Y0000019200Z1E\r\n"
            "X0000009800Y0000019200Z0E\r\n"
            "X0000000000Y0000000000Z0E\r\n"
            "X0000000000Y0000000000Z1E\r\n"
            "X0000000000Y0000000100Z1E\r\n"
            "X0000000000Y0000000100Z0E\r\n"},
        {5, "X0000000100Y0000000200Z0E\r\n"
            "X0000000100Y0000000200Z1E\r\n"
            "X0000000101Y0000000200Z1E\r\n"
            "X0000000102Y0000000200Z1E\r\n"
            "X0000000102Y0000000200Z0E\r\n"
            "X0000000000Y0000000000Z0E\r\n"
            "X0000000000Y0000000000Z1E\r\n"
            "X0000000000Y0000000001Z1E\r\n"
            "X0000000000Y0000000001Z0E\r\n"},
        {6, "X0000002540Y0000005080Z0E\r\n"
            "X0000002540Y0000005080Z1E\r\n"
            "X0000002566Y0000005080Z1E\r\n"
            "X0000002593Y0000005080Z1E\r\n"
            "X0000002593Y0000005080Z0E\r\n"
            "X0000000000Y0000000000Z0E\r\n"
            "X0000000000Y0000000000Z1E\r\n"
            "X0000000000Y0000000026Z1E\r\n"
            "X0000000000Y0000000026Z0E\r\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        Document::UnitScaleMode = c.unit;
        const QString file = dir.filePath(QStringLiteral("cnc%1.txt").arg(c.unit));
        CncExport::SetExportMode(true);
        Document::TheScene->Draw(nullptr, true); // the canvas's redraw
        EXPECT_TRUE(CncExport::WriteCncFile(file));
        CncExport::SetExportMode(false);
        EXPECT_EQ(readFile(file), QByteArray(c.text)) << "unit " << c.unit;
    }

    // Redraws outside export mode collect nothing.
    Document::TheScene->Draw(nullptr, true);
    EXPECT_TRUE(CncExport::CollectedPaths().empty());
}

TEST_F(CncExportTest, ClosedRectangleIsFourStraightStepsWithoutTravel)
{
    const auto paths = collect(pathOf({{0, 0, 6}, {2, 0, 2}, {2, 1, 2}, {0, 1, 2}, {0, 0, 3}}));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(positions(paths[0]), (QStringList{"0,0,0", "0,0,1", "1,0,1", "2,0,1", "2,0,1", "2,1,1", "2,1,1",
                                                "1,1,1", "0,1,1", "0,1,1", "0,0,1", "0,0,0"}));
}

TEST_F(CncExportTest, TravelBetweenFiguresLiftsTheToolAndTheLastFigureCloses)
{
    // Two figures: a closed one, then an open one whose start the tool returns to.
    const auto paths = collect(pathOf({{0, 0, 6}, {1, 0, 2}, {0, 0, 3}, {5, 0, 6}, {7, 0, 2}}));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(positions(paths[0]), (QStringList{"0,0,0", "0,0,1", "1,0,1", "1,0,1", "0,0,1", "0,0,0", "5,0,0",
                                                "5,0,1", "6,0,1", "7,0,1", "7,0,1", "6,0,1", "5,0,1", "5,0,0"}));
}

TEST_F(CncExportTest, CurvesGive202PositionsEndingOnTheirEndPoint)
{
    // Two Bezier segments: 2 x 202 positions, plus the two tool-up ones.
    const auto paths =
        collect(pathOf({{0, 0, 6}, {0, 30, 4}, {30, 30, 4}, {30, 0, 4}, {30, -30, 4}, {60, -30, 4}, {60, 0, 4}}));
    ASSERT_EQ(paths.size(), 1u);
    const auto& e = paths[0];
    ASSERT_EQ(e.X.size(), 2u * 202 + 2);
    EXPECT_EQ(positions(e).first(), "0,0,0");
    EXPECT_EQ(positions(e)[1], "0,0,1");
    EXPECT_EQ(positions(e)[202], "30,0,1"); // the first curve's exact end
    EXPECT_EQ(positions(e)[203], "30,0,1"); // the junction stands twice
    EXPECT_EQ(positions(e).last(), "60,0,0");
    // Sampled points stay inside the control polygon's box.
    for (std::size_t k = 0; k < e.X.size(); ++k) {
        EXPECT_GE(e.X[k], -0.01f);
        EXPECT_LE(e.X[k], 60.01f);
        EXPECT_EQ(e.Z[k], (k == 0 || k + 1 == e.X.size()) ? 0 : 1);
    }
}

TEST_F(CncExportTest, PathsWithNothingToCollectAddNoEntry)
{
    // Zero-length steps, half-unit steps, a single point, a curve cut short.
    EXPECT_TRUE(collect(pathOf({{3, 3, 6}, {3, 3, 2}})).empty());
    EXPECT_TRUE(collect(pathOf({{3, 3, 6}})).empty());
    auto half = std::make_shared<PathShape>();
    EXPECT_TRUE(collect(half).empty());
    EXPECT_TRUE(collect(pathOf({{0, 0, 6}, {5, 5, 4}, {6, 6, 4}})).empty());
}

TEST_F(CncExportTest, LongPathsAreWrittenWhole)
{
    // Far more positions than a 16-bit counter could count.
    auto p = std::make_shared<PathShape>();
    const int curves = 200;
    p->SetNumPoints(1 + 3 * curves);
    p->SetTypePoint(1, 6);
    for (int i = 2; i <= p->NumPoints(); ++i) {
        p->SetX(i, static_cast<float>(i));
        p->SetY(i, static_cast<float>(i % 7));
        p->SetTypePoint(i, 4);
    }
    Document::TheScene->SceneObjects.Add(p);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.txt"));
    CncExport::SetExportMode(true);
    Document::TheScene->Draw(nullptr, true);
    ASSERT_TRUE(CncExport::WriteCncFile(file));
    CncExport::SetExportMode(false);
    EXPECT_EQ(readFile(file).count("\r\n"), curves * 202 + 2);
}

TEST_F(CncExportTest, FailedWriteIsNoSuccess)
{
    Document::TheScene->SceneObjects.Add(pathOf({{0, 0, 6}, {2, 0, 2}}));
    QTemporaryDir dir;
    const testsupport::UnwritableFolder locked(dir.path());
    if (locked.path().isEmpty()) GTEST_SKIP() << locked.why();
    CncExport::SetExportMode(true);
    Document::TheScene->Draw(nullptr, true);
    EXPECT_FALSE(CncExport::WriteCncFile(dir.filePath(QStringLiteral("no/such/folder/out.txt"))));

    // A folder in the way of the file: no success, and the folder stays.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(CncExport::WriteCncFile(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A folder that takes no new file.
    const QString& unwritable = locked.path();
    const QStringList there = QDir(unwritable).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_FALSE(CncExport::WriteCncFile(unwritable + QStringLiteral("/out.txt")));
    EXPECT_FALSE(QFileInfo::exists(unwritable + QStringLiteral("/out.txt")));
    EXPECT_EQ(QDir(unwritable).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), there);
    CncExport::SetExportMode(false);
}

// The disk fills up while the text is written: with a text that fits Qt's
// 16 kB write buffer (the failure shows only when the buffer goes out) and
// with one of many paths that does not. No success, the old file stays byte
// for byte and no part file is left; with room, the same export is whole.
TEST_F(CncExportTest, AWriteThatRunsOutOfRoomIsNoSuccessAndKeepsTheOldFile)
{
    constexpr qint64 kQtWriteBuffer = 16 * 1024;
    for (int paths : {1, 24}) {
        SCOPED_TRACE(paths);
        Document::TheScene->SceneObjects.Clear();
        for (int i = 0; i < paths; ++i) Document::TheScene->SceneObjects.Add(pathOf({{0, 3 * i, 6}, {60, 3 * i, 2}}));
        QTemporaryDir dir, probe;
        const QString file = dir.filePath(QStringLiteral("cut.txt"));
        CncExport::SetExportMode(true);
        Document::TheScene->Draw(nullptr, true);
        ASSERT_TRUE(CncExport::WriteCncFile(probe.filePath(QStringLiteral("cut.txt"))));
        const QByteArray whole = readFile(probe.filePath(QStringLiteral("cut.txt")));
        if (paths == 1) {
            ASSERT_LT(whole.size(), kQtWriteBuffer);
        } else {
            ASSERT_GT(whole.size(), kQtWriteBuffer);
        }

        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old cut\r\n");
        old.close();
        bool written = true;
        {
            testsupport::FileSizeLimit full(whole.size() / 2);
            written = CncExport::WriteCncFile(file);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(readFile(file), QByteArray("the old cut\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cut.txt")});

        EXPECT_TRUE(CncExport::WriteCncFile(file));
        EXPECT_EQ(readFile(file), whole);
        CncExport::SetExportMode(false);
    }
}

TEST(CncNumbers, FieldsAreHundredthsWithTenDigits)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0000000000"},         {12.5, "0000001250"},      {2, "0000000200"},
        {0.004, "0000000000"},     {0.006, "0000000001"},     {-12.5, "-0000001250"},
        {123456789.5, "12345678950"}, {1.0 / 3, "0000000033"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(CncExport::FormatCncNumber(v), text) << v;
}

TEST(CncNumbers, PageUnitsFromPixels)
{
    EXPECT_FLOAT_EQ(CncExport::PixelsToUnit(96, 3), 96);
    EXPECT_FLOAT_EQ(CncExport::PixelsToUnit(96, 5), 1);
    EXPECT_FLOAT_EQ(CncExport::PixelsToUnit(96, 6), 25.4f);
    EXPECT_FLOAT_EQ(CncExport::PixelsToUnit(96, 1), 1440);
}

TEST(CncNumbers, LineAndCurveSampling)
{
    const auto line = CncExport::LinePoints(0, 0, 3, -1);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_FLOAT_EQ(line[1].x, 1);
    EXPECT_FLOAT_EQ(line[1].y, -1.f / 3);
    EXPECT_FLOAT_EQ(line[3].x, 3);
    EXPECT_NEAR(line[3].y, -1, 1e-6);
    EXPECT_TRUE(CncExport::LinePoints(0, 0, 0.5f, -0.5f).empty());

    const auto curve = CncExport::BezierPoints(0, 0, 0, 10, 10, 10, 10, 0, 0.005f);
    ASSERT_EQ(curve.size(), 202u);
    EXPECT_FLOAT_EQ(curve[0].x, 0);
    EXPECT_NEAR(curve[100].x, 5, 1e-4);   // t = 1/2
    EXPECT_NEAR(curve[100].y, 7.5, 1e-4);
    EXPECT_NEAR(curve[200].x, 10, 0.01);  // t just below 1
    EXPECT_EQ(curve[201].x, 10);
    EXPECT_EQ(curve[201].y, 0);

    EXPECT_EQ(CncExport::Factorial(0), 1);
    EXPECT_EQ(CncExport::Factorial(5), 120);
    EXPECT_EQ(CncExport::BinomialCoefficient(3, 1), 3);
    EXPECT_EQ(CncExport::BernsteinTerm(0, 3, 0), 1);
    EXPECT_EQ(CncExport::BernsteinTerm(3, 3, 1), 1);
}
