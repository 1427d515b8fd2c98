// The shortcuts that keep record text fast must give what the long way
// gives: whole numbers read without the number reader, whole singles written
// without the general format, parentheses matched eight characters at a
// time, and clean texts given back without a copy.
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The error number a call raises, or none.
std::optional<int> errorOf(const std::function<void()>& f)
{
    // With nullopt meaning no error, a RuntimeError numbered 0 still counts as raised, and
    // EXPECT_TRUE on the result checks only that some error happened.
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number;
    }
    return std::nullopt;
}

// The token reader as plainly as it can be written.
void referenceToken(QStringView& text, QStringView& name, QStringView& value)
{
    // Removes only U+0020 from either end.
    const auto trim = [](QStringView s) {
        while (!s.isEmpty() && s.front() == u' ') s = s.sliced(1);
        while (!s.isEmpty() && s.back() == u' ') s.chop(1);
        return s;
    };
    // The name runs up to the first '('. A text with none is taken whole as the name, with an
    // empty value and nothing left.
    const qsizetype p = text.indexOf(u'(');
    if (p < 0) {
        name = trim(text);
        value = QStringView();
        text = QStringView();
        return;
    }
    // Depth starts at 1 just past '('. The loop stops at the matching ')' or at the end, so an
    // unclosed item takes everything after '(' as its value. In "A(b(c)d) E" it stops at index 7,
    // giving name "A", value "b(c)d" and rest "E".
    qsizetype i = p + 1;
    for (int depth = 1; i < text.size(); ++i) {
        if (text[i] == u'(') ++depth;
        if (text[i] == u')' && --depth == 0) break;
    }
    name = trim(text.first(p));
    value = trim(text.sliced(p + 1, i - p - 1));
    // The bounds check covers a ')' that is the last character and an item that is never closed,
    // where i equals the size.
    text = i + 1 < text.size() ? trim(text.sliced(i + 1)) : QStringView();
}

QString randomText(QRandomGenerator& random, int length, QStringView alphabet)
{
    QString s;
    // Characters are drawn uniformly from alphabet, with repeats.
    for (int i = 0; i < length; ++i) s += alphabet[random.bounded(int(alphabet.size()))];
    return s;
}

} // namespace

TEST(RecordShortcuts, PointNumbersReadAsTheNumberReaderReadsThem)
{
    // Each text as X, Y and P of a one-point record, against the long way.
    const char* const texts[] = {"0",        "-0",       "+7",        "007",        "123456789", "-123456789",
                                 "1234567890", "16777216", "16777217", "-16777219", "2.5",       "3.5",
                                 "-2.5",     "1e3",      "1,5",       "255",        "256",       "-1",
                                 "6",        "2.6",      "--1",       "1-",         "",          "x",
                                 "99999999999", "&H10"};
    using namespace platform::rt;
    for (const char* t : texts) {
        const QString text = QString::fromLatin1(t);
        std::optional<int> x, type;
        // Expected values go through csng of the raw text, so the shortcut must match the single
        // reader on every text, including "16777217", which a single cannot hold exactly.
        const auto xError = errorOf([&] { x = clng(double(csng(text))); });
        const auto typeError = errorOf([&] { type = toByte(cint(double(csng(text)))); });
        PathShape a, b;
        // X and P of a one-point record must raise what the long way raises, and their values are
        // compared only when it succeeded.
        EXPECT_EQ(errorOf([&] { a.SetSerialization(QStringLiteral("NumPoints(1) X(%1)").arg(text)); }), xError) << t;
        if (x) {
            EXPECT_EQ(a.X(1), float(*x)) << t;
        }
        EXPECT_EQ(errorOf([&] { b.SetSerialization(QStringLiteral("NumPoints(1) P(%1)").arg(text)); }), typeError) << t;
        if (type) {
            EXPECT_EQ(b.TypePoint(1), *type) << t;
        }
    }
}

TEST(RecordShortcuts, StyleValuesReadAsTheNumberReaderReadsThem)
{
    // Pairs a record item with a check on the shape it produces.
    struct Case {
        const char* item;
        std::function<bool(const PathShape&)> holds;
    };
    const Case cases[] = {
        {"DrawWidth(+3)", [](const PathShape& p) { return p.DrawWidth() == 3; }},
        {"DrawWidth(2.5)", [](const PathShape& p) { return p.DrawWidth() == 2; }},
        {"ForeColor(-1)", [](const PathShape& p) { return p.ForeColor() == -1; }},
        {"FillColor(16777215)", [](const PathShape& p) { return p.FillColor() == 0xFFFFFF; }},
        {"Weight(700)", [](const PathShape& p) { return p.Weight() == 700; }},
        {"Shade(True)", [](const PathShape& p) { return p.Shade(); }},
        {"Shade(true)", [](const PathShape& p) { return p.Shade(); }},
        {"Shade(1)", [](const PathShape& p) { return p.Shade(); }},
        {"ObjLock(False)", [](const PathShape& p) { return !p.ObjLock(); }},
        {"Angle(45)", [](const PathShape& p) { return p.Angle() == 45.0f; }},
        {"Angle(-0.5)", [](const PathShape& p) { return p.Angle() == -0.5f; }},
        {"Transformation(2 0 0 0 3 0 -4 5 1 )",
         [](const PathShape& p) { return p.Matrix().M11 == 2 && p.Matrix().M22 == 3 && p.Matrix().M13 == -4 && p.Matrix().M23 == 5; }},
        {"Transformation(1,5 0 0 0 +2 0 0 0 1 )", [](const PathShape& p) { return p.Matrix().M11 == 1.5f && p.Matrix().M22 == 2; }},
    };
    for (const Case& c : cases) {
        PathShape p;
        p.SetSerialization(QString::fromLatin1(c.item));
        EXPECT_TRUE(c.holds(p)) << c.item;
    }
    // Each bad item must raise some error; which number is not checked.
    for (const char* bad : {"DrawWidth(40000)", "DrawWidth(x)", "Shade(maybe)", "ForeColor(99999999999)"}) {
        PathShape p;
        EXPECT_TRUE(errorOf([&] { p.SetSerialization(QString::fromLatin1(bad)); })) << bad;
    }
}

TEST(RecordShortcuts, SinglesAreWrittenAsTheGeneralFormatWritesThem)
{
    const float values[] = {0.0f, -0.0f, 1, -1, 7, 9999999, -9999999, 10000000, 16777216, 0.5f, -12.5f, 1e-6f,
                            123456.7f, 3.0e9f, -45, 100};
    for (float v : values) {
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        // M13 takes the seventh word, so the expected text is the identity with v written by the
        // general format in that place, and a blank before ')'.
        m.M13 = v;
        // The C locale is used, so the expected text has a decimal point and never a comma.
        const QString general = platform::rt::generalFormat(v, platform::rt::NumberKind::Single, platform::Locale::c());
        EXPECT_EQ(RecordTokens::WriteMatrixText(m), QStringLiteral("Transformation(1 0 0 0 1 0 %1 0 1 )").arg(general)) << v;
    }
}

TEST(RecordShortcuts, TokensSplitAsThePlainReaderSplitsThem)
{
    // Random texts of parentheses, letters and blanks, short and long enough
    // for the eight-character scan and its depth shortcut.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 3000; ++round) {
        // The first 2000 rounds use texts shorter than 40 characters, and the rest use texts up to
        // 399.
        const int length = round < 2000 ? random.bounded(40) : random.bounded(400);
        // Odd rounds lean towards '(' and so often leave items unclosed; even rounds add ')', X,
        // \r and \n, which the trimming leaves in place because it removes only blanks.
        const QString text = randomText(random, length, round % 2 ? u"((()ab " : u"(()))a X\r\n");
        QStringView a(text), b(text), an, av, bn, bv;
        // For up to 50 tokens, name, value and remaining text must agree after each step, so both
        // readers consume the text the same way.
        for (int step = 0; step < 50 && !a.isEmpty(); ++step) {
            RecordTokens::ParseToken(a, an, av);
            referenceToken(b, bn, bv);
            ASSERT_EQ(an, bn) << qPrintable(text);
            ASSERT_EQ(av, bv) << qPrintable(text);
            ASSERT_EQ(a, b) << qPrintable(text);
        }
    }
}

TEST(RecordShortcuts, CleaningCopiesOnlyATextThatNeedsIt)
{
    const QString clean = QString(300, u'a') + QStringLiteral("é€~");
    // 300 letters plus é, € and ~ need no cleaning, so the result must share the same data rather
    // than copy it.
    EXPECT_TRUE(RecordTokens::SanitizeText(clean).isSharedWith(clean));
    // A control character anywhere, also where eight-character blocks meet.
    for (int at : {0, 1, 7, 8, 9, 15, 16, 63, 64, 299, 300, 302}) {
        for (char16_t c : {u'\t', u'\r', u'\x01', u'\x1f', u'\x7f'}) {
            QString dirty = clean;
            dirty[at] = QChar(c);
            QString expected = dirty;
            // The control character is expected to become one blank in its place, with every other
            // character unchanged.
            expected[at] = u' ';
            EXPECT_EQ(RecordTokens::SanitizeText(dirty), expected) << at;
        }
    }
    QString edge = clean;
    edge[5] = QChar(u'\x20');
    edge[6] = QChar(u'\x80');
    edge[7] = QChar(u'\0');
    // A blank, U+0080 and NUL are expected to pass through unchanged.
    EXPECT_EQ(RecordTokens::SanitizeText(edge), edge);
}

TEST(RecordShortcuts, ClosingParenthesesFoundAsAPlainCountFindsThem)
{
    // Texts dense with parentheses and sparse ones, scanned from any start
    // with any depth (none, deep, even below none), and piece by piece with
    // the depth carried over, against counting one character at a time.
    const auto plain = [](QStringView text, qsizetype from, qsizetype& depth) {
        // Starts at from (a negative from counts as 0) with depth carried in and out, and returns
        // where a ')' brings depth to 0, or text.size() if that never happens. Starting at -1,
        // "(()" climbs to 1 and matches at index 2.
        for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i) {
            if (text[i] == u'(') ++depth;
            if (text[i] == u')' && --depth == 0) return i;
        }
        return text.size();
    };
    QRandomGenerator random(20261215);
    for (int round = 0; round < 4000; ++round) {
        const int length = random.bounded(round < 2000 ? 48 : 600);
        const QString text = randomText(random, length, round % 3 == 0 ? u"((()ab " : round % 3 == 1 ? u"()" : u"abcdefgh ()");
        // from may be up to length + 1, past the end, where both sides must return text.size().
        const qsizetype from = random.bounded(length + 2);
        // One round in seven starts at a depth from -3 to 0, otherwise one in eleven starts from 5
        // to 39999, and the rest start from 1 to 11.
        const qsizetype start = round % 7 == 0 ? random.bounded(-3, 1) : round % 11 == 0 ? random.bounded(5, 40000) : random.bounded(1, 12);
        qsizetype a = start, b = start;
        ASSERT_EQ(RecordTokens::FindClosing(text, from, a), plain(text, from, b)) << qPrintable(text) << " " << from << " " << start;
        ASSERT_EQ(a, b) << qPrintable(text);
        // Piece by piece.
        qsizetype depth = start, expectedDepth = start, at = 0;
        const qsizetype expected = plain(text, 0, expectedDepth);
        qsizetype found = text.size();
        while (at < text.size()) {
            const qsizetype piece = std::min<qsizetype>(random.bounded(1, 40), text.size() - at);
            const qsizetype close = RecordTokens::FindClosing(QStringView(text).sliced(at, piece), 0, depth);
            if (close < piece) {
                found = at + close;
                break;
            }
            at += piece;
        }
        // Piecewise scanning must find the same closing index as one whole scan and leave the same
        // final depth.
        ASSERT_EQ(found, expected) << qPrintable(text);
        ASSERT_EQ(depth, expectedDepth) << qPrintable(text);
    }
}
