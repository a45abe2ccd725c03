#include "App.h"
#include "CompanyData.h"
#include "DatabaseError.h"
#include "FrmMain.h"
#include "FrmView.h"
#include "Help.h"
#include "Module1.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Menu = QStringLiteral("FrmMain");
const QString SearchList = QStringLiteral("FrmCliantU");

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class tst_FrmMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void tabOrder();
    void placedTopLeftWithSearchListHidden();
    void showsCompany_data();
    void showsCompany();
    void missingScreensDisabled();
    void openScreenOnce_data();
    void openScreenOnce();
    void suppliersHideMenu();
    void reportButtonsOpenPreview_data();
    void reportButtonsOpenPreview();
    void quitLeavesOpenScreens();
    void frameCloseEndsLikeQuit();
    void help_data();
    void help();
    void databaseGoneUnderOpenMenu();

private:
    FrmMain *showMenu();
    void registerStand(const QString &name);

    ScreenRegistry &screens = ScreenRegistry::instance();
    QStringList stands;
    QList<int> ends;
    QList<QUrl> opened;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

void tst_FrmMain::initTestCase()
{
    Screens::registerAll();
}

void tst_FrmMain::init()
{
    ends.clear();
    opened.clear();
    screens.resetEnded();
    screens.setEndHandler([this](int code) { ends.append(code); });
    Help::setOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    Module1::GMode = QVariant();
    // Screens that other parts of the program build may report things; nothing may block.
    dialogs = std::make_unique<ScriptedDialogs>();
    // The menu loads the supplier search list with itself.
    registerStand(SearchList);
}

void tst_FrmMain::cleanup()
{
    screens.endProgram();
    flushDeletes();
    for (const QString &name : std::as_const(stands))
        screens.unregisterScreen(name);
    stands.clear();
    Screens::registerAll(); // back to the real screens a test may have stood in for
    screens.setEndHandler({});
    dialogs.reset();
    Help::setOpener({});
    Module1::GDirPath.clear();
}

FrmMain *tst_FrmMain::showMenu()
{
    auto *menu = qobject_cast<FrmMain *>(screens.show(Menu));
    if (menu && !QTest::qWaitForWindowExposed(menu))
        return nullptr;
    return menu;
}

// An empty screen standing in for one that another part of the program builds: the menu is
// tested on its own (the real screens need a company and are tested where they live).
// cleanup() brings the real screens back.
void tst_FrmMain::registerStand(const QString &name)
{
    stands.append(name);
    screens.registerScreen(name, [name] {
        auto *w = new QWidget;
        w->setWindowTitle(name);
        return w;
    });
}

void tst_FrmMain::buttons_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::newRow("Command1") << 1 << "各区分(&K)" << 1 << 0 << 1;
    QTest::newRow("Command2") << 2 << "振出先(&F)" << 2 << 0 << 1;
    QTest::newRow("Command3") << 3 << "手形(&T)" << 0 << 1 << 1;
    QTest::newRow("Command4") << 4 << "銀行(&B)" << 0 << 0 << 1;
    QTest::newRow("Command5") << 5 << "エクスプローラー(&E)" << 0 << 2 << 1;
    QTest::newRow("Command6") << 6 << "終わり(&Q)" << 1 << 3 << 2;
    QTest::newRow("Command7") << 7 << "本日決済(&S)" << 1 << 1 << 1;
    QTest::newRow("Command8") << 8 << "振出先別一覧(&N)" << 1 << 2 << 1;
    QTest::newRow("Command9") << 9 << "手形帳(&J)" << 2 << 1 << 1;
    QTest::newRow("Command10") << 10 << "ヘルプ(&H)" << 0 << 3 << 1;
}

void tst_FrmMain::buttons()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QCOMPARE(menu->windowTitle(), QStringLiteral("支払手形管理"));
    QPushButton *button = menu->command(number);
    QCOMPARE(button->objectName(), QStringLiteral("Command%1").arg(number));
    QCOMPARE(button->text(), caption);
    auto *grid = qobject_cast<QGridLayout *>(menu->layout());
    QVERIFY(grid);
    int r = -1, c = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(button), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rs, rowSpan);
    if (rowSpan > 1)
        QVERIFY(button->height() > menu->command(1)->height()); // the taller quit button
}

void tst_FrmMain::tabOrder()
{
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    const auto nextTabStop = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    // The list of notes due after the end of clearing follows the note book it stands beside.
    auto *kokan = menu->findChild<QPushButton *>(QStringLiteral("cmdKokan"));
    QVERIFY(kokan);
    for (int number = 1; number < 10; ++number)
        QCOMPARE(nextTabStop(menu->command(number)),
                 number == 9 ? kokan : menu->command(number + 1));
    QCOMPARE(nextTabStop(kokan), menu->command(10));
    QCOMPARE(nextTabStop(menu->command(10)), menu->command(1));
}

void tst_FrmMain::placedTopLeftWithSearchListHidden()
{
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QCOMPARE(menu->pos(), QPoint(0, 0));
    QVERIFY(screens.isLoaded(SearchList));
    QVERIFY(!screens.screen(SearchList)->isVisible());
}

void tst_FrmMain::showsCompany_data()
{
    QTest::addColumn<QString>("dirPath");
    QTest::addColumn<QString>("shown"); // the whole name, in the tip
    QTest::addColumn<bool>("elided");
    const QString deep = QStringLiteral("/srv/共有/経理部/支払手形/二〇三〇年度/本社/第二会計課/"
                                        "株式会社サンプル商事/東日本営業本部/関東支店/"
                                        "仕入先別/手形台帳/保存用/台帳/");
    QTest::newRow("folder") << "/srv/kivora/"
                            << "会社のデータ：/srv/kivora" << false;
    QTest::newRow("long folder") << deep << QStringLiteral("会社のデータ：") + deep.chopped(1)
                                 << true;
    QTest::newRow("server") << "postgresql://keiri:pw@db.example/kivora"
                            << "会社のデータ：postgresql://keiri@db.example/kivora" << false;
}

void tst_FrmMain::showsCompany()
{
    QFETCH(QString, dirPath);
    QFETCH(QString, shown);
    QFETCH(bool, elided);
    Module1::GDirPath = dirPath;
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    // The caption stays; the line below the buttons names the company.
    QCOMPARE(menu->windowTitle(), QStringLiteral("支払手形管理"));
    const auto *line = menu->findChild<QLabel *>(QStringLiteral("lblBook"));
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->toolTip(), shown);
    // A long name keeps both ends and leaves the menu its width.
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
    QVERIFY(menu->width() <= menu->command(6)->geometry().right() + 30);
    if (elided) {
        QVERIFY2(line->text().startsWith(QStringLiteral("会社のデータ：/srv")) &&
                     line->text().endsWith(QStringLiteral("台帳")) &&
                     line->text().contains(QChar(0x2026)),
                 qPrintable(line->text()));
    } else {
        QCOMPARE(line->text(), shown);
    }
    QVERIFY(line->geometry().top() > menu->command(9)->geometry().bottom());
}

void tst_FrmMain::missingScreensDisabled()
{
    registerStand(QStringLiteral("FrmSite"));
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QVERIFY(menu->command(3)->isEnabled());
    for (int number : {1, 2, 4, 5, 7, 8}) {
        if (!screens.isRegistered(FrmMain::screenOf(number)))
            QVERIFY2(!menu->command(number)->isEnabled(), qPrintable(FrmMain::screenOf(number)));
    }
    QVERIFY(menu->command(6)->isEnabled());
    QVERIFY(menu->command(10)->isEnabled());
    QVERIFY(menu->command(9)->isEnabled());
}

void tst_FrmMain::openScreenOnce_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("accelerator");
    QTest::newRow("各区分") << 1 << "FrmSKbn" << int(Qt::Key_K);
    QTest::newRow("手形") << 3 << "FrmSite" << int(Qt::Key_T);
    QTest::newRow("銀行") << 4 << "FrmBank" << int(Qt::Key_B);
    QTest::newRow("エクスプローラー") << 5 << "FrmKvView" << int(Qt::Key_E);
    QTest::newRow("本日決済") << 7 << "FrmKivora" << int(Qt::Key_S);
    QTest::newRow("振出先別一覧") << 8 << "FrmKVKeikaku" << int(Qt::Key_N);
}

void tst_FrmMain::openScreenOnce()
{
    QFETCH(int, number);
    QFETCH(QString, screen);
    QFETCH(int, accelerator);
    int loads = 0;
    stands.append(screen);
    screens.registerScreen(screen, [&loads] {
        ++loads;
        return new QWidget;
    });
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QVERIFY(menu->command(number)->isEnabled());
    QTest::mouseClick(menu->command(number), Qt::LeftButton);
    QCOMPARE(loads, 1);
    QVERIFY(screens.screen(screen)->isVisible());
    // Pressed again, through its accelerator on the menu: the open screen only comes forward.
    menu->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu));
    QSignalSpy pressed(menu->command(number), &QPushButton::clicked);
    QTest::keyClick(menu, Qt::Key(accelerator), Qt::AltModifier);
    QTRY_COMPARE(pressed.size(), 1); // an accelerator presses the button visibly first
    QCOMPARE(loads, 1);
    QVERIFY(menu->isVisible());
}

void tst_FrmMain::suppliersHideMenu()
{
    registerStand(QStringLiteral("frmCliant"));
    // The supplier screen reads its category list when it opens.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Module1::GDirPath = folder.path() + QLatin1Char('/');
    CompanyData::createEmpty(Module1::GDirPath);
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    menu->command(2)->click();
    QVERIFY(screens.screen(QStringLiteral("frmCliant"))->isVisible());
    QVERIFY(!menu->isVisible());
    QVERIFY(screens.isLoaded(Menu));
}

void tst_FrmMain::reportButtonsOpenPreview_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("report");
    QTest::newRow("the note book") << "Command9"
                                   << "手形帳(&J)" << 10;
    QTest::newRow("notes due after the end of clearing") << "cmdKokan"
                                                         << "交換終了後の期日(&D)" << 14;
}

void tst_FrmMain::reportButtonsOpenPreview()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, report);
    QVERIFY(screens.isRegistered(QStringLiteral("FrmView")));
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    auto *pressed = menu->findChild<QPushButton *>(button);
    QVERIFY(pressed && pressed->isEnabled() && pressed->isVisible());
    QCOMPARE(pressed->text(), caption);
    pressed->click();
    QCOMPARE(Module1::GMode.toString(), QString::number(report));
    auto *view = screens.screenAs<FrmView>(QStringLiteral("FrmView"));
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->reportNumber(), report);
    // Pressed again while the preview is open: brought forward, not opened twice.
    pressed->click();
    QCOMPARE(screens.screenAs<FrmView>(QStringLiteral("FrmView")), view);
}

void tst_FrmMain::quitLeavesOpenScreens()
{
    registerStand(QStringLiteral("FrmSite"));
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    menu->command(3)->click();
    menu->command(6)->click();
    flushDeletes();
    QCOMPARE(screens.loadedScreens(), QStringList{QStringLiteral("FrmSite")});
    QVERIFY(screens.screen(QStringLiteral("FrmSite"))->isVisible());
    QVERIFY(ends.isEmpty());
    screens.screen(QStringLiteral("FrmSite"))->close();
    flushDeletes();
    QCOMPARE(ends, QList<int>{0});
}

void tst_FrmMain::frameCloseEndsLikeQuit()
{
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QVERIFY(screens.isLoaded(SearchList));
    menu->close(); // the window frame's close button
    flushDeletes();
    QVERIFY(screens.loadedScreens().isEmpty());
    QCOMPARE(ends, QList<int>{0});
}

void tst_FrmMain::help_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("the company's help file") << true;
    QTest::newRow("no help file: the manual's contents") << false;
}

void tst_FrmMain::help()
{
    QFETCH(bool, present);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    // As "App.Path" leaves it: the program folder with its separator.
    Module1::GDirPath = folder.path() + QLatin1Char('/');
    const QString file = folder.path() + QStringLiteral("/help/KVHelp.hlp");
    if (present) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("help")));
        QFile help(file);
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    dialogs->clear();
    FrmMain *menu = showMenu();
    QVERIFY(menu);
    menu->command(10)->click();
    App::setPath(QString());
    QCOMPARE(App::HelpFile(), file);
    const QString contents = QStringLiteral(KIVORA_PROGRAM_DIR "/manual/index.html");
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(present ? file : contents)});
    QVERIFY(dialogs->messages.isEmpty());
}

// The company file disappears (a network share drops, a user moves it) while the menu is up:
// the supplier search list it loads cannot read its suppliers. That is reported, and the
// program goes on with its menu instead of ending.
void tst_FrmMain::databaseGoneUnderOpenMenu()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Module1::GDirPath = folder.path() + QLatin1Char('/');
    CompanyData::createEmpty(Module1::GDirPath);
    // The real search list, which reads the suppliers when it loads.
    Screens::registerAll();
    const QString file = Module1::GDirPath + QStringLiteral("dbKivora.mdb");
    QVERIFY(QFile::remove(file));

    FrmMain *menu = showMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QVERIFY(ends.isEmpty());
    QVERIFY(!screens.isLoaded(SearchList));
    QCOMPARE(dialogs->messages.size(), 1);
    const MessageBoxRequest box = dialogs->messages.first();
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(file)) || box.text.contains(file),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("詳細: ")), qPrintable(box.text));

    // Still usable: the book comes back and the work ends normally.
    CompanyData::createEmpty(Module1::GDirPath);
    menu->command(6)->click();
    QCOMPARE(ends, QList<int>{0});
}

QTEST_MAIN(tst_FrmMain)
#include "tst_frmmain.moc"
