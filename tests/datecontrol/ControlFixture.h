#pragma once

#include <QString>

class QObject;
class QWidget;

// Loads the built Pelucan plugin from the program folder by its path and creates controls by
// class name, exactly as a host does: nothing of the plugin is linked or included.
class ControlFixture
{
public:
    static QString pluginPath();
    // The plugin's root object, or nullptr with the loader's error in error.
    static QObject *factory(QString *error = nullptr);
    static QWidget *create(QWidget *parent = nullptr,
                           const QString &className = QStringLiteral("Pelucan.DateTextBox"));
    // A control placed for the first time (initProperties called).
    static QWidget *createNew(QWidget *parent = nullptr);
    static void invoke(QWidget *control, const char *method);
};
