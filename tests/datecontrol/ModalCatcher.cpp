/*
 * Answers modal message boxes from a 10 ms timer, which still fires while the code that opened the
 * box waits in the box's own event loop.
 */
#include "ModalCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

ModalCatcher::ModalCatcher(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::look);
    m_timer.start(10);
}

QStringList ModalCatcher::summary() const
{
    QStringList list;
    for (const Box &box : boxes)
        list << box.title + u'|' + box.text;
    return list;
}

void ModalCatcher::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    boxes.append({box->windowTitle(), box->text(), int(box->icon()), int(box->standardButtons())});
    // A box without an OK button is rejected instead, so its caller is released too.
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
