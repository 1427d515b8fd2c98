/*
 * Checks four system services: Shell::open, the 32-bit tick count, doEvents and waitForEvents
 * around the Qt event loop, and system colour translation. Shell::open is tested with an opener
 * hook that records each URL it would pass to the desktop and returns whether that call succeeds.
 * The tick count is tested under a replaceable clock. Each hook (opener, clock, yield) is set for
 * its test and reset to an empty function at the end, so later code gets the normal behaviour.
 */
#include "platform/sys/Shell.h"
#include "platform/sys/SysColors.h"
#include "platform/sys/Time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <climits>
#include <gtest/gtest.h>

using namespace platform::sys;

TEST(SysShell, OpensOnlyWebAddressesAndExistingFiles)
{
    QTemporaryDir tmp;
    {
        QFile f(tmp.filePath("doc.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QList<QUrl> opened;
    bool accept = true;
    Shell::setOpener([&](const QUrl& u) {
        opened.append(u);
        return accept;
    });

    struct Case {
        QString target;
        int code;
        QUrl url; // what reaches the desktop; empty when nothing may
    };
    const QUrl doc = QUrl::fromLocalFile(tmp.filePath("doc.pdf"));
    // Only http and https URLs with a host, and local paths or file URLs to existing regular
    // files, reach the opener. Other schemes give NoAssociation. A folder, an empty string, or
    // text with spaces or semicolons gives FileNotFound.
    const Case cases[] = {
        {"https://example.com/a?b=c", Shell::code::Success, QUrl("https://example.com/a?b=c")},
        {"HTTP://EXAMPLE.COM/", Shell::code::Success, QUrl("HTTP://EXAMPLE.COM/")},
        {tmp.filePath("doc.pdf"), Shell::code::Success, doc},
        {doc.toString(), Shell::code::Success, doc},
        {tmp.filePath("none.pdf"), Shell::code::FileNotFound, {}},
        {QUrl::fromLocalFile(tmp.filePath("none.pdf")).toString(), Shell::code::FileNotFound, {}},
        {tmp.path(), Shell::code::FileNotFound, {}},
        {"ftp://example.com/x", Shell::code::NoAssociation, {}},
        {"mailto:someone@example.com", Shell::code::NoAssociation, {}},
        {"javascript:alert(1)", Shell::code::NoAssociation, {}},
        {"http:nohost", Shell::code::NoAssociation, {}},
        {"https://exa mple.com/; rm -rf ~", Shell::code::FileNotFound, {}},
        {"doc.pdf; xdg-open /etc/passwd", Shell::code::FileNotFound, {}},
        {"", Shell::code::FileNotFound, {}},
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(Shell::open(c.target), c.code) << qPrintable(c.target);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << qPrintable(c.target);
        } else {
            ASSERT_EQ(opened.size(), 1) << qPrintable(c.target);
            EXPECT_EQ(opened[0], c.url);
        }
    }
    // When the opener reports failure, open returns NoAssociation even for an address it accepts.
    accept = false;
    EXPECT_EQ(Shell::open("https://example.com"), Shell::code::NoAssociation);
    Shell::setOpener({});
}

TEST(SysTime, TickCountWrapsAsSigned32Bits)
{
    struct Case {
        qint64 ms;
        int tick;
    };
    // tickCount keeps the low 32 bits of the clock's milliseconds as a signed int. INT_MAX + 1
    // becomes INT_MIN, 2^32 + 5 becomes 5, and -1 stays -1.
    const Case cases[] = {
        {0, 0}, {123, 123}, {qint64(INT_MAX), INT_MAX}, {qint64(INT_MAX) + 1, INT_MIN}, {(qint64(1) << 32) + 5, 5}, {-1, -1},
    };
    for (const Case& c : cases) {
        setClock([&] { return c.ms; });
        EXPECT_EQ(tickCount(), c.tick) << c.ms;
    }
    setClock({});
    const int a = tickCount();
    const int b = tickCount();
    EXPECT_GE(b - a, 0);
}

TEST(SysTime, DoEventsRunsTheYieldHook)
{
    bool delivered = false;
    int yields = 0;
    // While a yield hook is set, doEvents calls it once and processes no events. The zero-delay
    // timer therefore fires only after the hook is cleared.
    setYieldHook([&] { ++yields; });
    QTimer::singleShot(0, [&] { delivered = true; });
    doEvents();
    EXPECT_EQ(yields, 1);
    EXPECT_FALSE(delivered) << "the hook replaces the event processing";
    setYieldHook({});
    doEvents();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(yields, 1);
}

TEST(SysTime, WaitForEventsWakesOnAnEvent)
{
    bool delivered = false;
    QTimer::singleShot(30, [&] { delivered = true; });
    QElapsedTimer t;
    t.start();
    while (!delivered && t.elapsed() < 60000) waitForEvents(60000);
    EXPECT_TRUE(delivered);
    EXPECT_LT(t.elapsed(), 30000) << "an arriving event ends the wait";
    // With nothing arriving, the wait ends by itself.
    waitForEvents(20);
    // A negative timeout is accepted and must return as well.
    waitForEvents(-1);
}

TEST(SysColors, Translate)
{
    struct Case {
        int in;
        int out;
    };
    // translateColor passes 0x00BBGGRR values through unchanged and maps 0x80000000 plus an index
    // up to 30 to a fixed colour. It returns -1 for index 31, for -1 itself, and for a value with
    // its top byte set.
    const Case cases[] = {
        {0x00000000, 0x00000000},
        {0x00C0FFEE, 0x00C0FFEE},
        {int(0x80000000u + 15), 0x00C8D0D4}, // button face (212, 208, 200)
        {int(0x80000000u + 16), 0x00808080},
        {int(0x80000000u + 21), 0x00404040},
        {int(0x80000000u + 2), 0x006A240A},  // caption (10, 36, 106)
        {int(0x80000000u + 5), 0x00FFFFFF},
        {int(0x80000000u + 8), 0x00000000},
        {int(0x80000000u + 30), 0x00C8D0D4},
        {int(0x80000000u + 31), -1},
        {-1, -1},
        {0x01000000, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(translateColor(c.in), c.out) << std::hex << c.in;

    // toQColor reads red from the low byte, resolves system colours first, and gives an invalid
    // QColor for -1. fromQColor works the other way and maps an invalid colour to -1.
    EXPECT_EQ(toQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(toQColor(int(0x80000000u + 16)), QColor(128, 128, 128));
    EXPECT_FALSE(toQColor(-1).isValid());
    EXPECT_EQ(fromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211);
    EXPECT_EQ(fromQColor(QColor()), -1);
    EXPECT_EQ(kTwipsPerPixel * kDpi, 1440);
}
