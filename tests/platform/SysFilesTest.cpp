/*
 * Exercises the system file helpers: wildcard matching, whole-file reads and writes with their
 * error numbers, replacing a file through FileReplacement so that a failed or abandoned write
 * leaves the old contents, joining and seeding application data folders, and the private temporary
 * folder with its files. Three helpers support the tests: put creates a file, get reads it back
 * without throwing, and errorOf turns a thrown RuntimeError into its number, or 0 when nothing
 * throws. The permission tests skip themselves when testsupport::OrdinaryUser cannot bind, and the
 * environment test sets its two variables back when it finishes.
 */
#include "platform/sys/AppPaths.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/Fs.h"
#include "platform/sys/WorkFiles.h"

#include "platform/rt/RuntimeError.h"
#include "support/FileSizeLimit.h"
#include "support/PermissionsBind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::sys;

namespace {

// Creates any missing parent folders first, so callers can name nested paths. ASSERT_TRUE here
// returns only from this void helper, so the calling test carries on after a failed open.
void put(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(data);
}

QByteArray get(const QString& path)
{
    QFile f(path);
    // Returns a marker text instead of throwing, so a failed read shows up as a plain mismatch in
    // the expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs the step and returns the number of any platform::RuntimeError it throws. A return of 0
// means the step finished, and any other exception type passes through to the test.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::RuntimeError& e) {
        return e.number;
    }
    return 0;
}

}

TEST(SysFs, Wildcards)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The cases show that matching is case-sensitive ('a*' misses 'A.txt') and must reach the end
    // of the name ('*.txt' misses 'a.txt.bak'). They also show that '?' takes exactly one
    // character and that brackets match themselves rather than a set.
    const Case cases[] = {
        {"*", "a.txt", true},        {"*.txt", "a.txt", true},    {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},        {"a?c", "ac", false},        {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "xxaxxbxxc", false}, {"[ab].txt", "[ab].txt", true}, {"[ab].txt", "a.txt", false},
        {"a*", "A.txt", false},      {"??", "ab", true},          {"??", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match) << c.pattern << " " << c.name;
}

TEST(SysFs, ReadAndWriteWholeFiles)
{
    QTemporaryDir tmp;
    const QString f = tmp.filePath("data.bin");
    // The 70000 bytes are more than a 16-bit length can hold. They are filled with i*7 wrapped to
    // char, so neighbouring bytes differ and every byte value appears.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);

    fs::writeAll(f, bytes);
    EXPECT_EQ(fs::readAll(f), bytes);
    // A shorter content replaces a longer one completely.
    fs::writeAll(f, "abc");
    EXPECT_EQ(get(f), QByteArray("abc"));
    // An empty write leaves an empty file rather than failing.
    fs::writeAll(f, QByteArray());
    EXPECT_EQ(fs::readAll(f), QByteArray());

    // A named pipe with mode 0600 gives a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath("pipe")).constData(), 0600), 0);
    struct Case {
        QString path;
        int read;
        int write;
    };
    // Each case pairs the error number from readAll with the one from writeAll. A missing file
    // fails only the read, because writeAll creates it (checked below). A missing folder, the
    // folder itself, the pipe and an empty path fail both.
    const Case cases[] = {
        {tmp.filePath("missing.bin"), 53, 0},
        {tmp.filePath("no/such/dir/x.bin"), 76, 76},
        {tmp.path(), 75, 75},
        {tmp.filePath("pipe"), 75, 75}, // never read or replaced: it would block
        {QString(), 75, 75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { fs::readAll(c.path); }), c.read) << qPrintable(c.path);
        EXPECT_EQ(errorOf([&] { fs::writeAll(c.path, "x"); }), c.write) << qPrintable(c.path);
    }
    // The write in the missing-file case created this file.
    EXPECT_EQ(get(tmp.filePath("missing.bin")), QByteArray("x"));
    // The pipe is still there and still not a regular file, so writeAll did not replace it.
    EXPECT_TRUE(QFileInfo(tmp.filePath("pipe")).exists() && !QFileInfo(tmp.filePath("pipe")).isFile());
}

TEST(SysFs, PermissionDenied)
{
    const testsupport::OrdinaryUser user;
    if (!user.binds()) GTEST_SKIP() << user.whyNot();
    QTemporaryDir tmp;
    const QString f = tmp.filePath("locked.bin");
    put(f, "keep");
    // With every permission removed the read fails. With only owner read left, the write fails.
    // Both report 70, and the contents stay as they were.
    QFile::setPermissions(f, QFileDevice::Permissions());
    EXPECT_EQ(errorOf([&] { fs::readAll(f); }), 70);
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    EXPECT_EQ(errorOf([&] { fs::writeAll(f, "new"); }), 70);
    EXPECT_EQ(get(f), QByteArray("keep"));
}

TEST(SysFs, AWriteThatRunsOutOfRoomKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString f = tmp.filePath("data.bin");
    // Below and above Qt's 16 kB write buffer; written at once, or in pieces
    // as a streaming writer does.
    for (int size : {3000, 50000}) {
        // Each size runs twice. The first run sends the whole buffer as one piece and also tries
        // fs::writeAll; the second run sends it in 700-byte pieces.
        for (int piece : {size, 700}) {
            SCOPED_TRACE(QStringLiteral("%1 bytes in pieces of %2").arg(size).arg(piece).toStdString());
            put(f, "old");
            const QByteArray data(size, 'n');
            int error = 0;
            platform::sys::WriteStatus status = platform::sys::WriteStatus::Written;
            bool laterWrite = true;
            {
                // The limit is half the data size, so each write below is expected to run out of
                // room part-way. The limit ends at the closing brace, before the checks.
                testsupport::FileSizeLimit full(size / 2);
                if (piece == size) error = errorOf([&] { fs::writeAll(f, data); });
                platform::sys::FileReplacement out(f);
                for (int at = 0; at < size; at += piece) out.write(data.mid(at, piece));
                // commit reports DiskFull, and any write after that failed commit returns false.
                status = out.commit();
                laterWrite = out.write("x");
            }
            if (piece == size) {
                EXPECT_EQ(error, 61);
            }
            EXPECT_EQ(status, platform::sys::WriteStatus::DiskFull);
            EXPECT_EQ(get(f), QByteArray("old"));
            EXPECT_FALSE(laterWrite);
            // Only data.bin remains, so the failed replacement leaves no extra file behind;
            // QDir::Hidden also lists names that start with a dot.
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.bin"});

            // With room the same pieces make the whole file; one left
            // uncommitted changes nothing.
            {
                platform::sys::FileReplacement out(f);
                for (int at = 0; at < size; at += piece) ASSERT_TRUE(out.write(data.mid(at, piece)));
                EXPECT_EQ(out.commit(), platform::sys::WriteStatus::Written);
                // A second commit again reports Written, so commit may be called more than once
                // after it succeeds.
                EXPECT_EQ(out.commit(), platform::sys::WriteStatus::Written);
            }
            EXPECT_EQ(get(f), data);
            {
                // The object is destroyed without a commit, so its partial write is dropped and
                // the file keeps the full data.
                platform::sys::FileReplacement abandoned(f);
                ASSERT_TRUE(abandoned.write("partial"));
            }
            EXPECT_EQ(get(f), data);
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.bin"});
        }
    }
}

TEST(SysFs, NoWritingInPlaceWhereTheFolderTakesNoNewFile)
{
    const testsupport::OrdinaryUser user;
    if (!user.binds()) GTEST_SKIP() << user.whyNot();
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("locked"), f = folder + "/data.bin";
    put(f, "keep");
    // The file may be written, its folder takes no new one: a write in place
    // that failed half-way would destroy the file, so it is refused.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(errorOf([&] { fs::writeAll(f, "new"); }), 70);
    EXPECT_EQ(platform::sys::replaceFile(f, "new"), platform::sys::WriteStatus::NotCreated);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(get(f), QByteArray("keep"));
}

TEST(SysAppPaths, Join)
{
    // path() collapses the separators between parts into one slash and skips empty parts. It keeps
    // a leading slash on the first part, and a single part comes back unchanged.
    EXPECT_EQ(AppPaths::path("/data", "Pattern", "brick.bmp"), QLatin1String("/data/Pattern/brick.bmp"));
    EXPECT_EQ(AppPaths::path("/data/", "/Pattern/", "x"), QLatin1String("/data/Pattern/x"));
    EXPECT_EQ(AppPaths::path("", "a", "", "b"), QLatin1String("a/b"));
    EXPECT_EQ(AppPaths::path("/", "a"), QLatin1String("/a"));
    EXPECT_EQ(AppPaths::path(QStringLiteral("only")), QLatin1String("only"));
}

TEST(SysAppPaths, SeedingCopiesOnlyWhatIsMissing)
{
    QTemporaryDir src, dst;
    put(src.filePath("Default.pal"), "installed palette");
    put(src.filePath("Pattern/brick.bmp"), "brick");
    put(src.filePath("Pattern/wood.bmp"), "wood");
    put(src.filePath("Samples/deep/one.qrvl"), "sample");
    // The source wood.bmp is read-only, yet its copy must come out writable by the owner.
    QFile::setPermissions(src.filePath("Pattern/wood.bmp"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The user's own edits.
    put(dst.filePath("Default.pal"), "my palette");
    put(dst.filePath("Pattern/brick.bmp"), "my brick");
    put(dst.filePath("Pattern/mine.bmp"), "mine");

    // seedMissing copies every file the destination lacks, nested folders included, leaves
    // existing files alone and returns the count copied. Here it copies wood.bmp and
    // Samples/deep/one.qrvl, hence 2.
    EXPECT_EQ(AppPaths::seedMissing(src.path(), dst.path()), 2);
    EXPECT_EQ(get(dst.filePath("Default.pal")), QByteArray("my palette"));
    EXPECT_EQ(get(dst.filePath("Pattern/brick.bmp")), QByteArray("my brick"));
    EXPECT_EQ(get(dst.filePath("Pattern/mine.bmp")), QByteArray("mine"));
    EXPECT_EQ(get(dst.filePath("Pattern/wood.bmp")), QByteArray("wood"));
    EXPECT_EQ(get(dst.filePath("Samples/deep/one.qrvl")), QByteArray("sample"));
    EXPECT_TRUE(QFileInfo(dst.filePath("Pattern/wood.bmp")).permissions() & QFileDevice::WriteOwner)
        << "the user's copy is editable";
    // A second run finds nothing missing.
    EXPECT_EQ(AppPaths::seedMissing(src.path(), dst.path()), 0);
    // A source folder that does not exist copies nothing and returns 0.
    EXPECT_EQ(AppPaths::seedMissing(src.filePath("nowhere"), dst.path()), 0);
}

TEST(SysAppPaths, ProgramFolderFromEnvironmentIsSeeded)
{
    QTemporaryDir installed, user;
    put(installed.filePath("Palette/basic.pal"), "pal");
    const QByteArray oldProgram = qgetenv("QUORVEL_PROGRAM_DIR");
    const QByteArray oldData = qgetenv("QUORVEL_DATA_DIR");
    const QString folder = user.filePath("program");
    qputenv("QUORVEL_PROGRAM_DIR", QFile::encodeName(folder));
    qputenv("QUORVEL_DATA_DIR", QFile::encodeName(installed.path()));

    // The data-dir variable names the installed folder, and installedDataFolders lists it in
    // canonical form. programFolder returns the folder from the program-dir variable, created and
    // filled from the installed data.
    EXPECT_TRUE(AppPaths::installedDataFolders().contains(QFileInfo(installed.path()).canonicalFilePath()));
    EXPECT_EQ(AppPaths::programFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(get(folder + "/Palette/basic.pal"), QByteArray("pal"));

    qputenv("QUORVEL_PROGRAM_DIR", oldProgram);
    if (oldData.isNull())
        qunsetenv("QUORVEL_DATA_DIR");
    else
        qputenv("QUORVEL_DATA_DIR", oldData);
}

TEST(SysWorkFiles, PrivateFolderAndFiles)
{
    const QString folder = WorkFiles::tempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // tempFolder returns the same path on every call, owned by the effective user with mode 0700.
    EXPECT_EQ(WorkFiles::tempFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    QString first;
    {
        // Each TempFile creates its file when it is constructed, with a distinct name that ends in
        // the given suffix, even when the suffix carries '/../'.
        WorkFiles::TempFile a(".bmp"), b("/../x.bmp");
        ASSERT_TRUE(a.ok() && b.ok());
        first = a.path();
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(QFileInfo(a.path()).path(), folder);
        EXPECT_EQ(QFileInfo(b.path()).path(), folder) << "a suffix cannot leave the folder";
        EXPECT_TRUE(a.path().endsWith(".bmp"));
        EXPECT_TRUE(QFileInfo(a.path()).isFile());
    }
    // Leaving the scope destroys a and b, and that removes their files.
    EXPECT_FALSE(QFile::exists(first));
}
