#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Closes every message box the control shows while it lives: a timer finds the active modal
// widget, records its title, text, icon and buttons, and presses OK.
class ModalCatcher : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
        int icon = -1;
        int buttons = 0;
    };

    explicit ModalCatcher(QObject *parent = nullptr);
    QList<Box> boxes;
    // "title|text" of every box, for compact comparisons.
    QStringList summary() const;

private:
    void look();
    QTimer m_timer;
};
