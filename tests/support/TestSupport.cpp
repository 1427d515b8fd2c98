#include "support/TestSupport.h"

#include "platform/text/Fonts.h"

namespace testsupport {

void installTestEnvironment()
{
    platform::text::installFonts();
}

QString dataPath(const QString& name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + name;
}

}
