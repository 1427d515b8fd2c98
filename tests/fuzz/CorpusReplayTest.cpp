// Every file of every harness's corpus (the seeds, the inputs the fuzzer
// kept, and each past finding) fed once more to its harness, built with the
// ordinary compiler: a fault that was mended and comes back fails here.
#include "fuzz/Harnesses.h"

#include <QDir>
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

// A large corpus is replayed in parts that run side by side: with
// QUORVEL_CORPUS_PART=k/n only every n-th file from the k-th (1 to n) in
// name order is read. Without it, or with anything else, every file.
bool inThisPart(int index)
{
    const QList<QByteArray> part = qgetenv("QUORVEL_CORPUS_PART").split('/');
    if (part.size() != 2) return true;
    bool kOk = false, nOk = false;
    const int k = part[0].toInt(&kOk), n = part[1].toInt(&nOk);
    if (!kOk || !nOk || n < 1 || k < 1 || k > n) return true;
    return index % n == k - 1;
}

TEST_P(CorpusReplay, EveryFileReadsWithoutFault)
{
    const fuzz::Harness h = GetParam();
    int files = 0;
    const QDir corpus(corpusOf(h.name));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < names.size(); ++i) {
        if (!inThisPart(i)) continue;
        QFile f(corpus.filePath(names[i]));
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
