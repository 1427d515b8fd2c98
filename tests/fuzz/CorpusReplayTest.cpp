// Every file of every harness's corpus (the seeds, the inputs the fuzzer
// kept, and each past finding) fed once more to its harness, built with the
// ordinary compiler: a fault that was mended and comes back fails here.
#include "fuzz/Harnesses.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class CorpusReplay : public ::testing::TestWithParam<fuzz::Harness> {
protected:
    static void SetUpTestSuite() { fuzz::Prepare(); }
};

QString corpusOf(const char* harness)
{
    return QStringLiteral(QUORVEL_FUZZ_CORPUS "/") + QLatin1String(harness);
}

TEST_P(CorpusReplay, EveryFileReadsWithoutFault)
{
    const fuzz::Harness h = GetParam();
    int files = 0;
    QDirIterator it(corpusOf(h.name), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(qPrintable(f.fileName()));
        EXPECT_EQ(h.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
        ++files;
    }
    EXPECT_GT(files, 0) << "no corpus for " << h.name;
}

// The seeds as today's writers make them, so a writer's change is fuzzed too.
TEST_P(CorpusReplay, TodaysSeedsReadWithoutFault)
{
    const fuzz::Harness h = GetParam();
    const auto seeds = fuzz::Seeds(QLatin1String(h.name));
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(h.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, CorpusReplay, ::testing::ValuesIn(fuzz::All()),
                         [](const ::testing::TestParamInfo<fuzz::Harness>& info) { return std::string(info.param.name); });

}
