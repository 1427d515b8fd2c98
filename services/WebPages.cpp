/*
 * Hands the target to the desktop shell and returns an empty string.
 */
#include "services/WebPages.h"

#include "platform/sys/Shell.h"

namespace WebPages {

QString OpenURL(const QString& target)
{
    platform::sys::Shell::open(target);
    return QString();
}

}
