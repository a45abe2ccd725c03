#include "ControlHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QWidget>

ControlHost::ControlHost(const QString &folder)
    : m_folder(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
{}

QList<ControlHost::Library> ControlHost::libraries() const
{
    QList<Library> found;
    const QDir dir(m_folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!QLibrary::isLibrary(file.fileName()))
            continue;
        // metaData() reads the plugin's embedded JSON without loading the library.
        const QPluginLoader loader(file.absoluteFilePath());
        const QJsonObject meta = loader.metaData();
        if (meta.value(QLatin1StringView("IID")).toString() != QLatin1StringView(FactoryIid))
            continue;
        const QJsonObject own = meta.value(QLatin1StringView("MetaData")).toObject();
        Library library;
        library.filePath = file.absoluteFilePath();
        for (const QJsonValue &name : own.value(QLatin1StringView("classNames")).toArray())
            library.classNames << name.toString();
        library.description = own.value(QLatin1StringView("description")).toString();
        library.version = own.value(QLatin1StringView("version")).toString();
        found << library;
    }
    return found;
}

QWidget *ControlHost::createControl(const QString &className, QWidget *parent)
{
    m_error.clear();
    QString libraryPath;
    for (const Library &library : libraries()) {
        if (library.classNames.contains(className, Qt::CaseInsensitive)) {
            libraryPath = library.filePath;
            break;
        }
    }
    if (libraryPath.isEmpty()) {
        m_error = QStringLiteral("コントロール「%1」を提供するライブラリがフォルダー「%2」に"
                                 "見つかりません。")
                      .arg(className, QDir::toNativeSeparators(m_folder));
        return nullptr;
    }
    // The loader is not kept: the library stays loaded for the life of the program, since its
    // controls may live as long.
    QPluginLoader loader(libraryPath);
    QObject *factory = loader.instance();
    if (!factory) {
        m_error = QStringLiteral("コントロールのライブラリ「%1」を読み込めません。\n%2")
                      .arg(QDir::toNativeSeparators(libraryPath), loader.errorString());
        return nullptr;
    }
    QWidget *control = nullptr;
    const bool invoked = QMetaObject::invokeMethod(
        factory, "createControl", Qt::DirectConnection, Q_RETURN_ARG(QWidget *, control),
        Q_ARG(QString, className), Q_ARG(QWidget *, parent));
    if (!invoked || !control) {
        m_error = QStringLiteral("ライブラリ「%1」はコントロール「%2」を作成できませんでした。")
                      .arg(QDir::toNativeSeparators(libraryPath), className);
        return nullptr;
    }
    return control;
}

bool ControlHost::initProperties(QWidget *control)
{
    return control && QMetaObject::invokeMethod(control, "initProperties", Qt::DirectConnection);
}

bool ControlHost::readProperties(QWidget *control, const QVariantMap &bag)
{
    return control && QMetaObject::invokeMethod(control, "readProperties", Qt::DirectConnection,
                                                Q_ARG(QVariantMap, bag));
}

QVariantMap ControlHost::writeProperties(const QWidget *control)
{
    QVariantMap bag;
    if (control)
        QMetaObject::invokeMethod(const_cast<QWidget *>(control), "writeProperties",
                                  Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, bag));
    return bag;
}

QString ControlHost::dispatchName(const QWidget *control, int dispId)
{
    QString name;
    if (control)
        QMetaObject::invokeMethod(const_cast<QWidget *>(control), "dispatchName",
                                  Qt::DirectConnection, Q_RETURN_ARG(QString, name),
                                  Q_ARG(int, dispId));
    return name;
}

QVariant ControlHost::propertyById(const QWidget *control, int dispId)
{
    const QString name = dispatchName(control, dispId);
    if (name.isEmpty())
        return {};
    return control->property(name.toLatin1().constData());
}

bool ControlHost::setPropertyById(QWidget *control, int dispId, const QVariant &value)
{
    const QString name = dispatchName(control, dispId);
    if (name.isEmpty())
        return false;
    return control->setProperty(name.toLatin1().constData(), value);
}
