#include "PelucanPlugin.h"

#include "DateTextBox.h"

PelucanPlugin::PelucanPlugin(QObject *parent) : QObject(parent) {}

QWidget *PelucanPlugin::createControl(const QString &className, QWidget *parent)
{
    // Class names are compared as the original platform compared them: without regard to case.
    if (className.compare(u"Pelucan.DateTextBox", Qt::CaseInsensitive) == 0)
        return new DateTextBox(parent);
    return nullptr;
}
