// The path's record text: exact writing, reading with its conversions and
// errors, round trips, and the embedded picture of picture shapes.
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::RuntimeError;

namespace {

// The style block of a path with default settings, including its leading blank. %1 takes the kind,
// so TypeDraw is the only style value that differs between the expected records below.
const QString kDefaultStyle = QStringLiteral(
    " DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(0) FillColor2(0) FillMode(1) Pattern() Gradient(0) "
    "FillStyle(1) TextDraw() TypeDraw(%1) CurrentX(0) CurrentY(0) TypeFill(0) Shade(False) ObjLock(False) Blend(0) "
    "Bold(False) Charset(0) Italic(False) Name(Arial) Size(20) Strikethrough(False) Underline(False) Weight(400) "
    "Angle(0)");

// Two points, (10, 20) of type 6 and (30, -5) of type 2, under the given kind. The negative y
// checks that signs are written.
PathShape twoPointPath(int typeDraw)
{
    PathShape p;
    p.SetTypeDraw(typeDraw);
    p.SetNumPoints(2);
    p.SetX(1, 10);
    p.SetY(1, 20);
    p.SetTypePoint(1, 6);
    p.SetX(2, 30);
    p.SetY(2, -5);
    p.SetTypePoint(2, 2);
    return p;
}

// What stands inside the record name's parentheses, cleaned as a group reader
// cleans a drawing before reading it.
QString innerText(const QString& record)
{
    // The text is cleaned first. ParseToken then takes the leading record name and returns what
    // stands inside its parentheses; the name itself is dropped.
    QString rest = RecordTokens::SanitizeText(record), name, value;
    RecordTokens::ParseToken(rest, name, value);
    return value;
}

// A kind 9 record holds the path's own text under a second "PolyDraw".
QString innerOfGeneralPath(const QString& record)
{
    // The outer value of a kind 9 record is itself "PolyDraw(...)", so a second ParseToken is
    // needed to reach the fields.
    QString rest = innerText(record), name, value;
    RecordTokens::ParseToken(rest, name, value);
    EXPECT_EQ(name, "PolyDraw");
    return value;
}

using testsupport::errorOf;

QImage testImage()
{
    // Each pixel gets its own colour, e.g. (4, 2) is (160, 160, 160). A round trip that swapped
    // channels or rows would therefore change the image.
    QImage img(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(40 * x, 80 * y, 200 - 10 * x));
    return img;
}

QString imageBlockOf(const QString& record)
{
    // 12 is the length of CR LF, " Image (" and CR LF, so from points at the first Base64 letter.
    const qsizetype at = record.indexOf(QLatin1StringView("\r\n Image (\r\n"));
    // A record without an image block gives an empty string.
    if (at < 0) return QString();
    const qsizetype from = at + 12;
    // The block ends at the last " )", which leaves the record's own closing parenthesis out.
    return record.mid(from, record.lastIndexOf(QLatin1StringView(" )")) - from);
}

} // namespace

TEST(PathRecord, TwoPointPolylineIsWrittenExactly)
{
    // The name and style block come first. Then CR LF and four spaces precede the matrix line and
    // each point line, and the last point closes with the record's parenthesis.
    const QString expected = QStringLiteral("Polyline(") + kDefaultStyle.arg(0) +
                             QStringLiteral("\r\n    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(False) NumPoints(2)"
                                            "\r\n    X(10) Y(20) P(6)"
                                            "\r\n    X(30) Y(-5) P(2))");
    EXPECT_EQ(twoPointPath(0).Serialization(), expected);
}

TEST(PathRecord, GeneralPathDoublesItsNameAndItsClosing)
{
    PathShape p = twoPointPath(9);
    p.IsClosed = true;
    // A kind 9 record opens with PolyDraw twice and closes with one more parenthesis for the outer
    // item.
    const QString expected = QStringLiteral("PolyDraw(PolyDraw(") + kDefaultStyle.arg(9) +
                             QStringLiteral("\r\n    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(2)"
                                            "\r\n    X(10) Y(20) P(6)"
                                            "\r\n    X(30) Y(-5) P(2)))");
    EXPECT_EQ(p.Serialization(), expected);
}

TEST(PathRecord, RecordNameFollowsTheKind)
{
    // Kinds 1 and 13 share the name Scribble. Kinds 7 and 8, like -1 and 14, have no name and give
    // an empty record.
    const std::pair<int, const char*> cases[] = {
        {0, "Polyline("},  {1, "Scribble("}, {2, "FreePolygon("}, {3, "Polygon("},   {4, "RectAngle("},
        {5, "Ellipse("},   {6, "Text("},     {9, "PolyDraw(PolyDraw("}, {10, "Picture("}, {11, "TextFrame("},
        {12, "Curve("},    {13, "Scribble("},
    };
    for (auto [kind, opening] : cases) {
        const QString text = twoPointPath(kind).Serialization();
        // Each name is followed directly by the blank that opens the style block.
        EXPECT_TRUE(text.startsWith(QLatin1StringView(opening) + u' ')) << kind;
    }
    for (int kind : {7, 8, -1, 14}) EXPECT_EQ(twoPointPath(kind).Serialization(), QString()) << kind;
}

TEST(PathRecord, WriteReadWriteGivesTheSameTextAndData)
{
    PathShape p;
    p.SetTypeDraw(13);
    p.SetDrawWidth(3);
    p.SetDrawStyle(2);
    p.SetForeColor(0x123456);
    p.SetFillColor(255);
    p.SetFillColor2(0xFF00);
    p.SetFillMode(2);
    p.SetPattern(QStringLiteral("bricks.bmp"));
    p.SetGradient(7);
    p.SetFillStyle(9);
    // The parentheses inside this text must survive writing and reading.
    p.SetTextDraw(QStringLiteral("a (b) c"));
    p.SetTypeFill(3);
    p.SetShade(true);
    p.SetObjLock(true);
    p.SetBlend(127);
    p.SetBold(true);
    p.SetCharset(2);
    p.SetName(QStringLiteral("Liberation Serif"));
    p.SetSize(11);
    p.SetWeight(700);
    p.SetAngle(-12.5f);
    p.IsClosed = true;
    p.SetNumPoints(4);
    // The last point repeats the first. 100000 lies beyond 16 bits, so the coordinate has to be
    // written and read in full.
    const int pts[4][3] = {{-3, 7, 6}, {100000, -2, 2}, {5, 5, 4}, {-3, 7, 3}};
    for (int i = 1; i <= 4; ++i) {
        p.SetX(i, static_cast<float>(pts[i - 1][0]));
        p.SetY(i, static_cast<float>(pts[i - 1][1]));
        p.SetTypePoint(i, static_cast<short>(pts[i - 1][2]));
    }
    Geometry::TransformMatrix m;
    Geometry::RotateAbout(m, 0.3f, 10, 20);
    p.AddTransformation(m);

    const QString written = p.Serialization();
    PathShape back;
    // Reading is given the text inside the record name, as a group reader passes it.
    back.SetSerialization(innerText(written));
    EXPECT_EQ(back.Serialization(), written);
    EXPECT_EQ(back.TypeDraw(), 13); // written under "Scribble", kind from the style block
    EXPECT_EQ(back.Points(), p.Points());
    EXPECT_EQ(back.Types(), p.Types());
    EXPECT_TRUE(back.IsClosed);
    EXPECT_TRUE(back.ObjLock());
    EXPECT_EQ(back.Blend(), 127);
    EXPECT_EQ(back.Name(), "Liberation Serif");

    // The transformed points follow once they are made.
    p.MakeTransformation();
    back.MakeTransformation();
    // The RotateAbout matrix came back through the record, so both paths transform alike.
    EXPECT_EQ(back.TrPoints(), p.TrPoints());
}

TEST(PathRecord, GeneralPathReadsBackFromItsInnerItem)
{
    PathShape p = twoPointPath(9);
    const QString written = p.Serialization();
    PathShape back;
    back.SetSerialization(innerOfGeneralPath(written));
    EXPECT_EQ(back.Serialization(), written);
}

TEST(PathRecord, ReadingConvertsValuesAsWritten)
{
    PathShape p;
    // 1.5 and 2.5 both round to the even 2.
    p.SetSerialization(QStringLiteral("NumPoints(2) X(1.5) Y(2.5) P(6) X(3) Y(4) P(2)"));
    ASSERT_EQ(p.NumPoints(), 2);
    EXPECT_EQ(p.Points()(1), QPoint(2, 2));
    EXPECT_EQ(p.Points()(2), QPoint(3, 4));
    EXPECT_EQ(p.TypePoint(1), 6);

    p.SetSerialization(QStringLiteral("NumPoints(1) X(1,5) P(6.5) IsClosed(true)"));
    // "," read as the decimal point; y kept, as NumPoints keeps the points there are.
    EXPECT_EQ(p.Points()(1), QPoint(2, 2));
    // P(6.5) reads as 6, and a lower-case true is accepted for IsClosed.
    EXPECT_EQ(p.TypePoint(1), 6);
    EXPECT_TRUE(p.IsClosed);

    // The matrix is read; the raw points stay as written.
    p.SetSerialization(QStringLiteral("NumPoints(1) X(3) Y(4) P(6) Transformation(2 0 0 0 2 0 0 0 1 )"));
    EXPECT_EQ(p.Points()(1), QPoint(3, 4));
    p.MakeTransformation();
    // Scaling (3, 4) by 2 gives (6, 8).
    EXPECT_EQ(p.TrPoints()(1), QPoint(6, 8));
}

TEST(PathRecord, ReadingStartsFromTheDefaultStyleAndKeepsTheRest)
{
    PathShape p = twoPointPath(4);
    p.SetDrawWidth(9);
    p.SetBlend(50);
    Geometry::TransformMatrix move;
    Geometry::Translate(move, 5, 5);
    p.AddTransformation(move);

    // No "NumPoints": the points stay; the default style and identity come back;
    // what the default style does not name (Blend, TypeDraw) stays.
    p.SetSerialization(QStringLiteral("FillStyle(0) Colour(5)"));
    // The unknown Colour item is accepted without raising, since no errorOf wraps this read.
    EXPECT_EQ(p.NumPoints(), 2);
    EXPECT_EQ(p.Points()(2), QPoint(30, -5));
    EXPECT_EQ(p.DrawWidth(), 1);
    EXPECT_EQ(p.FillStyle(), 0);
    EXPECT_EQ(p.Blend(), 50);
    EXPECT_EQ(p.TypeDraw(), 4);
    Geometry::TransformMatrix id;
    Geometry::SetIdentity(id);
    EXPECT_EQ(p.Matrix(), id);
}

TEST(PathRecord, PointItemsOutsideThePointRangeAreSkipped)
{
    PathShape p;
    // The first three items come before NumPoints, and the third triple lies past the two points.
    // Both are skipped, so P(300) there raises nothing.
    p.SetSerialization(QStringLiteral("X(99) Y(99) P(99) NumPoints(2) X(1) Y(2) P(6) X(3) Y(4) P(2) X(5) Y(6) P(300)"));
    ASSERT_EQ(p.NumPoints(), 2);
    EXPECT_EQ(p.Points()(1), QPoint(1, 2));
    EXPECT_EQ(p.Points()(2), QPoint(3, 4));
    EXPECT_EQ(p.TypePoint(2), 2);

    // Fewer items than points leave the rest at zero.
    p.SetSerialization(QStringLiteral("NumPoints(3) X(7) Y(8) P(6)"));
    EXPECT_EQ(p.Points()(1), QPoint(7, 8));
    // Point 3 gets nothing from the record and stays at the origin.
    EXPECT_EQ(p.Points()(3), QPoint(0, 0));
}

TEST(PathRecord, BadValuesRaiseAndKeepWhatWasReadBefore)
{
    struct Case {
        const char* text;
        int number;
    } cases[] = {
        {"NumPoints(1) X(5) P(300)", 6},
        {"NumPoints(1) X(5) Y(abc)", 13},
        {"NumPoints(1) X(5) DrawWidth(x)", 13},
        {"NumPoints(1) X(5) Weight(40000)", 6},
        {"NumPoints(1) X(5) IsClosed(maybe)", 13},
        {"NumPoints(1) X(5) X(1e12)", 0}, // beyond the point range: skipped
        {"NumPoints(1) X(5) NumPoints(99999999999)", 6},
    };
    // Each text begins with NumPoints(1) X(5). After the error, the count and x must therefore
    // still read 1 and 5. Here 6 marks a value out of range and 13 one that does not convert.
    for (const Case& c : cases) {
        PathShape p;
        EXPECT_EQ(errorOf([&] { p.SetSerialization(QString::fromLatin1(c.text)); }), c.number) << c.text;
        ASSERT_EQ(p.NumPoints(), 1) << c.text;
        EXPECT_EQ(p.X(1), 5) << c.text;
    }
}

TEST(PathRecord, APointCountBeyondWhatTheRecordHoldsIsRefusedOrHeld)
{
    // A foreign record must not make us allocate billions of points.
    PathShape p;
    EXPECT_EQ(errorOf([&] { p.SetSerialization(QStringLiteral("NumPoints(2000000000) X(1)")); }), 6);
    // The refused count leaves the path with no points.
    EXPECT_EQ(p.NumPoints(), 0);
    // Within the old 16-bit range a count is held to what the rest of the
    // record could give points for (an item of three characters each), with
    // a few trailing points at the origin always allowed.
    struct Case {
        QString text;
        int points;
    } cases[] = {
        {QStringLiteral("NumPoints(40000)"), 16},
        {QStringLiteral("NumPoints(65535) IsClosed(True)"), 16},
        {QStringLiteral("NumPoints(3)"), 3},
        {QStringLiteral("NumPoints(40000)") + QStringLiteral(" X(1)").repeated(100), 166},
        {QStringLiteral("NumPoints(20)") + QStringLiteral(" X(1) Y(2) P(2)").repeated(20), 20},
    };
    // Worked numbers: " X(1)" is five characters, so 100 of them give 500 / 3 = 166 points. An
    // empty rest or " IsClosed(True)" allows only the 16 trailing points. Counts of 3, or of 20
    // with 300 characters after them, fit and are kept.
    for (const Case& c : cases) {
        p.SetSerialization(c.text);
        EXPECT_EQ(p.NumPoints(), c.points) << qPrintable(c.text);
        // Points().Count() shows that the storage has that size, not only the reported count.
        EXPECT_EQ(p.Points().Count(), c.points) << qPrintable(c.text);
    }
}

TEST(PathRecord, PictureShapeEmbedsItsPictureAsWindowsBitmap)
{
    PathShape p = twoPointPath(10);
    p.SetPicture(platform::Picture::fromImage(testImage()));
    const QString written = p.Serialization();
    // The image block closes with " )", and the record's own parenthesis follows it.
    EXPECT_TRUE(written.endsWith(QLatin1StringView(" ))")));

    const QString block = imageBlockOf(written);
    ASSERT_FALSE(block.isEmpty());
    // Lines of 72 characters, CR LF after each full one.
    const QStringList lines = block.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 72) << i;
    EXPECT_LE(lines.last().size(), 72);

    // The line breaks are removed before decoding, because they are layout and not part of the
    // Base64 text.
    const QByteArray bmp = QByteArray::fromBase64(block.toLatin1().replace("\r\n", ""));
    ASSERT_GE(bmp.size(), 30);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24); // bits per pixel

    PathShape back;
    back.SetSerialization(innerText(written));
    ASSERT_FALSE(back.Picture().isNull());
    // The read picture matches the test image pixel for pixel. Rewriting it gives the same text,
    // image block included.
    EXPECT_EQ(back.Picture().image(), testImage());
    EXPECT_EQ(back.Serialization(), written);
}

TEST(PathRecord, PictureShapeWithoutPictureNeverEmbedsTheFileItNames)
{
    // A real image file stands where the pattern points, so an embedded copy of that file would
    // show up as an Image block.
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(testImage().save(secret));

    PathShape p = twoPointPath(10);
    p.SetPattern(secret);
    const QString written = p.Serialization();
    EXPECT_FALSE(written.contains(QLatin1StringView("Image")));
    // Without a picture, the record ends right after the last point.
    EXPECT_TRUE(written.endsWith(QLatin1StringView("P(2))")));
    // Other kinds never carry a picture either.
    PathShape q = twoPointPath(4);
    q.SetPicture(platform::Picture::fromImage(testImage()));
    EXPECT_FALSE(q.Serialization().contains(QLatin1StringView("Image")));
}

TEST(PathRecord, ImageBlocksOfOtherFormatsAndEmptyOnesRead)
{
    // Older drawings embed the picture file's own bytes, a PNG here.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(testImage().save(&buf, "PNG"));
    PathShape p;
    // This block stands on one line with blanks inside its parentheses, instead of the CR LF
    // layout the writer uses.
    p.SetSerialization(QStringLiteral("TypeDraw(10) Image ( ") + QString::fromLatin1(png.toBase64()) + QStringLiteral(" )"));
    ASSERT_FALSE(p.Picture().isNull());
    EXPECT_EQ(p.Picture().image(), testImage());

    // An empty block (a picture file that could not be read when it was written).
    PathShape q;
    q.SetSerialization(QStringLiteral("TypeDraw(10) NumPoints(1) Image (  )"));
    EXPECT_TRUE(q.Picture().isNull());
    // The empty block raises nothing, and the NumPoints before it still takes effect.
    EXPECT_EQ(q.NumPoints(), 1);
}

TEST(PathRecord, BadImageBlocksRaiseAndKeepThePicture)
{
    const platform::Picture kept = platform::Picture::fromImage(testImage());
    const std::pair<const char*, int> cases[] = {
        {"TypeDraw(10) Image ( QUJD )", 999},          // decodes, but to no image
        {"TypeDraw(10) Image ( QUJDRA= )", 0x80040000}, // not Base64
    };
    for (auto [text, number] : cases) {
        PathShape p;
        p.SetPicture(kept);
        // After each failure, sameAs checks that the picture set before the read is still the one
        // held.
        EXPECT_EQ(errorOf([&] { p.SetSerialization(QString::fromLatin1(text)); }), number) << text;
        EXPECT_TRUE(p.Picture().sameAs(kept)) << text;
    }
}
