/*
 * Hands the target to the desktop's opener and ignores its result.
 */
#include "services/Module1.h"

#include "platform/sys/Shell.h"

namespace Module1 {

QString OpenURL(const QString& target)
{
    platform::sys::Shell::open(target);
    return QString();
}

}
