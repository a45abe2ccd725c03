#include "EventRecorder.h"

EventRecorder::EventRecorder(QObject *control) : QObject(control)
{
    const std::pair<const char *, const char *> pairs[] = {
        {SIGNAL(propertyChanged(QString)), SLOT(propertyChanged(QString))},
        {SIGNAL(Click()), SLOT(click())},
        {SIGNAL(DblClick()), SLOT(dblClick())},
        {SIGNAL(KeyPress(short &)), SLOT(keyPress(short &))},
        {SIGNAL(KeyDown(short &, short &)), SLOT(keyDown(short &, short &))},
        {SIGNAL(KeyUp(short &, short &)), SLOT(keyUp(short &, short &))},
        {SIGNAL(MouseDown(short &, short &, float &, float &)),
         SLOT(mouseDown(short &, short &, float &, float &))},
        {SIGNAL(MouseMove(short &, short &, float &, float &)),
         SLOT(mouseMove(short &, short &, float &, float &))},
        {SIGNAL(MouseUp(short &, short &, float &, float &)),
         SLOT(mouseUp(short &, short &, float &, float &))},
    };
    connected = true;
    for (const auto &[signal, slot] : pairs)
        connected = QObject::connect(control, signal, this, slot) && connected;
}

void EventRecorder::clear()
{
    events.clear();
    changes.clear();
    moves = 0;
}

void EventRecorder::propertyChanged(const QString &name)
{
    changes << name;
}

void EventRecorder::click()
{
    events << QStringLiteral("Click");
}

void EventRecorder::dblClick()
{
    events << QStringLiteral("DblClick");
}

void EventRecorder::keyPress(short &keyascii)
{
    events << QStringLiteral("KeyPress(%1)").arg(keyascii);
    if (onKeyPress)
        onKeyPress(keyascii);
}

void EventRecorder::keyDown(short &keyCode, short &shift)
{
    events << QStringLiteral("KeyDown(%1,%2)").arg(keyCode).arg(shift);
    if (onKeyDown)
        onKeyDown(keyCode, shift);
}

void EventRecorder::keyUp(short &keyCode, short &shift)
{
    events << QStringLiteral("KeyUp(%1,%2)").arg(keyCode).arg(shift);
}

void EventRecorder::mouseDown(short &button, short &shift, float &x, float &y)
{
    events << QStringLiteral("MouseDown(%1,%2,%3,%4)").arg(button).arg(shift).arg(x).arg(y);
}

void EventRecorder::mouseMove(short &, short &, float &, float &)
{
    ++moves;
}

void EventRecorder::mouseUp(short &button, short &shift, float &x, float &y)
{
    events << QStringLiteral("MouseUp(%1,%2,%3,%4)").arg(button).arg(shift).arg(x).arg(y);
}
