#pragma once

#include <QApplication>

// The program's application object. A failure that a handler let escape is caught here, at
// the edge of Qt's event loop, and shown through the error path instead of ending the program.
// Screens guard their own handlers; this is the last net beneath them.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
