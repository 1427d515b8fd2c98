/*
 * Translates Qt key events into the numbers the program's key handlers compare: Windows
 * virtual-key codes, the 1/2/4 Shift/Ctrl/Alt mask and the typed character code. virtualKeyCode
 * settles the keys whose code depends on the keypad modifier and hands every other key to
 * plainCode. keyAscii answers a few control keys itself and otherwise works from the event's text.
 */
#include "platform/ui/KeyCodes.h"

#include "platform/rt/Cp1252.h"

namespace platform {

namespace {

// Keys whose code depends only on the key (US layout for the punctuation,
// shifted characters on the key that types them).
short plainCode(int key)
{
    // A shifted symbol reports the code of the key that types it on a US layout, so Key_At gives
    // '2' (50) and Key_Colon the same 186 as the semicolon.
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Select: return 41;
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Sleep: return 95;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: break;
    }
    // Qt's letter keys run in alphabetical order from Key_A, so Key_C gives 'C', 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return short(key - Qt::Key_A + 'A');
    // Function keys are consecutive from 112: Key_F5 gives 112 + 4 = 116, Key_F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return short(112 + key - Qt::Key_F1);
    return 0;
}

}

short virtualKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's digit keys equal their characters, so a main-row 7 gives 55; with the keypad modifier
    // it gives 96 + 7 = 103. Digits are settled here because plainCode has no keypad case.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return short(keypad ? 96 + key - Qt::Key_0 : key);
    switch (key) {
    // One Qt key is either a keypad operator or a main-row key: the asterisk off the keypad is
    // Shift+8, and the plus sign shares 187 with the equals key.
    case Qt::Key_Asterisk: return keypad ? 106 : '8';
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: return plainCode(key);
    }
}

short virtualKeyCode(const QKeyEvent& event)
{
    return virtualKeyCode(event.key(), event.modifiers());
}

// Each modifier adds its own bit, so Ctrl+Shift gives 3 and Ctrl+Alt 6; other modifiers add
// nothing.
short shiftState(Qt::KeyboardModifiers modifiers)
{
    short s = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        s |= 1;
    if (modifiers.testFlag(Qt::ControlModifier))
        s |= 2;
    if (modifiers.testFlag(Qt::AltModifier))
        s |= 4;
    return s;
}

short keyAscii(const QKeyEvent& event)
{
    const int key = event.key();
    // Ctrl with a letter types a control character counted from 1, whatever text the event
    // carries: Ctrl+A gives 1, Ctrl+C gives 3.
    if (event.modifiers().testFlag(Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return short(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    const QChar c = text.at(0);
    // Only the first character counts; a control character, or one outside Windows-1252, types
    // nothing.
    if (c.unicode() < 32 || !cp1252::contains(c))
        return 0;
    return short(cp1252::asc(c));
}

}
