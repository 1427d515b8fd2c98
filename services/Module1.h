#pragma once
#include <QString>

namespace Module1 {

// Asks the desktop to open a web address or a document. Failures are silent;
// the result is always "".
QString OpenURL(const QString& target);

}
