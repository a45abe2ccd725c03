#include "KeyCodes.h"

#include <QKeyEvent>

namespace KeyCodes {

namespace {

short modifierKeyBit(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return 1;
    case Qt::Key_Control:
        return 2;
    case Qt::Key_Alt:
        return 4;
    default:
        return 0;
    }
}

} // namespace

short keyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers().testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return short(96 + key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            return 13;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return short(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return short(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return short(112 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Henkan:
        return 28;
    case Qt::Key_Muhenkan:
        return 29;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    // Shifted digits are the digit keys themselves on the Japanese layout.
    case Qt::Key_Exclam:
        return 49;
    case Qt::Key_QuoteDbl:
        return 50;
    case Qt::Key_NumberSign:
        return 51;
    case Qt::Key_Dollar:
        return 52;
    case Qt::Key_Percent:
        return 53;
    case Qt::Key_Ampersand:
        return 54;
    case Qt::Key_Apostrophe:
        return 55;
    case Qt::Key_ParenLeft:
        return 56;
    case Qt::Key_ParenRight:
        return 57;
    case Qt::Key_Colon:
    case Qt::Key_Asterisk:
        return 186;
    case Qt::Key_Semicolon:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Equal:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_At:
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_AsciiCircum:
    case Qt::Key_AsciiTilde:
        return 222;
    case Qt::Key_Underscore:
        return 226;
    default:
        return 0;
    }
}

short shiftBits(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    short bits = 0;
    if (mods.testFlag(Qt::ShiftModifier))
        bits |= 1;
    if (mods.testFlag(Qt::ControlModifier))
        bits |= 2;
    if (mods.testFlag(Qt::AltModifier))
        bits |= 4;
    // Platforms disagree on whether a modifier key's own event carries its bit; the host was
    // promised the state while the key is down, and the state after it is up.
    const short own = modifierKeyBit(event->key());
    if (event->type() == QEvent::KeyRelease)
        bits &= short(~own);
    else
        bits |= own;
    return bits;
}

int character(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    switch (key) {
    case Qt::Key_Backspace:
        return ctrl ? 127 : 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? 10 : 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return -1;
    default:
        break;
    }
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        switch (key) {
        case Qt::Key_BracketLeft:
            return 27;
        case Qt::Key_Backslash:
            return 28;
        case Qt::Key_BracketRight:
            return 29;
        default:
            return -1;
        }
    }
    // Alt combinations go to menus and mnemonics, never into the box.
    if (alt && !ctrl)
        return -1;
    const QString text = event->text();
    if (text.size() != 1)
        return -1;
    const QChar ch = text.at(0);
    if (ch.unicode() < 32 && key != Qt::Key_Space)
        return -1;
    return ch.unicode();
}

QChar asciiDigit(QChar ch)
{
    if (ch.unicode() >= 0xFF10 && ch.unicode() <= 0xFF19)
        return QChar(u'0' + (ch.unicode() - 0xFF10));
    return ch;
}

} // namespace KeyCodes
