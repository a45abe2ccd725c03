// Today's settlement screen on a small company: the day's list, its colours and totals for
// mixed, all-settled, none-settled and empty days and for one bank; a state set by hand; the
// entry frame; printing; the titles that sort the list; its CSV read back by a real reader;
// and failures of the database.
#include "CsvExport.h"
#include "CsvReadBack.h"
#include "DropDownList.h"
#include "FrmKVKeikaku.h"
#include "FrmKivora.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "ScriptedDialogs.h"
#include "SettlementModel.h"
#include "StatusBar.h"
#include "ViewsFixture.h"

#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Screen = QStringLiteral("FrmKivora");
// The screen's today: a Tuesday in a week of business days, so that each day lists its own notes.
const QDate T(2030, 6, 11);

void fillCompany(ViewsFixture &c)
{
    c.addSupplier(QStringLiteral("1001"), QStringLiteral("株式会社 北辰鋼材"));
    c.addSupplier(QStringLiteral("01"), QStringLiteral("有限会社 青葉精工"));
    c.addBank(QStringLiteral("01"), QStringLiteral("みなと銀行"));
    c.addBank(QStringLiteral("1"), QStringLiteral("東都信用金庫"));
    c.addBank(QStringLiteral("3"), QStringLiteral("St. Mary's 銀行"));
    c.addCode(QStringLiteral("Kbn3"), QStringLiteral("3"), QStringLiteral("書換え"));
    auto note = [&c](const QString &no, int due, const QString &bank, const QString &payee,
                     double amount, const QString &state) {
        ViewsFixture::Note n;
        n.number = no;
        n.due = T.addDays(due);
        n.bank = bank;
        n.payee = payee;
        n.amount = amount;
        n.state = state;
        c.addNote(n);
    };
    note("K01", 0, "01", "1001", 100000, "2");
    note("K02", 0, "3", "01", 250000, "1");
    note("K03", 0, "01", "1001", 1500000, "1");
    note("K04", 1, "1", "1001", 50000, "2");
    note("K05", 1, "01", "01", 70000, "2");
    note("K06", 2, "1", "01", 30000, "1");
    note("K07", 2, "01", "1001", 40000, "3");
    note("K08", -1, "01", "1001", 999000, "1");
}

} // namespace

class tst_FrmKivora : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void display_data();
    void display();
    void banksAndNumbersInNaturalOrder();
    void stateChange();
    void entryFrameCancelled();
    void escapeGivesUpEntry_data();
    void escapeGivesUpEntry();
    void noteGoneMeanwhile();
    void printsDayLastShown_data();
    void printsDayLastShown();
    void noBanks();
    void databaseFailure();
    void failedWriteChangesNothing();
    void bankHolidays_data();
    void bankHolidays();
    void sortedByTitles_data();
    void sortedByTitles();
    void csvOfTheList();

private:
    FrmKivora *open();
    template <class T> T *child(const char *name) const { return ::child<T>(m_screen, name); }
    QStringList numbers() const;
    void show(int day, const QString &bank = {});
    void assertTotals(const QString &open, const QString &settled);
    void addTrickyNote();

    std::unique_ptr<ViewsFixture> m_company;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    FrmKivora *m_screen = nullptr;
};

void tst_FrmKivora::initTestCase()
{
    StatusBar::setToday([] { return T; });
    ScreenRegistry::instance().setEndHandler([](int) {});
    ScreenRegistry::instance().registerScreen<FrmKivora>(Screen);
    ScreenRegistry::instance().registerScreen<FrmKVKeikaku>(QStringLiteral("FrmKVKeikaku"));
    PreviewStandIn::install();
}

void tst_FrmKivora::init()
{
    m_company = std::make_unique<ViewsFixture>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_screen = nullptr;
}

void tst_FrmKivora::cleanup()
{
    ScreenRegistry::instance().unload(Screen);
    PreviewStandIn::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dialogs.reset();
    QFile::setPermissions(m_company->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    m_company.reset();
}

FrmKivora *tst_FrmKivora::open()
{
    m_screen = qobject_cast<FrmKivora *>(ScreenRegistry::instance().show(Screen));
    if (m_screen)
        new QAbstractItemModelTester(child<QTableView>("HFGrid1")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_screen);
    return m_screen;
}

QStringList tst_FrmKivora::numbers() const
{
    QStringList out;
    for (int r = 0; r < m_screen->list().noteCount(); ++r)
        out.append(m_screen->list().text(r, SettlementModel::Number));
    return out;
}

void tst_FrmKivora::show(int day, const QString &bank)
{
    child<QDateEdit>("DTPicker1")->setDate(T.addDays(day));
    auto *banks = child<DropDownList>("Combo1");
    int entry = 0;
    for (int i = 1; i < banks->ListCount(); ++i) {
        if (banks->List(i) == bank)
            entry = i;
    }
    banks->setListIndex(entry);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
}

void tst_FrmKivora::assertTotals(const QString &open, const QString &settled)
{
    QCOMPARE(child<QLabel>("Label7")->text(), open);
    QCOMPARE(child<QLabel>("Label8")->text(), settled);
}

void tst_FrmKivora::display_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("bank"); // empty: "<銀行全部>"
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QList<bool>>("settled");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("settledTotal");

    QTest::newRow("mixed day, every bank") << 0 << "" << QStringList{"K02", "K01", "K03"}
                                           << QList<bool>{false, true, false} << "1,750,000"
                                           << "100,000";
    QTest::newRow("one bank") << 0 << "みなと銀行" << QStringList{"K01", "K03"}
                              << QList<bool>{true, false} << "1,500,000"
                              << "100,000";
    QTest::newRow("bank name with apostrophe")
        << 0 << "St. Mary's 銀行" << QStringList{"K02"} << QList<bool>{false} << "250,000"
        << "";
    QTest::newRow("every note settled")
        << 1 << "" << QStringList{"K05", "K04"} << QList<bool>{true, true} << ""
        << "120,000";
    QTest::newRow("no note settled")
        << 2 << "" << QStringList{"K07", "K06"} << QList<bool>{false, false} << "70,000"
        << "";
    QTest::newRow("empty day") << 3 << "" << QStringList{} << QList<bool>{} << "0"
                               << "0";
    QTest::newRow("bank without notes that day")
        << 1 << "St. Mary's 銀行" << QStringList{} << QList<bool>{} << "0"
        << "0";
}

void tst_FrmKivora::display()
{
    QFETCH(int, day);
    QFETCH(QString, bank);
    QFETCH(QStringList, numbers);
    QFETCH(QList<bool>, settled);
    QFETCH(QString, open);
    QFETCH(QString, settledTotal);

    fillCompany(*m_company);
    QVERIFY(this->open());
    show(day, bank);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(this->numbers(), numbers);
    const QAbstractItemModel *model = child<QTableView>("HFGrid1")->model();
    for (int r = 0; r < numbers.size(); ++r) {
        for (int c = 0; c < SettlementModel::ColumnCount; ++c) {
            const QVariant background = model->index(r, c).data(Qt::BackgroundRole);
            QCOMPARE(background.isValid(), settled.at(r));
            if (settled.at(r))
                QCOMPARE(background.value<QColor>(), QColor(192, 255, 192));
        }
        QCOMPARE(model->index(r, SettlementModel::DueDate).data().toString(),
                 T.addDays(day).toString(QStringLiteral("yyyy/MM/dd")));
    }
    assertTotals(open, settledTotal);
    QCOMPARE(Module1::GKDate, T.addDays(day).toString(QStringLiteral("yyyy/MM/dd")));
}

void tst_FrmKivora::banksAndNumbersInNaturalOrder()
{
    m_company->addSupplier(QStringLiteral("1"), QStringLiteral("北辰鋼材"));
    m_company->addBank(QStringLiteral("10"), QStringLiteral("第10銀行"));
    m_company->addBank(QStringLiteral("2"), QStringLiteral("第2銀行"));
    const QList<std::pair<QString, QString>> notes{
        {"10", "10"}, {"100", "2"}, {"A", "2"}, {"9", "2"}};
    for (const auto &[number, bank] : notes) {
        ViewsFixture::Note n;
        n.number = number;
        n.due = T;
        n.bank = bank;
        n.payee = QStringLiteral("1");
        n.amount = 1000;
        m_company->addNote(n);
    }
    QVERIFY(open());
    show(0);
    // 第2銀行 before 第10銀行, and 9 before 100 within a bank, as report 11 prints them.
    QCOMPARE(numbers(), (QStringList{"9", "100", "A", "10"}));
}

void tst_FrmKivora::stateChange()
{
    fillCompany(*m_company);
    QVERIFY(open());
    // Opening shows today, every bank.
    QCOMPARE(numbers(), (QStringList{"K02", "K01", "K03"}));
    assertTotals("1,750,000", "100,000");
    QCOMPARE(m_screen->list().text(2, SettlementModel::Amount), QStringLiteral("1,500,000"));
    QCOMPARE(m_screen->list().text(2, SettlementModel::State), QStringLiteral("未決済"));

    auto *grid = child<QTableView>("HFGrid1");
    doubleClickCell(grid, 2, SettlementModel::Payee);
    QVERIFY(child<QGroupBox>("Frame2")->isVisible());
    QVERIFY(!child<QPushButton>("Command5")->isVisible());
    QVERIFY(!child<QPushButton>("Command2")->isVisible());
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("K03"));
    QCOMPARE(child<QLabel>("Label3")->text(), QStringLiteral("株式会社 北辰鋼材"));
    QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("1,500,000"));
    auto *states = child<DropDownList>("Combo2");
    QCOMPARE(states->List(states->ListIndex()), QStringLiteral("未決済"));

    // Settled by hand: one note's state, green at once, both totals moved by its amount.
    states->setListIndex(entryOf(states, QStringLiteral("2")));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_company->rows(QStringLiteral("SELECT TNo, TCond FROM SiteTbl ORDER BY TNo")),
             (QList<QVariantList>{{"K01", "2"},
                                  {"K02", "1"},
                                  {"K03", "2"},
                                  {"K04", "2"},
                                  {"K05", "2"},
                                  {"K06", "1"},
                                  {"K07", "3"},
                                  {"K08", "1"}}));
    QVERIFY(!child<QGroupBox>("Frame2")->isVisible());
    QVERIFY(child<QPushButton>("Command5")->isVisible());
    QVERIFY(child<QPushButton>("Command2")->isVisible());
    QVERIFY(m_screen->list().isSettled(numbers().indexOf("K03")));
    assertTotals("250,000", "1,600,000");

    // And back: both undone.
    doubleClickCell(grid, numbers().indexOf("K03"), SettlementModel::Number);
    QCOMPARE(states->List(states->ListIndex()), QStringLiteral("決済済み"));
    states->setListIndex(entryOf(states, QStringLiteral("1")));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(m_company->scalar(QStringLiteral("SELECT TCond FROM SiteTbl WHERE TNo = 'K03'")),
             QVariant("1"));
    QVERIFY(!m_screen->list().isSettled(numbers().indexOf("K03")));
    assertTotals("1,750,000", "100,000");
}

void tst_FrmKivora::entryFrameCancelled()
{
    fillCompany(*m_company);
    QVERIFY(open());
    const auto before = m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid"));
    auto *grid = child<QTableView>("HFGrid1");
    // Enter on a row opens the frame as a double-click does.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(child<QGroupBox>("Frame2")->isVisible());
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("K01"));
    auto *states = child<DropDownList>("Combo2");
    states->setListIndex(entryOf(states, QStringLiteral("3")));
    QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
    QVERIFY(!child<QGroupBox>("Frame2")->isVisible());
    QVERIFY(child<QPushButton>("Command5")->isVisible());
    QVERIFY(child<QPushButton>("Command2")->isVisible());
    for (const char *label : {"Label2", "Label3", "Label4"})
        QVERIFY(child<QLabel>(label)->text().isEmpty());
    QCOMPARE(m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid")), before);

    // On an empty list a double-click opens nothing.
    show(3);
    doubleClickCell(grid, 0, 0);
    QVERIFY(!child<QGroupBox>("Frame2")->isVisible());
    QVERIFY(child<QPushButton>("Command5")->isVisible());
}

void tst_FrmKivora::escapeGivesUpEntry_data()
{
    QTest::addColumn<bool>("entryOpen");
    QTest::addColumn<QString>("focus"); // the control Esc is typed into
    QTest::newRow("entry open, in its state list") << true << "Combo2";
    QTest::newRow("entry open, back on the list") << true << "HFGrid1";
    QTest::newRow("no entry open") << false << "HFGrid1";
}

void tst_FrmKivora::escapeGivesUpEntry()
{
    QFETCH(bool, entryOpen);
    QFETCH(QString, focus);
    fillCompany(*m_company);
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    const auto before = m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid"));
    auto *frame = child<QGroupBox>("Frame2");
    if (entryOpen) {
        doubleClickCell(child<QTableView>("HFGrid1"), 2, 0);
        QVERIFY(frame->isVisible());
        auto *states = child<DropDownList>("Combo2");
        states->setListIndex(entryOf(states, QStringLiteral("2")));
    }
    QWidget *typedInto = m_screen->findChild<QWidget *>(focus);
    typedInto->setFocus();
    QTest::keyClick(typedInto, Qt::Key_Escape);

    // As "取消(&C)": the frame closed, its values gone, nothing written; the screen stays.
    QVERIFY(!frame->isVisible());
    QVERIFY(child<QPushButton>("Command5")->isVisible());
    QVERIFY(child<QPushButton>("Command2")->isVisible());
    for (const char *label : {"Label2", "Label3", "Label4"})
        QVERIFY(child<QLabel>(label)->text().isEmpty());
    QCOMPARE(m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid")), before);
    QVERIFY(ScreenRegistry::instance().isLoaded(Screen));
    QVERIFY(m_screen->isVisible());
    QCOMPARE(numbers(), (QStringList{"K02", "K01", "K03"}));
    QVERIFY(m_dialogs->messages.isEmpty());
    // A second Esc finds nothing to give up; a double-click opens the frame as before.
    QTest::keyClick(m_screen->focusWidget() ? m_screen->focusWidget() : m_screen, Qt::Key_Escape);
    QVERIFY(m_screen->isVisible());
    doubleClickCell(child<QTableView>("HFGrid1"), 0, 0);
    QVERIFY(frame->isVisible());
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("K02"));
}

void tst_FrmKivora::noteGoneMeanwhile()
{
    fillCompany(*m_company);
    QVERIFY(open());
    doubleClickCell(child<QTableView>("HFGrid1"), 2, 0);
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("K03"));
    m_company->exec(QStringLiteral("DELETE FROM SiteTbl WHERE TNo = 'K03'"));
    auto *states = child<DropDownList>("Combo2");
    states->setListIndex(entryOf(states, QStringLiteral("2")));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().text.contains(QStringLiteral("「K03」")),
             qPrintable(m_dialogs->messages.first().text));
    QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Critical);
    // No other note took the state; the list shows the day as it now is.
    QCOMPARE(m_company->scalar(QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TCond = '2'")),
             QVariant(3));
    QCOMPARE(numbers(), (QStringList{"K02", "K01"}));
}

void tst_FrmKivora::printsDayLastShown_data()
{
    QTest::addColumn<bool>("otherScreenPrints");
    QTest::newRow("day changed, not shown") << false;
    // The report date is shared by every print button.
    QTest::newRow("payee-by-date list printed in between") << true;
}

void tst_FrmKivora::printsDayLastShown()
{
    QFETCH(bool, otherScreenPrints);
    fillCompany(*m_company);
    QVERIFY(open());
    show(1, QStringLiteral("みなと銀行"));
    // Changed but not shown: the report keeps the day last shown.
    child<QDateEdit>("DTPicker1")->setDate(T.addDays(2));
    if (otherScreenPrints) {
        m_company->addCode(QStringLiteral("Kbn4"), QStringLiteral("1"), QStringLiteral("一般"));
        ScreenRegistry &screens = ScreenRegistry::instance();
        QWidget *cross = screens.show(QStringLiteral("FrmKVKeikaku"));
        QVERIFY(cross);
        ::child<QDateEdit>(cross, "DTPicker1")->setDate(T.addDays(3));
        QTest::mouseClick(::child<QPushButton>(cross, "Command2"), Qt::LeftButton);
        QCOMPARE(PreviewStandIn::requests().size(), 1);
        QCOMPARE(PreviewStandIn::requests().last().kDate,
                 T.addDays(3).toString(QStringLiteral("yyyy/MM/dd")));
        // The user closes that preview and goes back to today's settlements.
        QVERIFY(screens.unload(QStringLiteral("FrmView")));
        QVERIFY(screens.unload(QStringLiteral("FrmKVKeikaku")));
    }
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    QCOMPARE(PreviewStandIn::requests().size(), otherScreenPrints ? 2 : 1);
    QCOMPARE(PreviewStandIn::requests().last().mode, QStringLiteral("11"));
    QCOMPARE(PreviewStandIn::requests().last().kDate,
             T.addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(numbers(), QStringList{"K05"});
}

void tst_FrmKivora::noBanks()
{
    fillCompany(*m_company);
    m_company->exec(QStringLiteral("DELETE FROM kbn6"));
    QVERIFY(open());
    // No banks, no entries (not even "all"); the list shows the day's notes of every bank.
    QCOMPARE(child<DropDownList>("Combo1")->ListCount(), 0);
    QCOMPARE(numbers().size(), 3);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_FrmKivora::databaseFailure()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    QVERIFY(m_company->pullDatabase());
    show(1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("警告"));
    QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Critical);
    QVERIFY2(m_dialogs->messages.first().text.contains(m_company->fileName()),
             qPrintable(m_dialogs->messages.first().text));
    // The screen as it was: today's list and totals, and the report still on today.
    QCOMPARE(numbers(), (QStringList{"K02", "K01", "K03"}));
    assertTotals("1,750,000", "100,000");
    QCOMPARE(Module1::GKDate, T.toString(QStringLiteral("yyyy/MM/dd")));

    QVERIFY(m_company->restoreDatabase());
    show(1);
    QCOMPARE(numbers(), (QStringList{"K05", "K04"}));
}

void tst_FrmKivora::failedWriteChangesNothing()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    const auto before = m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid"));
    doubleClickCell(child<QTableView>("HFGrid1"), 2, 0);
    QVERIFY(QFile::setPermissions(m_company->fileName(), QFile::ReadOwner | QFile::ReadGroup));
    auto *states = child<DropDownList>("Combo2");
    states->setListIndex(entryOf(states, QStringLiteral("2")));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Critical);
    QCOMPARE(m_company->rows(QStringLiteral("SELECT * FROM SiteTbl ORDER BY rowid")), before);
    QVERIFY(!Module1::GKivora);
    // The entry is still open, to try again once the file can be written.
    QVERIFY(child<QGroupBox>("Frame2")->isVisible());
    assertTotals("1,750,000", "100,000");
    QVERIFY(QFile::setPermissions(m_company->fileName(), QFile::ReadOwner | QFile::WriteOwner));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    assertTotals("250,000", "1,600,000");
}

// The notes the bank pays on a day around a long weekend: Saturday 2027-03-20, 春分の日 on
// Sunday 03-21 and its 振替休日 on Monday 03-22, paid on Tuesday 03-23.
void tst_FrmKivora::bankHolidays_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("dues");
    QTest::addColumn<QString>("openTotal");
    QTest::addColumn<QString>("settledTotal");
    QTest::addColumn<QString>("notice");

    QTest::newRow("the Tuesday pays the long weekend")
        << QDate(2027, 3, 23) << QStringList{"H2", "H3", "H4", "H5"}
        << QStringList{"2027/03/20", "2027/03/21", "2027/03/22", "2027/03/23"} << "12,000"
        << "2,000"
        << "銀行休業日 2027/03/20（土）〜2027/03/22（月）が決済日の手形も含みます。"
           "銀行の支払は 2027/03/23（火）です。";
    QTest::newRow("a holiday shows its own notes and the day they are paid")
        << QDate(2027, 3, 21) << QStringList{"H3"} << QStringList{"2027/03/21"} << "3,000"
        << ""
        << "2027/03/21（日）は銀行休業日です。一覧の手形の銀行の支払は 2027/03/23（火）です。";
    QTest::newRow("the Wednesday after pays its own day")
        << QDate(2027, 3, 24) << QStringList{"H6"} << QStringList{"2027/03/24"} << "6,000"
        << ""
        << "";
    QTest::newRow("the Friday before pays its own day")
        << QDate(2027, 3, 19) << QStringList{"H1"} << QStringList{"2027/03/19"} << "1,000"
        << ""
        << "";
    QTest::newRow("a day the calendar does not know lists its own notes")
        << QDate(2100, 1, 4) << QStringList{"H7"} << QStringList{"2100/01/04"} << "7,000"
        << ""
        << "2100年の祝日と銀行休業日は分かりません。暦が扱うのは1980年から2099年までです。";
}

void tst_FrmKivora::bankHolidays()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, dues);
    QFETCH(QString, openTotal);
    QFETCH(QString, settledTotal);
    QFETCH(QString, notice);

    m_company->addSupplier(QStringLiteral("1001"), QStringLiteral("株式会社 北辰鋼材"));
    m_company->addBank(QStringLiteral("01"), QStringLiteral("みなと銀行"));
    const QList<QDate> dueDays{QDate(2027, 3, 19), QDate(2027, 3, 20), QDate(2027, 3, 21),
                               QDate(2027, 3, 22), QDate(2027, 3, 23), QDate(2027, 3, 24),
                               QDate(2100, 1, 4)};
    for (int i = 0; i < dueDays.size(); ++i) {
        ViewsFixture::Note n;
        n.number = QStringLiteral("H%1").arg(i + 1);
        n.due = dueDays.at(i);
        n.bank = QStringLiteral("01");
        n.payee = QStringLiteral("1001");
        n.amount = 1000.0 * (i + 1);
        n.state = i == 1 ? QStringLiteral("2") : QStringLiteral("1");
        m_company->addNote(n);
    }
    QVERIFY(open());
    show(0);
    child<QDateEdit>("DTPicker1")->setDate(day);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(this->numbers(), numbers);
    QStringList shownDues;
    for (int r = 0; r < m_screen->list().noteCount(); ++r)
        shownDues << m_screen->list().text(r, SettlementModel::DueDate);
    QCOMPARE(shownDues, dues);
    assertTotals(openTotal, settledTotal);
    QCOMPARE(child<QLabel>("lbPayDay")->text(), notice);
    // The report follows the day shown; it selects the same notes by it.
    QCOMPARE(Module1::GKDate, day.toString(QStringLiteral("yyyy/MM/dd")));
}

QTEST_MAIN(tst_FrmKivora)
#include "tst_frmkivora.moc"

// A note of the day whose payee's name has a comma, quotes and a line break.
const QString TrickyName = QStringLiteral("山田,\"商店\"\n本店");

void tst_FrmKivora::addTrickyNote()
{
    m_company->addSupplier(QStringLiteral("7"), TrickyName);
    ViewsFixture::Note n;
    n.number = QStringLiteral("K09");
    n.due = T;
    n.bank = QStringLiteral("1");
    n.payee = QStringLiteral("7");
    n.amount = 5;
    m_company->addNote(n);
}

void tst_FrmKivora::sortedByTitles_data()
{
    QTest::addColumn<QStringList>("titles"); // clicked in turn
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("marked"); // the title's text with its mark
    QTest::newRow("as read: bank, then number")
        << QStringList{} << QStringList{"K02", "K01", "K03", "K09"} << QString();
    QTest::newRow("amount") << QStringList{"Label5_2"} << QStringList{"K09", "K01", "K02", "K03"}
                            << "金額 ▲";
    QTest::newRow("amount reversed") << QStringList{"Label5_2", "Label5_2"}
                                     << QStringList{"K03", "K02", "K01", "K09"} << "金額 ▼";
    QTest::newRow("number reversed") << QStringList{"Label5_0", "Label5_0"}
                                     << QStringList{"K09", "K03", "K02", "K01"} << "手形番号 ▼";
    // Equal names keep the order read.
    QTest::newRow("payee") << QStringList{"Label5_1"} << QStringList{"K09", "K02", "K01", "K03"}
                           << "振出先 ▲";
    QTest::newRow("another title after one")
        << QStringList{"Label5_2", "Label5_2", "Label5_3"}
        << QStringList{"K02", "K01", "K03", "K09"} << "支払銀行 ▲";
}

void tst_FrmKivora::sortedByTitles()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, numbers);
    QFETCH(QString, marked);
    fillCompany(*m_company);
    addTrickyNote();
    QVERIFY(open());
    show(0);
    for (const QString &title : titles)
        QTest::mouseClick(child<QLabel>(qPrintable(title)), Qt::LeftButton);
    QCOMPARE(this->numbers(), numbers);
    // One title carries the mark; the totals stay those of the day.
    QStringList texts;
    for (const char *name :
         {"Label5_0", "Label5_1", "Label5_2", "Label5_3", "Label5_4", "lbDueDate"}) {
        const QString text = child<QLabel>(name)->text();
        if (text.contains(u'▲') || text.contains(u'▼'))
            texts.append(text);
    }
    QCOMPARE(texts, marked.isEmpty() ? QStringList{} : QStringList{marked});
    assertTotals(QStringLiteral("1,750,005"), QStringLiteral("100,000"));
    // The list read again keeps its order; a double-click takes the note shown there.
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(this->numbers(), numbers);
    doubleClickCell(child<QTableView>("HFGrid1"), 0, SettlementModel::Payee);
    QCOMPARE(child<QLabel>("Label2")->text(), numbers.first());
    QVERIFY(!child<QPushButton>("cmdCsv")->isVisible());
    QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
    QVERIFY(child<QPushButton>("cmdCsv")->isVisible());
}

void tst_FrmKivora::csvOfTheList()
{
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    fillCompany(*m_company);
    addTrickyNote();
    QVERIFY(open());
    show(0);
    QTest::mouseClick(child<QLabel>("Label5_2"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>("Label5_2"), Qt::LeftButton);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("決済.csv"));
    const QString offered = CsvReadBack::saveBy(
        [&] { QTest::mouseClick(child<QPushButton>("cmdCsv"), Qt::LeftButton); }, file);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("本日の手形決済_20300611.csv"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text,
             QStringLiteral("CSV ファイルを保存しました。\n") + QDir::toNativeSeparators(file));
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0], (QStringList{"手形番号", "振出先", "金額", "支払銀行", "状態", "決済日"}));
    // The rows as shown, amounts without separators, dates as yyyy/MM/dd.
    for (int r = 0; r < 4; ++r) {
        QStringList shown;
        for (int c = 0; c < SettlementModel::ColumnCount; ++c)
            shown.append(m_screen->list().text(r, c));
        shown[SettlementModel::Amount].remove(u',');
        QCOMPARE(rows[r + 1], shown);
    }
    QCOMPARE(rows[1].mid(0, 3), (QStringList{"K03", "株式会社 北辰鋼材", "1500000"}));
    QCOMPARE(rows[4].mid(0, 4), (QStringList{"K09", TrickyName, "5", "東都信用金庫"}));
    QCOMPARE(rows[4][SettlementModel::DueDate], QStringLiteral("2030/06/11"));
}
