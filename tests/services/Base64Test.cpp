/*
 * Tests the Base64 service: laid-out encoding, lenient decoding, decode errors, and conversion
 * between files and text. Expected encodings come from Qt's own codec through laidOut. Decode
 * errors surface as RuntimeError with a number, a source and a description. The file functions
 * report each failure with a single information box, captured by ScriptedPrompter, whose title is
 * the operation name followed by the path.
 */
#include "services/Base64.h"

#include "platform/Runtime.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::RuntimeError;
using platform::testing::ScriptedPrompter;

namespace {

QByteArray sample(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    // Since 37 is odd, i·37+11 modulo 256 takes 256 distinct values over the first 256 indices,
    // giving a byte pattern that differs from one position to the next.
    for (int i = 0; i < n; ++i) b[i] = char((i * 37 + 11) & 0xFF);
    return b;
}

// The expected layout, built from Qt's own codec: lines of 72, CR LF after
// each full line.
QString laidOut(const QByteArray& data)
{
    const QString plain = QString::fromLatin1(data.toBase64());
    QString out;
    for (qsizetype i = 0; i < plain.size(); i += 72) {
        out += plain.mid(i, 72);
        // CR LF follows only a complete 72-character line, including a final one that exactly
        // fills 72. For example, 54 bytes give 72 characters plus CR LF, 74 in all.
        if (i + 72 <= plain.size()) out += QLatin1String("\r\n");
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}

TEST(Base64, EncodeLayout)
{
    struct Case {
        int bytes;
        int fullLines;      // lines of 72 followed by CR LF
        int tailChars;      // characters after the last CR LF
        int padding;        // "=" at the end of the data
    };
    // n bytes give 4·ceil(n/3) characters. 53 bytes make 18 groups, 72 characters, which is one
    // full line with no tail, and 53 mod 3 = 2 gives one '='. 55 bytes make 76 characters, a line
    // plus a tail of 4, and 55 mod 3 = 1 gives two '='.
    const Case cases[] = {
        {0, 0, 0, 0},   {1, 0, 4, 2},   {2, 0, 4, 1},  {3, 0, 4, 0},   {53, 1, 0, 1},
        {54, 1, 0, 0},  {55, 1, 4, 2},  {107, 2, 0, 1}, {108, 2, 0, 0}, {109, 2, 4, 2},
    };
    for (const Case& c : cases) {
        const QByteArray data = sample(c.bytes);
        const QString text = Base64::EncodeBase64(data);
        EXPECT_EQ(text, laidOut(data)) << c.bytes;
        EXPECT_EQ(text.size(), c.fullLines * 74 + c.tailChars) << c.bytes;
        EXPECT_EQ(text.count(QLatin1String("\r\n")), c.fullLines) << c.bytes;
        for (int l = 0; l < c.fullLines; ++l) EXPECT_EQ(text.mid(l * 74 + 72, 2), QLatin1String("\r\n")) << c.bytes;
        // Line breaks are stripped first so that '=' is counted only in the data.
        const QString data64 = QString(text).remove(QLatin1String("\r\n"));
        EXPECT_EQ(data64.count(u'='), c.padding) << c.bytes;
        EXPECT_TRUE(data64.isEmpty() || data64.endsWith(QString(c.padding, u'='))) << c.bytes;
    }
    // The three small cases exactly.
    EXPECT_EQ(Base64::EncodeBase64("A"), QLatin1String("QQ=="));
    EXPECT_EQ(Base64::EncodeBase64("AB"), QLatin1String("QUI="));
    EXPECT_EQ(Base64::EncodeBase64("ABC"), QLatin1String("QUJD"));
}

TEST(Base64, RoundTripsEveryByteValue)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    // Three lengths, one for each padding count.
    for (int cut : {0, 1, 2}) {
        // Lengths 256, 255 and 254 leave remainders of 1, 0 and 2 when divided by 3, giving two,
        // no and one '=' respectively.
        const QByteArray data = all.left(256 - cut);
        const QString text = Base64::EncodeBase64(data);
        EXPECT_EQ(Base64::DecodeBase64(text), data) << cut;
        // Qt's decoder, run on the text without line breaks, must agree as well.
        EXPECT_EQ(QByteArray::fromBase64(QString(text).remove(QLatin1String("\r\n")).toLatin1()), data) << cut;
    }
}

TEST(Base64, Decode)
{
    struct Case {
        const char* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"QQ==", QByteArray("A")},
        {"Q Q\r\n= =", QByteArray("A")},           // CR LF and blanks anywhere are passed over
        {"\r\nQQ\r\n==\r\n ", QByteArray("A")},
        {"QUI=", QByteArray("AB")},
        {"QUJD", QByteArray("ABC")},
        {"QQ=\t", QByteArray("A\0", 2)},             // the tab counts, as value 0
        {"QQ==QUJD", QByteArray("A\0\0A", 4)},       // "==" anywhere drops two bytes from the end
        {"?!@#", QByteArray(3, '\0')},               // outside the alphabet: 0, no complaint
    };
    for (const Case& c : cases) EXPECT_EQ(Base64::DecodeBase64(QString::fromLatin1(c.text)), c.bytes) << c.text;
    EXPECT_EQ(Base64::DecodeBase64(QStringLiteral("\u20AC\u20AC\u20AC\u20ACQUJD")), QByteArray("\0\0\0ABC", 6))
        << "characters above 255 count as 0";
}

TEST(Base64, DecodeErrors)
{
    struct Case {
        const char* text;
        int number;
    };
    // The first three cases have a character count that is not a multiple of four; the tab in
    // "QQ==\t" counts as a fifth character. Empty text, or text that is only line breaks and
    // blanks, gives a different number, 9.
    const Case cases[] = {
        {"QUJ", int(0x80040000)}, {"QQ==\t", int(0x80040000)}, {"QQ===", int(0x80040000)},
        {"", 9},                  {"\r\n  \r\n", 9},
    };
    for (const Case& c : cases) {
        try {
            Base64::DecodeBase64(QString::fromLatin1(c.text));
            // Reaching this line means the decode did not throw.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, c.number) << c.text;
            EXPECT_EQ(e.source, QLatin1String("MyDecode")) << c.text;
            // The description is checked only for the invalid-Base64 number; the text for 9 is
            // left open.
            if (c.number != 9) {
                EXPECT_EQ(e.description, QLatin1String("Input string is not valid Base64.")) << c.text;
            }
        }
    }
    // The hexadecimal error number seen as a signed int.
    EXPECT_EQ(int(0x80040000), -2147221504);
}

TEST(Base64, FileToBase64)
{
    QTemporaryDir dir;
    const QByteArray data = sample(200);
    writeFile(dir.filePath("pic.bmp"), data);
    writeFile(dir.filePath("empty.bmp"), QByteArray());

    ScriptedPrompter prompter;
    EXPECT_EQ(Base64::FileToBase64(dir.filePath("pic.bmp")), Base64::EncodeBase64(data));
    // A successful read shows no box.
    EXPECT_TRUE(prompter.requests.isEmpty());

    // Each failure: one information box titled "OpenFile:" and the path, and "".
    for (const char* name : {"missing.bmp", "empty.bmp", ""}) {
        const QString path = name[0] ? dir.filePath(name) : dir.path(); // "" stands for the folder itself
        prompter.requests.clear();
        // Queues the OK that closes the failure box.
        prompter.answer(platform::mb::OK);
        EXPECT_EQ(Base64::FileToBase64(path), QString()) << name;
        ASSERT_EQ(prompter.requests.size(), 1) << name;
        EXPECT_EQ(prompter.requests[0].title, QLatin1String("OpenFile:") + path);
        EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly | platform::mb::Information);
        EXPECT_FALSE(prompter.requests[0].text.isEmpty());
    }
    // Requests are cleared at each pass, so only the last failure's box remains.
    EXPECT_EQ(prompter.requests.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.bmp"))) << "a missing file is not created";
}

TEST(Base64, Base64ToFile)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QByteArray data = sample(300);
    const QString path = dir.filePath("out.dat");

    // Over a longer file: exactly the decoded bytes remain.
    writeFile(path, sample(1000));
    // The 1000-byte file is replaced by the 300 decoded bytes, so the check also proves that the
    // tail is truncated.
    EXPECT_TRUE(Base64::Base64ToFile(path, Base64::EncodeBase64(data)));
    EXPECT_EQ(readFile(path), data);
    EXPECT_TRUE(prompter.requests.isEmpty());

    struct Case {
        const char* text;
        const char* message;
    };
    const Case bad[] = {
        {"QUJ", "Input string is not valid Base64."},
        {"\r\n \r\n  ", nullptr},
    };
    for (const Case& c : bad) {
        // Each bad text is tried on an existing file and on a file that does not exist yet.
        for (const QString& target : {path, dir.filePath("new.dat")}) {
            prompter.requests.clear();
            prompter.answer(platform::mb::OK);
            EXPECT_FALSE(Base64::Base64ToFile(target, QString::fromLatin1(c.text)));
            ASSERT_EQ(prompter.requests.size(), 1);
            EXPECT_EQ(prompter.requests[0].title, QLatin1String("SaveFile:") + target);
            EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly | platform::mb::Information);
            if (c.message) {
                EXPECT_EQ(prompter.requests[0].text, QLatin1String(c.message));
            }
        }
        // A text that does not decode touches no file.
        EXPECT_EQ(readFile(path), data) << c.text;
        EXPECT_FALSE(QFile::exists(dir.filePath("new.dat"))) << c.text;
    }

    // A folder that does not exist.
    prompter.requests.clear();
    prompter.answer(platform::mb::OK);
    const QString lost = dir.filePath("no/such/folder/x.dat");
    EXPECT_FALSE(Base64::Base64ToFile(lost, QStringLiteral("QUJD")));
    ASSERT_EQ(prompter.requests.size(), 1);
    // A missing folder reports "Path not found" in the box.
    EXPECT_EQ(prompter.requests[0].text, QLatin1String("Path not found"));
}
