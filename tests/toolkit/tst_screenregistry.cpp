#include "ScreenRegistry.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>

namespace {
// A screen that counts its loads and unloads and can refuse to close.
struct Counts
{
    int loads = 0;
    int unloads = 0;
    bool refuse = false;
};

class TestScreen : public QWidget
{
public:
    explicit TestScreen(Counts &counts) : m_counts(counts)
    {
        ++m_counts.loads;
        edit = new QLineEdit(this);
    }
    QLineEdit *edit;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_counts.refuse) {
            event->ignore();
            return;
        }
        ++m_counts.unloads;
        event->accept();
    }

private:
    Counts &m_counts;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class tst_ScreenRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadCreatesOneInstance();
    void showBringsOpenScreenForward();
    void hideKeepsScreenAndContents();
    void unloadRunsHandlerAndDiscards();
    void refusedCloseStaysLoaded();
    void programEndsWithLastScreen_data();
    void programEndsWithLastScreen();
    void endProgramDiscardsWithoutHandlers();

private:
    ScreenRegistry &screens = ScreenRegistry::instance();
    Counts a, b;
    QList<int> ends;
};

void tst_ScreenRegistry::init()
{
    a = {};
    b = {};
    ends.clear();
    screens.registerScreen(QStringLiteral("FrmA"), [this] { return new TestScreen(a); });
    screens.registerScreen(QStringLiteral("FrmB"), [this] { return new TestScreen(b); });
    screens.setEndHandler([this](int code) { ends.append(code); });
    screens.resetEnded();
}

void tst_ScreenRegistry::cleanup()
{
    screens.endProgram();
    flushDeletes();
    screens.unregisterScreen(QStringLiteral("FrmA"));
    screens.unregisterScreen(QStringLiteral("FrmB"));
    screens.setEndHandler({});
}

void tst_ScreenRegistry::loadCreatesOneInstance()
{
    QVERIFY(!screens.isRegistered(QStringLiteral("FrmNone")));
    QCOMPARE(screens.load(QStringLiteral("FrmNone")), nullptr);
    QCOMPARE(screens.show(QStringLiteral("FrmNone")), nullptr);

    QWidget *first = screens.load(QStringLiteral("FrmA"));
    QVERIFY(first);
    QVERIFY(!first->isVisible()); // loading does not show
    QCOMPARE(screens.load(QStringLiteral("FrmA")), first);
    QCOMPARE(screens.show(QStringLiteral("FrmA")), first);
    QCOMPARE(a.loads, 1);
    QCOMPARE(first->objectName(), QStringLiteral("FrmA"));
    QCOMPARE(screens.loadedScreens(), QStringList{QStringLiteral("FrmA")});
}

void tst_ScreenRegistry::showBringsOpenScreenForward()
{
    QWidget *first = screens.show(QStringLiteral("FrmA"));
    QWidget *second = screens.show(QStringLiteral("FrmB"));
    QVERIFY(QTest::qWaitForWindowExposed(second));
    first->showMinimized();
    QCOMPARE(screens.show(QStringLiteral("FrmA")), first);
    QVERIFY(first->isVisible());
    QVERIFY(!first->isMinimized());
    QCOMPARE(a.loads, 1);
    QCOMPARE(b.loads, 1);
}

void tst_ScreenRegistry::hideKeepsScreenAndContents()
{
    auto *screen = static_cast<TestScreen *>(screens.show(QStringLiteral("FrmA")));
    screen->edit->setText(QStringLiteral("入力中"));
    screens.hide(QStringLiteral("FrmA"));
    QVERIFY(!screen->isVisible());
    QVERIFY(screens.isLoaded(QStringLiteral("FrmA")));
    QVERIFY(ends.isEmpty());
    auto *again = static_cast<TestScreen *>(screens.show(QStringLiteral("FrmA")));
    QCOMPARE(again, screen);
    QCOMPARE(again->edit->text(), QStringLiteral("入力中"));
    QCOMPARE(a.unloads, 0);
}

void tst_ScreenRegistry::unloadRunsHandlerAndDiscards()
{
    for (bool shown : {false, true}) {
        a = {};
        QPointer<QWidget> screen =
            shown ? screens.show(QStringLiteral("FrmA")) : screens.load(QStringLiteral("FrmA"));
        QVERIFY(screens.unload(QStringLiteral("FrmA")));
        QCOMPARE(a.unloads, 1);
        QVERIFY(!screens.isLoaded(QStringLiteral("FrmA")));
        flushDeletes();
        QVERIFY2(screen.isNull(), shown ? "shown screen kept" : "loaded screen kept");
        QVERIFY(!screens.unload(QStringLiteral("FrmA")));
        // Loading again makes a fresh instance.
        QVERIFY(screens.load(QStringLiteral("FrmA")));
        QCOMPARE(a.loads, 2);
        screens.unload(QStringLiteral("FrmA"));
        flushDeletes();
    }
}

void tst_ScreenRegistry::refusedCloseStaysLoaded()
{
    QWidget *screen = screens.show(QStringLiteral("FrmA"));
    a.refuse = true;
    QVERIFY(!screens.unload(QStringLiteral("FrmA")));
    flushDeletes();
    QCOMPARE(screens.screen(QStringLiteral("FrmA")), screen);
    QVERIFY(screen->isVisible());
    QVERIFY(ends.isEmpty());
    a.refuse = false;
}

void tst_ScreenRegistry::programEndsWithLastScreen_data()
{
    QTest::addColumn<bool>("hideLast");
    QTest::addColumn<bool>("userCloses");
    QTest::newRow("unload, last one visible") << false << false;
    QTest::newRow("unload, last one hidden") << true << false;
    QTest::newRow("user closes the windows") << false << true;
}

void tst_ScreenRegistry::programEndsWithLastScreen()
{
    QFETCH(bool, hideLast);
    QFETCH(bool, userCloses);
    screens.show(QStringLiteral("FrmA"));
    screens.show(QStringLiteral("FrmB"));
    if (hideLast)
        screens.hide(QStringLiteral("FrmB"));

    if (userCloses)
        screens.screen(QStringLiteral("FrmA"))->close();
    else
        screens.unload(QStringLiteral("FrmA"));
    flushDeletes();
    QVERIFY(!screens.isLoaded(QStringLiteral("FrmA")));
    // A hidden screen still keeps the program alive.
    QVERIFY(ends.isEmpty());
    QVERIFY(!screens.hasEnded());

    if (userCloses)
        screens.screen(QStringLiteral("FrmB"))->close();
    else
        screens.unload(QStringLiteral("FrmB"));
    flushDeletes();
    QCOMPARE(ends, QList<int>{0});
    QVERIFY(screens.hasEnded());
    QCOMPARE(a.unloads, 1);
    QCOMPARE(b.unloads, 1);
}

void tst_ScreenRegistry::endProgramDiscardsWithoutHandlers()
{
    QPointer<QWidget> shown = screens.show(QStringLiteral("FrmA"));
    QPointer<QWidget> hidden = screens.load(QStringLiteral("FrmB"));
    screens.endProgram(1);
    QCOMPARE(ends, QList<int>{1});
    QVERIFY(screens.loadedScreens().isEmpty());
    QVERIFY(!shown->isVisible());
    flushDeletes();
    QVERIFY(shown.isNull());
    QVERIFY(hidden.isNull());
    QCOMPARE(a.unloads, 0);
    QCOMPARE(b.unloads, 0);
    QCOMPARE(screens.exitCode(), 1);
}

QTEST_MAIN(tst_ScreenRegistry)
#include "tst_screenregistry.moc"
