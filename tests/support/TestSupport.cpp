#include "support/TestSupport.h"

#include "platform/sys/Memory.h"

#include "platform/rt/RuntimeError.h"
#include "platform/testing/ScriptedProgress.h"
#include "platform/text/Fonts.h"
#include "platform/wmf/Player.h"

namespace testsupport {

void installTestEnvironment()
{
    platform::text::installFonts();
    platform::wmf::installVectorCodec();
    // Long exports and prints pump no events behind a test's back: a test
    // that wants the real progress window installs it itself.
    static platform::testing::ScriptedProgress quietProgress;
}

QString dataPath(const QString& name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + name;
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number;
    }
    return 0;
}

MachineMemory::MachineMemory(std::int64_t bytes)
{
    platform::sys::testing::setPhysicalMemoryBytes(bytes);
}

MachineMemory::~MachineMemory()
{
    platform::sys::testing::setPhysicalMemoryBytes(0);
}

}
