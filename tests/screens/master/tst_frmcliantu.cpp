// The supplier search list as the note entry screen uses it: filled on loading and again when
// shown after the book changed, a line taken by a character key, a double-click or the select
// button, written into the note entry screen; sorted by its headings and written as CSV.
// Clicks reach the window as real ones do, where the date control looks at them.
#define QTEST_QPA_MOUSE_HANDLING

#include "App.h"
#include "CsvExport.h"
#include "CsvReadBack.h"
#include "FrmCliantU.h"
#include "FrmMain.h"
#include "FrmSite.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "SireCliantClass.h"
#include "TestCompany.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QString Site = QStringLiteral("FrmSite");
const QString SearchList = QStringLiteral("FrmCliantU");

// Runs only the deletions posted with deleteLater, for every object in the program. Without it
// those windows would live on until the event loop next came round, and the checks after it would
// still meet them.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// How a data row acts on the list. Key also covers the accelerator and the arrow that takes
// nothing, since the row supplies both the key and its modifiers.
enum class Take
{
    Key,
    SelectButton,
    DoubleClick,
};

// A change to the suppliers, made as the supplier screen makes it: through a record object
// with a connection of its own.
enum class Change
{
    Register,
    Correct,
    Delete,
};

// Works on the book that Module1::GDirPath names, so init must have set it. A QVERIFY that fails
// here leaves this function only: the test is marked as failed, but its caller runs on.
void changeSuppliers(Change change, const QString &code)
{
    SireCliantClass supplier;
    supplier.setDirPath(Module1::GDirPath);
    supplier.CntDb();
    // Both codes get the same value. For Correct that means the line keeps its code, here 1001,
    // and only the name is expected to change.
    supplier.setCliantCode(code);
    supplier.setCliantCode2(code);
    switch (change) {
    case Change::Register:
        supplier.setCliantname(QStringLiteral("新規商会"));
        supplier.SaveRs();
        break;
    case Change::Correct:
        supplier.setCliantname(QStringLiteral("山田商店 本店"));
        QVERIFY(supplier.EditRs());
        break;
    case Change::Delete:
        QVERIFY(supplier.DeleteRs());
        break;
    }
}

} // namespace

// QFETCH and addColumn carry these enums in a QVariant, which needs them declared as metatypes.
// The macro specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Take)
Q_DECLARE_METATYPE(Change)

class tst_FrmCliantU : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filledOnLoad();
    void tabOrderAndFirstFocus();
    void takingALine_data();
    void takingALine();
    void closeLeavesNoteEntryUnchanged();
    void emptyTableTakesNothing();
    void followsTheBook_data();
    void followsTheBook();
    void failedReadingShownOnce();
    void withoutNoteEntry();
    void livesWithMainMenu();
    void sortedByHeadings_data();
    void sortedByHeadings();
    void csvOfTheList();

private:
    FrmCliantU *showList();
    QPushButton *button(const char *name) const;
    void clickHeading(int section);
    QStringList shownCodes() const;

    // One registry serves all the tests, so whatever a test leaves loaded would reach the next
    // one; cleanup ends the program for that reason.
    ScreenRegistry &screens = ScreenRegistry::instance();
    std::unique_ptr<TestCompany> company;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Not owned here. It is set by showList or by the test itself, and cleared in cleanup once the
    // window behind it has gone.
    FrmCliantU *list = nullptr;
};

void tst_FrmCliantU::initTestCase()
{
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    Screens::registerAll();
    // Ending the program calls this handler, and doing nothing keeps the test process alive:
    // cleanup ends the program after each test.
    screens.setEndHandler([](int) {});
}

void tst_FrmCliantU::init()
{
    // A new book for each test. Its rows hold a quote in a name, a NULL name, and 0100 beside 100,
    // which are two codes but would be one number. The tests count on the positions: 2001 is row
    // 0, 0100 row 1, 100 row 2 and 1001 row 3.
    company = std::make_unique<TestCompany>();
    // Row order is table order, not code order; a code is a text.
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES "
                                 "('2001', '田中工業'), ('0100', 'O''Hara 商事'), "
                                 "('100', NULL), ('1001', '山田商店')"));
    company->exec(QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES "
                                 "('01', '東西銀行', 0)"));
    Module1::GDirPath = company->dirPath();
    // The cleanup of the test before has ended the program, and that state has to be cleared
    // before screens are shown again.
    screens.resetEnded();
    dialogs = std::make_unique<ScriptedDialogs>();
}

void tst_FrmCliantU::cleanup()
{
    // The order matters: the screens are closed and really destroyed first, then GCliant is
    // checked to be empty, and the dialogs and the book go last, when no window is left that could
    // use them.
    screens.endProgram();
    flushDeletes();
    list = nullptr;
    QVERIFY(!Module1::GCliant);
    dialogs.reset();
    company.reset();
}

// Gives null both when the screen is not a FrmCliantU and when its window does not become active
// in time, so QVERIFY(showList()) covers the two. Keys and focus checks need the active window. It
// serves for the first loading and for showing a hidden list again.
FrmCliantU *tst_FrmCliantU::showList()
{
    list = qobject_cast<FrmCliantU *>(screens.show(SearchList));
    if (list && !QTest::qWaitForWindowActive(list))
        return nullptr;
    return list;
}

// Looks in the current list, so list must be set before the call. An unknown name gives null.
QPushButton *tst_FrmCliantU::button(const char *name) const
{
    return list->findChild<QPushButton *>(QString::fromLatin1(name));
}

void tst_FrmCliantU::filledOnLoad()
{
    QVERIFY(showList());
    QCOMPARE(list->windowTitle(), QStringLiteral("得意先検索"));
    QCOMPARE(button("Command1")->text(), QStringLiteral("選択(&S)"));
    QCOMPARE(button("Command2")->text(), QStringLiteral("終了(&Q)"));
    QAbstractItemModel *model = list->listView()->model();
    // Checks the model for consistency as soon as it is made and again on the model's signals
    // until the test ends, and reports what it finds as test failures.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("コード"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名前"));
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QStringList{model->index(r, 0).data().toString(),
                            model->index(r, 1).data().toString()};
    // The order of insertion, with the NULL name shown as an empty text and the zero in front of
    // 0100 kept.
    const QList<QStringList> expected = {
        {"2001", "田中工業"}, {"0100", "O'Hara 商事"}, {"100", ""}, {"1001", "山田商店"}};
    QCOMPARE(rows, expected);
    QCOMPARE(list->listView()->currentIndex().row(), 0);
    // Every supplier may be in it: rows of one height, no measuring of each.
    QVERIFY(list->listView()->uniformRowHeights());
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::tabOrderAndFirstFocus()
{
    QVERIFY(showList());
    QCOMPARE(QApplication::focusWidget(), button("Command2"));
    // Each Tab goes to whatever holds the focus at that moment, so the walk follows the window's
    // real tab chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list->listView());
}

void tst_FrmCliantU::takingALine_data()
{
    // The key and modifiers columns are read for Take::Key alone; the other rows fill them with 0.
    QTest::addColumn<Take>("how");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Enter") << Take::Key << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("letter") << Take::Key << int(Qt::Key_X) << 0 << true;
    QTest::newRow("digit") << Take::Key << int(Qt::Key_7) << 0 << true;
    QTest::newRow("select button") << Take::SelectButton << 0 << 0 << true;
    // Alt+S comes from the &S in the button's text and is sent to the list view, not to the
    // button.
    QTest::newRow("select accelerator")
        << Take::Key << int(Qt::Key_S) << int(Qt::AltModifier) << true;
    QTest::newRow("arrow only moves") << Take::Key << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("double-click") << Take::DoubleClick << 0 << 0 << true;
}

void tst_FrmCliantU::takingALine()
{
    QFETCH(Take, how);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    // Both boxes start with a text. The line taken has no name, so box 2 must end up empty, and
    // that proves something only if it held a text before.
    site->textBox(1)->setText(QStringLiteral("old"));
    site->textBox(2)->setText(QStringLiteral("前の振出先"));
    // The list is opened by the note entry screen's own button, so the test covers the way there
    // as well as the way back.
    QTest::mouseClick(site->findChild<QPushButton *>(QStringLiteral("CmdCKensaku")),
                      Qt::LeftButton);
    list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list && QTest::qWaitForWindowActive(list));
    QTreeView *view = list->listView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down); // the third line, whose name is empty
    QCOMPARE(view->currentIndex().row(), 2);

    switch (how) {
    case Take::Key:
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        break;
    case Take::SelectButton:
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        break;
    case Take::DoubleClick: {
        // The empty name cell is the one clicked, so a double-click counts on either column.
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the view.
        const QRect line = view->visualRect(view->model()->index(2, 1));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
        break;
    }
    }
    if (!taken) {
        QTest::qWait(200); // longer than an accelerator's visible press
        QVERIFY(list->isVisible());
        // Up from row 2 lands on row 1: the key did reach the list, but it only moved the choice.
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(site->textBox(1)->text(), QStringLiteral("old"));
        QCOMPARE(site->textBox(2)->text(), QStringLiteral("前の振出先"));
        return;
    }
    QTRY_VERIFY(!list->isVisible());       // an accelerator presses its button visibly first
    QVERIFY(screens.isLoaded(SearchList)); // hidden, not unloaded
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("100"));
    QCOMPARE(site->textBox(2)->text(), QString());
    // Focus moves on to the year of the first date control. Asking the window rather than
    // QApplication gives its focus widget even while the window is not the active one.
    QCOMPARE(site->focusWidget(),
             site->dateControl(0)->findChild<QWidget *>(QStringLiteral("TextYear")));
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::closeLeavesNoteEntryUnchanged()
{
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    site->textBox(1)->setText(QStringLiteral("1001"));
    QVERIFY(showList());
    // Moves the choice to 0100. If closing took the line, box 1 would change from 1001 to 0100.
    QTest::keyClick(list->listView(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(screens.isLoaded(SearchList));
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("1001"));
    QVERIFY(site->textBox(2)->text().isEmpty());
}

void tst_FrmCliantU::emptyTableTakesNothing()
{
    // The table is emptied before a screen is shown, because the list is filled on loading.
    company->exec(QStringLiteral("DELETE FROM SireCliant"));
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    QVERIFY(showList());
    QCOMPARE(list->listView()->model()->rowCount(), 0);
    // With no line to take, neither Enter nor the select button may close the list or write into
    // the note entry screen.
    QTest::keyClick(list->listView(), Qt::Key_Return);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QVERIFY(site->textBox(1)->text().isEmpty());
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::followsTheBook_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("hiddenBetween"); // else the list stays open and is brought back
    QTest::addColumn<QList<QStringList>>("rows");
    // The code expected to be chosen afterwards. The test presses Down once from row 0, so the
    // choice before the change is 0100.
    QTest::addColumn<QString>("selected");

    const QStringList tanaka{"2001", "田中工業"}, ohara{"0100", "O'Hara 商事"}, noName{"100", ""},
        yamada{"1001", "山田商店"};
    QTest::newRow("registered")
        << Change::Register << "3001" << true
        << QList<QStringList>{tanaka, ohara, noName, yamada, {"3001", "新規商会"}} << "0100";
    QTest::newRow("corrected")
        << Change::Correct << "1001" << true
        << QList<QStringList>{tanaka, ohara, noName, {"1001", "山田商店 本店"}} << "0100";
    // The chosen line itself goes. The choice then falls on 2001 above it, not on 100, which moves
    // up into row 1.
    QTest::newRow("selected one deleted")
        << Change::Delete << "0100" << true << QList<QStringList>{tanaka, noName, yamada} << "2001";
    QTest::newRow("registered while the list is open")
        << Change::Register << "3001" << false
        << QList<QStringList>{tanaka, ohara, noName, yamada, {"3001", "新規商会"}} << "0100";
}

void tst_FrmCliantU::followsTheBook()
{
    QFETCH(Change, change);
    QFETCH(QString, code);
    QFETCH(bool, hiddenBetween);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, selected);

    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    QPushButton *search = site->findChild<QPushButton *>(QStringLiteral("CmdCKensaku"));
    QTest::mouseClick(search, Qt::LeftButton);
    list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list && QTest::qWaitForWindowActive(list));
    QTest::keyClick(list->listView(), Qt::Key_Down);
    if (hiddenBetween)
        QTest::mouseClick(button("Command2"), Qt::LeftButton);

    // Registered, corrected or deleted on the supplier screen while the list waits.
    changeSuppliers(change, code);
    // Note entry has to be active before the second click. Where the list stayed open, the wait
    // for it below could otherwise succeed without the button having brought it back.
    site->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(site));
    QTest::mouseClick(search, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(list));

    const QAbstractItemModel *model = list->listView()->model();
    QList<QStringList> shown;
    for (int r = 0; r < model->rowCount(); ++r)
        shown << QStringList{model->index(r, 0).data().toString(),
                             model->index(r, 1).data().toString()};
    QCOMPARE(shown, rows);
    // The current index is in the code column, so its text is the code of the chosen line.
    QCOMPARE(list->listView()->currentIndex().data().toString(), selected);
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::failedReadingShownOnce()
{
    QVERIFY(showList());
    // Hidden and not unloaded, so the four lines already read are still there when the next
    // reading fails.
    screens.hide(SearchList);
    // With the table renamed the next reading must fail, while the rows stay in the book to be
    // brought back later.
    company->exec(QStringLiteral("ALTER TABLE SireCliant RENAME TO SireCliantAway"));
    QVERIFY(showList());
    // Told once; the list keeps what it had, and closing the message brings on no other.
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages.first().icon, MsgIcon::Critical);
    QCOMPARE(list->listView()->model()->rowCount(), 4);
    // The shared record object must not be left behind by a reading that failed.
    QVERIFY(!Module1::GCliant);
    // Another window takes the activation and gives it back, as a closing message box would. The
    // table is still away, so a new reading on activation would add a second message.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QCOMPARE(dialogs->messages.size(), 1);

    // Put right: the next showing reads the book.
    company->exec(QStringLiteral("ALTER TABLE SireCliantAway RENAME TO SireCliant"));
    company->exec(QStringLiteral("DELETE FROM SireCliant WHERE ClCode = '100'"));
    // Hidden first, so that showList really shows it anew and reads again: four lines less the
    // deleted 100 leave three.
    screens.hide(SearchList);
    QVERIFY(showList());
    QCOMPARE(list->listView()->model()->rowCount(), 3);
    QCOMPARE(dialogs->messages.size(), 1);
}

void tst_FrmCliantU::withoutNoteEntry()
{
    QVERIFY(showList());
    QTest::keyClick(list->listView(), Qt::Key_Return);
    // Checked at once, without QTRY: Enter acts directly, with no button press to be shown first.
    QVERIFY(!list->isVisible());
    // Taking a line must not load the note entry screen just to write into it.
    QVERIFY(!screens.isLoaded(Site));
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::livesWithMainMenu()
{
    auto *menu = qobject_cast<FrmMain *>(screens.show(QStringLiteral("FrmMain")));
    QVERIFY(menu);
    list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list);
    // Showing the menu loads the list too, already filled but not visible.
    QVERIFY(!list->isVisible());
    QCOMPARE(list->listView()->model()->rowCount(), 4);
    // This menu button unloads both screens. From here on list may point to a destroyed window, so
    // only the registry is asked.
    QTest::mouseClick(menu->command(6), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!screens.isLoaded(SearchList));
    QVERIFY(!screens.isLoaded(QStringLiteral("FrmMain")));
}

QTEST_MAIN(tst_FrmCliantU)
#include "tst_frmcliantu.moc"

void tst_FrmCliantU::clickHeading(int section)
{
    QHeaderView *header = list->listView()->header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
               header->height() / 2));
}

// Reads the view's own model from top to bottom, so after a sort the codes come in the order
// shown.
QStringList tst_FrmCliantU::shownCodes() const
{
    const QAbstractItemModel *model = list->listView()->model();
    QStringList codes;
    for (int r = 0; r < model->rowCount(); ++r)
        codes.append(model->index(r, 0).data().toString());
    return codes;
}

void tst_FrmCliantU::sortedByHeadings_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("as the table has them")
        << QList<int>{} << QStringList{"2001", "0100", "100", "1001", "20"};
    // Codes sort by their number: 20 comes before 100, though as text it would follow 1001. 0100
    // and 100 are equal as numbers, and 0100 goes first.
    QTest::newRow("by code") << QList<int>{0} << QStringList{"20", "0100", "100", "1001", "2001"};
    // The equal pair turns round as well, 100 before 0100, so a tie is not simply left in table
    // order.
    QTest::newRow("by code reversed")
        << QList<int>{0, 0} << QStringList{"2001", "1001", "100", "0100", "20"};
    // A name left empty goes last either way.
    QTest::newRow("by name") << QList<int>{1} << QStringList{"0100", "1001", "2001", "20", "100"};
    QTest::newRow("by name reversed")
        << QList<int>{1, 1} << QStringList{"20", "2001", "1001", "0100", "100"};
}

// The headings sort the list; the line chosen stays chosen, and Enter takes it.
void tst_FrmCliantU::sortedByHeadings()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, codes);
    // Added before the list is shown, because it reads the table on loading. It makes a fifth
    // line, row 4.
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES "
                                 "('20', '鈴木商店')"));
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    QVERIFY(showList());
    QTreeView *view = list->listView();
    view->setCurrentIndex(view->model()->index(3, 0)); // 山田商店
    for (const int section : clicks)
        clickHeading(section);
    QCOMPARE(shownCodes(), codes);
    // The choice belongs to the line, not to the row number: sorted by name, 1001 moves from row 3
    // to row 1 and is still the current one.
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("1001"));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("1001"));
    QCOMPARE(site->textBox(2)->text(), QStringLiteral("山田商店"));
}

// 「CSV出力」 writes the list as shown, read back by a real reader.
void tst_FrmCliantU::csvOfTheList()
{
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    // A comma, quotes and a line break inside one name: each would split or spoil the record if
    // the field were not quoted and its quotes doubled.
    const QString tricky = QStringLiteral("鈴木,\"商店\"\r\n支店");
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES ('20', ?)"),
                  {tricky});
    QVERIFY(showList());
    // Sorted by code first, so that the file must follow the order shown and not that of the
    // table.
    clickHeading(0);
    QTemporaryDir folder;
    // Differs from the name the program offers, so the message below has to give the path chosen
    // and not the one suggested.
    const QString file = folder.filePath(QStringLiteral("得意先.csv"));
    const QString offered =
        CsvReadBack::saveBy([&] { QTest::mouseClick(button("cmdCsv"), Qt::LeftButton); }, file);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("得意先検索.csv"));
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].text,
             QStringLiteral("CSV ファイルを保存しました。\n") + QDir::toNativeSeparators(file));
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The headings make the first record, the empty name stays an empty field, and 0100 keeps its
    // zero.
    const QList<QStringList> expected = {{"コード", "名前"},      {"20", tricky},
                                         {"0100", "O'Hara 商事"}, {"100", ""},
                                         {"1001", "山田商店"},    {"2001", "田中工業"}};
    QCOMPARE(rows, expected);
    QVERIFY(list->isVisible()); // writing takes no line
}
