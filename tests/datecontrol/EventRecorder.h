#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// Connects to a control's signals by their names, as a host without the control's header does,
// and writes each event with its arguments into a log ("KeyDown(8,0)", "KeyPress(55)").
// Hooks let a test act as a host handler that changes the by-reference arguments.
class EventRecorder : public QObject
{
    Q_OBJECT
public:
    explicit EventRecorder(QObject *control);

    QStringList events;  // key, click and mouse button events, in order
    QStringList changes; // propertyChanged names, in order
    int moves = 0;       // MouseMove events

    std::function<void(short &)> onKeyPress;
    std::function<void(short &, short &)> onKeyDown;

    void clear();

public slots:
    void propertyChanged(const QString &name);
    void click();
    void dblClick();
    void keyPress(short &keyascii);
    void keyDown(short &keyCode, short &shift);
    void keyUp(short &keyCode, short &shift);
    void mouseDown(short &button, short &shift, float &x, float &y);
    void mouseMove(short &button, short &shift, float &x, float &y);
    void mouseUp(short &button, short &shift, float &x, float &y);

public:
    bool connected = false;
};
