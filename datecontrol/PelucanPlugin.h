#pragma once

#include <QObject>

class QWidget;

// The library's root object. A host reads the metadata (the class names it serves) before
// loading, then creates controls by class name through createControl.
class PelucanPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "jp.kivora.ControlFactory/1.0" FILE "Pelucan.json")
public:
    explicit PelucanPlugin(QObject *parent = nullptr);

    // A new control for a class this library serves, nullptr for any other name. The control
    // comes back before its settings are applied: the host calls initProperties or
    // readProperties next.
    Q_INVOKABLE QWidget *createControl(const QString &className, QWidget *parent);
};
