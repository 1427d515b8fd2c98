// The first paint of a drawing just read, by an open or an undo step, makes
// everything its shapes keep between paints (transformed points, covered
// pixels, pens, brushes, the fill files, gradient pictures). It must show
// exactly what a later whole repaint of the same drawing shows, which finds
// all of that kept, for every fill kind, pattern bitmaps and picture fills
// included.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "model/FillFiles.h"
#include "model/PathShape.h"
#include "model/UndoHistory.h"
#include "platform/sys/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace canvastest;

namespace {

// Every fill style over one another, with pens of every dash style and
// width, every third blended, open and closed, a group among them.
QString drawingRecord(const QString& pictureFile)
{
    QStringList records, grouped;
    for (int i = 0; i < 44; ++i) {
        const int x = -30 + (i * 53) % 500, y = -20 + (i * 37) % 210;
        const int kind = i % 4;
        PathShape s = kind == 0   ? path(TypeDraw::Ellipse, oval(x, y, x + 60, y + 44))
                      : kind == 1 ? path(TypeDraw::RectAngle, box(x, y, x + 50 + i % 9, y + 30 + i % 7))
                      : kind == 2 ? path(TypeDraw::PolyDraw, {{x, y, 6}, {x + 60, y + 14, 2}, {x + 18, y + 48, 2}, {x, y, 3}})
                                  : path(TypeDraw::Scribble, {{x, y, 6}, {x + 19, y + 32, 2}, {x + 38, y + 2, 2}, {x + 56, y + 35, 2}});
        const short fill = short(i % 11);
        s.SetFillStyle(fill);
        s.SetPattern(fill == FillStyle::PatternBitmap ? QStringLiteral("first-paint.bmp")
                     : fill == FillStyle::PictureFill ? pictureFile
                                                      : QString());
        s.SetFillColor((0x2468AC * (i + 1)) & 0xFFFFFF);
        s.SetFillColor2(0x40FF80);
        s.SetGradient(short(i % 12));
        s.SetDrawWidth(short(1 + i % 5));
        s.SetDrawStyle(short(i % 5));
        if (i % 3 == 0) s.SetBlend(110);
        (i % 9 == 4 ? grouped : records) << classRecord(s);
    }
    records << QStringLiteral("Scene(\r\n  ") + grouped.join(QStringLiteral("\r\n  ")) + QStringLiteral("\r\n  )");
    return records.join(QStringLiteral("\r\n  "));
}

class FirstPaint : public CanvasFixture {
protected:
    QString drawingFile;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The fill files, read from disk by the first paint.
        const QString patterns = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
        ASSERT_TRUE(QDir().mkpath(patterns));
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? qRgb(40, 160, 60) : qRgb(250, 250, 250));
        ASSERT_TRUE(tile.save(QDir(patterns).filePath(QStringLiteral("first-paint.bmp")), "BMP"));
        QImage fill(9, 6, QImage::Format_RGB32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) fill.setPixel(x, y, qRgb(20 + x * 25, 210 - y * 30, (x * y * 7) % 256));
        const QString pictureFile = dir.filePath(QStringLiteral("first-paint.png"));
        ASSERT_TRUE(fill.save(pictureFile));

        drawingFile = dir.filePath(QStringLiteral("first-paint.qrvl"));
        QFile f(drawingFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Page (W(500)  H(200) C(16777215))\r\nScene(\r\n  " + drawingRecord(pictureFile).toLatin1() + "\r\n  )\r\n");
        f.close();
        // Nothing read before: the first paint reads the fill files itself.
        FillFiles::Clear();
    }

    // The surface as the last paint left it, then as a whole repaint of
    // the same drawing, with everything kept, leaves it.
    ::testing::AssertionResult showsAsAWholeRepaint()
    {
        const QImage first = surface()->image().copy();
        canvas->RedrawWhole();
        return sameSurface(first, surface()->image());
    }
};

} // namespace

TEST_F(FirstPaint, AfterAnOpenShowsAsALaterWholeRepaint)
{
    struct View {
        const char* what;
        float zoom; // 0: the whole page
    };
    for (const View& v : {View{"the whole page", 0}, View{"zoomed in", 2.5f}}) {
        SCOPED_TRACE(v.what);
        if (v.zoom > 0) {
            canvas->SetScaleFull(false);
            canvas->SetScaleFactor(v.zoom);
        }
        FillFiles::Clear();
        ASSERT_TRUE(canvas->OpenDraw(drawingFile, "first-paint"));
        ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 40);
        EXPECT_TRUE(showsAsAWholeRepaint());
    }
}

TEST_F(FirstPaint, AfterUndoAndRedoShowsAsALaterWholeRepaint)
{
    ASSERT_TRUE(canvas->OpenDraw(drawingFile, "first-paint"));
    if (!Document::UndoList) Document::UndoList = Document::NewUndoList();
    Document::SaveUndoState();
    const int first = Document::UndoIndex;
    // A change to every shape, so that a step back reads the drawing anew
    // and paints it whole.
    for (int i = 1; i <= Document::TheScene->SceneObjects.Count(); ++i) {
        const auto& s = Document::TheScene->SceneObjects.Item(i);
        s->SetFillColor(0x10E0E0 ^ (i * 0x030507));
    }
    canvas->Redraw();
    Document::SaveUndoState();
    for (int index : {first, first + 1}) {
        SCOPED_TRACE(index == first ? "undo" : "redo");
        FillFiles::Clear();
        canvas->ForgetInteraction();
        Document::UndoIndex = index;
        Document::TheScene->RestoreSnapshot(*Document::UndoList, index);
        Document::ChangedSinceSnapshot = false;
        canvas->Redraw();
        EXPECT_TRUE(showsAsAWholeRepaint());
    }
}
