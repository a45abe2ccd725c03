#pragma once

#include <QChar>

class QKeyEvent;

// The host sees keys as the original platform numbered them: virtual-key codes (Escape 27,
// Backspace 8, Ctrl 17, letters their capital's code), modifier bits Shift 1, Ctrl 2, Alt 4 and
// the 16-bit character a key stroke types (Ctrl+V types 22). One Qt key event stands for the
// key-down and the character together; these functions split it the way the host expects.
namespace KeyCodes {

// The virtual-key code of the key, on the Japanese 106/109-key layout; 0 for a key without one.
short keyCode(const QKeyEvent *event);

// The modifier bits as they stand while the key is down (press) or once it is up (release):
// pressing Ctrl gives 2, releasing it gives 0.
short shiftBits(const QKeyEvent *event);

// The character the stroke types, or -1 when it types none (arrows, Delete, Alt combinations).
int character(const QKeyEvent *event);

// Full-width digits from an input method count as the digits they stand for.
QChar asciiDigit(QChar ch);

} // namespace KeyCodes
