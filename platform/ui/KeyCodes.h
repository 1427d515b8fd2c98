#pragma once
// Windows virtual-key codes for Qt key events, as the program's key handlers
// compare them (46 Delete, 37-40 arrows, 65-90 letters, ...).
#include <QKeyEvent>

namespace platform {

// The virtual-key code of a key event; 0 for a key that has none.
short virtualKeyCode(const QKeyEvent& event);
short virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The toolkit's Shift argument: 1 Shift + 2 Ctrl + 4 Alt.
short shiftState(Qt::KeyboardModifiers modifiers);

// The character code a key press types (KeyPress's KeyAscii): printable
// characters in the Windows-1252 code page, Ctrl+letter as 1-26, Enter 13,
// Backspace 8, Escape 27, Tab 9; 0 when the key types nothing.
short keyAscii(const QKeyEvent& event);

}
