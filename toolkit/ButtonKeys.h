#pragma once

#include <QObject>

// Enter and Return press the button that has the focus, on every window of the program, as
// desktop users expect (Qt does so only inside dialogs). Space keeps working as Qt has it.
class ButtonKeys : public QObject
{
    Q_OBJECT

public:
    // Installs the behaviour once for the whole application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
