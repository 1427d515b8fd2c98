#include "platform/rt/Conversions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform::rt;

namespace {

// The process runs under a locale whose decimal mark is a comma, as the
// toolkit sets it from a user's environment at start. The locale is built
// from a definition of its numbers alone, so that no installed locale is
// needed.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept first: TearDown puts it back however SetUp ends.
        hadLocPath_ = qEnvironmentVariableIsSet("LOCPATH");
        oldLocPath_ = qgetenv("LOCPATH");
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        ASSERT_TRUE(dir_.isValid());
        if (localedef.isEmpty()) GTEST_SKIP() << "no localedef to build a locale with (Debian's libc-bin brings it)";
        QFile def(dir_.filePath(QStringLiteral("comma.def")));
        ASSERT_TRUE(def.open(QIODevice::WriteOnly));
        def.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n");
        def.close();
        QProcess p;
        p.start(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), def.fileName(), dir_.filePath(QStringLiteral("comma"))});
        p.waitForFinished();
        const std::string said = p.readAllStandardError().trimmed().toStdString();
        qputenv("LOCPATH", QFile::encodeName(dir_.path()));
        before_ = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "comma"))
            GTEST_SKIP() << "the locale built by localedef did not load; localedef needs the character maps of "
                            "Debian's locales (bash scripts/setup.sh test installs it). It said: "
                         << said;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5") << "the locale is in force";
    }
    void TearDown() override
    {
        if (!before_.empty()) std::setlocale(LC_NUMERIC, before_.c_str());
        if (hadLocPath_)
            qputenv("LOCPATH", oldLocPath_);
        else
            qunsetenv("LOCPATH");
    }

private:
    QTemporaryDir dir_;
    std::string before_;
    bool hadLocPath_ = false;
    QByteArray oldLocPath_;
};

} // namespace

TEST_F(CommaLocale, NumbersReadAndWriteWithAPoint)
{
    // Reading: record text and Val.
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("1.5")), 1.5);
    EXPECT_FLOAT_EQ(csng(QStringLiteral("-0.7071068")), -0.7071068f);
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("2.5E-3")), 0.0025);
    EXPECT_DOUBLE_EQ(val(QStringLiteral(" 12.75 px")), 12.75);
    // Writing: what a record or a caption shows.
    EXPECT_EQ(generalFormat(0.7071068, NumberKind::Single), QStringLiteral("0.7071068"));
    EXPECT_EQ(generalFormat(1.25e-7, NumberKind::Double), QStringLiteral("1.25E-07"));
    EXPECT_EQ(str(0.25), QStringLiteral(" .25"));
    EXPECT_EQ(format(1.5, QStringLiteral("0.00")), QStringLiteral("1.50"));
    // A value written reads back as itself.
    EXPECT_FLOAT_EQ(csng(generalFormat(-123.4567, NumberKind::Single)), -123.4567f);
}
