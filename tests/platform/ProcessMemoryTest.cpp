// A process whose control group allows it less memory than the machine has
// holds its pictures to what it may use, not to the machine's memory: a
// picture it could not hold is refused in plain words before its pixels are
// allocated.
#include "platform/Runtime.h"
#include "platform/imaging/Imaging.h"
#include "platform/sys/Memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Reads the control group's limit from a folder of the test's own while it lives.
class ControlGroup {
public:
    explicit ControlGroup(const QString& folder) { sys::testing::setControlGroupRoot(folder); }
    ~ControlGroup() { sys::testing::setControlGroupRoot(QString()); }
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;
};

} // namespace

TEST(ProcessMemory, APictureBeyondWhatALimitedProcessHoldsIsRefused)
{
    constexpr std::int64_t limit = std::int64_t(3) << 29; // 1.5 GB
    if (sys::physicalMemoryBytes() <= limit) GTEST_SKIP() << "the machine itself has no more than the limit";

    // 15000 x 15000 pixels take 900 MB at 4 bytes a pixel: more than the
    // half of 1.5 GB that pictures may take, less than what the program shows.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("scan.png"));
    {
        QImage page(15000, 15000, QImage::Format_Mono);
        page.fill(1);
        ASSERT_TRUE(page.save(picture, "PNG"));
    }
    // The limit as either version of control groups gives it.
    for (const char* file : {"memory.max", "memory/memory.limit_in_bytes"}) {
        SCOPED_TRACE(file);
        QTemporaryDir group;
        const QString at = group.filePath(QString::fromLatin1(file));
        QDir().mkpath(QFileInfo(at).path());
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(limit) + '\n');
        f.close();

        const ControlGroup limited(group.path());
        EXPECT_EQ(sys::physicalMemoryBytes(), limit);
        try {
            imaging::loadOnBackground(picture);
            ADD_FAILURE() << "the picture was loaded";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.description,
                      QStringLiteral("The picture ") + picture +
                          QStringLiteral(" (15000 x 15000 pixels) is larger than this computer's memory allows."));
        }
    }
}
