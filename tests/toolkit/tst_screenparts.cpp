#include "ButtonKeys.h"
#include "DatabaseError.h"
#include "DropDownList.h"
#include "ErrorPath.h"
#include "ProgramValues.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// The pieces every screen builds on: the drop-down list's click, the error path, and Enter on
// buttons.
class tst_ScreenParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropDownClick_data();
    void dropDownClick();
    void dropDownValuesAndTexts();
    void errorPathShowsAndReleases_data();
    void errorPathShowsAndReleases();
    void errorPathLetsSuccessPass();
    void errorPathRetriesALockedBook_data();
    void errorPathRetriesALockedBook();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
};

void tst_ScreenParts::initTestCase()
{
    ButtonKeys::install();
}

// Each step of a script: "fill" (three entries), "set N", "pick down", "pick up", "wheel",
// "clear", "add".
void tst_ScreenParts::dropDownClick_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("index");

    QTest::newRow("fill raises nothing, selects nothing") << QStringList{"fill"} << 0 << -1;
    QTest::newRow("new index") << QStringList{"fill", "set 2"} << 1 << 2;
    QTest::newRow("same index raises again") << QStringList{"fill", "set 1", "set 1"} << 2 << 1;
    QTest::newRow("none raises too") << QStringList{"fill", "set 1", "set -1"} << 2 << -1;
    QTest::newRow("outside the list selects none") << QStringList{"fill", "set 7"} << 1 << -1;
    QTest::newRow("user pick with the arrow key")
        << QStringList{"fill", "set 0", "pick down"} << 2 << 1;
    QTest::newRow("user pick at the end of the list")
        << QStringList{"fill", "set 2", "pick down"} << 1 << 2;
    QTest::newRow("clear raises nothing") << QStringList{"fill", "set 1", "clear"} << 1 << -1;
    QTest::newRow("adding keeps the selection") << QStringList{"fill", "set 1", "add"} << 1 << 1;
    QTest::newRow("refill after clear") << QStringList{"fill", "clear", "fill"} << 0 << -1;
}

void tst_ScreenParts::dropDownClick()
{
    QFETCH(QStringList, steps);
    QFETCH(int, clicks);
    QFETCH(int, index);

    QWidget window;
    auto *list = new DropDownList(&window);
    new QHBoxLayout(&window);
    window.layout()->addWidget(list);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->setFocus();
    QSignalSpy clicked(list, &DropDownList::Click);

    for (const QString &step : steps) {
        if (step == QLatin1String("fill"))
            list->AddItems({"1 : 約束手形", "2 : 為替手形", "3 : その他"}, {1, 2, 3});
        else if (step.startsWith(QLatin1String("set ")))
            list->setListIndex(step.mid(4).toInt());
        else if (step == QLatin1String("pick down"))
            QTest::keyClick(list, Qt::Key_Down);
        else if (step == QLatin1String("clear"))
            list->Clear();
        else if (step == QLatin1String("add"))
            list->AddItem(QStringLiteral("9 : 追加"), 9);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(list->ListIndex(), index);
}

void tst_ScreenParts::dropDownValuesAndTexts()
{
    DropDownList list;
    list.AddItem(QStringLiteral("03 : 経費"), QStringLiteral("03"));
    list.AddItem(QStringLiteral("名前だけ"));
    QCOMPARE(list.ListCount(), 2);
    QCOMPARE(list.List(0), QStringLiteral("03 : 経費"));
    QCOMPARE(list.ItemData(0), QVariant(QStringLiteral("03")));
    QVERIFY(!list.ItemData(1).isValid());
    QCOMPARE(list.List(5), QString());
    QVERIFY(!list.ItemData(-1).isValid());
}

using Thrower = std::function<void()>;

void tst_ScreenParts::errorPathShowsAndReleases_data()
{
    QTest::addColumn<Thrower>("failure");
    QTest::addColumn<QString>("text");

    QTest::newRow("database") << Thrower([] {
        throw DatabaseError(QStringLiteral("/会社/dbKivora.mdb"), QStringLiteral("disk I/O error"));
    })
                              << DatabaseError(QStringLiteral("/会社/dbKivora.mdb"),
                                               QStringLiteral("disk I/O error"))
                                         .message() +
                                     QStringLiteral("\n\n詳細: disk I/O error");
    QTest::newRow("conversion") << Thrower([] {
        throw ConversionError(QStringLiteral("金額"), QStringLiteral("12x"));
    }) << QStringLiteral("金額に「12x」は使えません。\n入力を確かめて、もう一度操作してください。");
    QTest::newRow("anything else")
        << Thrower([] { throw std::runtime_error("boom"); })
        << QStringLiteral("処理を続けられませんでした。操作は取り消されました。"
                          "もう一度操作してください。\n\n詳細: boom");
}

void tst_ScreenParts::errorPathShowsAndReleases()
{
    QFETCH(Thrower, failure);
    QFETCH(QString, text);
    ScriptedDialogs dialogs;
    bool ran = ErrorPath::run([&] {
        Module1::GKivora = std::make_unique<KivoraClass>();
        Module1::GCliant = std::make_unique<SireCliantClass>();
        failure();
    });
    QVERIFY(!ran);
    QCOMPARE(dialogs.messages.size(), 1);
    const MessageBoxRequest box = dialogs.messages.first();
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    // The failed operation's record objects, and their connections, are gone.
    QVERIFY(!Module1::GKivora);
    QVERIFY(!Module1::GCliant);
    QVERIFY(!text.contains(QStringLiteral("\n\n\n")));
}

void tst_ScreenParts::errorPathLetsSuccessPass()
{
    ScriptedDialogs dialogs;
    int calls = 0;
    auto handler = ErrorPath::guard([&] { ++calls; });
    handler();
    handler();
    QCOMPARE(calls, 2);
    QVERIFY(dialogs.messages.isEmpty());
}

void tst_ScreenParts::errorPathRetriesALockedBook_data()
{
    QTest::addColumn<QList<MsgAnswer>>("answers");
    QTest::addColumn<int>("locks");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("calls");

    QTest::newRow("retry once, then free") << QList<MsgAnswer>{MsgAnswer::Retry} << 1 << true << 2;
    QTest::newRow("retry twice") << QList<MsgAnswer>{MsgAnswer::Retry, MsgAnswer::Retry} << 2
                                 << true << 3;
    QTest::newRow("give up") << QList<MsgAnswer>{MsgAnswer::Cancel} << 5 << false << 1;
    QTest::newRow("unanswered box gives up") << QList<MsgAnswer>{} << 5 << false << 1;
}

void tst_ScreenParts::errorPathRetriesALockedBook()
{
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(int, locks);
    QFETCH(bool, finished);
    QFETCH(int, calls);
    ScriptedDialogs dialogs;
    dialogs.answerMessages(answers);
    int called = 0;
    const bool ran = ErrorPath::run([&] {
        Module1::GKivora = std::make_unique<KivoraClass>();
        if (called++ < locks)
            throw DatabaseError(QStringLiteral("/会社/dbKivora.mdb"),
                                QStringLiteral("database is locked"), DatabaseError::Kind::Locked,
                                true);
        Module1::GKivora.reset();
    });
    QCOMPARE(ran, finished);
    QCOMPARE(called, calls);
    QCOMPARE(dialogs.messages.size(), calls - (finished ? 1 : 0));
    for (const MessageBoxRequest &box : std::as_const(dialogs.messages)) {
        QCOMPARE(box.buttons, MsgButtons::RetryCancel);
        QVERIFY(box.text.contains(QStringLiteral("使用中")));
        QVERIFY(box.text.endsWith(QStringLiteral("詳細: database is locked")));
    }
    QVERIFY(!Module1::GKivora);
}

void tst_ScreenParts::enterPressesFocusedButton_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("focusedClicks");

    QTest::newRow("Return") << false << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("keypad Enter") << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space keeps working") << false << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("Ctrl+Return is not a press")
        << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("in a dialog: pressed once") << true << int(Qt::Key_Return) << 0 << 1;
}

void tst_ScreenParts::enterPressesFocusedButton()
{
    QFETCH(bool, inDialog);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, focusedClicks);

    std::unique_ptr<QWidget> window(inDialog ? new QDialog : new QWidget);
    auto *first = new QPushButton(QStringLiteral("登録(&R)"), window.get());
    auto *focused = new QPushButton(QStringLiteral("終り(&Q)"), window.get());
    auto *layout = new QHBoxLayout(window.get());
    layout->addWidget(first);
    layout->addWidget(focused);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    focused->setFocus();
    QVERIFY(focused->hasFocus());

    QSignalSpy firstClicks(first, &QPushButton::clicked);
    QSignalSpy focusedClicksSpy(focused, &QPushButton::clicked);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(focusedClicksSpy.count(), focusedClicks);
    QCOMPARE(firstClicks.count(), 0);
}

QTEST_MAIN(tst_ScreenParts)
#include "tst_screenparts.moc"
