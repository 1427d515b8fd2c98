#pragma once
// Helpers shared by the test suites.
#include <QString>

namespace testsupport {

// Sets the process-wide services (fonts, scripted dialogs, ...) that tests rely on.
void installTestEnvironment();

// Path of a file in tests/data.
QString dataPath(const QString& name);

}
