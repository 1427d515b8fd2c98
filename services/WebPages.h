#pragma once
// Opening web addresses and documents with the desktop's own handler.
#include <QString>

namespace WebPages {

// Asks the desktop to open a web address or a document. Failures are silent;
// the result is always "".
QString OpenURL(const QString& target);

}
