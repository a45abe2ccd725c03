#include "App.h"
#include "Connection.h"
#include "Module1.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "frmSplash.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The splash screen in the program's own process: its texts, and the start-up going on when
// the user closes the splash early.
class tst_Splash : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void earlyCloseKeepsStartUp_data();
    void earlyCloseKeepsStartUp();
    void endWhileWaitingForALockedBook();

private:
    static bool makeProgramFolder(const QTemporaryDir &temp, const QByteArray &locationText);
};

// A program folder with the location text and a company whose note A1 fell due yesterday.
bool tst_Splash::makeProgramFolder(const QTemporaryDir &temp, const QByteArray &locationText)
{
    QFile location(temp.filePath(QStringLiteral("Kivorada.sys")));
    if (!temp.isValid() || !location.open(QIODevice::WriteOnly) ||
        location.write(locationText) != locationText.size())
        return false;
    location.close();
    Connection c;
    c.createFile(temp.filePath(QStringLiteral("dbKivora.mdb")));
    Schema::create(c);
    c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TKDate, TCond) VALUES ('A1', ?, '1')"),
           {QDate::currentDate().addDays(-1).toString(Qt::ISODate)});
    return true;
}

void tst_Splash::texts()
{
    frmSplash splash;
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("lbversion"))->text(),
             QStringLiteral("Version 1.0.5"));
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("lblCompanyProduct"))->text(),
             QStringLiteral("起動処理中！しばらくお待ちください。"));
    QVERIFY(splash.findChild<QLabel *>(QStringLiteral("Label1"))->text().isEmpty());
    QVERIFY(!splash.findChild<QLabel *>(QStringLiteral("imgLogo"))->pixmap().isNull());
    QVERIFY(splash.findChild<QFrame *>(QStringLiteral("Frame1")));
}

void tst_Splash::earlyCloseKeepsStartUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("left open") << "none";
    QTest::newRow("key press") << "key";
    QTest::newRow("click on the frame") << "click";
}

void tst_Splash::earlyCloseKeepsStartUp()
{
    QFETCH(QString, how);

    // An empty first item in the location file: a message box while the splash is up, and
    // the database of the working folder.
    QTemporaryDir temp;
    QVERIFY(makeProgramFolder(temp, "\r\n"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp.path()));
    App::setPath(temp.path());

    ScreenRegistry &screens = ScreenRegistry::instance();
    QList<int> ends;
    screens.resetEnded();
    screens.setEndHandler([&ends](int code) { ends.append(code); });
    Screens::registerAll();

    ScriptedDialogs dialogs;
    bool hiddenByUser = false;
    dialogs.onMessage = [&](const MessageBoxRequest &) {
        auto *splash = screens.screenAs<frmSplash>(QStringLiteral("frmSplash"));
        if (!splash || how == QLatin1String("none"))
            return;
        if (how == QLatin1String("key"))
            QTest::keyClick(splash, Qt::Key_Space);
        else
            QTest::mouseClick(splash->findChild<QFrame *>(QStringLiteral("Frame1")),
                              Qt::LeftButton);
        hiddenByUser = !splash->isVisible();
    };

    QPointer<QWidget> splash = screens.show(QStringLiteral("frmSplash"));
    QTRY_VERIFY(screens.isLoaded(QStringLiteral("FrmMain")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("ファイルが見つかりません。"));
    QCOMPARE(hiddenByUser, how != QLatin1String("none"));
    QVERIFY(splash.isNull());
    QVERIFY(screens.screen(QStringLiteral("FrmMain"))->isVisible());
    QVERIFY(ends.isEmpty());
    {
        Connection c;
        c.open(QString());
        QSqlQuery q = c.exec(QStringLiteral("SELECT TCond FROM SiteTbl WHERE TNo = 'A1'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2"));
    }

    screens.endProgram();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screens.setEndHandler({});
    App::setPath(QString());
    Module1::GDirPath.clear();
    QDir::setCurrent(previous);
}

// Another program holds the book: the splash says so with 再試行 and 終了; 終了 ends the
// program without a message and without touching the book.
void tst_Splash::endWhileWaitingForALockedBook()
{
    QTemporaryDir temp;
    QVERIFY(makeProgramFolder(temp, "App.Path\r\n"));
    App::setPath(temp.path());
    Connection other;
    other.open(temp.path() + QLatin1Char('/'));
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));

    ScreenRegistry &screens = ScreenRegistry::instance();
    QList<int> ends;
    screens.resetEnded();
    screens.setEndHandler([&ends](int code) { ends.append(code); });
    Screens::registerAll();
    ScriptedDialogs dialogs;

    auto *splash = qobject_cast<frmSplash *>(screens.show(QStringLiteral("frmSplash")));
    QVERIFY(splash);
    auto *end = splash->findChild<QPushButton *>(QStringLiteral("cmdEnd"));
    auto *retry = splash->findChild<QPushButton *>(QStringLiteral("cmdRetry"));
    auto *status = splash->findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(end && retry && status);
    QVERIFY(!end->isVisible());
    // The start-up waits inside its own event loop: the user's click comes from there.
    QString shown;
    bool retryShown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!end->isVisible() || !shown.isEmpty())
            return;
        shown = status->text();
        retryShown = retry->isVisible();
        end->click();
    });
    user.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 30000);
    QCOMPARE(ends, QList<int>{0});
    QVERIFY(retryShown);
    QVERIFY2(shown.contains(QStringLiteral("他のユーザーまたはプログラムが使用中です")),
             qPrintable(shown));
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(!screens.isLoaded(QStringLiteral("FrmMain")));
    other.exec(QStringLiteral("ROLLBACK"));
    QSqlQuery q = other.exec(QStringLiteral("SELECT TCond FROM SiteTbl WHERE TNo = 'A1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screens.setEndHandler({});
    App::setPath(QString());
    Module1::GDirPath.clear();
}

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
