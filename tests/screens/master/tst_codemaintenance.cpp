// The maintenance pattern the category screen and the bank screen share, run on every code
// list they keep: register, call up, correct, delete, clear, the list (sorted by its headings,
// written as CSV), and failures of the database under an open screen.

#include "CodeListModel.h"
#include "CodeMaintenanceForm.h"
#include "CsvExport.h"
#include "CsvReadBack.h"
#include "DropDownList.h"
#include "FrmView.h"
#include "MasterFixture.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// A code list and the screen that keeps it.
struct Target
{
    // Doubles as the lookup key: the data functions hand it to the test, and target() finds the
    // entry again by it. It must therefore differ between entries.
    const char *name;   // row name prefix
    const char *screen; // registry name
    // openTarget() presses keys until Combo1 stands at this index. Its sign also tells callUp()
    // which prompt wording to expect: below 0 the bank's, otherwise that of the categories.
    int category;       // Combo1 position on the category screen; -1 for the bank screen
    const char *table;
    // Spliced into SQL as a column name by deleteRow(). When it is empty, that test counts rows of
    // SireCliant by ClTokuiKbn instead of rows of SiteTbl.
    const char *noteColumn; // what notes hold the code in; empty for supplier categories
    // Switches on the rows with apostrophes, letters, Japanese and leading zeros. The supplier
    // categories get only digits, because deleteRow() turns their code into an integer for
    // ClTokuiKbn.
    bool anyText;           // the list takes any text as a code (not the supplier categories)
};

// The names are also the keys of the notice texts in deleteRow_data() and of the file names in
// csvOfTheList(). An entry added here needs one in both, since QHash::value() gives an empty
// string for a key it lacks. Positions need not follow on: 2 is not used.
const Target Targets[] = {
    {"手形種類", "FrmSKbn", 0, "kbn1", "Tkubun", true},
    {"目的", "FrmSKbn", 1, "kbn2", "TYoto", true},
    {"経理区分", "FrmSKbn", 3, "Kbn4", "TKeiri", true},
    {"仕入先区分", "FrmSKbn", 4, "Kbn5", "", false},
    {"銀行", "FrmBank", -1, "kbn6", "TBank", true},
};

// Turns the name fetched from a data row back into its entry. The reference points into the static
// array, so a test may hold it to its end.
const Target &target(const QString &name)
{
    for (const Target &t : Targets) {
        if (name == QString::fromUtf8(t.name))
            return t;
    }
    // qFatal() ends the program, so no return is needed after it. A misspelt name stops the run
    // here instead of testing some other list.
    qFatal("no target %s", qPrintable(name));
}

// A test table with one row per code list, its only column the target's name.
void rowPerTarget()
{
    // The column name has to match the variable in QFETCH(QString, target) of the tests that use
    // this table.
    QTest::addColumn<QString>("target");
    for (const Target &t : Targets)
        QTest::newRow(t.name) << QString::fromUtf8(t.name);
}

// These three are compared with the screen's messages as whole strings, so a change of wording
// there, even of the full stop, has to be made here too.
const QString Missing = QStringLiteral("未入力の項目があります。");
const QString Duplicate = QStringLiteral("コードが重複しています。");
const QString NotFound = QStringLiteral("見つかりません。");

} // namespace

// Lets a MsgAnswer travel in a data column, as deleteRow_data() and clear_data() need. The macro
// belongs at global scope, hence its place between the unnamed namespace and the class.
Q_DECLARE_METATYPE(MsgAnswer)

class tst_CodeMaintenance : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls these slots by name: initTestCase() once, init() and cleanup() around each data
    // row, and a slot ending in _data to fill the table for the slot named without the ending.
    // Rename a test and its _data slot together, or the test loses its rows.
    void initTestCase();
    void init();
    void cleanup();

    void registerCode_data();
    void registerCode();
    void callUp_data();
    void callUp();
    void correct_data();
    void correct();
    void deleteRow_data();
    void deleteRow();
    void pastedControlCharactersAreDropped_data();
    void pastedControlCharactersAreDropped();
    void correctWithNothingCalledUp_data();
    void correctWithNothingCalledUp();
    void clear_data();
    void clear();
    void listFollowsTable_data();
    void listFollowsTable();
    void sortedByHeadings_data();
    void sortedByHeadings();
    void csvOfTheList_data();
    void csvOfTheList();
    void rowGoneMeanwhile_data();
    void rowGoneMeanwhile();
    void databasePulledAway_data();
    void databasePulledAway();
    void unreadableDatabaseLeavesScreenUnloaded_data();
    void unreadableDatabaseLeavesScreenUnloaded();

private:
    // Empties the target's table and writes rows "code|name" in order.
    void seed(const Target &t, const QStringList &rows);
    QStringList tableRows(const Target &t);
    QWidget *openTarget(const Target &t);
    // An overload of the test slot callUp(). It is not run as a test, since it takes arguments and
    // stands outside the slots section.
    void callUp(QWidget *screen, const QString &code);
    QStringList listRows(QWidget *screen);
    static void clickHeading(QWidget *screen, int section);

    // Set by init() and emptied by cleanup(), so the helpers that use it work only while a data
    // row is running.
    std::unique_ptr<MasterFixture> f;
};

// Runs before the first data row, so the registry names in Targets are known by the time a test
// opens a screen.
void tst_CodeMaintenance::initTestCase()
{
    Screens::registerAll();
}

void tst_CodeMaintenance::init()
{
    f = std::make_unique<MasterFixture>();
}

// Destroys the fixture at the end of the row instead of leaving it to the next init(). There
// make_unique() would build the new fixture before the assignment destroyed the old one, and two
// would exist side by side for a moment.
void tst_CodeMaintenance::cleanup()
{
    f.reset();
}

// The order of the rows matters: tableRows() reads them back by rowid, and the tests compare the
// lists position by position.
void tst_CodeMaintenance::seed(const Target &t, const QStringList &rows)
{
    // A placeholder can stand for a value but not for a table name, so the name is spliced in from
    // Targets while codes and names are bound. That is how a code such as O'Neil gets through
    // unharmed.
    f->company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t.table)));
    for (const QString &row : rows) {
        // Each row needs its bar, as both cells are read below. "3|" gives the code 3 with an
        // empty name and "|空コード" an empty code, while a second bar inside a name would cut the
        // name short.
        const QStringList cells = row.split(QLatin1Char('|'));
        // The bank table is filled by position, without a column list, so the statement has to
        // supply a value for its third column as well. The other tables name the two columns they
        // fill.
        if (QLatin1String(t.table) == QLatin1String("kbn6"))
            f->company.exec(QStringLiteral("INSERT INTO kbn6 VALUES (?, ?, 0)"),
                            {cells[0], cells[1]});
        else
            f->company.exec(QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES (?, ?)")
                                .arg(QLatin1String(t.table)),
                            {cells[0], cells[1]});
    }
}

// Gives rows in the same "code|name" form that seed() takes, so a test can compare them directly
// with what it wrote. Ordering by rowid makes a row that changed its place show up as a difference
// too.
QStringList tst_CodeMaintenance::tableRows(const Target &t)
{
    return f->rowTexts(QStringLiteral("SELECT KbnCode, KbnName FROM %1 ORDER BY rowid")
                           .arg(QLatin1String(t.table)));
}

// Opens the target's screen and, on the category screen, moves to the right list. It passes on a
// null screen, which is why the tests check the result with QVERIFY(screen) before using it: that
// macro can only leave the test function itself.
QWidget *tst_CodeMaintenance::openTarget(const Target &t)
{
    QWidget *screen = f->open(QString::fromLatin1(t.screen));
    if (screen && t.category >= 0) {
        auto *combo = MasterFixture::child<DropDownList>(screen, QStringLiteral("Combo1"));
        // Only one of the two loops below runs, depending on which side of the wanted entry the
        // combo starts. Each reads the index again after every key and ends only on reaching it,
        // so Combo1 must have an entry at t.category.
        combo->setFocus();
        // The user's pick of the category, by keys on the closed list.
        while (combo->currentIndex() < t.category)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > t.category)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    // Forgets whatever was recorded while opening, so that a test expecting exactly one message or
    // prompt counts only what its own steps bring up.
    f->dialogs.clear();
    return screen;
}

// The answer has to be queued before the click, because the prompt is asked and answered while the
// click is being handled. An empty code plays the part of a cancelled prompt.
void tst_CodeMaintenance::callUp(QWidget *screen, const QString &code)
{
    f->dialogs.answerPrompts({code});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
}

// Reads the form's own list model in its current row order, so sortedByHeadings() sees the effect
// of a click on a heading here. Only columns 0 and 1 are read; a third column does not show up in
// these strings. The screen must be a CodeMaintenanceForm, as the cast gives null for anything
// else.
QStringList tst_CodeMaintenance::listRows(QWidget *screen)
{
    const auto *model = qobject_cast<CodeMaintenanceForm *>(screen)->listModel();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append(model->index(r, 0).data().toString() + QLatin1Char('|') +
                    model->index(r, 1).data().toString());
    return rows;
}

void tst_CodeMaintenance::clickHeading(QWidget *screen, int section)
{
    // The header takes its mouse events on its viewport, so the click goes there and the point is
    // worked out in viewport coordinates.
    QHeaderView *header =
        MasterFixture::child<QTreeView>(screen, QStringLiteral("ListView1"))->header();
    // Aims at the middle of the heading, well away from its edges, where a drag would resize the
    // column. A section starting at x 100 and 80 wide is clicked at 140. The sizes must be settled
    // by then, so the callers first wait for the window to be exposed.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
               header->height() / 2));
}

void tst_CodeMaintenance::registerCode_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("after");

    // Two starting tables: the first for the cases every list takes, the second with a lower-case
    // "a" for the cases that tell text codes apart.
    const QStringList some = {QStringLiteral("1|既存"), QStringLiteral("3|三番")};
    const QStringList texts = {QStringLiteral("1|既存"), QStringLiteral("a|小文字")};
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        // Starts a data row and fills its first column. It returns a pointer because a lambda's
        // deduced return type would drop the reference and ask for a copy of the QTestData. The
        // caller dereferences it and streams the remaining columns in the order they were added.
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(n + QStringLiteral(": ") + QString::fromUtf8(what)))
                     << n);
        };
        *row("new code") << some << "7"
                         << "新規" << QStringList() << (some + QStringList{"7|新規"});
        *row("empty code") << some << ""
                           << "新規" << QStringList{Missing} << some;
        *row("empty name") << some << "7"
                           << "" << QStringList{Missing} << some;
        *row("code in use") << some << "3"
                            << "別の名前" << QStringList{Duplicate} << some;
        // Codes are compared as exact text: "01" is accepted beside "1" and "A" beside "a", but a
        // second "a" is refused as a duplicate.
        if (t.anyText) {
            *row("apostrophe") << texts << "O'Neil"
                               << "オニール" << QStringList()
                               << (texts + QStringList{"O'Neil|オニール"});
            *row("blanks") << texts << "A 1"
                           << "空白入り" << QStringList() << (texts + QStringList{"A 1|空白入り"});
            *row("Japanese") << texts << "普通"
                             << "普通預金" << QStringList()
                             << (texts + QStringList{"普通|普通預金"});
            *row("01 beside 1") << texts << "01"
                                << "ゼロ付き" << QStringList()
                                << (texts + QStringList{"01|ゼロ付き"});
            *row("A beside a") << texts << "A"
                               << "大文字" << QStringList() << (texts + QStringList{"A|大文字"});
            *row("a again") << texts << "a"
                            << "重複" << QStringList{Duplicate} << texts;
        }
    }
}

// An empty list of expected messages stands for success. From it the test derives whether the
// inputs should be emptied or kept, so a data row needs no separate flag.
void tst_CodeMaintenance::registerCode()
{
    QFETCH(QString, target);
    QFETCH(QStringList, rows);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, after);
    // The fetched variable hides the function of the same name, so the leading :: is needed to
    // reach the function.
    const Target &t = ::target(target);
    seed(t, rows);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);

    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")), code);
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")), name);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));

    QCOMPARE(f->messageTexts(), messages);
    for (const MessageBoxRequest &m : std::as_const(f->dialogs.messages)) {
        QCOMPARE(m.title, QStringLiteral("警告"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(m.buttons, MsgButtons::Ok);
    }
    // Table and list are held against the same expectation: a stored code must show in the list at
    // once, and a refused one must appear in neither.
    QCOMPARE(tableRows(t), after);
    QCOMPARE(listRows(screen), after);
    // Stored: the inputs are emptied; refused: they stay for the user to mend.
    const bool stored = messages.isEmpty();
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(),
             stored ? QString() : code);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             stored ? QString() : name);
    // Checked only after a success; what a refused entry leaves in GMode is not laid down here.
    if (stored)
        QCOMPARE(Module1::GMode.toString(), QStringLiteral("R"));
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
    // Both flags must be down afterwards, on either screen and whether the code was stored or
    // refused.
    QVERIFY(!Module1::GKbn && !Module1::GBank);
}

void tst_CodeMaintenance::callUp_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("code"); // in the code box and the hidden called-up code
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("set");

    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(n + QStringLiteral(": ") + QString::fromUtf8(what)))
                     << n);
        };
        // Before each call-up the inputs hold "8" / "入力中" and nothing is called up.
        *row("prompt cancelled") << "" << QStringList() << "8"
                                 << "入力中" << MasterFixture::NewSet;
        *row("not in the list") << "9" << QStringList{NotFound} << "8"
                                << "入力中" << MasterFixture::NewSet;
        *row("found") << "1" << QStringList() << "1"
                      << "既存" << MasterFixture::EditSet;
        *row("named X") << "2" << QStringList() << "2"
                        << "X" << MasterFixture::EditSet;
        // The last two rows look for a near miss: callUp() seeds "1" and "a" but neither "01" nor
        // "A", so a search that compared numbers or ignored case would find a row where none is
        // expected.
        if (t.anyText) {
            *row("apostrophe") << "O'Neil" << QStringList() << "O'Neil"
                               << "オニール" << MasterFixture::EditSet;
            *row("Japanese") << "普通" << QStringList() << "普通"
                             << "普通預金" << MasterFixture::EditSet;
            *row("01 is not 1") << "01" << QStringList{NotFound} << "8"
                                << "入力中" << MasterFixture::NewSet;
            *row("A is not a") << "A" << QStringList{NotFound} << "8"
                               << "入力中" << MasterFixture::NewSet;
        }
    }
}

void tst_CodeMaintenance::callUp()
{
    QFETCH(QString, target);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, set);
    const Target &t = ::target(target);
    // The first two rows go into every list; the text codes are added only where the list takes
    // them, matching the condition in callUp_data().
    QStringList rows = {QStringLiteral("1|既存"), QStringLiteral("2|X")};
    if (t.anyText)
        rows += QStringList{QStringLiteral("O'Neil|オニール"), QStringLiteral("普通|普通預金"),
                            QStringLiteral("a|小文字")};
    seed(t, rows);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // Typed beforehand so that a cancelled or failed call-up can be seen to leave the inputs
    // alone. Were they empty, "kept" and "cleared" would look the same.
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                        QStringLiteral("8"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("入力中"));

    callUp(screen, answer);

    const bool bank = t.category < 0;
    // Exactly one prompt in every case: a code that is not found brings a message, not a second
    // question.
    QCOMPARE(f->dialogs.prompts.size(), 1);
    QCOMPARE(f->dialogs.prompts[0].prompt,
             bank ? QStringLiteral("銀行コードを入力してください。")
                  : QStringLiteral("各区分コードを入力してください。"));
    QCOMPARE(f->dialogs.prompts[0].title,
             bank ? QStringLiteral("銀行メンテ") : QStringLiteral("手形の各区分"));
    QCOMPARE(f->dialogs.prompts[0].defaultText, QString());
    QCOMPARE(f->messageTexts(), messages);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(), code);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(), name);
    // The hidden label is filled only when a row was really called up. After a failure the code
    // box still shows the typed "8", but the label has to stay empty.
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->text(),
             set == MasterFixture::EditSet ? code : QString());
    QCOMPARE(MasterFixture::enabledButtons(screen), set);
    // Calling up only reads: the table must hold the seeded rows unchanged, in their order.
    QCOMPARE(tableRows(t), rows);
}

void tst_CodeMaintenance::correct_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("after");

    // Row "1|既存" is called up; "3|三番" is another row.
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(n + QStringLiteral(": ") + QString::fromUtf8(what)))
                     << n);
        };
        *row("same code, new name") << "1"
                                    << "改名" << QStringList() << QStringList{"1|改名", "3|三番"};
        *row("free code") << "5"
                          << "改名" << QStringList() << QStringList{"5|改名", "3|三番"};
        *row("code of another row")
            << "3"
            << "既存" << QStringList{Duplicate} << QStringList{"1|既存", "3|三番"};
        *row("name emptied") << "1"
                             << "" << QStringList{Missing} << QStringList{"1|既存", "3|三番"};
        // A quote in the new code has to survive the update as well as the insert that
        // registerCode() covers.
        if (t.anyText)
            *row("to an apostrophe")
                << "it's"
                << "既存" << QStringList() << QStringList{"it's|既存", "3|三番"};
    }
}

void tst_CodeMaintenance::correct()
{
    QFETCH(QString, target);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, after);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|既存"), QStringLiteral("3|三番")});
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // Correcting needs a called-up row. The check that follows makes sure this step worked, so a
    // failure further down points to the correction itself.
    callUp(screen, QStringLiteral("1"));
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::EditSet);

    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")), code);
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")), name);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));

    QCOMPARE(f->messageTexts(), messages);
    // The corrected row must keep its place. Changing 1 to 5 is expected to give "5|改名", "3|三番";
    // deleting the row and inserting a new one would put the 5 after the 3.
    QCOMPARE(tableRows(t), after);
    QCOMPARE(listRows(screen), after);
    const bool stored = messages.isEmpty();
    // After a refusal the code box and the label differ on purpose. With "3" typed over the
    // called-up "1", the box keeps "3" for the user to mend, while the label still says "1", the
    // row the next attempt is meant for.
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(),
             stored ? QString() : code);
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->text(),
             stored ? QString() : QStringLiteral("1"));
    QCOMPARE(MasterFixture::enabledButtons(screen),
             stored ? MasterFixture::NewSet : MasterFixture::EditSet);
    if (stored)
        QCOMPARE(Module1::GMode.toString(), QStringLiteral("E"));
}

void tst_CodeMaintenance::deleteRow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("code"); // of the row deleted; "3|三番" stays
    QTest::addColumn<bool>("calledUp");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<int>("users"); // notes (suppliers for supplier categories) using code 1
    QTest::addColumn<QString>("notice");
    // The 2 in these texts is the number of users the data rows below ask for, written out.
    // Changing that number means changing the texts as well.
    const QHash<QString, QString> notices = {
        {QStringLiteral("手形種類"),
         QStringLiteral("この手形種類の手形が 2 件あります。\n削除しても手形は残りますが、印刷では"
                        "種類名の代わりにコードが表示されます。")},
        {QStringLiteral("目的"),
         QStringLiteral("この目的の手形が 2 件あります。\n削除しても手形は残りますが、"
                        "印刷では目的名の代わりにコードが表示されます。")},
        {QStringLiteral("経理区分"),
         QStringLiteral("この経理区分の手形が 2 件あります。\n削除しても手形は残りますが、"
                        "印刷では経理区分名の代わりにコードが表示され、振出先別一覧ではこの区分を"
                        "選べなくなります。")},
        {QStringLiteral("仕入先区分"),
         QStringLiteral("この仕入先区分の仕入先が 2 件あります。\n削除しても仕入先は残りますが、"
                        "呼び出したときに区分が選ばれていないため、訂正するときは区分を選び直して"
                        "ください。")},
        {QStringLiteral("銀行"),
         QStringLiteral(
             "この銀行を支払場所とする手形が 2 件あります。\n削除しても手形は残りますが、"
             "エクスプローラー、本日決済、印刷では銀行名が空欄になります。")},
    };
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(n + QStringLiteral(": ") + QString::fromUtf8(what)))
                     << n);
        };
        *row("nothing called up") << "1" << false << MsgAnswer::Ok << 0 << QString();
        *row("cancelled") << "1" << true << MsgAnswer::Cancel << 0 << QString();
        *row("confirmed") << "1" << true << MsgAnswer::Ok << 0 << QString();
        *row("still in use, cancelled")
            << "1" << true << MsgAnswer::Cancel << 2 << notices.value(n);
        *row("still in use, confirmed") << "1" << true << MsgAnswer::Ok << 2 << notices.value(n);
        // One code joins an apostrophe, a blank and Japanese, and notes use it, so it passes
        // through the call-up, the count of users, the question and the delete.
        if (t.anyText)
            *row("apostrophe, blank, Japanese, in use")
                << "O'Neil 普通" << true << MsgAnswer::Ok << 2 << notices.value(n);
    }
}

void tst_CodeMaintenance::deleteRow()
{
    QFETCH(QString, target);
    QFETCH(QString, code);
    QFETCH(bool, calledUp);
    QFETCH(MsgAnswer, answer);
    QFETCH(int, users);
    QFETCH(QString, notice);
    const Target &t = ::target(target);
    // The row to be deleted comes first, which lets the expectation further down be made with
    // mid(1). The code 3 of the other row is also the one given to the note or supplier that must
    // not be counted.
    const QStringList both = {code + QStringLiteral("|既存"), QStringLiteral("3|三番")};
    seed(t, both);
    const QString column = QString::fromLatin1(t.noteColumn);
    // Kept as a string because it is run after the click, to show that the users of the code are
    // still there.
    const QString usersSql =
        column.isEmpty() ? QStringLiteral("SELECT COUNT(*) FROM SireCliant WHERE ClTokuiKbn = ?")
                         : QStringLiteral("SELECT COUNT(*) FROM SiteTbl WHERE %1 = ?").arg(column);
    // With users at 0 nothing is added here, and only the note or supplier with the other code
    // exists.
    for (int i = 0; i < users; ++i) {
        if (column.isEmpty()) {
            f->company.exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClTokuiKbn) "
                                           "VALUES (?, '仕入先', ?)"),
                            {QString::number(100 + i), code.toInt()});
        } else {
            // The note is created first and given the code by an update, because the column to
            // fill differs from target to target.
            f->company.addNote(QStringLiteral("N%1").arg(i));
            f->company.exec(QStringLiteral("UPDATE SiteTbl SET %1 = ? WHERE TNo = ?").arg(column),
                            {code, QStringLiteral("N%1").arg(i)});
        }
    }
    // A note (or supplier) of another code, which the count must leave out.
    if (column.isEmpty())
        f->company.exec(QStringLiteral(
            "INSERT INTO SireCliant (ClCode, ClName, ClTokuiKbn) VALUES ('99', '他', 3)"));
    else {
        f->company.addNote(QStringLiteral("OTHER"));
        f->company.exec(
            QStringLiteral("UPDATE SiteTbl SET %1 = '3' WHERE TNo = 'OTHER'").arg(column));
    }
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // Clearing the record after the call-up leaves the delete box as the only message that can be
    // counted below.
    if (calledUp) {
        callUp(screen, code);
        f->dialogs.clear();
    }

    // Queued before the click, since the box is answered while the click is handled. The row with
    // nothing called up also gets its answer this way, though its box has only an OK button.
    f->dialogs.answerMessages({answer});
    auto *del = MasterFixture::button(screen, QStringLiteral("CmdDelete"));
    // These screens offer delete only with a row called up; the check behind it holds anyway.
    if (!calledUp)
        del->setEnabled(true);
    MasterFixture::click(del);

    QCOMPARE(f->dialogs.messages.size(), 1);
    const MessageBoxRequest &box = f->dialogs.messages[0];
    QCOMPARE(box.title, QStringLiteral("入金区分"));
    if (!calledUp) {
        QCOMPARE(box.text, QStringLiteral("削除する得意先区分を呼び出してください。"));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);
    } else {
        const QString question = QStringLiteral("コード：%1を　削除しますか？").arg(code);
        // A code in use gets the notice, an empty line and then the usual question, all in one
        // box; an unused code gets the question alone.
        QCOMPARE(box.text,
                 notice.isEmpty() ? question : notice + QStringLiteral("\n\n") + question);
        QCOMPARE(box.icon, MsgIcon::None);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        // While something uses the code, Enter keeps it.
        QCOMPARE(box.defaultButton,
                 users > 0 ? std::optional(MsgAnswer::Cancel) : std::optional<MsgAnswer>());
    }
    // A row goes only if it was called up and the question was answered with OK. In each other
    // case both rows must still be there, in the table and in the list.
    const bool deleted = calledUp && answer == MsgAnswer::Ok;
    const QStringList after = deleted ? both.mid(1) : both;
    QCOMPARE(tableRows(t), after);
    QCOMPARE(listRows(screen), after);
    // Deleting never touches the notes or suppliers that named the code.
    const QVariant key = column.isEmpty() ? QVariant(code.toInt()) : QVariant(code);
    // The key is bound in the type the rows were written with: an integer for ClTokuiKbn, text for
    // the note columns.
    QCOMPARE(f->company.scalar(usersSql, {key}).toInt(), users);
    // Empty in two different cases: after a delete the inputs are cleared, and with nothing called
    // up they were never filled. Only a cancelled delete keeps the code.
    const QString kept = calledUp && !deleted ? code : QString();
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(), kept);
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->text(), kept);
    // Left out when nothing was called up, because there the test itself enabled the delete button
    // and so changed the set.
    if (calledUp)
        QCOMPARE(MasterFixture::enabledButtons(screen),
                 deleted ? MasterFixture::NewSet : MasterFixture::EditSet);
}

void tst_CodeMaintenance::pastedControlCharactersAreDropped_data()
{
    rowPerTarget();
}

// A cell copied from a spreadsheet brings its line break, a table row its tabs.
void tst_CodeMaintenance::pastedControlCharactersAreDropped()
{
    QFETCH(QString, target);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|既存")});
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // The box is not looked at directly afterwards; the stored row "7|東西銀行本店" at the end shows
    // that the line break did not get into the code.
    MasterFixture::paste(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                         QStringLiteral("7\r\n"));
    // Covers a tab, a line feed, the Unicode line separator and a bare control character. They are
    // dropped without a blank in their place, so the three parts close up. The \x01 stands last
    // because a hex escape would swallow any hex digits that followed it.
    MasterFixture::paste(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                         QStringLiteral("東西\t銀行\n本店\u2028\x01"));
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             QStringLiteral("東西銀行本店"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    QCOMPARE(f->messageTexts(), QStringList());
    QCOMPARE(tableRows(t),
             (QStringList{QStringLiteral("1|既存"), QStringLiteral("7|東西銀行本店")}));
}

void tst_CodeMaintenance::correctWithNothingCalledUp_data()
{
    rowPerTarget();
}

// The screens offer correct only with a row called up; should it be pressed without one, the
// empty called-up code must not reach a row of an older book whose code is empty or NULL.
void tst_CodeMaintenance::correctWithNothingCalledUp()
{
    QFETCH(QString, target);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|一番"), QStringLiteral("|空コード")});
    // Written directly, since seed() can only produce an empty text, and an empty text and NULL
    // match differently in SQL: both kinds of row have to be there.
    f->company.exec(QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES (NULL, 'NULLコード')")
                        .arg(QLatin1String(t.table)));
    // Read from the table and not spelled out, so the test needs no assumption about how a NULL
    // code is rendered as text.
    const QStringList before = tableRows(t);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                        QStringLiteral("9"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("新しい名前"));
    auto *edit = MasterFixture::button(screen, QStringLiteral("CmdEdit"));
    // The button is disabled while nothing is called up, and a click would do nothing. Enabling it
    // by hand lets the click reach the check behind it.
    edit->setEnabled(true);
    MasterFixture::click(edit);

    // Comparing the whole list proves both the wording and that this was the only message.
    QCOMPARE(
        f->dialogs.messages,
        (QList<MessageBoxRequest>{{QStringLiteral("訂正するコードを呼び出してください。"),
                                   QStringLiteral("警告"), MsgIcon::Critical, MsgButtons::Ok}}));
    QCOMPARE(tableRows(t), before);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             QStringLiteral("新しい名前"));
}

void tst_CodeMaintenance::clear_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<MsgAnswer>("answer");
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        QTest::newRow(qPrintable(n + QStringLiteral(": OK"))) << n << MsgAnswer::Ok;
        QTest::newRow(qPrintable(n + QStringLiteral(": Cancel"))) << n << MsgAnswer::Cancel;
    }
}

void tst_CodeMaintenance::clear()
{
    QFETCH(QString, target);
    QFETCH(MsgAnswer, answer);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|既存")});
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // Fills the inputs, the hidden label and the EditSet of buttons, so there is something for the
    // clear to undo.
    callUp(screen, QStringLiteral("1"));
    f->dialogs.clear();

    f->dialogs.answerMessages({answer});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdClear")));

    QCOMPARE(f->dialogs.messages.size(), 1);
    QCOMPARE(f->dialogs.messages[0],
             (MessageBoxRequest{QStringLiteral("画面のデータを消去しますか？"),
                                QStringLiteral("警告"), MsgIcon::None, MsgButtons::OkCancel}));
    // Cancel keeps the called-up "1" in the box and in the label, and the name with it; yet the
    // buttons are expected to change to NewSet just as they do after OK.
    const QString kept = answer == MsgAnswer::Ok ? QString() : QStringLiteral("1");
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(), kept);
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->text(), kept);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             answer == MsgAnswer::Ok ? QString() : QStringLiteral("既存"));
    // Either way a new entry: register possible, correct and delete not.
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
    QCOMPARE(tableRows(t), QStringList{QStringLiteral("1|既存")});
}

void tst_CodeMaintenance::listFollowsTable_data()
{
    rowPerTarget();
}

void tst_CodeMaintenance::listFollowsTable()
{
    QFETCH(QString, target);
    const Target &t = ::target(target);
    // The table's own order, not sorted; many rows.
    QStringList rows;
    // Counting down from 300 gives an order that no ascending sort by code would produce, so a
    // list that sorted itself on opening would be noticed. arg() replaces both %1 at once: 300
    // becomes "300|名前300".
    for (int i = 300; i > 0; --i)
        rows.append(QStringLiteral("%1|名前%1").arg(i));
    seed(t, rows);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    auto *view = MasterFixture::child<QTreeView>(screen, QStringLiteral("ListView1"));
    // Stays attached until the test ends, so the refill after registering is checked as well as
    // the first filling. In QtTest mode a broken rule of the item model counts as a failure of
    // this test.
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // With this set the view need not measure each row to lay the list out, which counts with many
    // codes.
    QVERIFY(view->uniformRowHeights());
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("コード"));
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("区分名"));
    QCOMPARE(listRows(screen), rows);
    // A row written elsewhere shows at the next refill, at the table's end.
    f->company.exec(QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES ('0', '追加')")
                        .arg(QLatin1String(t.table)));
    // Registering is what brings about the refill here. The code must be a free one: 1 to 300 are
    // seeded and 0 has just been inserted, hence 1000.
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                        QStringLiteral("1000"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("新規"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    // The 0 comes before the 1000 because it was inserted first; the refill goes by the table's
    // order, not by the codes.
    const QStringList grown =
        rows + QStringList{QStringLiteral("0|追加"), QStringLiteral("1000|新規")};
    QCOMPARE(listRows(screen), grown);
}

void tst_CodeMaintenance::rowGoneMeanwhile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("button");
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        QTest::newRow(qPrintable(n + QStringLiteral(": correct"))) << n << "CmdEdit";
        QTest::newRow(qPrintable(n + QStringLiteral(": delete"))) << n << "CmdDelete";
    }
}

// Another copy of the program on the same folder deleted the called-up row.
void tst_CodeMaintenance::rowGoneMeanwhile()
{
    QFETCH(QString, target);
    QFETCH(QString, button);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|既存"), QStringLiteral("3|三番")});
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    callUp(screen, QStringLiteral("1"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("改名"));
    // Goes straight to the database, so the screen still believes that its called-up row exists.
    f->company.exec(
        QStringLiteral("DELETE FROM %1 WHERE KbnCode = '1'").arg(QLatin1String(t.table)));
    f->dialogs.clear();
    // Used up by the delete button only; correct asks nothing and leaves the answer in the queue.
    f->dialogs.answerMessages({MsgAnswer::Ok}); // the delete question
    MasterFixture::click(MasterFixture::button(screen, button));

    // The last message and not the first: deleting asks its question before it finds the row gone,
    // while correcting brings only this one.
    const MessageBoxRequest &box = f->dialogs.messages.last();
    QCOMPARE(box.text, QStringLiteral("呼び出したデータが見つかりません。ほかで削除されたか、"
                                      "コードが変更されています。\nもう一度呼び出してください。"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    // Nothing is written in its place.
    QCOMPARE(tableRows(t), QStringList{QStringLiteral("3|三番")});
    if (button == QLatin1String("CmdEdit")) {
        // The typed inputs stay, to be registered anew if the user wants.
        QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
                 QStringLiteral("改名"));
        QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::EditSet);
    } else {
        // After a failed delete the list is refilled, so the vanished row disappears from it and
        // the screen goes back to a new entry.
        QCOMPARE(listRows(screen), QStringList{QStringLiteral("3|三番")});
        QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
    }
}

void tst_CodeMaintenance::databasePulledAway_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("operation");
    for (const Target &t : Targets) {
        const QString n = QString::fromUtf8(t.name);
        for (const char *op : {"register", "call up", "correct", "delete"})
            QTest::newRow(qPrintable(n + QStringLiteral(": ") + QLatin1String(op)))
                << n << QString::fromLatin1(op);
    }
}

void tst_CodeMaintenance::databasePulledAway()
{
    // The fixture takes the database file away from under the screen, which has no counterpart
    // when a server is in use.
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    QFETCH(QString, target);
    QFETCH(QString, operation);
    const Target &t = ::target(target);
    seed(t, {QStringLiteral("1|既存")});
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    auto *code = MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"));
    auto *name = MasterFixture::edit(screen, QStringLiteral("txtClKubunName"));
    // For the other three operations row 1 is called up while the file is still there. Typing 5
    // over it then leaves a correction waiting, and the last part of the test completes it.
    if (operation != QLatin1String("register")) {
        callUp(screen, QStringLiteral("1"));
        QVERIFY(f->dialogs.messages.isEmpty());
    }
    MasterFixture::type(code, QStringLiteral("5"));
    MasterFixture::type(name, QStringLiteral("五番"));

    // Comes after the typing and before the clearing, so that the one message counted below can
    // only stem from the operation itself.
    f->pullDatabase();
    f->dialogs.clear();
    if (operation == QLatin1String("register"))
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    else if (operation == QLatin1String("call up"))
        callUp(screen, QStringLiteral("1"));
    else if (operation == QLatin1String("correct"))
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    else
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdDelete")));

    // For delete too there is just the one warning: the failure shows before the user is asked
    // anything, and no answer is queued for a question.
    QCOMPARE(f->dialogs.messages.size(), 1);
    const MessageBoxRequest &box = f->dialogs.messages[0];
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("dbKivora.mdb")), qPrintable(box.text));
    // A failure half-way must not leave either flag standing.
    QVERIFY(!Module1::GKbn && !Module1::GBank);
    // The screen is as it was: the inputs are still there to store once the file is back.
    QCOMPARE(code->text(), QStringLiteral("5"));
    QCOMPARE(name->text(), QStringLiteral("五番"));
    QVERIFY(screen->isVisible());

    f->restoreDatabase();
    f->dialogs.clear();
    // After a failed call-up, correct or delete, pressing correct must work without calling up
    // again. It turns "1|既存" into "5|五番", which shows that the screen still knew its row.
    if (operation == QLatin1String("register"))
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    else
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    QCOMPARE(f->messageTexts(), QStringList());
    // Registering adds a second row; the other cases end with the one row changed in place.
    const QStringList expected =
        operation == QLatin1String("register")
            ? QStringList{QStringLiteral("1|既存"), QStringLiteral("5|五番")}
            : QStringList{QStringLiteral("5|五番")};
    QCOMPARE(tableRows(t), expected);
    QCOMPARE(listRows(screen), expected);
}

void tst_CodeMaintenance::unreadableDatabaseLeavesScreenUnloaded_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("FrmSKbn") << "FrmSKbn";
    QTest::newRow("FrmBank") << "FrmBank";
}

void tst_CodeMaintenance::unreadableDatabaseLeavesScreenUnloaded()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    QFETCH(QString, screen);
    // Taken away before the screen is first opened, unlike in databasePulledAway(), so here it is
    // the loading that fails.
    f->pullDatabase();
    // Both checks are needed: show() has to report the failure, and the registry must not hold on
    // to a half-loaded screen.
    QVERIFY(!ScreenRegistry::instance().show(screen));
    QVERIFY(!ScreenRegistry::instance().isLoaded(screen));
    QCOMPARE(f->dialogs.messages.size(), 1);
    QVERIFY(f->dialogs.messages[0].text.contains(QStringLiteral("dbKivora.mdb")));
    f->restoreDatabase();
    // The failed attempt must leave no trace: with the file back, the same screen opens normally.
    QVERIFY(f->open(screen));
}

// Supplies main() with the application object that widgets need. The moc file is included because
// the class is declared in this source file. The member functions defined further down still
// belong to the tests, since moc goes by the class declaration and not by where the bodies stand.
QTEST_MAIN(tst_CodeMaintenance)
#include "tst_codemaintenance.moc"

// Names and codes with numbers in them, as a reader counts; a name left empty last.
const QStringList SortRows = {"10|第10支店", "2|第2支店,\"本店\"", "1|あおば\n出張所", "01|第1支店",
                              "3|"};

void tst_CodeMaintenance::sortedByHeadings_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("clicks"); // headings clicked in turn
    QTest::addColumn<QStringList>("codes");
    // The section carrying the sort arrow, or -1 for none; with -1 the order column is not looked
    // at.
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("order");
    for (const Target &t : Targets) {
        // Numbers inside names and codes count as numbers: 第2支店 comes before 第10支店, and code 3
        // before 10, with 01 ahead of 1. The row without a name stays last in both directions, so
        // reversing by name gives 10, 2, 01, 1, 3 and not the exact mirror image.
        const QString n = QString::fromUtf8(t.name);
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(n + QStringLiteral(": ") + QString::fromUtf8(what)))
                     << n);
        };
        *row("as the table has them") << QList<int>{} << QStringList{"10", "2", "1", "01", "3"}
                                      << -1 << int(Qt::AscendingOrder);
        *row("by name") << QList<int>{1} << QStringList{"1", "01", "2", "10", "3"} << 1
                        << int(Qt::AscendingOrder);
        *row("by name reversed") << QList<int>{1, 1} << QStringList{"10", "2", "01", "1", "3"} << 1
                                 << int(Qt::DescendingOrder);
        *row("by code") << QList<int>{1, 0} << QStringList{"01", "1", "2", "3", "10"} << 0
                        << int(Qt::AscendingOrder);
    }
}

void tst_CodeMaintenance::sortedByHeadings()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, codes);
    QFETCH(int, mark);
    QFETCH(int, order);
    const Target &t = ::target(target);
    seed(t, SortRows);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    // Until the window is exposed the headings may not have their final sizes, and clickHeading()
    // could miss the section it aims at.
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    for (const int section : clicks)
        clickHeading(screen, section);
    // Keeps only the part before the first bar, the code. It reads the list anew at each call, so
    // it serves both before and after the registering below.
    auto codesShown = [&] {
        QStringList shown;
        for (const QString &row : listRows(screen))
            shown.append(row.section(QLatin1Char('|'), 0, 0));
        return shown;
    };
    QCOMPARE(codesShown(), codes);
    const QHeaderView *header =
        MasterFixture::child<QTreeView>(screen, QStringLiteral("ListView1"))->header();
    QCOMPARE(header->sortIndicatorSection(), mark);
    if (mark >= 0)
        QCOMPARE(int(header->sortIndicatorOrder()), order);

    // A code registered now takes its place in the order chosen.
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode")),
                        QStringLiteral("9"));
    MasterFixture::type(MasterFixture::edit(screen, QStringLiteral("txtClKubunName")),
                        QStringLiteral("第9支店"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    // The new 9 belongs next to the 10 by code as well as by name. Unsorted it goes to the end;
    // ascending it goes before the 10, so 01, 1, 2, 3, 10 gets it at position 4; reversed by name
    // it goes after the 10, giving 10, 9, 2, 01, 1, 3.
    QStringList expected = codes;
    if (mark < 0)
        expected.append(QStringLiteral("9"));
    else if (mark == 0)
        expected.insert(expected.indexOf(QStringLiteral("10")), QStringLiteral("9"));
    else
        expected.insert(expected.indexOf(QStringLiteral("10")) +
                            (order == Qt::AscendingOrder ? 0 : 1),
                        QStringLiteral("9"));
    QCOMPARE(codesShown(), expected);
}

// 「CSV出力」 writes the list as shown: its headings, its lines in the order chosen, names with
// commas, quotes and line breaks back from a real reader as stored.
void tst_CodeMaintenance::csvOfTheList_data()
{
    rowPerTarget();
}

void tst_CodeMaintenance::csvOfTheList()
{
    QFETCH(QString, target);
    // The file is read back by a Python reader, so without python3 there is nothing to compare
    // with and the test is skipped.
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    const Target &t = ::target(target);
    seed(t, SortRows);
    QWidget *screen = openTarget(t);
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    // The first click sorts by name, the second reverses it. The file is then expected in the
    // order 10, 2, 01, 1, 3, which differs from the table's own and so shows that the export
    // follows the view.
    clickHeading(screen, 1);
    clickHeading(screen, 1);

    // The folder is deleted together with this object, so it has to outlive the reading of the
    // file below.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("一覧.csv"));
    // Two names are in play: offered is the one the screen proposed, file is where the list is
    // really written. The first is checked for its name, the second for its contents.
    const QString offered = CsvReadBack::saveBy(
        [&] { MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdCsv"))); },
        file);
    // Named after the list shown.
    const QHash<QString, QString> names = {{"手形種類", "手形種類一覧.csv"},
                                           {"目的", "手形目的一覧.csv"},
                                           {"経理区分", "経理区分一覧.csv"},
                                           {"仕入先区分", "仕入先区分一覧.csv"},
                                           {"銀行", "銀行.csv"}};
    QCOMPARE(QFileInfo(offered).fileName(), names.value(target));
    QCOMPARE(f->messageTexts(), QStringList{QStringLiteral("CSV ファイルを保存しました。\n") +
                                            QDir::toNativeSeparators(file)});
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The heading line comes first, then the rows as the list shows them. The comma, the quotes
    // and the line break have to come back inside single cells, and the empty name as an empty
    // cell, not a missing one.
    QList<QStringList> expected = {{"コード", "区分名"},      {"10", "第10支店"},
                                   {"2", "第2支店,\"本店\""}, {"01", "第1支店"},
                                   {"1", "あおば\n出張所"},   {"3", ""}};
    // The note kinds carry their electronic mark as a third column, none marked here.
    if (QLatin1String(t.table) == QLatin1String("kbn1")) {
        expected[0].append(QStringLiteral("でんさい"));
        // Starts at 1 because row 0 is the heading line, which has just been given its own text.
        for (int r = 1; r < expected.size(); ++r)
            expected[r].append(QString());
    }
    QCOMPARE(rows, expected);
}
