// The payee-by-date list on a small company: the cross table's columns, cells and subtotals
// on opening and for one accounting category from a chosen day, printing, the headings that
// sort the payees, the table's CSV read back by a real reader, and failures.
#include "CrossTableModel.h"
#include "CsvExport.h"
#include "CsvReadBack.h"
#include "DropDownList.h"
#include "FrmKVKeikaku.h"
#include "ProgramValues.h"
#include "ScreenMemory.h"
#include "ScreenRegistry.h"
#include "ScriptedDialogs.h"
#include "ViewsFixture.h"

#include "Connection.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

namespace {

// The key the screen is registered, shown and unloaded under; initTestCase(), open() and cleanup()
// must all use the same one, or show() would ask for a screen that nobody registered.
const QString Screen = QStringLiteral("FrmKVKeikaku");
// Read once when the program starts, so the notes, the picked days and the expected headings of a
// whole run are offsets from one day. The screen opens on the current day, which is why this is
// not a fixed date.
const QDate T = QDate::currentDate();

// Formats a day the way the column headings and the print request's kDate spell it, so both can be
// compared as text.
QString day(int offset)
{
    return T.addDays(offset).toString(QStringLiteral("yyyy/MM/dd"));
}

// The amounts are chosen so that a wrong filter shows up as a wrong sum. From today, category 5
// gives payee 1001 the notes P2 and P7, 1,500,000 + 50,000 = 1,550,000; starting a day earlier
// adds P1 and makes it 2,550,000. The codes 1001, 01 and 1, like 5 and 05, also differ only as
// text, so comparing them as numbers would merge 01 with 1 and 5 with 05.
void fillCompany(ViewsFixture &c)
{
    c.addSupplier(QStringLiteral("1001"), QStringLiteral("北辰鋼材"));
    c.addSupplier(QStringLiteral("01"), QStringLiteral("青葉精工"));
    c.addSupplier(QStringLiteral("1"), QStringLiteral("三ツ星機械"));
    c.addBank(QStringLiteral("01"), QStringLiteral("みなと銀行"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("5"), QStringLiteral("一般経費"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("05"), QStringLiteral("特別経費"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("K'3"), QStringLiteral("試験's"));
    // Captures the company by reference and adds the note at once. The due day is an offset from
    // T, and the bank is 01 for each note, so that bank has to be added above.
    auto note = [&c](const QString &no, int due, const QString &payee, double amount,
                     const QString &keiri, const QString &state = QStringLiteral("1")) {
        ViewsFixture::Note n;
        n.number = no;
        n.due = T.addDays(due);
        n.bank = QStringLiteral("01");
        n.payee = payee;
        n.amount = amount;
        n.keiri = keiri;
        n.state = state;
        c.addNote(n);
    };
    // P1 is the one note due before today: it must be missing on opening and appear when the start
    // day is yesterday. P1 and P2 have state 2, and the expected sums count them like the others.
    note("P1", -1, "1001", 1000000, "5", "2");
    note("P2", 0, "1001", 1500000, "5", "2");
    // Same payee and same day as P7 but category 05. If the categories were mixed, the cell for
    // day 7 would read 300,000 instead of 50,000 or 250,000.
    note("P3", 7, "1001", 250000, "05");
    note("P4", 7, "01", 300000, "5");
    // A note of amount 0 still makes a cell: the table shows "0" for it, whereas a day on which
    // the payee has no note stays empty.
    note("P5", 14, "01", 0, "5");
    note("P6", 14, "1", 80000, "K'3");
    note("P7", 7, "1001", 50000, "5");
}

} // namespace

// Qt Test calls the private slots in the order declared here, feeds a test from the slot of the
// same name ending in _data, and runs init() and cleanup() around each data row. A test therefore
// starts with an empty company and no screen; it fills the company first, then calls open(), and
// only then uses the helpers that read the grid.
class tst_FrmKVKeikaku : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void table_data();
    void table();
    void opensOnWhatPrints();
    void sortedByHeadings_data();
    void sortedByHeadings();
    void csvOfTheTable();
    void printsTheChoice();
    void payeesInNaturalOrder();
    void noCategories();
    void databaseFailure();
    void stoppedReadKeepsTable();
    void choiceComesBack();

private:
    FrmKVKeikaku *open();
    // The leading :: is needed because this member hides the free function of the same name;
    // without it the call would not reach the free one.
    template <class T> T *child(const char *name) const { return ::child<T>(m_screen, name); }
    QStringList headings() const;
    QList<QStringList> rows() const;
    QStringList payees() const;
    void clickHeading(int section);
    void display(const QString &keiri, int start);

    // Made in init() and dropped in cleanup(), so no notes or messages pass from one data row to
    // the next.
    std::unique_ptr<ViewsFixture> m_company;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Set by open() and not owned here. It is valid until the screen is unloaded and its deferred
    // delete has run; a test that unloads the screen has to call open() again before using
    // child(), rows() or headings().
    FrmKVKeikaku *m_screen = nullptr;
};

void tst_FrmKVKeikaku::initTestCase()
{
    ScreenRegistry::instance().setEndHandler([](int) {});
    ScreenRegistry::instance().registerScreen<FrmKVKeikaku>(Screen);
    PreviewStandIn::install();
}

// Runs before each data row as well as before each plain test. The pointer is cleared because the
// screen of the previous row has been deleted by then.
void tst_FrmKVKeikaku::init()
{
    m_company = std::make_unique<ViewsFixture>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_screen = nullptr;
}

// The order matters: the screen goes first, while its company and the scripted dialogs still exist
// for whatever it does on closing. The deferred deletes are sent by hand because no event loop
// runs between tests to deliver them; without that the old screen could outlive its company.
void tst_FrmKVKeikaku::cleanup()
{
    ScreenRegistry::instance().unload(Screen);
    PreviewStandIn::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dialogs.reset();
    m_company.reset();
}

// Returns null if the registry gives no screen of this type, so callers wrap it in QVERIFY before
// touching a child. The model tester then checks the grid's model at each change it signals and
// reports a broken rule as a test failure. It has the screen as parent and is deleted with it.
FrmKVKeikaku *tst_FrmKVKeikaku::open()
{
    m_screen = qobject_cast<FrmKVKeikaku *>(ScreenRegistry::instance().show(Screen));
    if (m_screen)
        new QAbstractItemModelTester(child<QTableView>("DataGrid1")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_screen);
    return m_screen;
}

// Reads the texts from the model rather than the view, so the result does not depend on scrolling
// or column widths.
QStringList tst_FrmKVKeikaku::headings() const
{
    const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

// Gives the display text of each cell, with its thousands separators, in the model's row order. A
// table without payees gives an empty list.
QList<QStringList> tst_FrmKVKeikaku::rows() const
{
    const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
    QList<QStringList> out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        out.append(cells);
    }
    return out;
}

// Makes a choice the way a user does: category, start day, then the button that shows the table.
// The click returns only when the read has ended. A failed comparison in here leaves just this
// helper, before the click, so the caller goes on with the table unchanged.
void tst_FrmKVKeikaku::display(const QString &keiri, int start)
{
    auto *categories = child<DropDownList>("Combo1");
    categories->setListIndex(entryOf(categories, keiri));
    // Confirms that the selected entry really carries the wanted code; otherwise a missing
    // category would look like a wrong table.
    QCOMPARE(categories->ItemData(categories->ListIndex()).toString(), keiri);
    child<QDateEdit>("DTPicker1")->setDate(T.addDays(start));
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
}

void tst_FrmKVKeikaku::table_data()
{
    QTest::addColumn<QString>("keiri"); // empty: as opened
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<QStringList>>("rows");

    // Two things are left out here: P1, due yesterday, and the other categories' P3 and P6. The
    // columns are the days that have notes, so today, 7 and 14 remain. Payee 01 has 300,000 and a
    // zero note, which gives the subtotal 300,000 and a "0" under day 14.
    QTest::newRow("opening: the category in the box from today")
        << "" << 0 << QStringList{"振出先", "小計", day(0), day(7), day(14)}
        << QList<QStringList>{{"北辰鋼材", "1,550,000", "1,500,000", "50,000", ""},
                              {"青葉精工", "300,000", "", "300,000", "0"}};
    // Moving the start back one day brings in P1: one more column and 1,000,000 more in the
    // subtotal of payee 1001. Payee 01 has nothing on either of the first two days, so both cells
    // are empty.
    QTest::newRow("category 5 from yesterday")
        << "5" << -1 << QStringList{"振出先", "小計", day(-1), day(0), day(7), day(14)}
        << QList<QStringList>{{"北辰鋼材", "2,550,000", "1,000,000", "1,500,000", "50,000", ""},
                              {"青葉精工", "300,000", "", "", "300,000", "0"}};
    // Only P3 has category 05. Days 0 and 14 get no column, as no note of this category falls on
    // them.
    QTest::newRow("category 05 is not 5") << "05" << 0 << QStringList{"振出先", "小計", day(7)}
                                          << QList<QStringList>{{"北辰鋼材", "250,000", "250,000"}};
    // The quote in the code has to reach the database as data; in a query put together from plain
    // text it would end the string early.
    QTest::newRow("category code with apostrophe")
        << "K'3" << 0 << QStringList{"振出先", "小計", day(14)}
        << QList<QStringList>{{"三ツ星機械", "80,000", "80,000"}};
    // The last note is due on day 14, so from day 30 nothing is left: no rows and just the two
    // fixed headings, without a message.
    QTest::newRow("nothing due from the day on")
        << "5" << 30 << QStringList{"振出先", "小計"} << QList<QStringList>{};
}

void tst_FrmKVKeikaku::table()
{
    QFETCH(QString, keiri);
    QFETCH(int, start);
    QFETCH(QStringList, headings);
    QFETCH(QList<QStringList>, rows);

    fillCompany(*m_company);
    QVERIFY(open());
    // An empty category means that the table is checked as it opened; the other rows make their
    // choice first.
    if (!keiri.isEmpty()) {
        display(keiri, start);
        // Showing the table also leaves the chosen category in this program-wide variable.
        QCOMPARE(Module1::GKeiri, keiri);
    }
    QVERIFY(m_dialogs->messages.isEmpty());
    // QFETCH declares locals named headings and rows, which hide the member functions; this->
    // reaches the functions.
    QCOMPARE(this->headings(), headings);
    QCOMPARE(this->rows(), rows);

    // Amounts right-aligned, the payee left; the amount columns no narrower than 950 twips.
    const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
    const QHeaderView *header = child<QTableView>("DataGrid1")->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const auto align =
            model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(bool(align & Qt::AlignRight), c > 0);
        // A twip is 1/1440 inch, so at 96 dots per inch 15 twips are one pixel. The division is in
        // whole numbers: 950 / 15 gives 63 pixels as the least width.
        if (c > 0)
            QVERIFY(header->sectionSize(c) >= 950 / 15);
    }
}

// Prints straight after opening, without touching the controls, to tie three things together: the
// table shown, the choice in the controls and the choice sent to the preview. All three have to be
// category 5 from today.
void tst_FrmKVKeikaku::opensOnWhatPrints()
{
    fillCompany(*m_company);
    QVERIFY(open());
    const QList<QStringList> opened = rows();
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(PreviewStandIn::requests().size(), 1);
    const PreviewStandIn::Request printed = PreviewStandIn::requests().first();
    QCOMPARE(printed.keiri, QStringLiteral("5"));
    QCOMPARE(printed.kDate, day(0));
    // Showing the same choice changes nothing: the first table was already that choice.
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(rows(), opened);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Changes the controls but does not press the button that shows the table. The print request must
// follow the controls, category 05 from day 3, while the grid keeps the rows of the earlier
// choice.
void tst_FrmKVKeikaku::printsTheChoice()
{
    fillCompany(*m_company);
    QVERIFY(open());
    const QList<QStringList> shown = rows();
    auto *categories = child<DropDownList>("Combo1");
    categories->setListIndex(entryOf(categories, QStringLiteral("05")));
    child<QDateEdit>("DTPicker1")->setDate(T.addDays(3));
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(PreviewStandIn::requests().size(), 1);
    const PreviewStandIn::Request printed = PreviewStandIn::requests().first();
    QCOMPARE(printed.mode, QStringLiteral("12"));
    QCOMPARE(printed.keiri, QStringLiteral("05"));
    QCOMPARE(printed.kDate, day(3));
    // The grid still shows what it showed.
    QCOMPARE(rows(), shown);
}

// Numbers inside names count as numbers. Compared character by character, 第10 would come before
// 第1商 because the digit 0 sorts before the letter that follows; here 1, 2 and 10 are expected in
// that order. The codes a to d run in a different order from the names, so sorting by code would
// fail too.
void tst_FrmKVKeikaku::payeesInNaturalOrder()
{
    m_company->addBank(QStringLiteral("01"), QStringLiteral("みなと銀行"));
    const QList<std::pair<QString, QString>> payees{
        {"a", "第10商事"}, {"b", "第2商事"}, {"c", "第1商事"}, {"d", "第1商事 本社"}};
    for (const auto &[code, name] : payees) {
        m_company->addSupplier(code, name);
        ViewsFixture::Note n;
        n.number = code;
        n.due = T;
        n.bank = QStringLiteral("01");
        n.payee = code;
        n.amount = 1000;
        m_company->addNote(n);
    }
    QVERIFY(open());
    QStringList names;
    for (const QStringList &r : rows())
        names.append(r.first());
    // As report 12 prints them.
    QCOMPARE(names, (QStringList{"第1商事", "第1商事 本社", "第2商事", "第10商事"}));
}

// Removes the categories after the notes are in. Opening then gives three payees, against two for
// category 5 alone. With nothing to choose, each of the two buttons answers with the same message,
// and neither the table nor the preview is touched.
void tst_FrmKVKeikaku::noCategories()
{
    fillCompany(*m_company);
    m_company->exec(QStringLiteral("DELETE FROM Kbn4"));
    QVERIFY(open());
    QCOMPARE(rows().size(), 3); // opening shows every category all the same
    const QList<QStringList> shown = rows();
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 2);
    for (const MessageBoxRequest &m : std::as_const(m_dialogs->messages))
        QCOMPARE(m, (MessageBoxRequest{QStringLiteral("経理区分が登録されていません。"
                                                      "区分の画面で経理区分を登録してください。"),
                                       QStringLiteral("警告"), MsgIcon::Critical, MsgButtons::Ok}));
    QCOMPARE(rows(), shown);
    QVERIFY(PreviewStandIn::requests().isEmpty());
}

// Takes the database file away while the screen is open. The category can still be picked because
// the list was filled on opening; the read behind the button is what fails. The message must name
// the file and the old rows must stay, and once the file is back the same choice works without
// reopening the screen.
void tst_FrmKVKeikaku::databaseFailure()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    const QList<QStringList> shown = rows();
    QVERIFY(m_company->pullDatabase());
    display(QStringLiteral("5"), -1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("警告"));
    QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Critical);
    QVERIFY2(m_dialogs->messages.first().text.contains(m_company->fileName()),
             qPrintable(m_dialogs->messages.first().text));
    QCOMPARE(rows(), shown);

    QVERIFY(m_company->restoreDatabase());
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(rows().size(), 2);
}

// The click in display() does not return while the read waits, so the stop has to come from a
// timer that fires inside the progress box's event handling. The lock is held by a second
// connection until the end, so only the stop can end the wait.
void tst_FrmKVKeikaku::stoppedReadKeepsTable()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    const QList<QStringList> shown = rows();
    // Another user holds the book, so the read waits until the user stops it.
    Connection other;
    other.open(m_company->dirPath());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QString label;
    QTimer stopper;
    // Fires every 50 ms and does nothing until a progress box is the active modal window. A
    // QVERIFY that fails in here leaves just the lambda, not the test.
    connect(&stopper, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        label = box->labelText();
        // The screen's caller still needs it: closing waits for the read.
        QVERIFY(!m_screen->close());
        for (QPushButton *b : box->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("中止"))
                b->click();
    });
    // Started before display(), since nothing after that call runs until the read has been
    // stopped.
    stopper.start(50);
    QElapsedTimer clock;
    clock.start();
    display(QStringLiteral("5"), -1);
    const qint64 waited = clock.elapsed();
    stopper.stop();

    QCOMPARE(label, QStringLiteral("振出先別一覧を作っています…"));
    // Stopping ends the wait for the lock at once, not when the lock would have given up.
    QVERIFY2(waited < Connection::BusyTimeoutMs, qPrintable(QString::number(waited)));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(rows(), shown);
    QVERIFY(m_screen->isVisible());

    // With the lock released, the controls still hold category 5 from yesterday, and one click now
    // reads the two payees of that choice.
    other.exec(QStringLiteral("ROLLBACK"));
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(rows().size(), 2);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Follows the remembered choice through four openings: the first company, the same one again, a
// second company with the same codes, and the first one with its category deleted. Each unload is
// followed by the deferred deletes, so that the next open() builds a new screen instead of meeting
// the old one.
void tst_FrmKVKeikaku::choiceComesBack()
{
    QTemporaryDir settings;
    ScreenMemory::useFile(settings.filePath(QStringLiteral("Kivora.ini")));
    // Runs on each way out, also when a QVERIFY returns early. It is declared after the temporary
    // folder and so is destroyed before it: the memory lets go of the settings file before the
    // folder is removed.
    const auto off = qScopeGuard([] { ScreenMemory::useFile(QString()); });
    fillCompany(*m_company);
    QVERIFY(open());
    auto *categories = child<DropDownList>("Combo1");
    // The choice is made without showing the table, so it is the closing that has to remember it.
    categories->setListIndex(entryOf(categories, QStringLiteral("05")));
    child<QDateEdit>("DTPicker1")->setDate(T.addDays(3));
    QVERIFY(ScreenRegistry::instance().unload(Screen));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened again, it shows (and prints) the category and day it was closed with.
    QVERIFY(open());
    categories = child<DropDownList>("Combo1");
    QCOMPARE(categories->ItemData(categories->ListIndex()), QVariant("05"));
    QCOMPARE(child<QDateEdit>("DTPicker1")->date(), T.addDays(3));
    // Category 05 from day 3 leaves P3 alone: one day column and 250,000 both as cell and as
    // subtotal.
    QCOMPARE(headings(), (QStringList{"振出先", "小計", day(7)}));
    QCOMPARE(rows(), (QList<QStringList>{{"北辰鋼材", "250,000", "250,000"}}));
    QVERIFY(ScreenRegistry::instance().unload(Screen));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another company with the same codes gets nothing of it.
    ViewsFixture other;
    fillCompany(other);
    QVERIFY(open());
    categories = child<DropDownList>("Combo1");
    QCOMPARE(categories->ItemData(categories->ListIndex()), QVariant("5"));
    QCOMPARE(child<QDateEdit>("DTPicker1")->date(), T);
    QVERIFY(ScreenRegistry::instance().unload(Screen));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The first company, its category 05 since deleted: the first category, the day kept.
    Module1::GDirPath = m_company->dirPath();
    m_company->exec(QStringLiteral("DELETE FROM Kbn4 WHERE KbnCode = '05'"));
    QVERIFY(open());
    categories = child<DropDownList>("Combo1");
    QCOMPARE(categories->ItemData(categories->ListIndex()), QVariant("5"));
    QCOMPARE(child<QDateEdit>("DTPicker1")->date(), T.addDays(3));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Supplies main() with an application object. The .moc include that follows is required because a
// class with Q_OBJECT is declared in a .cpp; the members defined after it are ordinary definitions
// and may stand there.
QTEST_MAIN(tst_FrmKVKeikaku)
#include "tst_frmkvkeikaku.moc"

QStringList tst_FrmKVKeikaku::payees() const
{
    // The first cell of each row is the payee, so this gives the shown order alone.
    QStringList names;
    for (const QStringList &row : rows())
        names.append(row.first());
    return names;
}

// Clicks the middle of a heading. The position is relative to the header's viewport, which is also
// where the mouse event must go, and it needs a window that has been laid out: the callers wait
// for exposure first.
void tst_FrmKVKeikaku::clickHeading(int section)
{
    QHeaderView *header = child<QTableView>("DataGrid1")->horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
               header->height() / 2));
}

// Payees with numbers in their names, and one with a comma, quotes and a line break.
const QString TrickyPayee = QStringLiteral("鈴木,\"商店\"\n本店");

// Goes on top of fillCompany(), whose bank 01 and category 5 these notes use. The due days 0, 7
// and 14 already have columns, so the headings stay the same and only rows are added, each with
// one sum.
void addPayees(ViewsFixture &c)
{
    c.addSupplier(QStringLiteral("10"), QStringLiteral("第10工業"));
    c.addSupplier(QStringLiteral("2"), QStringLiteral("第2工業"));
    c.addSupplier(QStringLiteral("9"), TrickyPayee);
    const std::tuple<const char *, int, const char *, double> notes[] = {
        {"Q1", 0, "10", 20000}, {"Q2", 7, "2", 700000}, {"Q3", 14, "9", 1234}};
    for (const auto &[number, due, payee, amount] : notes) {
        ViewsFixture::Note n;
        n.number = QString::fromLatin1(number);
        n.due = T.addDays(due);
        n.bank = QStringLiteral("01");
        n.payee = QString::fromLatin1(payee);
        n.amount = amount;
        n.keiri = QStringLiteral("5");
        c.addNote(n);
    }
}

void tst_FrmKVKeikaku::sortedByHeadings_data()
{
    // The sections to click, in order: 0 is the payee, 1 the subtotal, 2 onwards the days. The
    // same section twice means reversed.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("payees");
    QTest::newRow("as read: names as a reader counts")
        << QList<int>{} << QStringList{"北辰鋼材", "第2工業", "第10工業", TrickyPayee, "青葉精工"};
    // The first click on the payee heading sorts upwards, which is the order already there, and
    // the second turns it round.
    QTest::newRow("names reversed")
        << QList<int>{0, 0}
        << QStringList{"青葉精工", TrickyPayee, "第10工業", "第2工業", "北辰鋼材"};
    // Upwards by amount: 1,234, 20,000, 300,000, 700,000, 1,550,000. As text, 1,550,000 would come
    // before 20,000.
    QTest::newRow("subtotal") << QList<int>{1}
                              << QStringList{TrickyPayee, "第10工業", "青葉精工", "第2工業",
                                             "北辰鋼材"};
    // Payees without a sum that day last, either way.
    QTest::newRow("a day") << QList<int>{3}
                           << QStringList{"北辰鋼材", "青葉精工", "第2工業", "第10工業",
                                          TrickyPayee};
    // Section 3 is day 7, with 700,000, 300,000 and 50,000 for three payees. The other two have no
    // note that day and keep their name order in both directions instead of being turned round.
    QTest::newRow("a day reversed")
        << QList<int>{3, 3}
        << QStringList{"第2工業", "青葉精工", "北辰鋼材", "第10工業", TrickyPayee};
}

// Checks the order twice, after the clicks and after a new read, because a read delivers the
// payees in name order and the chosen sort has to be applied again.
void tst_FrmKVKeikaku::sortedByHeadings()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, payees);
    fillCompany(*m_company);
    addPayees(*m_company);
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    QCOMPARE(headings(), (QStringList{"振出先", "小計", day(0), day(7), day(14)}));
    for (const int section : clicks)
        clickHeading(section);
    QCOMPARE(this->payees(), payees);
    // Shown again, the table keeps the order chosen.
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(this->payees(), payees);
}

// Sorts by subtotal downwards before saving, so the file proves that it follows the order on
// screen and not the order read. The payee with a comma, quotes and a line break has to come back
// as one unbroken field.
void tst_FrmKVKeikaku::csvOfTheTable()
{
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    fillCompany(*m_company);
    addPayees(*m_company);
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    clickHeading(1);
    clickHeading(1);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("振出先.csv"));
    // Runs the click with the given path as the answer to the file question and returns the name
    // the screen had proposed.
    const QString offered = CsvReadBack::saveBy(
        [&] { QTest::mouseClick(child<QPushButton>("cmdCsv"), Qt::LeftButton); }, file);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("振出先別一覧.csv"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Amounts plain; a sum of 0 is a 0, a day without one empty.
    const QList<QStringList> expected = {
        {"振出先", "小計", day(0), day(7), day(14)},
        {"北辰鋼材", "1550000", "1500000", "50000", ""},
        {"第2工業", "700000", "", "700000", ""},
        {"青葉精工", "300000", "", "300000", "0"},
        {"第10工業", "20000", "20000", "", ""},
        {TrickyPayee, "1234", "", "", "1234"},
    };
    QCOMPARE(rows, expected);
}
