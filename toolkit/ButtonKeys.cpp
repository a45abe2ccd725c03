#include "ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

void ButtonKeys::install()
{
    static ButtonKeys *keys = nullptr;
    if (keys || !qApp)
        return;
    keys = new ButtonKeys(qApp);
    qApp->installEventFilter(keys);
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    if (key->isAutoRepeat())
        return true; // a held key presses once
    button->click();
    return true;
}
