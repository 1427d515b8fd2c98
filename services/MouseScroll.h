#pragma once
// Mouse-wheel steps over a hooked window reach its owner as one plain mouse
// move at the cursor (no buttons, no keys); the step's direction waits in a
// table until the owner reads it, usually from inside that mouse move.
#include <QWidget>

namespace MouseScroll {

// Hooks the window's wheel. The table gains an entry each time; a window
// hooked again keeps the one wheel hook and the one direction of its first entry.
void HookWheel(QWidget* hWnd);
// Gives the window its wheel back; nothing for a window never hooked.
void UnhookWheel(QWidget* hWnd);
// +1 after a step away from the user, -1 after a step toward the user, 0
// when no step came since the last read or the window was never hooked.
// Reading clears the direction.
short ReadWheel(QWidget* hWnd);
// The 1-based number of the first entry holding the window, 0 when none.
int FindWheelWindow(QWidget* hWnd);
// The number of entries in the table.
int WheelCount();

}
