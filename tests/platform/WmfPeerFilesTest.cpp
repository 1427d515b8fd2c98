// Metafiles written by other programs, played by ours: drawings made in
// Inkscape (from tests/data/metafiles/inkscape.svg) and LibreOffice Draw
// (from libreoffice.fodg), exported by each as EMF and WMF, beside each
// program's own rendering of the drawing. Ours must look the same away from
// edges, and set the text at the width the writer measured.
#include "DcTestSupport.h"

#include "platform/gdi/RasterDC.h"
#include "platform/wmf/Player.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform::gdi;
using namespace platform::wmf;

namespace {

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The columns of a band that hold ink: first and last.
std::pair<int, int> inkAcross(const QImage& img, const QRect& band)
{
    int first = -1, last = -1;
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (distance(img.pixel(x, y), qRgb(255, 255, 255)) > 96) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

QByteArray dataFile(const QString& name)
{
    QFile f(testsupport::dataPath(QStringLiteral("metafiles/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

TEST(PeerMetafiles, PlayAsTheirWritersDrawThem)
{
    struct Case {
        const char* file;
        const char* rendering;
        MetafileKind kind;
        QRect text; // the band of the drawing's one line of text
    };
    const Case cases[] = {
        {"inkscape.emf", "inkscape.png", MetafileKind::Emf, QRect(10, 196, 380, 34)},
        {"inkscape.wmf", "inkscape.png", MetafileKind::PlaceableWmf, QRect(10, 196, 380, 34)},
        {"libreoffice.emf", "libreoffice.png", MetafileKind::Emf, QRect(10, 166, 360, 40)},
        {"libreoffice.wmf", "libreoffice.png", MetafileKind::PlaceableWmf, QRect(10, 166, 360, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = dataFile(QString::fromLatin1(c.file));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(kindOf(bytes), c.kind);
        const QImage theirs =
            QImage(testsupport::dataPath(QStringLiteral("metafiles/") + QString::fromLatin1(c.rendering))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(theirs.isNull());
        const auto natural = naturalSize(bytes);
        ASSERT_TRUE(natural);
        EXPECT_LE(std::abs(natural->width() - theirs.width()), 2);
        EXPECT_LE(std::abs(natural->height() - theirs.height()), 2);

        RasterDC dc(theirs.size());
        ASSERT_TRUE(play(bytes, dc, QRect(QPoint(0, 0), theirs.size())));
        const QImage ours = dc.ownImage().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("QUORVEL_KEEP_PEER"))
            ours.save(QString::fromLocal8Bit(qgetenv("QUORVEL_KEEP_PEER")) + QLatin1Char('/') + QString::fromLatin1(c.file) +
                      QStringLiteral(".png"));

        // Away from edges (the writers smooth theirs, ours are sharp), the
        // same colours; the text band is left to the width check below.
        int compared = 0, differing = 0;
        for (int y = 2; y < theirs.height() - 2; ++y) {
            for (int x = 2; x < theirs.width() - 2; ++x) {
                if (c.text.contains(x, y)) continue;
                const QRgb here = theirs.pixel(x, y);
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy)
                    for (int dx = -2; dx <= 2 && !edge; ++dx) edge = distance(theirs.pixel(x + dx, y + dy), here) > 24;
                if (edge) continue;
                ++compared;
                differing += distance(ours.pixel(x, y), here) > 24;
            }
        }
        EXPECT_GT(compared, theirs.width() * theirs.height() / 3);
        EXPECT_LE(differing, compared / 50) << differing << " of " << compared;

        // The text as wide as the writer set it.
        const auto [theirLeft, theirRight] = inkAcross(theirs, c.text);
        const auto [ourLeft, ourRight] = inkAcross(ours, c.text);
        ASSERT_GE(theirLeft, 0);
        ASSERT_GE(ourLeft, 0);
        EXPECT_NEAR(ourLeft, theirLeft, 2);
        const int width = theirRight - theirLeft;
        EXPECT_NEAR(ourRight - ourLeft, width, std::max(3, width / 100));
    }
}
