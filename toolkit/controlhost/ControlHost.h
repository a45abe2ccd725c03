#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QWidget;

// Hosts embeddable controls by class name. The control libraries are Qt plugins in the program
// folder; their metadata names the classes they serve and is read without loading them. Only
// the library that serves the requested class is loaded, and from then on the host speaks to
// the control through Qt's meta-object system alone: it neither links against the library nor
// includes its headers.
class ControlHost
{
public:
    static constexpr const char *FactoryIid = "jp.kivora.ControlFactory/1.0";

    struct Library
    {
        QString filePath;
        QStringList classNames;
        QString description;
        QString version;
    };

    // folder: where the libraries lie; empty means the program folder.
    explicit ControlHost(const QString &folder = QString());

    QString folder() const { return m_folder; }

    // Every control library in the folder, from metadata only.
    QList<Library> libraries() const;

    // A new control of the class, or nullptr with errorString() saying why in Japanese.
    // The control is in its state before settings: call initProperties or readProperties next.
    QWidget *createControl(const QString &className, QWidget *parent = nullptr);
    QString errorString() const { return m_error; }

    // The control's contract, called by name.
    static bool initProperties(QWidget *control);
    static bool readProperties(QWidget *control, const QVariantMap &bag);
    static QVariantMap writeProperties(const QWidget *control);
    static QString dispatchName(const QWidget *control, int dispId);
    static QVariant propertyById(const QWidget *control, int dispId);
    static bool setPropertyById(QWidget *control, int dispId, const QVariant &value);

private:
    QString m_folder;
    QString m_error;
};
