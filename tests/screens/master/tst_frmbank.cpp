// What the bank screen has of its own: its form and hints, the hidden balance stored as 0, and
// its report.

#include "App.h"
#include "FrmBank.h"
#include "FrmView.h"
#include "MasterFixture.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "StatusBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// The name the screen is registered under; initTestCase() checks the registration and openScreen()
// opens by it.
const QString Name = QStringLiteral("FrmBank");
} // namespace

// Tests the bank screen through its widgets and compares the result with the kbn6 table. Qt Test
// calls init() and cleanup() around each test function and each data row, so every case starts
// with a new fixture holding one bank, 01, and no case depends on what an earlier one stored.
class tst_FrmBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void hints_data();
    void hints();
    void balanceStoredAsZero_data();
    void balanceStoredAsZero();
    void codeOfACategoryIsFree();
    void print();

private:
    FrmBank *openScreen();
    // Returns the stored banks as texts such as "01|みなと銀行 本店|250000", so that a whole table
    // compares in one QCOMPARE.
    QStringList banks();

    std::unique_ptr<MasterFixture> f;
    // A QPointer turns null by itself when the screen is destroyed, so it does not dangle once the
    // fixture closes the screen.
    QPointer<FrmBank> screen;
};

void tst_FrmBank::initTestCase()
{
    Screens::registerAll();
    QVERIFY(ScreenRegistry::instance().isRegistered(Name));
}

void tst_FrmBank::init()
{
    f = std::make_unique<MasterFixture>();
    // The balance is deliberately not 0: if a correction left it alone, the row would still read
    // 250000 and balanceStoredAsZero() would fail.
    f->company.exec(QStringLiteral("INSERT INTO kbn6 VALUES ('01', 'みなと銀行 本店', 250000)"));
}

void tst_FrmBank::cleanup()
{
    f.reset();
    // Takes back the program path that print() sets. It stands here because cleanup() also runs
    // when a check in print() fails and the function returns early.
    App::setPath({});
}

FrmBank *tst_FrmBank::openScreen()
{
    // The cast gives null when the screen did not open or is of another class, which is why the
    // tests wrap this call in QVERIFY before they touch a widget.
    screen = qobject_cast<FrmBank *>(f->open(Name));
    // Drops what was recorded while opening, so that later checks on messages see those of the
    // test's own actions.
    f->dialogs.clear();
    return screen;
}

QStringList tst_FrmBank::banks()
{
    // Ordering by rowid puts a newly registered bank last whatever its code, so the expected lists
    // can be written in order of entry.
    return f->rowTexts(QStringLiteral("SELECT KbnCode, KbnName, KbnZan FROM kbn6 ORDER BY rowid"));
}

void tst_FrmBank::form()
{
    QVERIFY(openScreen());
    QCOMPARE(screen->pos(), QPoint(0, 0));
    QCOMPARE(screen->windowTitle(), QStringLiteral("銀行"));
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label2"))->text(),
             QStringLiteral("銀行コード"));
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label3"))->text(),
             QStringLiteral("銀行/支店名称"));
    QCOMPARE(MasterFixture::child<QGroupBox>(screen, QStringLiteral("Frame1"))->title(),
             QStringLiteral("登録済銀行一覧"));
    // The balance and its caption are there, out of sight.
    auto *caption = MasterFixture::child<QLabel>(screen, QStringLiteral("Label1"));
    QCOMPARE(caption->text(), QStringLiteral("発行残高"));
    QVERIFY(!caption->isVisible());
    QVERIFY(!MasterFixture::edit(screen, QStringLiteral("Text1"))->isVisible());
    QVERIFY(!MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->isVisible());
    // The code box needs this one hint bit and may have others, while the name box below must have
    // no hint at all, hence the mask here and the exact comparison there.
    QVERIFY(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->inputMethodHints() &
            Qt::ImhPreferLatin);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->inputMethodHints(),
             Qt::ImhNone);

    // The expected chain includes CmdEdit and CmdDelete although no bank is called up yet, so the
    // order is checked for disabled buttons too.
    QCOMPARE(MasterFixture::tabOrder(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))),
             (QStringList{"txtClKubunKode", "txtClKubunName", "ListView1", "CmdRecorde", "CmdCall",
                          "CmdEdit", "CmdDelete", "CmdClear", "cmdPrint", "cmdCsv", "cmdEnd"}));
}

void tst_FrmBank::hints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("txtClKubunKode") << "txtClKubunKode"
                                    << "銀行コードを入力してください。";
    QTest::newRow("txtClKubunName") << "txtClKubunName"
                                    << "銀行/支店名称を入力してください。";
    QTest::newRow("ListView1") << "ListView1"
                               << "すでに登録されている銀行/支店名称の一覧です。";
    QTest::newRow("CmdRecorde") << "CmdRecorde"
                                << "登録します。未入力、コードの重複に注意！";
    QTest::newRow("CmdCall") << "CmdCall"
                             << "レコードの訂正、削除のためデータを呼び出します。";
    QTest::newRow("CmdEdit") << "CmdEdit"
                             << "すでに登録されている銀行/支店名称の訂正をします。";
    QTest::newRow("CmdDelete") << "CmdDelete"
                               << "すでに登録されている銀行/支店名称の削除をします。";
    QTest::newRow("CmdClear") << "CmdClear"
                              << "入力、表示されたコード、銀行/支店名称を消去します。";
    QTest::newRow("cmdPrint") << "cmdPrint"
                              << "すでに登録されている銀行/支店名称の一覧を印刷します。";
    QTest::newRow("cmdCsv") << "cmdCsv"
                            << "一覧を表示の順に CSV ファイルへ書き出します。";
    QTest::newRow("cmdEnd") << "cmdEnd"
                            << "銀行/支店名称の処理を終了します。";
}

void tst_FrmBank::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    QVERIFY(openScreen());
    // Correct and delete take the focus only when a bank is called up.
    if (control == QLatin1String("CmdEdit") || control == QLatin1String("CmdDelete")) {
        // The answer must be waiting before the click, because the prompt for the code comes up
        // while the click is being handled.
        f->dialogs.answerPrompts({QStringLiteral("01")});
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    }
    QWidget *target = MasterFixture::child<QWidget>(screen, control);
    // Qt ignores setFocus() on a disabled widget, so a control left disabled is reported here and
    // not as a puzzling difference between hints.
    QVERIFY(target->isEnabled());
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(), hint);
}

void tst_FrmBank::balanceStoredAsZero_data()
{
    QTest::addColumn<bool>("correcting");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("after");
    // Registering leaves bank 01 and its 250000 as they are and adds the new one with 0. In the
    // two correcting rows the 250000 itself is replaced by 0, with the code kept or changed from
    // 01 to 05.
    QTest::newRow("registered") << false << "02"
                                << QStringList{"01|みなと銀行 本店|250000", "02|新しい銀行|0"};
    QTest::newRow("corrected, same code") << true << "01" << QStringList{"01|新しい銀行|0"};
    QTest::newRow("corrected, new code") << true << "05" << QStringList{"05|新しい銀行|0"};
}

void tst_FrmBank::balanceStoredAsZero()
{
    QFETCH(bool, correcting);
    QFETCH(QString, code);
    QFETCH(QStringList, after);
    QVERIFY(openScreen());
    if (correcting) {
        f->dialogs.answerPrompts({QStringLiteral("01")});
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
        // A call-up does not show the balance.
        QCOMPARE(MasterFixture::edit(screen, QStringLiteral("Text1"))->text(), QString());
    }
    // Typing replaces what a call-up put in the box: 05 entered over 01 is stored as 05, not as
    // 0105.
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")), code);
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("新しい銀行"));
    MasterFixture::click(MasterFixture::button(screen, correcting ? QStringLiteral("CmdEdit")
                                                                  : QStringLiteral("CmdRecorde")));
    // An empty list means that neither a warning nor a question appeared on the way.
    QCOMPARE(f->messageTexts(), QStringList());
    QCOMPARE(banks(), after);
    // The 0 goes to the table alone; the hidden box is still empty after the save.
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("Text1"))->text(), QString());
}

void tst_FrmBank::codeOfACategoryIsFree()
{
    // Code "1" is a note kind of every new company; banks are a list of their own.
    QCOMPARE(
        f->company.scalar(QStringLiteral("SELECT COUNT(*) FROM kbn1 WHERE KbnCode = '1'")).toInt(),
        1);
    QVERIFY(openScreen());
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                        QStringLiteral("1"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("一番銀行"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    QCOMPARE(f->messageTexts(), QStringList());
    // Codes are compared as text, so "1" does not clash with the seeded "01" and both rows stand
    // side by side.
    QCOMPARE(banks(), (QStringList{"01|みなと銀行 本店|250000", "1|一番銀行|0"}));
}

void tst_FrmBank::print()
{
    // The path has to be set before the button is clicked, as the report screen opens during that
    // click.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    QVERIFY(openScreen());
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdPrint")));
    // The bank list is report 2. The number is checked twice, as the mode left in the global and
    // as the report the view really took up.
    QCOMPARE(Module1::GMode.toString(), QStringLiteral("2"));
    auto *view = ScreenRegistry::instance().screenAs<FrmView>(QStringLiteral("FrmView"));
    // The pointer is tested first, so a view that did not open fails the check and does not crash
    // the test.
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->reportNumber(), 2);
}

QTEST_MAIN(tst_FrmBank)
#include "tst_frmbank.moc"
