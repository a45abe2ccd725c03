// The note explorer on a small company: the filters as one table of choices and results, the
// tree and its node clicks, the date pickers, the print table, the list's CSV read back by a
// real reader (refused over the book, stopped without a trace), the list sorted by its headings
// in the engine (and its CSV in that order), and failures of the database.
#include "BookLock.h"
#include "Connection.h"
#include "CsvBoxStopper.h"
#include "CsvExport.h"
#include "CsvReadBack.h"
#include "DayNodeDelegate.h"
#include "DropDownList.h"
#include "FrmKvView.h"
#include "NoteListModel.h"
#include "ProgramValues.h"
#include "ScreenMemory.h"
#include "ScreenRegistry.h"
#include "ScriptedDialogs.h"
#include "ViewsFixture.h"

#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// A fixed Saturday, unlike the current day, so the weekend and holiday results can be written down
// as known dates.
const QDate D(2031, 5, 10);
const QString Screen = QStringLiteral("FrmKvView");

// The spelling used by the tree's nodes, the list's date columns and the print table.
QString day(int offset)
{
    return D.addDays(offset).toString(QStringLiteral("yyyy/MM/dd"));
}

// The codes are picked to be confused easily: 1, 01 and 1001, a and A, and codes with an
// apostrophe. The notes lie around D from three days before to twenty after, with different
// amounts, so that each filter result can be told from its total as well as from its numbers.
void fillCompany(ViewsFixture &c)
{
    c.addSupplier(QStringLiteral("1001"), QStringLiteral("株式会社 北辰鋼材"));
    c.addSupplier(QStringLiteral("01"), QStringLiteral("有限会社 青葉精工"));
    c.addSupplier(QStringLiteral("1"), QStringLiteral("株式会社 三ツ星機械"));
    c.addSupplier(QStringLiteral("A'1"), QStringLiteral("オブライエン's 商会"));
    c.addSupplier(QStringLiteral("a"), QStringLiteral("小文字商店"));
    c.addSupplier(QStringLiteral("A"), QStringLiteral("大文字商店"));
    c.addSupplier(QString(), QStringLiteral("名無し商店"));
    c.addBank(QStringLiteral("01"), QStringLiteral("みなと銀行"));
    c.addBank(QStringLiteral("1"), QStringLiteral("東都信用金庫"));
    c.addBank(QStringLiteral("B'2"), QStringLiteral("さくら's 銀行"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("5"), QStringLiteral("一般経費"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("05"), QStringLiteral("特別経費"));
    c.addCode(QStringLiteral("Kbn4"), QStringLiteral("K'3"), QStringLiteral("試験's"));

    using N = ViewsFixture::Note;
    // Only builds the note and leaves adding it to the loop below, so single fields can still be
    // changed. The due day and the payee are QVariants because a note may lack either.
    auto note = [&c](const QString &no, QVariant due, const QString &bank, QVariant payee,
                     double amount) {
        N n;
        n.number = no;
        n.due = due;
        n.bank = bank;
        n.payee = payee;
        n.amount = amount;
        return n;
    };
    // These six notes carry the category, state and kind that the filters look for. The ones
    // written inline below leave those fields at the fixture's defaults, so they must not turn up
    // under a category.
    N n01 = note("N01", D, "01", "1001", 100000);
    n01.keiri = "5";
    n01.remarks = "3月分";
    N n02 = note("N02", D, "1", "01", 200000);
    n02.kind = "2";
    n02.state = "2";
    n02.keiri = "05";
    N n03 = note("N03", D.addDays(1), "01", "1", 300000);
    n03.keiri = "5";
    N n04 = note("N04", D.addDays(5), "B'2", "A'1", 400000);
    n04.keiri = "K'3";
    N n05 = note("N05", D.addDays(10), "1", "1001", 500000);
    n05.state = "2";
    n05.keiri = "5";
    N n06 = note("N06", D.addDays(-3), "01", "1001", 600000);
    n06.keiri = "5";
    // N08 has no payee and N09 an empty one, N11 has no settlement day, and N12 has the amount 0.
    // Each is the special case of one of the tests below.
    for (const N &n :
         {n01, n02, n03, n04, n05, n06, note("N07", D.addDays(2), "01", "a", 70000),
          note("N08", D.addDays(2), "01", QVariant(), 80000),
          note("N09", D.addDays(3), "01", QString(""), 90000),
          note("N10", D.addDays(4), "01", "A", 11000), note("N11", QVariant(), "01", "1001", 12000),
          note("N12", D.addDays(20), "01", "1001", 0)})
        c.addNote(n);
}

} // namespace

// Each test fills m_company first and then calls open(), because the screen reads its drop-down
// lists and its tree on opening. Listing is a separate step, by the button or by a node. The
// helpers read the screen's list through m_screen and so need a successful open().
class tst_FrmKvView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filters_data();
    void filters();
    void kindFilter_data();
    void kindFilter();
    void tree();
    void emptyBook();
    void nodeClicks();
    void numbersInNaturalOrder();
    void pickers();
    void printTable();
    void printFailureKeepsLastRows();
    void databaseFailure();
    void stoppedReadingKeepsList();
    void paidDates_data();
    void paidDates();
    void bankHolidayNodes();
    void csvOfTheList_data();
    void csvOfTheList();
    void csvRefusedOverTheBook();
    void csvStoppedKeepsEarlierFile();
    void clearingEndList_data();
    void clearingEndList();
    void filtersComeBack();
    void sortedByHeadings_data();
    void sortedByHeadings();
    void sortFailureKeepsListAndMark();

private:
    // Shows the screen through the registry and returns null if that fails. Callers check the
    // result with QVERIFY, since the helpers below use m_screen without testing it.
    FrmKvView *open();
    QStringList listedNumbers() const;
    QStringList row(int r) const;
    void clickNode(const QString &text);
    void clickHeading(int section);

    std::unique_ptr<ViewsFixture> m_company;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Not owned here; it points to a deleted object once the screen is unloaded, until the next
    // open() or init().
    FrmKvView *m_screen = nullptr;
};

// Done once: the registration holds for all tests, while the recorded preview requests are cleared
// in cleanup() after each of them.
void tst_FrmKvView::initTestCase()
{
    ScreenRegistry::instance().setEndHandler([](int) {});
    ScreenRegistry::instance().registerScreen<FrmKvView>(Screen);
    PreviewStandIn::install();
}

// A test that needs another kind of company may replace the fixture made here, as long as it does
// so before open().
void tst_FrmKvView::init()
{
    m_company = std::make_unique<ViewsFixture>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_screen = nullptr;
}

// The screen is unloaded and its deferred delete carried out before the dialogs and the company
// go, so nothing of the screen is left that could still use them.
void tst_FrmKvView::cleanup()
{
    ScreenRegistry::instance().unload(Screen);
    PreviewStandIn::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dialogs.reset();
    m_company.reset();
}

FrmKvView *tst_FrmKvView::open()
{
    m_screen = qobject_cast<FrmKvView *>(ScreenRegistry::instance().show(Screen));
    if (m_screen) {
        auto *list = child<QTreeView>(m_screen, "ListView1");
        // Watches the list's model during the whole test: each reset, insertion or sort that
        // breaks the rules of item models is reported as a test failure. The screen is the parent
        // and takes the tester along when it is deleted.
        new QAbstractItemModelTester(
            list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_screen);
    }
    return m_screen;
}

// Stops at noteCount(), which leaves out the total row that follows the notes.
QStringList tst_FrmKvView::listedNumbers() const
{
    QStringList numbers;
    for (int r = 0; r < m_screen->list().noteCount(); ++r)
        numbers.append(m_screen->list().text(r, NoteListModel::Number));
    return numbers;
}

// Also takes the index just past the notes, which is the total row; several tests read the total
// that way.
QStringList tst_FrmKvView::row(int r) const
{
    QStringList texts;
    for (int c = 0; c < NoteListModel::ColumnCount; ++c)
        texts.append(m_screen->list().text(r, c));
    return texts;
}

// Finds the node by its full text at any depth and insists on exactly one match. It scrolls first
// because a rectangle outside the viewport could not be clicked. If the search fails, just this
// helper returns, and the caller then compares the old list.
void tst_FrmKvView::clickNode(const QString &text)
{
    auto *tree = child<QTreeWidget>(m_screen, "TreeView1");
    const QList<QTreeWidgetItem *> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(found.first()).center());
}

// The pattern has one digit each for payee, bank and days: 1 when that filter is in use. The last
// digit is 0 when both pickers show the same day, which means from that day on, and 1 when they
// span several days.
void tst_FrmKvView::filters_data()
{
    QTest::addColumn<QVariant>("payee"); // invalid: "<振出先全部>"
    QTest::addColumn<QVariant>("bank");  // invalid: "<銀行全部>"
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("category"); // Combo2 entry
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("total");

    // An invalid QVariant is the item data of the entry that stands for all, so the same lookup
    // serves both a code and no filter.
    const QVariant all;
    const QVariant t1001("1001");
    // Leaves out N06, which is earlier, and N11, which has no day. The order is by day and then
    // number, so N04 on day 5 comes after N10 on day 4. The ten amounts add up to 1,751,000.
    QTest::newRow("000 one day means from that day on")
        << all << all << 0 << 0 << 0 << ""
        << "000"
        << QStringList{"N01", "N02", "N03", "N07", "N08", "N09", "N10", "N04", "N05", "N12"}
        << "1,751,000";
    // N07 and N08 fall on the end day itself and must be in: 100,000 + 200,000 + 300,000 + 70,000
    // + 80,000 = 750,000.
    QTest::newRow("001 between, both days included")
        << all << all << 0 << 2 << 0 << ""
        << "001" << QStringList{"N01", "N02", "N03", "N07", "N08"} << "750,000";
    QTest::newRow("100 one payee") << t1001 << all << 0 << 0 << 0 << ""
                                   << "100" << QStringList{"N01", "N05", "N12"} << "600,000";
    // Payee 1001 also has N05 and N12, but both come after the end day. N06 and N01 lie on the two
    // limits: 600,000 + 100,000.
    QTest::newRow("101 one payee between") << t1001 << all << -3 << 0 << 0 << ""
                                           << "101" << QStringList{"N06", "N01"} << "700,000";
    QTest::newRow("payee 01 is not 1") << QVariant("01") << all << 0 << 0 << 0 << ""
                                       << "100" << QStringList{"N02"} << "200,000";
    QTest::newRow("payee 1 is not 01") << QVariant("1") << all << 0 << 0 << 0 << ""
                                       << "100" << QStringList{"N03"} << "300,000";
    // Upper and lower case are different codes; a comparison that ignores case would add N10 and
    // its 11,000.
    QTest::newRow("payee a is not A") << QVariant("a") << all << 0 << 0 << 0 << ""
                                      << "100" << QStringList{"N07"} << "70,000";
    QTest::newRow("payee code with apostrophe") << QVariant("A'1") << all << 0 << 0 << 0 << ""
                                                << "100" << QStringList{"N04"} << "400,000";
    // N08 and N09 are listed together, 80,000 + 90,000 = 170,000.
    QTest::newRow("empty payee code finds empty and missing")
        << QVariant("") << all << 0 << 0 << 0 << ""
        << "100" << QStringList{"N08", "N09"} << "170,000";
    QTest::newRow("010 one bank") << all << QVariant("1") << 0 << 0 << 0 << ""
                                  << "010" << QStringList{"N02", "N05"} << "700,000";
    // Bank 01 on days 0 and 1. N02 falls on day 0 too but belongs to bank 1, so N01 and N03
    // remain.
    QTest::newRow("011 one bank between") << all << QVariant("01") << 0 << 1 << 0 << ""
                                          << "011" << QStringList{"N01", "N03"} << "400,000";
    QTest::newRow("bank code with apostrophe") << all << QVariant("B'2") << 0 << 0 << 0 << ""
                                               << "010" << QStringList{"N04"} << "400,000";
    QTest::newRow("110 payee and bank") << t1001 << QVariant("1") << 0 << 0 << 0 << ""
                                        << "110" << QStringList{"N05"} << "500,000";
    // Each of the three filters removes something: the bank takes out N05, the end day N12, and
    // the payee the rest of bank 01.
    QTest::newRow("111 payee, bank and days") << t1001 << QVariant("01") << -3 << 10 << 0 << ""
                                              << "111" << QStringList{"N06", "N01"} << "700,000";
    // The category numbers are positions in Combo2. Position 1 filters by note kind, 3 by state
    // and 4 by accounting category, and the item is the code then looked for in Combo1.
    QTest::newRow("note kind 2") << all << all << 0 << 0 << 1 << "2"
                                 << "000" << QStringList{"N02"} << "200,000";
    QTest::newRow("state 2, settled") << all << all << 0 << 0 << 3 << "2"
                                      << "000" << QStringList{"N02", "N05"} << "700,000";
    QTest::newRow("category 05 is not 5") << all << all << 0 << 0 << 4 << "05"
                                          << "000" << QStringList{"N02"} << "200,000";
    // N06 has category 5 as well but lies before the start, so the sum is 100,000 + 300,000 +
    // 500,000 = 900,000.
    QTest::newRow("category 5") << all << all << 0 << 0 << 4 << "5"
                                << "000" << QStringList{"N01", "N03", "N05"} << "900,000";
    QTest::newRow("category code with apostrophe") << all << all << 0 << 0 << 4 << "K'3"
                                                   << "000" << QStringList{"N04"} << "400,000";
    // The payee and the bank both have notes, but none in common: the one note of payee 1 is at
    // bank 01.
    QTest::newRow("nothing found: no rows, no total row")
        << QVariant("1") << QVariant("B'2") << 0 << 0 << 0 << ""
        << "110" << QStringList{} << "";
}

// Sets the controls, presses the button and compares the pattern, the numbers and the total row.
// The order of the settings matters in two places: the start day before the end day, and the
// category before its item.
void tst_FrmKvView::filters()
{
    QFETCH(QVariant, payee);
    QFETCH(QVariant, bank);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, category);
    QFETCH(QString, item);
    QFETCH(QString, pattern);
    QFETCH(QStringList, numbers);
    QFETCH(QString, total);

    fillCompany(*m_company);
    QVERIFY(open());
    auto *comboF = child<DropDownList>(m_screen, "ComboF");
    auto *comboB = child<DropDownList>(m_screen, "ComboB");
    auto *combo2 = child<DropDownList>(m_screen, "Combo2");
    auto *combo1 = child<DropDownList>(m_screen, "Combo1");
    comboF->setListIndex(entryOf(comboF, payee));
    comboB->setListIndex(entryOf(comboB, bank));
    // Checks that both entries were found; for the entries that mean all, both sides are invalid
    // QVariants and compare equal.
    QCOMPARE(comboF->ItemData(comboF->ListIndex()), payee);
    QCOMPARE(comboB->ItemData(comboB->ListIndex()), bank);
    // The start goes first because a new start can move the end, as pickers() shows; the other way
    // round the end set here could be lost.
    child<QDateEdit>(m_screen, "DTStart")->setDate(D.addDays(start));
    child<QDateEdit>(m_screen, "DTEnd")->setDate(D.addDays(end));
    // The category decides what Combo1 contains, so an item can only be looked up after this line.
    combo2->setListIndex(category);
    if (category > 0) {
        combo1->setListIndex(entryOf(combo1, item));
        QCOMPARE(combo1->ItemData(combo1->ListIndex()).toString(), item);
    }
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);

    // value(0) gives a default entry for an empty list, so forming the failure text is harmless
    // when there is no message.
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    QCOMPARE(m_screen->pattern(), pattern);
    QCOMPARE(listedNumbers(), numbers);
    const NoteListModel &list = m_screen->list();
    // The list has one row more than it has notes, for the total, except when nothing is found:
    // then there is no row at all.
    QCOMPARE(list.rowCount(), numbers.isEmpty() ? 0 : numbers.size() + 1);
    if (!numbers.isEmpty()) {
        // The label stands in the payee column and the sum in the amount column; all other cells
        // of the total row are empty.
        QCOMPARE(row(numbers.size()), (QStringList{"", "", "", "金額計", total, "", "", "", ""}));
    }
}

// Paper notes, でんさい or both, beside the other filters; 種別 shows each note's kind.
void tst_FrmKvView::kindFilter_data()
{
    QTest::addColumn<int>("kind"); // ComboK entry
    QTest::addColumn<QVariant>("payee");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("kinds");
    const QVariant all;
    QTest::newRow("all") << 0 << all << QStringList{"N01", "N02", "N03", "N07", "N08",
                                                    "N09", "N10", "N04", "N05", "N12"}
                         << QStringList{"紙", "紙", "電子", "電子", "紙",
                                        "紙", "紙", "紙",   "紙",   "紙"};
    // The eight notes left when N03 and N07 are taken out. N02 has to be among them although its
    // kind code also appears in a row marked electronic.
    QTest::newRow("paper") << 1 << all
                           << QStringList{"N01", "N02", "N08", "N09", "N10", "N04", "N05", "N12"}
                           << QStringList{"紙", "紙", "紙", "紙", "紙", "紙", "紙", "紙"};
    QTest::newRow("でんさい") << 2 << all << QStringList{"N03", "N07"}
                              << QStringList{"電子", "電子"};
    // Payee 1 has just N03, so this shows that the kind is combined with the payee filter and does
    // not replace it.
    QTest::newRow("でんさい of one payee")
        << 2 << QVariant("1") << QStringList{"N03"} << QStringList{"電子"};
    // The notes of payee 1001 are all on paper here, so the two filters together leave nothing.
    QTest::newRow("でんさい of a payee who has none")
        << 2 << QVariant("1001") << QStringList{} << QStringList{};
}

// The kinds are changed in the database before the screen opens. With both pickers on D the
// listing runs from that day on, so the expected numbers are those of the first filter row, split
// by kind.
void tst_FrmKvView::kindFilter()
{
    QFETCH(int, kind);
    QFETCH(QVariant, payee);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, kinds);
    fillCompany(*m_company);
    // N03 and N07 become electronic claims. N02 stays of the other paper kind, whose code a
    // later row of the kinds list marks electronic: the first row of a code decides.
    m_company->exec(QStringLiteral("UPDATE SiteTbl SET Tkubun = '3' WHERE TNo IN ('N03', 'N07')"));
    // A second row for code 2. A join on the code alone would now find two rows for N02 and could
    // list it twice or as electronic.
    m_company->exec(
        QStringLiteral("INSERT INTO kbn1 (KbnCode, KbnName, KbnDensai) VALUES ('2', '重複', 1)"));
    QVERIFY(open());
    auto *comboK = child<DropDownList>(m_screen, "ComboK");
    QVERIFY(comboK->isVisible());
    // Three entries: all, paper and electronic, which are the positions 0, 1 and 2 used in the
    // data rows.
    QCOMPARE(comboK->ListCount(), 3);
    QCOMPARE(comboK->List(0), QStringLiteral("<紙・でんさい全部>"));
    comboK->setListIndex(kind);
    auto *comboF = child<DropDownList>(m_screen, "ComboF");
    comboF->setListIndex(entryOf(comboF, payee));
    child<QDateEdit>(m_screen, "DTStart")->setDate(D);
    child<QDateEdit>(m_screen, "DTEnd")->setDate(D);
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    QCOMPARE(listedNumbers(), numbers);
    QStringList shown;
    for (int r = 0; r < m_screen->list().noteCount(); ++r)
        shown.append(m_screen->list().text(r, NoteListModel::Kind));
    QCOMPARE(shown, kinds);
    const QAbstractItemModel *model = child<QTreeView>(m_screen, "ListView1")->model();
    QCOMPARE(model->headerData(NoteListModel::Kind, Qt::Horizontal).toString(),
             QStringLiteral("種別"));
    QVERIFY(!child<QTreeView>(m_screen, "ListView1")->isColumnHidden(NoteListModel::Kind));
}

// Twelve notes give nine nodes: N01 with N02 and N07 with N08 share a day, and N11 has none. The
// tree is there as soon as the screen opens, while the list waits for a click.
void tst_FrmKvView::tree()
{
    fillCompany(*m_company);
    QVERIFY(open());
    QVERIFY(m_dialogs->messages.isEmpty());
    auto *tree = child<QTreeWidget>(m_screen, "TreeView1");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("支払手形"));
    QStringList days;
    for (int i = 0; i < root->childCount(); ++i) {
        days.append(root->child(i)->text(0));
        QVERIFY(!root->child(i)->icon(0).isNull());
    }
    // One node per settlement day, ascending; the note without a day has none.
    QCOMPARE(days, (QStringList{day(-3), day(0), day(1), day(2), day(3), day(4), day(5), day(10),
                                day(20)}));
    QVERIFY(!root->icon(0).isNull());
    QVERIFY(m_screen->list().rowCount() == 0); // nothing listed until asked
}

// A company with a payee but no notes. The warning comes once, on opening; the root is still
// there, without children, and pressing the button afterwards lists nothing.
void tst_FrmKvView::emptyBook()
{
    m_company->addSupplier(QStringLiteral("1001"), QStringLiteral("株式会社 北辰鋼材"));
    QVERIFY(open());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first(),
             (MessageBoxRequest{QStringLiteral("手形が1件も登録されていません。"),
                                QStringLiteral("警告"), MsgIcon::Critical, MsgButtons::Ok}));
    auto *tree = child<QTreeWidget>(m_screen, "TreeView1");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // The screen stays open and usable.
    QVERIFY(ScreenRegistry::instance().isLoaded(Screen));
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    QCOMPARE(m_screen->list().rowCount(), 0);
}

// Sets each filter to something other than all before the first click. Otherwise the check that a
// node click resets them would pass without anything having been reset.
void tst_FrmKvView::nodeClicks()
{
    fillCompany(*m_company);
    QVERIFY(open());
    auto *comboF = child<DropDownList>(m_screen, "ComboF");
    auto *comboB = child<DropDownList>(m_screen, "ComboB");
    auto *combo2 = child<DropDownList>(m_screen, "Combo2");
    auto *combo1 = child<DropDownList>(m_screen, "Combo1");
    auto *start = child<QDateEdit>(m_screen, "DTStart");
    auto *end = child<QDateEdit>(m_screen, "DTEnd");
    auto *comboK = child<DropDownList>(m_screen, "ComboK");
    comboF->setListIndex(entryOf(comboF, QStringLiteral("1001")));
    comboB->setListIndex(entryOf(comboB, QStringLiteral("01")));
    // Position 4 also fills Combo1, which is checked here so that finding it empty after the click
    // means something.
    combo2->setListIndex(4);
    comboK->setListIndex(2);
    QVERIFY(combo1->ListCount() > 0);

    // A day: that day's notes; both pickers on it; every filter back to "all".
    clickNode(day(2));
    // Had the filters still applied, payee 1001 at bank 01 would have left this day empty.
    QCOMPARE(listedNumbers(), (QStringList{"N07", "N08"}));
    QCOMPARE(start->date(), D.addDays(2));
    QCOMPARE(end->date(), D.addDays(2));
    QCOMPARE(comboF->ListIndex(), 0);
    QCOMPARE(comboB->ListIndex(), 0);
    QCOMPARE(combo2->ListIndex(), 0);
    QCOMPARE(combo1->ListCount(), 0);
    QCOMPARE(comboK->ListIndex(), 0);
    // Day 2 is a Monday on which banks work, so the settlement date and the date actually paid are
    // the same.
    QCOMPARE(row(0), (QStringList{"2030/01/15", "N07", "紙", "小文字商店", "70,000", day(2), day(2),
                                  "みなと銀行", ""}));

    // The root: every note, the one without a day last; both pickers on today.
    clickNode(QStringLiteral("支払手形"));
    // The root has no start day: N06 comes first, and N11, which no day node leads to, is listed
    // at the end. With 600,000 and 12,000 added to the 1,751,000 from D on, the total is
    // 2,363,000.
    QCOMPARE(listedNumbers(), (QStringList{"N06", "N01", "N02", "N03", "N07", "N08", "N09", "N10",
                                           "N04", "N05", "N12", "N11"}));
    // Twelve notes take up rows 0 to 11, so the total is row 12.
    QCOMPARE(row(12), (QStringList{"", "", "", "金額計", "2,363,000", "", "", "", ""}));
    QCOMPARE(start->date(), QDate::currentDate());
    QCOMPARE(end->date(), QDate::currentDate());

    // A day whose notes add up to nothing: the total shows the empty text. (Enter on a node
    // lists it as a click does.)
    auto *tree = child<QTreeWidget>(m_screen, "TreeView1");
    // Selecting the node is not enough to list it; the key press that follows does that.
    tree->setCurrentItem(tree->findItems(day(20), Qt::MatchExactly | Qt::MatchRecursive).first());
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(listedNumbers(), QStringList{"N12"});
    // The total row itself is present, with its label, because one note was found.
    QCOMPARE(row(1), (QStringList{"", "", "", "金額計", "", "", "", "", ""}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Numbers inside the note numbers count by value. By characters the order would be 10, 100, 9, A,
// N10, N2; expected is 9 before 10 and 100, and N2 before N10.
void tst_FrmKvView::numbersInNaturalOrder()
{
    m_company->addSupplier(QStringLiteral("1"), QStringLiteral("北辰鋼材"));
    m_company->addBank(QStringLiteral("1"), QStringLiteral("みなと銀行"));
    for (const char *number : {"10", "A", "9", "100", "N2", "N10"}) {
        ViewsFixture::Note n;
        n.number = QLatin1String(number);
        n.due = D;
        n.bank = QStringLiteral("1");
        n.payee = QStringLiteral("1");
        n.amount = 1000;
        m_company->addNote(n);
    }
    QVERIFY(open());
    clickNode(day(0));
    // Numbers as a user reads them, as the note book prints them.
    QCOMPARE(listedNumbers(), (QStringList{"9", "10", "100", "A", "N2", "N10"}));
}

void tst_FrmKvView::pickers()
{
    fillCompany(*m_company);
    QVERIFY(open());
    auto *start = child<QDateEdit>(m_screen, "DTStart");
    auto *end = child<QDateEdit>(m_screen, "DTEnd");
    QCOMPARE(start->date(), QDate::currentDate());
    QCOMPARE(end->date(), QDate::currentDate());

    // A new start moves the end 335 days on.
    start->setFocus();
    // 31 January is day 31 of 2031, and 31 + 335 = 366 is one day past the 365 of that year, hence
    // 1 January 2032.
    start->setDate(QDate(2031, 1, 31));
    QCOMPARE(end->date(), QDate(2032, 1, 1));

    // An end before the start: the warning, and the list stays as it was.
    clickNode(day(0));
    const QStringList before = listedNumbers();
    // The new start may take the end along, so the end is set back to D afterwards. That leaves
    // the end one day before the start.
    start->setDate(D.addDays(1));
    end->setDate(D);
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first(),
             (MessageBoxRequest{QStringLiteral("集計終了日が開始日より前の日付になっています。"),
                                QStringLiteral("警告"), MsgIcon::Critical, MsgButtons::Ok}));
    QCOMPARE(listedNumbers(), before);
}

// The print goes through the table TMPTbl: the screen writes the listed notes there and then asks
// for preview mode 9. The row put in beforehand stands for an earlier print and must be gone, or
// it would be printed again.
void tst_FrmKvView::printTable()
{
    fillCompany(*m_company);
    m_company->exec(QStringLiteral("INSERT INTO TMPTbl (F2) VALUES ('from an earlier print')"));
    QVERIFY(open());
    clickNode(day(0));
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdPrint"), Qt::LeftButton);
    // One record per listed note, the list's texts exactly, in list order; no total row.
    const auto printed = m_company->rows(QStringLiteral("SELECT * FROM TMPTbl ORDER BY rowid"));
    QCOMPARE(printed.size(), 2);
    // Seven fields are expected, one fewer date than on screen and no kind: issue date, number,
    // payee, amount, settlement date, bank and remarks. The amount keeps its separators, as it is
    // the text shown.
    QCOMPARE(printed.at(0), (QVariantList{"2030/01/15", "N01", "株式会社 北辰鋼材", "100,000",
                                          day(0), "みなと銀行", "3月分"}));
    QCOMPARE(printed.at(1), (QVariantList{"2030/01/15", "N02", "有限会社 青葉精工", "200,000",
                                          day(0), "東都信用金庫", ""}));
    QCOMPARE(PreviewStandIn::requests().size(), 1);
    QCOMPARE(PreviewStandIn::requests().first().mode, QStringLiteral("9"));
    PreviewStandIn::reset();

    // An empty list prints an empty table.
    auto *comboF = child<DropDownList>(m_screen, "ComboF");
    comboF->setListIndex(entryOf(comboF, QStringLiteral("A")));
    // Payee A has one note, N10 on day 4, so starting on day 5 finds nothing. The end is not set
    // here: it moves on with the start, since an end left at D would bring up the warning for an
    // end before the start.
    child<QDateEdit>(m_screen, "DTStart")->setDate(D.addDays(5));
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    QCOMPARE(m_screen->list().rowCount(), 0);
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdPrint"), Qt::LeftButton);
    // The two rows of the first print must be cleared even though there is nothing to write in
    // their place, and the preview is still asked for.
    QCOMPARE(m_company->scalar(QStringLiteral("SELECT count(*) FROM TMPTbl")).toInt(), 0);
    QCOMPARE(PreviewStandIn::requests().size(), 1);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Prints once successfully, then makes the database refuse a row in the middle of the next print.
// The old rows can only still be there if clearing the table and writing the new rows succeed or
// fail as one.
void tst_FrmKvView::printFailureKeepsLastRows()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    clickNode(day(0));
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdPrint"), Qt::LeftButton);
    // Forgets the successful request, so that the check at the end sees just what the failed print
    // did.
    PreviewStandIn::reset();
    // The engine refuses the third row of the next print.
    m_company->exec(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON TMPTbl WHEN NEW.F2 = "
                                   "'N02' AND (SELECT count(*) FROM TMPTbl) > 0"
                                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    clickNode(QStringLiteral("支払手形"));
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("警告"));
    QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Critical);
    QVERIFY2(m_dialogs->messages.first().text.contains(QStringLiteral("disk is full")),
             qPrintable(m_dialogs->messages.first().text));
    // Nothing half-written: the last print's rows, and no preview.
    QCOMPARE(m_company->rows(QStringLiteral("SELECT F2 FROM TMPTbl ORDER BY rowid")),
             (QList<QVariantList>{{"N01"}, {"N02"}}));
    QVERIFY(PreviewStandIn::requests().isEmpty());
}

// Both ways of listing, the button and a node, are tried without the database file. Each gives its
// own message naming the file, and the list keeps the notes of day 0.
void tst_FrmKvView::databaseFailure()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    clickNode(day(0));
    const QStringList before = listedNumbers();
    QVERIFY(m_company->pullDatabase());
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    clickNode(day(1));
    QCOMPARE(m_dialogs->messages.size(), 2);
    for (const MessageBoxRequest &m : std::as_const(m_dialogs->messages)) {
        QCOMPARE(m.title, QStringLiteral("警告"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QVERIFY2(m.text.contains(m_company->fileName()), qPrintable(m.text));
    }
    QCOMPARE(listedNumbers(), before);
    // These program-wide flags must not be left set by a read that failed.
    QVERIFY(!Module1::GCliant && !Module1::GBank && !Module1::GKbn);

    // The file back: the screen goes on.
    QVERIFY(m_company->restoreDatabase());
    clickNode(day(1));
    QCOMPARE(listedNumbers(), QStringList{"N03"});
    // Still the two messages from before: listing N03 after the file is back adds none.
    QCOMPARE(m_dialogs->messages.size(), 2);
}

// Works on the list model directly, without a screen. A first load puts one note in the list; a
// second one over the whole book is stopped by its callback and must leave that one note in place.
void tst_FrmKvView::stoppedReadingKeepsList()
{
    Connection &c = m_company->connection();
    {
        // One transaction around all the inserts, committed once, instead of one commit per note.
        Transaction t(c);
        ViewsFixture::Note note;
        note.due = D;
        note.amount = 1000.0;
        // Ten notes more than the step at which load() reports progress, so the callback is
        // reached while there are still rows to read.
        for (int i = 0; i < NoteListModel::ProgressStep + 10; ++i) {
            // Five digits padded with zeros: i = 7 gives G00007, the note looked up below.
            note.number = QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
            m_company->addNote(note);
        }
        t.commit();
    }
    NoteListModel list;
    QVERIFY(list.load(c, NoteListModel::selectList() + QStringLiteral(" WHERE TNo = ?"),
                      {QStringLiteral("G00007")}));
    QCOMPARE(list.noteCount(), 1);
    qint64 told = 0;
    // Returning false asks load() to stop. The number told is overwritten by each call, so finding
    // exactly one step afterwards shows that the reading did not go on to a later report.
    const bool complete = list.load(c, NoteListModel::selectList(), {}, [&told](qint64 rows) {
        told = rows;
        return false;
    });
    // The stop is reported as an incomplete load; a caller can tell it from a full one by this
    // result.
    QVERIFY(!complete);
    QCOMPARE(told, qint64(NoteListModel::ProgressStep));
    QCOMPARE(list.noteCount(), 1);
    QCOMPARE(list.text(0, NoteListModel::Number), QStringLiteral("G00007"));
}

// 実決済日 beside the settlement date: D is Saturday 2031-05-10, so the notes of the weekend are
// paid on Monday; 2031-05-06 is the 振替休日 of みどりの日 on Sunday 05-04.
void tst_FrmKvView::paidDates_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("moved");     // drawn in the colour of a moved day
    QTest::addColumn<QString>("notice"); // its tool tip

    // Day 2 is the Monday after D. The tool tip gives both dates with their weekdays.
    QTest::newRow("a Saturday") << "N01" << day(2) << true
                                << "2031/05/10（土）は銀行休業日です。銀行の支払は "
                                   "2031/05/12（月）です。";
    // One day later but paid on the same Monday as the Saturday's notes.
    QTest::newRow("a Sunday") << "N03" << day(2) << true
                              << "2031/05/11（日）は銀行休業日です。銀行の支払は "
                                 "2031/05/12（月）です。";
    // 7 May 2031 is a Wednesday on which banks work: the paid date equals the settlement date,
    // with neither colour nor tool tip.
    QTest::newRow("a business day") << "N06" << day(-3) << false << "";
    // The holiday falls on a Tuesday, so this date moves by one day for a reason other than the
    // weekend.
    QTest::newRow("a 振替休日") << "N13"
                                << "2031/05/07" << true
                                << "2031/05/06（火）は銀行休業日です。銀行の支払は "
                                   "2031/05/07（水）です。";
    QTest::newRow("no settlement date") << "N11"
                                        << "" << false << "";
    // Outside the years the calendar covers no date is worked out: the cell stays empty and keeps
    // its normal colour, and the tool tip is what tells the reader why.
    QTest::newRow("a year the calendar does not know")
        << "N14"
        << "" << false
        << "2100年の祝日と銀行休業日は分かりません。暦が扱うのは1980年から2099年までです。";
}

// Adds N13 and N14 to the usual notes and lists everything through the root, the one node that
// also shows N11, which has no day.
void tst_FrmKvView::paidDates()
{
    QFETCH(QString, number);
    QFETCH(QString, paid);
    QFETCH(bool, moved);
    QFETCH(QString, notice);
    fillCompany(*m_company);
    for (const auto &[no, due] :
         {std::pair{"N13", QDate(2031, 5, 6)}, {"N14", QDate(2100, 1, 4)}}) {
        ViewsFixture::Note n;
        n.number = QString::fromLatin1(no);
        n.due = due;
        n.bank = QStringLiteral("01");
        n.payee = QStringLiteral("1001");
        n.amount = 1000.0;
        m_company->addNote(n);
    }
    QVERIFY(open());
    clickNode(QStringLiteral("支払手形"));
    // The rows are found by number, because the two extra notes shift the positions of the others.
    const int r = int(listedNumbers().indexOf(number));
    QVERIFY(r >= 0);
    const QAbstractItemModel *model = child<QTreeView>(m_screen, "ListView1")->model();
    QCOMPARE(model->headerData(NoteListModel::PaidDate, Qt::Horizontal).toString(),
             QStringLiteral("実決済日"));
    // Beside the settlement date.
    QCOMPARE(NoteListModel::PaidDate, NoteListModel::DueDate + 1);
    const QModelIndex cell = model->index(r, NoteListModel::PaidDate);
    QCOMPARE(cell.data().toString(), paid);
    // The colour role is valid for a moved date and absent otherwise, so an unmoved cell is drawn
    // in the view's own colour.
    QCOMPARE(cell.data(Qt::ForegroundRole).isValid(), moved);
    if (moved)
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), NoteListModel::MovedColour);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), notice);
}

// Goes through the day nodes and collects the marked ones. An unmarked node must not have a tool
// tip either. Of the nine days just D and the day after, Saturday and Sunday, are expected.
void tst_FrmKvView::bankHolidayNodes()
{
    fillCompany(*m_company);
    QVERIFY(open());
    auto *tree = child<QTreeWidget>(m_screen, "TreeView1");
    QStringList marked;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *node = root->child(i);
        // The mark is kept in a role of its own and not in the node's text.
        const QString mark = node->data(0, DayNodeDelegate::MarkRole).toString();
        if (mark.isEmpty()) {
            QVERIFY(node->toolTip(0).isEmpty());
            continue;
        }
        QCOMPARE(mark, QStringLiteral("（休）"));
        QCOMPARE(node->foreground(0).color(), NoteListModel::MovedColour);
        marked << node->text(0) + u' ' + node->toolTip(0);
    }
    // The weekend of D; the text stays the date a click lists.
    QCOMPARE(marked,
             (QStringList{day(0) + QStringLiteral(" 土曜日：2031/05/10（土）は銀行休業日です。"
                                                  "銀行の支払は 2031/05/12（月）です。"),
                          day(1) + QStringLiteral(" 日曜日：2031/05/11（日）は銀行休業日です。"
                                                  "銀行の支払は 2031/05/12（月）です。")}));
    // The node is found by the plain date although it carries a mark, and it lists the note of
    // that Sunday, not those of the Monday on which it is paid.
    clickNode(day(1));
    QCOMPARE(listedNumbers(), QStringList{"N03"});
}

// 「CSV出力」 writes what the list shows: its headings, then its notes in its order (day, notes
// without one last, numbers as a reader counts), amounts plain, no total row; names and
// remarks with commas, quotes and line breaks come back from a real reader as stored.
void tst_FrmKvView::csvOfTheList_data()
{
    // Names the way the list is filled before saving; the test turns it into clicks.
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("numbers");
    // X9 and X10 join N01 and N02 on day 0. X9 comes before X10 because the number part counts by
    // value.
    QTest::newRow("every note") << "root"
                                << QStringList{"N06", "N01", "N02", "X9",  "X10", "N03", "N07",
                                               "N08", "N09", "N10", "N04", "N05", "N12", "N11"};
    QTest::newRow("one day") << "day" << QStringList{"N01", "N02", "X9", "X10"};
    QTest::newRow("a payee from a day on") << "payee" << QStringList{"N01", "N05", "N12"};
    // Saving without having listed anything still writes a file, with the heading line alone.
    QTest::newRow("nothing listed yet") << "none" << QStringList{};
}

// Fills the list in one of four ways, saves it and compares each line read back with the texts on
// screen. Just the amounts are converted first, since the file has them without separators.
void tst_FrmKvView::csvOfTheList()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, numbers);
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    fillCompany(*m_company);
    // A comma, quotes and a two-character line break in the name, and a single line feed in the
    // remarks: both kinds of break must come back unchanged.
    const QString name = QStringLiteral("山田,\"鈴木\"\r\n商店");
    const QString remarks = QStringLiteral("備考,\"引用\"\n2行目");
    m_company->addSupplier(QStringLiteral("2002"), name);
    ViewsFixture::Note tricky;
    tricky.number = QStringLiteral("X10");
    tricky.due = D;
    tricky.bank = QStringLiteral("01");
    tricky.payee = QStringLiteral("2002");
    tricky.amount = 12345678.0;
    tricky.remarks = remarks;
    tricky.kind = QStringLiteral("3"); // でんさい
    m_company->addNote(tricky);
    // The same object is changed and added again, so X9 shares the day, bank, payee and kind of
    // X10 but has no remarks and the amount 1.
    tricky.number = QStringLiteral("X9");
    tricky.remarks.clear();
    tricky.amount = 1.0;
    m_company->addNote(tricky);
    QVERIFY(open());
    if (listing == u"root") {
        clickNode(QStringLiteral("支払手形"));
    } else if (listing == u"day") {
        clickNode(day(0));
    } else if (listing == u"payee") {
        auto *comboF = child<DropDownList>(m_screen, "ComboF");
        comboF->setListIndex(entryOf(comboF, QStringLiteral("1001")));
        child<QDateEdit>(m_screen, "DTStart")->setDate(D);
        child<QDateEdit>(m_screen, "DTEnd")->setDate(D);
        QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    }
    QCOMPARE(listedNumbers(), numbers);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("一覧.csv"));
    // Answers the file question with the path given and returns the name the screen proposed,
    // which is compared next.
    const QString suggested = CsvReadBack::saveBy(
        [&] { QTest::mouseClick(child<QPushButton>(m_screen, "cmdCsv"), Qt::LeftButton); }, file);
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("手形エクスプローラー.csv"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text,
             QStringLiteral("CSV ファイルを保存しました。\n") + QDir::toNativeSeparators(file));

    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // One line for the headings and one per note. The total row would make it one more.
    QCOMPARE(rows.size(), numbers.size() + 1);
    QCOMPARE(rows[0], (QStringList{"振出日", "手形番号", "種別", "振出先", "金額", "決済日",
                                   "実決済日", "銀行", "備考"}));
    for (int r = 0; r < numbers.size(); ++r) {
        QStringList shown = row(r);
        // Amounts without separators; a zero the list shows empty is a 0.
        shown[NoteListModel::Amount].remove(u',');
        // N12 is the one note with a real 0; its cell is empty on screen, so the expected text is
        // put in by hand.
        if (shown[NoteListModel::Amount].isEmpty() && numbers[r] == u"N12")
            shown[NoteListModel::Amount] = QStringLiteral("0");
        QCOMPARE(rows[r + 1], shown);
    }
    // Compares X10 with the values stored above and not with the screen, so that a mistake shared
    // by the list and the file would still be noticed. D is a Saturday, hence day 2 as the paid
    // date.
    if (numbers.contains(QStringLiteral("X10")))
        QVERIFY(rows.contains(QStringList{"2030/01/15", "X10", "電子", name, "12345678", day(0),
                                          day(2), "みなと銀行", remarks}));
}

// Chooses the company's own database as the file to save to. The export has to refuse with a
// warning, and the book must be the same byte for byte afterwards.
void tst_FrmKvView::csvRefusedOverTheBook()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    clickNode(day(0));
    QFile book(m_company->fileName());
    QVERIFY(book.open(QIODevice::ReadOnly));
    const QByteArray before = book.readAll();
    book.close();
    // The path contains an extra "./", so it names the book without being spelled like its file
    // name. Comparing the two texts would not recognise it.
    CsvExport::setFileNameAsker([this](QWidget *, const QString &) {
        return m_company->dirPath() + QStringLiteral("./dbKivora.mdb");
    });
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdCsv"), Qt::LeftButton);
    // Put back before the checks, because a failing one leaves the test at once and the asker
    // would stay set for the next test.
    CsvExport::setFileNameAsker({});
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].title, QStringLiteral("警告"));
    QCOMPARE(m_dialogs->messages[0].icon, MsgIcon::Critical);
    QVERIFY2(m_dialogs->messages[0].text.contains(QStringLiteral("は会社のデータベースです。")),
             qPrintable(m_dialogs->messages[0].text));
    QVERIFY(book.open(QIODevice::ReadOnly));
    QVERIFY(book.readAll() == before);
}

// 中止 while another user holds the book: no file is made, an earlier one of that name stays
// whole, and nothing is told but the stop itself.
void tst_FrmKvView::csvStoppedKeepsEarlierFile()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillCompany(*m_company);
    QVERIFY(open());
    clickNode(QStringLiteral("支払手形"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list.csv"));
    {
        // The inner block closes the file, which writes its content out before the export starts.
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    CsvExport::setFileNameAsker([&file](QWidget *, const QString &) { return file; });
    {
        // The block limits the lock to the click: it is released before the checks, and before the
        // fixture is taken down.
        const BookLock lock(m_company->fileName());
        QVERIFY(lock.held());
        // Has to exist before the click, which does not return while the export is waiting for the
        // book.
        const CsvBoxStopper stopper;
        QTest::mouseClick(child<QPushButton>(m_screen, "cmdCsv"), Qt::LeftButton);
        QVERIFY(stopper.stopped());
        QCOMPARE(stopper.buttonText(), QStringLiteral("中止"));
    }
    CsvExport::setFileNameAsker({});
    QVERIFY(m_dialogs->messages.isEmpty());
    // Hidden files are listed too, so a temporary file left beside the old one would be found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.csv"});
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray("earlier\r\n"));
}

// The list of open paper notes due after the end of clearing is printed from here (report 14);
// a book of the older layout, which cannot print it and has no kinds' marks, offers neither it
// nor the kind filter and its column, and lists its notes as before.
void tst_FrmKvView::clearingEndList_data()
{
    // The layout version the company is created with. Version 1 stands for the older layout, and
    // the test expects the additions from version 2 on.
    QTest::addColumn<int>("version");
    QTest::newRow("current layout") << Schema::CurrentVersion;
    QTest::newRow("older layout") << 1;
}

void tst_FrmKvView::clearingEndList()
{
    QFETCH(int, version);
    // Replaces the company made by init(), which knows nothing of the data row. It has to happen
    // before open(), since the screen reads the company when it is shown.
    m_company = std::make_unique<ViewsFixture>(version);
    fillCompany(*m_company);
    QVERIFY(open());
    auto *button = child<QPushButton>(m_screen, "cmdKokan");
    QCOMPARE(button->isVisible(), version >= 2);
    QCOMPARE(child<DropDownList>(m_screen, "ComboK")->isVisible(), version >= 2);
    auto *list = child<QTreeView>(m_screen, "ListView1");
    QCOMPARE(list->isColumnHidden(NoteListModel::Kind), version < 2);
    // Listing works in both layouts and gives the same notes; just the kind's text is empty in the
    // older one.
    clickNode(day(0));
    QCOMPARE(listedNumbers(), (QStringList{"N01", "N02"}));
    QCOMPARE(m_screen->list().text(0, NoteListModel::Kind),
             version >= 2 ? QStringLiteral("紙") : QString());
    // The rest is about the button, which is hidden in the older layout and could not be clicked
    // there.
    if (version < 2)
        return;
    QCOMPARE(button->text(), QStringLiteral("交換終了後の期日(&K)"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(PreviewStandIn::requests().size(), 1);
    QCOMPARE(PreviewStandIn::requests().first().mode, QStringLiteral("14"));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Checks what is remembered from one opening to the next: all filters for the same company, none
// for another one, and for the first company again just those whose codes still exist.
void tst_FrmKvView::filtersComeBack()
{
    QTemporaryDir settings;
    ScreenMemory::useFile(settings.filePath(QStringLiteral("Kivora.ini")));
    // Undoes the setting on each way out. Locals are destroyed in reverse order, so this happens
    // while the temporary folder still exists.
    const auto off = qScopeGuard([] { ScreenMemory::useFile(QString()); });
    // Unloading alone may leave the old screen waiting for its deferred delete; sending it here
    // makes the next open() build a new one.
    const auto close = [] {
        ScreenRegistry::instance().unload(Screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Returns the code of the chosen entry. The entry for all gives an invalid QVariant, which is
    // what the checks below compare with when a filter is expected to be gone.
    const auto chosen = [this](const char *list) {
        const auto *combo = child<DropDownList>(m_screen, list);
        return combo->ItemData(combo->ListIndex());
    };
    const auto days = [this] {
        return std::pair(child<QDateEdit>(m_screen, "DTStart")->date(),
                         child<QDateEdit>(m_screen, "DTEnd")->date());
    };
    fillCompany(*m_company);
    QVERIFY(open());
    auto *comboF = child<DropDownList>(m_screen, "ComboF");
    auto *comboB = child<DropDownList>(m_screen, "ComboB");
    comboF->setListIndex(entryOf(comboF, QStringLiteral("1001")));
    comboB->setListIndex(entryOf(comboB, QStringLiteral("01")));
    // Start before end, since a new start can move the end.
    child<QDateEdit>(m_screen, "DTStart")->setDate(D.addDays(-3));
    child<QDateEdit>(m_screen, "DTEnd")->setDate(D.addDays(10));
    // The category goes before its item, because it fills Combo1.
    child<DropDownList>(m_screen, "Combo2")->setListIndex(4);
    auto *combo1 = child<DropDownList>(m_screen, "Combo1");
    combo1->setListIndex(entryOf(combo1, QStringLiteral("5")));
    child<DropDownList>(m_screen, "ComboK")->setListIndex(1);

    // Opened again: the same filters, which list what they listed.
    close();
    QVERIFY(open());
    QCOMPARE(chosen("ComboF"), QVariant("1001"));
    QCOMPARE(chosen("ComboB"), QVariant("01"));
    QCOMPARE(days(), std::pair(D.addDays(-3), D.addDays(10)));
    QCOMPARE(child<DropDownList>(m_screen, "Combo2")->ListIndex(), 4);
    QCOMPARE(chosen("Combo1"), QVariant("5"));
    QCOMPARE(child<DropDownList>(m_screen, "ComboK")->ListIndex(), 1);
    QCOMPARE(m_screen->list().rowCount(), 0); // nothing listed until asked
    QTest::mouseClick(child<QPushButton>(m_screen, "cmdGo"), Qt::LeftButton);
    // The remembered filters really apply: payee, bank and days give 111. Of the notes of payee
    // 1001, N05 is at the other bank and N12 is past the end day, which leaves N06 and N01.
    QCOMPARE(m_screen->pattern(), QStringLiteral("111"));
    QCOMPARE(listedNumbers(), (QStringList{"N06", "N01"}));

    // Another company with the same codes gets none of them.
    close();
    // Built after the screen was closed, so the choices were remembered while the first company
    // was still the current one. From here on this company is the current one.
    ViewsFixture other;
    fillCompany(other);
    QVERIFY(open());
    QCOMPARE(chosen("ComboF"), QVariant());
    QCOMPARE(chosen("ComboB"), QVariant());
    QCOMPARE(days(), std::pair(QDate::currentDate(), QDate::currentDate()));
    QCOMPARE(child<DropDownList>(m_screen, "Combo2")->ListIndex(), 0);
    QCOMPARE(child<DropDownList>(m_screen, "ComboK")->ListIndex(), 0);

    // The first company, its payee 1001 and accounting category 5 since deleted: those filters
    // are all again (the category none), the others stay.
    close();
    // Makes the first company current again; its choices from the first closing have to be found
    // under it, untouched by the screen opened for the other company in between.
    Module1::GDirPath = m_company->dirPath();
    m_company->exec(QStringLiteral("DELETE FROM SireCliant WHERE ClCode = '1001'"));
    m_company->exec(QStringLiteral("DELETE FROM Kbn4 WHERE KbnCode = '5'"));
    QVERIFY(open());
    QCOMPARE(chosen("ComboF"), QVariant());
    QCOMPARE(chosen("ComboB"), QVariant("01"));
    QCOMPARE(days(), std::pair(D.addDays(-3), D.addDays(10)));
    // With its item gone the category cannot be kept either, so Combo2 goes back to its first
    // entry and Combo1 is empty.
    QCOMPARE(child<DropDownList>(m_screen, "Combo2")->ListIndex(), 0);
    QCOMPARE(child<DropDownList>(m_screen, "Combo1")->ListCount(), 0);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

// Provides main(). The .moc include below belongs to the Q_OBJECT class declared in this .cpp; the
// definitions after it need nothing further.
QTEST_MAIN(tst_FrmKvView)
#include "tst_frmkvview.moc"

void tst_FrmKvView::clickHeading(int section)
{
    // The header is a view of its own, and the click goes to its viewport at the middle of the
    // section. The position already allows for scrolling, but it is only meaningful once the
    // window is laid out, so tests wait for exposure before calling this.
    QHeaderView *header = child<QTreeView>(m_screen, "ListView1")->header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
               header->height() / 2));
}

namespace {

// Five notes whose every column sorts differently: numbers, names and banks with numbers in
// them, equal amounts and days, a note without a day, an amount or a payee.
void fillSortCompany(ViewsFixture &c)
{
    // The codes sort the other way round from the names: S1 is 第10 and S2 is 第2. Sorting by code,
    // or by the characters of the name, would therefore put S1 first, while counting the numbers
    // puts S2 first. The banks are built the same way.
    c.addSupplier(QStringLiteral("S1"), QStringLiteral("第10商店"));
    c.addSupplier(QStringLiteral("S2"), QStringLiteral("第2商店"));
    c.addSupplier(QStringLiteral("S3"), QStringLiteral("あおば商会"));
    c.addBank(QStringLiteral("B1"), QStringLiteral("第10銀行"));
    c.addBank(QStringLiteral("B2"), QStringLiteral("第2銀行"));
    // Amount, payee and due day are QVariants, so a note can lack each of them.
    auto note = [&c](const char *number, QVariant due, const char *bank, QVariant payee,
                     QVariant amount, const QDate &issued, const char *remarks) {
        ViewsFixture::Note n;
        n.number = QString::fromLatin1(number);
        n.due = due;
        n.bank = QString::fromLatin1(bank);
        n.payee = payee;
        n.amount = amount;
        n.issued = issued;
        n.remarks = QString::fromUtf8(remarks);
        c.addNote(n);
    };
    // Added in an order that matches none of the expected ones. T2 and T3 share a day and the
    // amount 700, T3 and T1 share an issue date, and T9 lacks both a day and an amount. The
    // amounts present add up to 18,400.
    note("T10", D.addDays(1), "B2", "S1", 5000.0, QDate(2030, 3, 1), "第10回");
    note("T2", D, "B1", "S2", 700.0, QDate(2030, 1, 20), "第2回");
    note("T1", D.addDays(1), "B1", "S3", 12000.0, QDate(2030, 2, 10), "");
    note("T9", QVariant(), "B2", "S1", QVariant(), QDate(2030, 1, 5), "");
    note("T3", D, "B2", QVariant(), 700.0, QDate(2030, 2, 10), "");
    c.exec(QStringLiteral("UPDATE SiteTbl SET Tkubun = '3' WHERE TNo IN ('T2', 'T1')")); // でんさい
}

} // namespace

void tst_FrmKvView::sortedByHeadings_data()
{
    // The heading to click and how often: once sorts upwards, twice downwards. Column -1 with no
    // clicks is the list as it comes.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("numbers");
    using L = NoteListModel;
    // Ties and the notes of one day keep the list's own order (day, then number).
    QTest::newRow("own order") << -1 << 0 << QStringList{"T2", "T3", "T1", "T10", "T9"};
    // T3 and T1 were issued on the same day, so they keep the list's order, in which T3 is first
    // because it is due earlier.
    QTest::newRow("issue date") << int(L::IssueDate) << 1
                                << QStringList{"T9", "T2", "T3", "T1", "T10"};
    // The days are turned round but the tie is not: T3 still stands before T1.
    QTest::newRow("issue date reversed")
        << int(L::IssueDate) << 2 << QStringList{"T10", "T3", "T1", "T2", "T9"};
    // By value, T9 before T10; sorted as characters T10 would come right after T1.
    QTest::newRow("number") << int(L::Number) << 1 << QStringList{"T1", "T2", "T3", "T9", "T10"};
    QTest::newRow("number reversed")
        << int(L::Number) << 2 << QStringList{"T10", "T9", "T3", "T2", "T1"};
    // No payee: last either way.
    // Paper before でんさい; within a kind, the list's own order either way.
    QTest::newRow("kind") << int(L::Kind) << 1 << QStringList{"T3", "T10", "T9", "T2", "T1"};
    // The two groups change places, while inside each group the notes stay as they were.
    QTest::newRow("kind reversed")
        << int(L::Kind) << 2 << QStringList{"T2", "T1", "T3", "T10", "T9"};
    // The kana name of T1 comes first, then 第2 before 第10. T10 and T9 have the same payee and
    // follow the list's order, and T3 has none.
    QTest::newRow("payee") << int(L::Payee) << 1 << QStringList{"T1", "T2", "T10", "T9", "T3"};
    // The named payees are turned round, but T3 does not move to the front.
    QTest::newRow("payee reversed")
        << int(L::Payee) << 2 << QStringList{"T10", "T9", "T2", "T1", "T3"};
    // 700 twice, 5,000, 12,000, and then T9 without an amount. As text, 12,000 would come before
    // 5,000.
    QTest::newRow("amount") << int(L::Amount) << 1 << QStringList{"T2", "T3", "T10", "T1", "T9"};
    // T9 stays last, and the two notes of 700 keep their order.
    QTest::newRow("amount reversed")
        << int(L::Amount) << 2 << QStringList{"T1", "T10", "T2", "T3", "T9"};
    QTest::newRow("settlement date")
        << int(L::DueDate) << 1 << QStringList{"T2", "T3", "T1", "T10", "T9"};
    // The later day comes first, but within a day the numbers still run upwards, T1 before T10,
    // and T9 without a day remains at the end.
    QTest::newRow("settlement date reversed")
        << int(L::DueDate) << 2 << QStringList{"T1", "T10", "T2", "T3", "T9"};
    // D and the day after are a Saturday and a Sunday, both paid on the same Monday. The expected
    // order still separates them, so this column sorts by the settlement date behind it and not by
    // the date shown; otherwise T2 and T3 would come first as ties.
    QTest::newRow("paid date reversed")
        << int(L::PaidDate) << 2 << QStringList{"T1", "T10", "T2", "T3", "T9"};
    // 第2 before 第10, so the three notes of bank B2 lead although B1 is the smaller code.
    QTest::newRow("bank") << int(L::Bank) << 1 << QStringList{"T3", "T10", "T9", "T2", "T1"};
    QTest::newRow("bank reversed")
        << int(L::Bank) << 2 << QStringList{"T2", "T1", "T3", "T10", "T9"};
    // The two notes with remarks come first, by the number in the text, and the three without
    // follow in the list's own order.
    QTest::newRow("remarks") << int(L::Remarks) << 1 << QStringList{"T2", "T10", "T3", "T1", "T9"};
}

// A click on a heading sorts the whole list in the engine, a second reverses; the total row
// stays last, the mark is on the heading, the next listing keeps the order and the CSV has it.
void tst_FrmKvView::sortedByHeadings()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, numbers);
    // Checked at the start, so without the reader the whole row is skipped, sorting included, and
    // not just the part about the file.
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    fillSortCompany(*m_company);
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    clickNode(QStringLiteral("支払手形"));
    // No click at all for the row with the list's own order, whose column -1 is no section that
    // could be clicked.
    for (int i = 0; i < clicks; ++i)
        clickHeading(column);
    QCOMPARE(listedNumbers(), numbers);
    const NoteListModel &list = m_screen->list();
    // The index just past the notes is the total row; if it had been sorted along with them, a
    // note would stand here. The sum is the same for each order.
    QCOMPARE(list.text(list.noteCount(), NoteListModel::Payee), QStringLiteral("金額計"));
    QCOMPARE(list.text(list.noteCount(), NoteListModel::Amount), QStringLiteral("18,400"));
    const QHeaderView *header = child<QTreeView>(m_screen, "ListView1")->header();
    // For the unsorted row both must be -1, which is how Qt reports a header without a sort mark.
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(m_screen->sortColumn(), column);
    if (column >= 0)
        QCOMPARE(header->sortIndicatorOrder(),
                 clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);

    // Clicking the node reads the notes anew, so this shows that the order belongs to the screen
    // and not to one listing.
    clickNode(QStringLiteral("支払手形"));
    QCOMPARE(listedNumbers(), numbers);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("並べ替え.csv"));
    CsvReadBack::saveBy(
        [&] { QTest::mouseClick(child<QPushButton>(m_screen, "cmdCsv"), Qt::LeftButton); }, file);
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList written;
    // Leaves out the heading line. value() gives an empty text for a line that is too short, so a
    // damaged file ends in a failed comparison and not in an index error.
    for (const QStringList &row : rows.mid(1))
        written.append(row.value(NoteListModel::Number));
    QCOMPARE(written, numbers);
    QCOMPARE(m_dialogs->messages.size(), 1); // the saved file's
}

// Sorting reads from the database, so taking the file away makes a click on a heading fail. The
// rows and the sort mark have to stay together: the list is still by number, and the mark must say
// so and not point at the heading just clicked.
void tst_FrmKvView::sortFailureKeepsListAndMark()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    fillSortCompany(*m_company);
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    clickNode(QStringLiteral("支払手形"));
    clickHeading(NoteListModel::Number);
    const QStringList before = listedNumbers();
    QVERIFY(m_company->pullDatabase());
    clickHeading(NoteListModel::Amount);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].text.contains(m_company->fileName()),
             qPrintable(m_dialogs->messages[0].text));
    QCOMPARE(listedNumbers(), before);
    const QHeaderView *header = child<QTreeView>(m_screen, "ListView1")->header();
    QCOMPARE(header->sortIndicatorSection(), int(NoteListModel::Number));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    QVERIFY(m_company->restoreDatabase());
    // One click gives the upward order: the failed click before it must not count as the first, or
    // this one would reverse.
    clickHeading(NoteListModel::Amount);
    QCOMPARE(listedNumbers(), (QStringList{"T2", "T3", "T10", "T1", "T9"}));
}
