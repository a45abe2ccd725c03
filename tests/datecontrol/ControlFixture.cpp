#include "ControlFixture.h"

#include <QPluginLoader>
#include <QWidget>

QString ControlFixture::pluginPath()
{
    return QStringLiteral(KIVORA_PROGRAM_DIR "/" PELUCAN_FILE_NAME);
}

QObject *ControlFixture::factory(QString *error)
{
    QPluginLoader loader(pluginPath());
    QObject *root = loader.instance();
    if (!root && error)
        *error = loader.errorString();
    return root;
}

QWidget *ControlFixture::create(QWidget *parent, const QString &className)
{
    QObject *root = factory();
    if (!root)
        return nullptr;
    QWidget *control = nullptr;
    QMetaObject::invokeMethod(root, "createControl", Qt::DirectConnection,
                              Q_RETURN_ARG(QWidget *, control), Q_ARG(QString, className),
                              Q_ARG(QWidget *, parent));
    return control;
}

QWidget *ControlFixture::createNew(QWidget *parent)
{
    QWidget *control = create(parent);
    if (control)
        invoke(control, "initProperties");
    return control;
}

void ControlFixture::invoke(QWidget *control, const char *method)
{
    QMetaObject::invokeMethod(control, method, Qt::DirectConnection);
}
