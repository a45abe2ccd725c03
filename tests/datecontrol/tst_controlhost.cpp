// The host side: finding the library that serves a class by its metadata, creating controls by
// class name, and clear errors when no library serves the class.
#include "ControlHost.h"

#include <QPluginLoader>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestControlHost : public QObject
{
    Q_OBJECT

private slots:
    // Keep this slot first: Qt Test runs them in order of declaration, and a control created
    // earlier in the same process could leave the library loaded, which the isLoaded() check would
    // then report.
    void metadataReadWithoutLoading();
    void createsByClassName();
    void unknownClass();
    void emptyFolder();
    void foreignFilesAreSkipped();
    void contractByName();
};

void TestControlHost::metadataReadWithoutLoading()
{
    ControlHost host(QStringLiteral(KIVORA_PROGRAM_DIR));
    const QList<ControlHost::Library> libraries = host.libraries();
    QCOMPARE(libraries.size(), 1);
    const ControlHost::Library &pelucan = libraries.first();
    QCOMPARE(QFileInfo(pelucan.filePath).fileName(), QStringLiteral(PELUCAN_FILE_NAME));
    QCOMPARE(pelucan.classNames, QStringList{u"Pelucan.DateTextBox"_qs});
    QCOMPARE(pelucan.description, u"日付け入力"_qs);
    QCOMPARE(pelucan.version, u"1.0.0.1"_qs);
    // Loaders for one path share the load state, so this fresh loader would also see a load made
    // inside libraries().
    QVERIFY(!QPluginLoader(pelucan.filePath).isLoaded());
}

void TestControlHost::createsByClassName()
{
    ControlHost host(QStringLiteral(KIVORA_PROGRAM_DIR));
    QWidget parent;
    // The parent on the stack owns this control and deletes it at the end of the test; the second
    // control has no parent and needs the unique_ptr.
    QWidget *control = host.createControl(u"Pelucan.DateTextBox"_qs, &parent);
    QVERIFY2(control, qPrintable(host.errorString()));
    QCOMPARE(control->parentWidget(), &parent);
    QCOMPARE(host.errorString(), QString());
    QVERIFY(control->findChild<QWidget *>(u"TextYear"_qs));
    // Class names compare without regard to case.
    std::unique_ptr<QWidget> second(host.createControl(u"pelucan.datetextbox"_qs));
    QVERIFY(second);
}

void TestControlHost::unknownClass()
{
    ControlHost host(QStringLiteral(KIVORA_PROGRAM_DIR));
    QCOMPARE(host.createControl(u"Pelucan.CalendarBox"_qs), nullptr);
    QVERIFY(host.errorString().contains(u"Pelucan.CalendarBox"_qs));
    QVERIFY(host.errorString().contains(u"見つかりません"_qs));
}

void TestControlHost::emptyFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControlHost host(dir.path());
    QCOMPARE(host.libraries().size(), 0);
    QCOMPARE(host.createControl(u"Pelucan.DateTextBox"_qs), nullptr);
    // The suffix applies to both literals, so they join into one string before arg() replaces %1.
    // The folder appears with native separators, hence the conversion of the path.
    QCOMPARE(host.errorString(),
             u"コントロール「Pelucan.DateTextBox」を提供するライブラリがフォルダー「%1」に"
             u"見つかりません。"_qs.arg(QDir::toNativeSeparators(dir.path())));
}

void TestControlHost::foreignFilesAreSkipped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Files that look like libraries but are none, or are libraries but no control plugins.
    QFile fake(dir.filePath(u"libfake.so"_qs));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not a library");
    fake.close();
    // A genuine Qt plugin, but of another kind. Where the Qt installation has no such file, the
    // test goes on with the fake library alone.
    const QString platformPlugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqoffscreen.so"_qs;
    if (QFile::exists(platformPlugin))
        QVERIFY(QFile::copy(platformPlugin, dir.filePath(u"libqoffscreen.so"_qs)));
    ControlHost host(dir.path());
    QCOMPARE(host.libraries().size(), 0);
    QCOMPARE(host.createControl(u"Pelucan.DateTextBox"_qs), nullptr);
    QVERIFY(!host.errorString().isEmpty());
}

void TestControlHost::contractByName()
{
    ControlHost host(QStringLiteral(KIVORA_PROGRAM_DIR));
    std::unique_ptr<QWidget> control(host.createControl(u"Pelucan.DateTextBox"_qs));
    QVERIFY(control);
    QVERIFY(ControlHost::initProperties(control.get()));
    // The ids count against the reading order: the one ending in 3 is the year, 2 the month and 1
    // the day, as the reads by name of YearText and DayText confirm.
    QVERIFY(ControlHost::setPropertyById(control.get(), 0x68030003, u"2001"_qs));
    QVERIFY(ControlHost::setPropertyById(control.get(), 0x68030002, u"3"_qs));
    QVERIFY(ControlHost::setPropertyById(control.get(), 0x68030001, u"5"_qs));
    QCOMPARE(control->property("YearText").toString(), u"2001"_qs);
    QCOMPARE(ControlHost::propertyById(control.get(), 0x68030002).toString(), u"3"_qs);
    // An id that belongs to no property must be reported by the return value, not accepted in
    // silence.
    QVERIFY(!ControlHost::setPropertyById(control.get(), 0x12345678, 1));
    const QVariantMap bag = ControlHost::writeProperties(control.get());
    QCOMPARE(bag.value(u"DayText"_qs).toString(), u"5"_qs);
    std::unique_ptr<QWidget> copy(host.createControl(u"Pelucan.DateTextBox"_qs));
    QVERIFY(ControlHost::readProperties(copy.get(), bag));
    // DateValue is stored empty and read last: it empties the boxes.
    QCOMPARE(copy->property("YearText").toString(), QString());
    // Nothing in this test sets SelTextOnFocus, so true is what a control has when the host makes
    // no choice.
    QCOMPARE(copy->property("SelTextOnFocus").toBool(), true);
}

QTEST_MAIN(TestControlHost)
#include "tst_controlhost.moc"
