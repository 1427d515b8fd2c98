#pragma once
// Helpers shared by the test suites.
#include <QString>

#include <functional>

namespace testsupport {

// Sets the process-wide services (fonts, scripted dialogs, a progress that
// shows no window, ...) that tests rely on.
void installTestEnvironment();

// Path of a file in tests/data.
QString dataPath(const QString& name);

// The number of the runtime error the call raises, 0 when it raises none.
int errorOf(const std::function<void()>& f);

}
