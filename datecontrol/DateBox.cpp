#include "DateBox.h"

#include "BoxLengthValidator.h"
#include "DateTextBox.h"
#include "KeyCodes.h"
#include "OleColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>

namespace {

QWidget *deepestFocusProxy(QWidget *widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

} // namespace

DateBox::DateBox(DateTextBox *owner, const QString &name)
    : QLineEdit(owner), m_owner(owner), m_validator(new BoxLengthValidator(this)),
      m_foreColor(OleColor::WindowText), m_backColor(OleColor::WindowBackground)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    // Text reaches a box by typing or by pasting, not by dropping.
    setAcceptDrops(false);
    setValidator(m_validator);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_validator->setPreviousLength(text.size()); });
    applyColors();
}

void DateBox::setTextUnchecked(const QString &text)
{
    m_validator->setPreviousLength(text.size());
    setText(text);
}

void DateBox::setLengthLimit(int limit)
{
    m_validator->setLimit(limit);
}

void DateBox::setForeColorValue(quint32 value)
{
    m_foreColor = value;
    applyColors();
}

void DateBox::setBackColorValue(quint32 value)
{
    m_backColor = value;
    applyColors();
}

void DateBox::applyColors()
{
    // Active and inactive only: a disabled box still greys its text the usual way.
    QPalette p = palette();
    const QPalette app = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, OleColor::toColor(m_foreColor, app));
        p.setColor(group, QPalette::Base, OleColor::toColor(m_backColor, app));
    }
    setPalette(p);
}

QWidget *DateBox::tabTarget(bool next) const
{
    // The same walk along the focus chain that Qt makes for Tab and Shift+Tab.
    QWidget *top = window();
    const Qt::FocusPolicy flag =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
            ? Qt::TabFocus
            : Qt::StrongFocus;
    QWidget *from = const_cast<DateBox *>(this);
    QWidget *chosen = from;
    for (QWidget *test = from->nextInFocusChain(); test && test != from;
         test = test->nextInFocusChain()) {
        QWidget *proxy = test->focusProxy() ? deepestFocusProxy(test) : nullptr;
        const bool canTakeFocus =
            ((proxy ? proxy->focusPolicy() : test->focusPolicy()) & flag) == flag;
        const bool composite =
            proxy && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy));
        if (canTakeFocus && !composite && test->window() == top && test->isVisibleTo(top) &&
            test->isEnabled() && from != proxy) {
            chosen = test;
            if (next)
                break;
        }
    }
    if (chosen == from)
        return nullptr;
    return deepestFocusProxy(chosen);
}

bool DateBox::event(QEvent *event)
{
    // Only the user's Tab is asked about: Qt also moves the focus on when a focused box is
    // disabled or hidden by the host, and that runs no check.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool next =
                key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
            if (!m_owner->allowFocusLeave(this, tabTarget(next))) {
                key->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from a message box or another window is no entry into the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (m_owner->m_selTextOnFocus) {
        setSelection(0, int(text().size()));
        return;
    }
    // Qt selects the text of a line edit tabbed into; without the flag the caret is only placed.
    if (hasSelectedText())
        deselect();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    QPointer<DateBox> self(this);
    short keyCode = KeyCodes::keyCode(event);
    short shift = KeyCodes::shiftBits(event);
    const bool special = keyCode == 27 || keyCode == 8 || shift == 2 || shift == 4;
    m_owner->m_specialKeyDown = special;
    bool keyCancelled = false;
    if (special) {
        emit m_owner->KeyDown(keyCode, shift);
        if (!self)
            return;
        keyCancelled = keyCode == 0;
    }

    const int ch = KeyCodes::character(event);
    if (ch < 0) {
        // No character: the key goes on to the box's own editing (arrows, Home, End, Delete)
        // unless the host cancelled it. Its text is dropped so nothing can slip into the box.
        if (keyCancelled) {
            event->accept();
            return;
        }
        QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                       event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&bare);
        event->setAccepted(bare.isAccepted());
        return;
    }

    const QChar typed = KeyCodes::asciiDigit(QChar(char16_t(ch)));
    if (!isDigit(typed) && !m_owner->m_specialKeyDown) {
        // Discarded. Enter still reaches the window, as it would reach a default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->ignore();
        else
            event->accept();
        return;
    }
    short keyascii = short(typed.unicode());
    const short offered = keyascii;
    emit m_owner->KeyPress(keyascii);
    if (!self)
        return;
    if (keyascii == 0) {
        event->accept();
        return;
    }
    if (keyascii == offered && typed.unicode() == ch) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The host (or the full-width digit rule) changed the character: the box takes the new one.
    typeCharacter(QChar(char16_t(ushort(keyascii))));
    event->accept();
}

void DateBox::typeCharacter(QChar ch)
{
    if (isReadOnly())
        return;
    if (ch.unicode() == 8)
        backspace();
    else if (ch.unicode() >= 32)
        insert(QString(ch));
}

void DateBox::keyReleaseEvent(QKeyEvent *event)
{
    if (m_owner->m_specialKeyDown) {
        short keyCode = KeyCodes::keyCode(event);
        short shift = KeyCodes::shiftBits(event);
        QPointer<DateBox> self(this);
        emit m_owner->KeyUp(keyCode, shift);
        if (!self)
            return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void DateBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Characters an input method commits pass the same filter as typed ones.
    QPointer<DateBox> self(this);
    QString kept;
    for (const QChar raw : event->commitString()) {
        const QChar ch = KeyCodes::asciiDigit(raw);
        if (!isDigit(ch) && !m_owner->m_specialKeyDown)
            continue;
        short keyascii = short(ch.unicode());
        emit m_owner->KeyPress(keyascii);
        if (!self)
            return;
        if (keyascii >= 32)
            kept += QChar(char16_t(ushort(keyascii)));
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    m_afterDoubleClick = false;
    m_owner->raiseMouse(QEvent::MouseButtonPress, event);
    QLineEdit::mousePressEvent(event);
}

void DateBox::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<DateBox> self(this);
    QLineEdit::mouseReleaseEvent(event);
    m_owner->raiseMouse(QEvent::MouseButtonRelease, event);
    if (!self)
        return;
    const bool click = !m_afterDoubleClick && rect().contains(event->position().toPoint());
    m_afterDoubleClick = false;
    if (click)
        emit m_owner->Click();
}

void DateBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    m_afterDoubleClick = true;
    emit m_owner->DblClick();
}

void DateBox::mouseMoveEvent(QMouseEvent *event)
{
    m_owner->raiseMouse(QEvent::MouseMove, event);
    QLineEdit::mouseMoveEvent(event);
}
