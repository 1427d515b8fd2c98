// The drawing file's text: the page line, splitting off the scene record,
// what counts as a drawing file, and reading and writing the bytes.
#include "canvas/DrawingFile.h"

#include "model/RecordTokens.h"
#include "platform/Runtime.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TEST_ASAN 1
#endif
#endif
#ifdef QUORVEL_TEST_ASAN
// The address sanitizer's own hooks, which tell every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

using testsupport::errorOf;

#ifdef QUORVEL_TEST_ASAN
// The largest block any thread allocates while one lives.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void noteAllocation(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed)) return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
void noteFree(const volatile void*) {}

class LargestAllocation {
public:
    LargestAllocation()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
        installed_ = installed;
        g_largest = 0;
        g_watching = true;
    }
    ~LargestAllocation() { g_watching = false; }
    bool installed() const { return installed_; }
    std::size_t bytes() const { return g_largest; }

private:
    bool installed_ = false;
};
#endif

} // namespace

TEST(DrawingFile, ComposesThePageLineAndTheSceneRecord)
{
    EXPECT_EQ(DrawingFile::Compose(794, 1124, 16777215, "Scene(\r\n  )"),
              "Page (W(794)  H(1124) C(16777215))\r\nScene(\r\n  )\r\n");
    // A system colour is written as the negative number it is.
    EXPECT_EQ(DrawingFile::PageLine(10, 20, int(0x8000000F)), "Page (W(10)  H(20) C(-2147483633))");
}

TEST(DrawingFile, SplitsWhatAFileHolds)
{
    struct Case {
        const char* what;
        const char* text;
        bool drawing;
        std::optional<int> colour, width, height;
        const char* scene;
    };
    const Case cases[] = {
        {"page line and scene", "Page (W(794)  H(1124) C(255))\r\nScene(\r\n  Polyline(X(1))\r\n  )\r\n", true, 255, 794,
         1124, "Polyline(X(1))"},
        {"C first, then W", "Page (C(255) W(300))\r\nScene( )", true, 255, 300, std::nullopt, ""},
        {"another name ends the page line", "Page (X(1) C(255))\r\nScene( )", true, std::nullopt, std::nullopt,
         std::nullopt, ""},
        {"sizes that are no page sizes are left out", "Page (W(0)  H(-5) C(1))\r\nScene( )", true, 1, std::nullopt,
         std::nullopt, ""},
        {"size not a number", "Page (W(wide)  H(1e12) C(1))\r\nScene( )", true, 1, std::nullopt, std::nullopt, ""},
        {"half sizes round to even", "Page (W(100.5)  H(7,5))\r\nScene( )", true, std::nullopt, 100, 8, ""},
        {"scene alone", "Scene(\r\n  Text(TextDraw(Page))\r\n  )", true, std::nullopt, std::nullopt, std::nullopt,
         "\r\n  Text(TextDraw(Page))\r\n"},
        {"an empty line before the page line", "\r\nPage (C(65280))\r\nScene( )", true, 65280, std::nullopt,
         std::nullopt, ""},
        {"empty", "", false, std::nullopt, std::nullopt, std::nullopt, ""},
        {"a page line alone", "Page (C(255))\r\n", false, std::nullopt, std::nullopt, std::nullopt, ""},
        {"no scene after the page line", "Page (C(255))\r\nGroup( )", false, std::nullopt, std::nullopt, std::nullopt,
         ""},
        {"foreign text", "Hello, world. (This is not it)", false, std::nullopt, std::nullopt, std::nullopt, ""},
        {"scene in other letter case", "scene( )", false, std::nullopt, std::nullopt, std::nullopt, ""},
        {"cut short", "Page (W(794)  H(11", false, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingFile::Contents got;
        EXPECT_EQ(DrawingFile::Parse(QString::fromLatin1(c.text), got), c.drawing);
        EXPECT_EQ(got.BackColor, c.colour);
        EXPECT_EQ(got.Width, c.width);
        EXPECT_EQ(got.Height, c.height);
        EXPECT_EQ(got.SceneValue, QString::fromLatin1(c.scene));
    }
    // A page colour that is no number is an error of its own.
    DrawingFile::Contents got;
    EXPECT_EQ(errorOf([&] { DrawingFile::Parse("Page (C(red))\r\nScene( )", got); }), 13);
    EXPECT_EQ(errorOf([&] { DrawingFile::Parse("Page (C(99999999999))\r\nScene( )", got); }), 6);
}

TEST(DrawingFile, WritesAndReadsWindows1252AndReplacesOnlyWholeFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.qrvl");
    const QString text = QStringLiteral("Scene(\r\n  Text(TextDraw(Caf\u00E9 \u20AC))\r\n  )\r\n");
    DrawingFile::Write(file, text);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Scene(\r\n  Text(TextDraw(Caf\xE9 \x80))\r\n  )\r\n"));
    f.close();
    EXPECT_EQ(DrawingFile::Read(file), text);
    // No work file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.qrvl"});

    EXPECT_EQ(errorOf([&] { DrawingFile::Read(dir.filePath("missing.qrvl")); }), 53);
    EXPECT_EQ(errorOf([&] { DrawingFile::Read(dir.filePath("no/such.qrvl")); }), 76);
    EXPECT_EQ(errorOf([&] { DrawingFile::Read(dir.path()); }), 75);
    EXPECT_EQ(errorOf([&] { DrawingFile::Write(dir.filePath("no/such.qrvl"), text); }), 76);
    EXPECT_EQ(errorOf([&] { DrawingFile::Write(dir.path(), text); }), 75);
    // The failed saves left the written file as it was.
    EXPECT_EQ(DrawingFile::Read(file), text);
}

TEST(DrawingFile, AWriteThatRunsOutOfRoomIsDiskFullAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.qrvl");
    const QString old = QStringLiteral("Scene(\r\n  )\r\n");
    DrawingFile::Write(file, old);
    // Below and above Qt's 16 kB write buffer.
    for (int size : {2000, 40000}) {
        SCOPED_TRACE(size);
        const QString text = QStringLiteral("Scene(\r\n") + QString(size, u'x') + QStringLiteral("  )\r\n");
        int error = 0;
        {
            testsupport::FileSizeLimit full(size / 2);
            error = errorOf([&] { DrawingFile::Write(file, text); });
        }
        EXPECT_EQ(error, 61);
        EXPECT_EQ(DrawingFile::Read(file), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.qrvl"});
        // With room, the same text is written whole.
        DrawingFile::Write(file, text);
        EXPECT_EQ(DrawingFile::Read(file), text);
        DrawingFile::Write(file, old);
    }
}

TEST(DrawingFile, RefusesAHugeFileBeforeReadingIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("huge.qrvl");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sparse: no disk space is used.
    ASSERT_TRUE(f.resize(DrawingFile::MaxFileBytes + 1));
    f.close();
    EXPECT_EQ(errorOf([&] { DrawingFile::Read(file); }), 7);
    // With the pictures' blocks held apart, the file may be larger by what
    // the memory for pictures holds, and no more.
    const testsupport::MachineMemory memory(std::int64_t(2) << 30);
    ASSERT_TRUE(f.resize(DrawingFile::MaxFileBytes + (std::int64_t(1) << 30) + 1));
    PictureBlock::CutBlocks cut;
    EXPECT_EQ(errorOf([&] { DrawingFile::Read(file, cut); }), 7);
}

TEST(DrawingFile, PictureBlocksAreCutOutOfTheTextWhereverThePiecesEnd)
{
    // Blocks of Base64 letters in lines, each the value of an "Image" item,
    // placed so that the name, the "(" and the block's end fall on each side
    // of the reader's megabyte pieces; beside them values that only look like
    // blocks. The text read with the blocks cut out is the text read whole
    // with each mark in place of its block's characters.
    QRandomGenerator random(5);
    const auto block = [&](qsizetype letters) {
        QByteArray bytes(letters * 3 / 4, Qt::Uninitialized);
        for (char& b : bytes) b = char(random.generate());
        return QString::fromLatin1(bytes.toBase64()).replace(QRegularExpression(QStringLiteral("(.{72})")),
                                                               QStringLiteral("\\1\r\n"));
    };
    const qsizetype piece = qsizetype(1) << 20;
    QTemporaryDir dir;
    for (const qsizetype shift : {qsizetype(-6), qsizetype(-5), qsizetype(-4), qsizetype(-3), qsizetype(-2),
                                  qsizetype(-1), qsizetype(0), qsizetype(1), qsizetype(9)}) {
        SCOPED_TRACE(shift);
        const QString big = block(DrawingFile::CutFromChars + 300), second = block(2 * DrawingFile::CutFromChars);
        const QString small = block(DrawingFile::CutFromChars / 2);
        const QString lead = QStringLiteral("Page (W(794)  H(1123) C(16777215))\r\nScene(\r\n  PolyDraw(PolyDraw( TextDraw(");
        const QString beforeName = QStringLiteral(") NumPoints(0)\r\n ");
        // "Image" at the piece's edge moved by `shift`; the block's ")" at the
        // next edge moved by it too, blanks filling up to there.
        QString text = lead + QString(piece + shift - lead.size() - beforeName.size(), u'x') + beforeName;
        EXPECT_EQ(text.size(), piece + shift);
        text += QStringLiteral("Image (");
        const qsizetype firstAt = text.size();
        text += QStringLiteral("\r\n") + big + QStringLiteral("\r\n");
        text += QString(2 * piece + shift - text.size(), u' ');
        const QString firstBlock = text.mid(firstAt);
        text += QStringLiteral(")\r\n  PolyDraw(PolyDraw( Image(") + small +
                QStringLiteral(")))\r\n  PolyDraw(PolyDraw( TextDraw(XImage (") + second +
                QStringLiteral(") Name(Image (") + second + QStringLiteral(" *)) ))\r\n  PolyDraw(PolyDraw(\r\nImage\r\n (") +
                second + QStringLiteral(")))\r\n  )\r\n");
        const QString file = dir.filePath(QStringLiteral("blocks.qrvl"));
        DrawingFile::Write(file, text);

        PictureBlock::CutBlocks cut;
        QString read = DrawingFile::Read(file, cut);
        EXPECT_EQ(cut.Count(), 2);
        EXPECT_EQ(cut.Bytes(), firstBlock.size() + second.size());
        EXPECT_LT(read.size(), text.size() - big.size() - second.size() + 200);
        const QRegularExpression mark(QStringLiteral("~QuorvelPictureBlock-[0-9a-f]{32}-(\\d+)~"));
        const QString blocks[] = {firstBlock, second};
        for (int i = 0;; ++i) {
            const QRegularExpressionMatch m = mark.match(read);
            if (!m.hasMatch()) break;
            ASSERT_LT(i, 2);
            EXPECT_EQ(m.captured(1).toInt(), i);
            read.replace(m.capturedStart(), m.capturedLength(), blocks[i]);
        }
        EXPECT_TRUE(read == DrawingFile::Read(file));
        EXPECT_TRUE(read == text);
    }
}

TEST(DrawingFile, TheSceneValueIsTheRecordOfTheTextWithoutItsLineBreaks)
{
    // The split takes the line breaks out of the scene record alone, in the
    // text it is handed; what it gives must be what splitting the text with
    // every CR LF taken out first gives, for texts of every awkward shape.
    QRandomGenerator random(1214);
    const QString alphabet = QStringLiteral("\r\n\r\n  ()ab(X");
    for (int round = 0; round < 2000; ++round) {
        QString body;
        const int length = round < 1500 ? random.bounded(30) : random.bounded(300);
        for (int i = 0; i < length; ++i) body += alphabet[random.bounded(int(alphabet.size()))];
        const QString heads[] = {QStringLiteral("Page (C(1))\r\n"), QStringLiteral("Page (C(1)) \r\n \r\n"),
                                 QStringLiteral("Page (C(1))")};
        const QString text = heads[round % 3] + QStringLiteral("Sc\r\nene(") + body + QStringLiteral(") tail");

        QString joined = text.sliced(heads[round % 3].size());
        joined.remove(QStringLiteral("\r\n"));
        QString rest = joined, name, value;
        RecordTokens::ParseToken(rest, name, value);

        DrawingFile::Contents got;
        const QString kept = text;
        ASSERT_EQ(DrawingFile::Parse(text, got), name.trimmed() == u"Scene") << qPrintable(text);
        if (name.trimmed() == u"Scene") {
            ASSERT_EQ(got.SceneValue, value) << qPrintable(text);
        }
        EXPECT_EQ(text, kept); // a text still shared stays as it was
    }
}

TEST(DrawingFile, ReadsEveryByteAsWindows1252InLongAndShortFiles)
{
    QTemporaryDir dir;
    for (int repeat : {1, 3, 200}) {
        QByteArray bytes;
        for (int r = 0; r < repeat; ++r) {
            bytes += QByteArray(r % 37, 'a');
            for (int b = 0; b < 256; ++b) bytes += char(b);
        }
        const QString file = dir.filePath(QStringLiteral("all%1.qrvl").arg(repeat));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString expected;
        for (char b : bytes) expected += platform::cp1252::chr(static_cast<unsigned char>(b));
        EXPECT_EQ(DrawingFile::Read(file), expected) << repeat;
        EXPECT_EQ(platform::cp1252::encode(expected), bytes) << repeat;
    }
    // An empty file reads as an empty text.
    const QString empty = dir.filePath(QStringLiteral("empty.qrvl"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(DrawingFile::Read(empty), QString());
}

TEST(DrawingFile, FilesOfSeveralMegabytesReadAndWriteEveryByteAcrossTheirPieces)
{
    // Files are read and written a megabyte at a time: every byte value
    // lands on both sides of each piece's edge, at odd offsets.
    QTemporaryDir dir;
    QByteArray bytes;
    QRandomGenerator random(77);
    while (bytes.size() < 3 * 1024 * 1024 + 333) {
        bytes += QByteArray(random.bounded(40000), 'x');
        for (int b = 0; b < 256; ++b) bytes += char(b);
    }
    QString expected(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) expected[i] = platform::cp1252::chr(static_cast<unsigned char>(bytes[i]));

    const QString file = dir.filePath(QStringLiteral("large.qrvl"));
    DrawingFile::Write(file, expected);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == bytes);
    f.close();
    EXPECT_TRUE(DrawingFile::Read(file) == expected);
}

TEST(DrawingFile, FilesWhoseSizeReadsZeroAreReadInPiecesNotAtTheCap)
{
#ifndef QUORVEL_TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer's allocation hooks: build with -DQUORVEL_SANITIZE=ON, as the test command does";
#else
    // An empty file, and a pipe (whose size reads 0 whatever it carries),
    // must not make the reader set aside room for the largest file it takes.
    ASSERT_TRUE(LargestAllocation().installed());
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.qrvl"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString pipe = dir.filePath(QStringLiteral("pipe.qrvl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray carried = "Page (W(794)  H(1123) C(16777215))\r\nScene(\r\n  )";

    const struct {
        QString path;
        QByteArray writtenMeanwhile; // fed through the pipe while it is read
        QString text;
    } cases[] = {
        {empty, {}, QString()},
        {pipe, carried, QString::fromLatin1(carried)},
    };
    for (const auto& c : cases) {
        std::thread feeder;
        if (!c.writtenMeanwhile.isNull()) {
            feeder = std::thread([&c] {
                QFile out(c.path);
                if (out.open(QIODevice::WriteOnly)) out.write(c.writtenMeanwhile);
            });
        }
        QString text;
        std::size_t largest = 0;
        {
            LargestAllocation watch;
            text = DrawingFile::Read(c.path);
            largest = watch.bytes();
        }
        if (feeder.joinable()) feeder.join();
        EXPECT_EQ(text, c.text) << qPrintable(c.path);
        EXPECT_LT(largest, std::size_t(16) << 20) << qPrintable(c.path);
    }
#endif
}
