#include "SendKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

void SendKeys(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTimer::singleShot(0, qApp, [key, modifiers] {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        if (QWidget *now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, modifiers);
            QApplication::sendEvent(now, &release);
        }
    });
}
