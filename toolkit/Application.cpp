#include "Application.h"

#include "ButtonKeys.h"
#include "ErrorPath.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    ButtonKeys::install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorPath::reportCurrent();
        return false;
    }
}
