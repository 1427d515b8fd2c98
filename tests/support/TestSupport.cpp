#include "support/TestSupport.h"

namespace testsupport {

void installTestEnvironment()
{
}

QString dataPath(const QString& name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + name;
}

}
