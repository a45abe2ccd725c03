// What the category screen has of its own: the category choice with its captions, list and
// report, the locked note states, and the rule on supplier-category codes.

#include "App.h"
#include "CodeListModel.h"
#include "DropDownList.h"
#include "FrmSKbn.h"
#include "FrmView.h"
#include "MasterFixture.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "StatusBar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {
// The registry key of the screen. Registration check, opening and the loaded check after closing
// go through this one constant, so they speak of the same screen.
const QString Name = QStringLiteral("FrmSKbn");
} // namespace

// Qt Test runs the private slots in order: initTestCase() once, then init(), the test and
// cleanup() again for every data row. A slot ending in _data only declares columns and rows for
// its namesake. Each row therefore starts on a fixture of its own, and a test may change tables
// freely.
class tst_FrmSKbn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void hints_data();
    void hints();
    void categoryChoice_data();
    void categoryChoice();
    void inputsStayAcrossCategories();
    void supplierCategoryCodes_data();
    void supplierCategoryCodes();
    void unreadableCategoryKeepsTheShownOne();
    void electronicMark_data();
    void electronicMark();

private:
    // Gives null when the screen did not open or is of another class, so callers wrap it in
    // QVERIFY before touching screen.
    FrmSKbn *openScreen();
    DropDownList *combo() const;
    // The user's pick of a category on the closed list.
    void choose(int index);
    QStringList listRows() const;

    // Built by init() and dropped by cleanup(); the company database and the scripted dialogs are
    // reached through it.
    std::unique_ptr<MasterFixture> f;
    // A QPointer because the screen can be destroyed during a test: it turns null by itself, which
    // form() uses to see that closing really deleted the screen.
    QPointer<FrmSKbn> screen;
};

void tst_FrmSKbn::initTestCase()
{
    // Screens are opened by name, so the registry has to be filled before the first test asks for
    // one.
    Screens::registerAll();
    QVERIFY(ScreenRegistry::instance().isRegistered(Name));
}

void tst_FrmSKbn::init()
{
    f = std::make_unique<MasterFixture>();
}

void tst_FrmSKbn::cleanup()
{
    // The fixture goes first, then the program folder set by categoryChoice() is emptied, so the
    // next row does not inherit it.
    f.reset();
    App::setPath({});
}

FrmSKbn *tst_FrmSKbn::openScreen()
{
    // The cast gives null for a null pointer as well as for a screen of another class, so one
    // check in the caller covers both.
    screen = qobject_cast<FrmSKbn *>(f->open(Name));
    // Boxes recorded while loading are dropped; what a test finds in dialogs afterwards comes from
    // its own actions.
    f->dialogs.clear();
    return screen;
}

DropDownList *tst_FrmSKbn::combo() const
{
    return MasterFixture::child<DropDownList>(screen, QStringLiteral("Combo1"));
}

void tst_FrmSKbn::choose(int index)
{
    // The pick is made one arrow key at a time, so each category on the way is really chosen:
    // choose(3) from 0 passes 1 and the locked 2. The loops end only when the list reaches the
    // index, so it must exist and the screen must accept each step.
    combo()->setFocus(Qt::TabFocusReason);
    while (combo()->ListIndex() < index)
        QTest::keyClick(combo(), Qt::Key_Down);
    while (combo()->ListIndex() > index)
        QTest::keyClick(combo(), Qt::Key_Up);
}

QStringList tst_FrmSKbn::listRows() const
{
    const CodeListModel *model = screen->listModel();
    QStringList rows;
    // Rows become "code|name" in the model's order, so one comparison checks codes, names and
    // sequence together.
    for (const CodeListModel::Row &r : model->rows())
        rows.append(r.code + QLatin1Char('|') + r.name);
    return rows;
}

void tst_FrmSKbn::form()
{
    QVERIFY(openScreen());
    QCOMPARE(screen->pos(), QPoint(0, 0));
    // Loading chooses the first category.
    QCOMPARE(combo()->ListIndex(), 0);
    QCOMPARE(screen->windowTitle(), QStringLiteral("手形の種類メンテ"));
    QCOMPARE(listRows(), (QStringList{QStringLiteral("1|約束手形"), QStringLiteral("2|為替手形"),
                                      QStringLiteral("3|電子記録債権（でんさい）")}));
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label1"))->text(),
             QStringLiteral("手形の各区分選択"));
    QStringList items;
    for (int i = 0; i < combo()->ListCount(); ++i)
        items.append(combo()->List(i));
    QCOMPARE(items,
             (QStringList{"1:手形種類", "2:目的", "3:手形の状態", "4:経理区分", "5:仕入先区分"}));
    // The list is closed: a category can be picked but not typed, so the index stands for one of
    // the five entries.
    QVERIFY(!combo()->isEditable());
    // A hidden label keeps the code of the row called up; inputsStayAcrossCategories() reads it.
    QVERIFY(!MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->isVisible());
    auto *code = MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"));
    auto *name = MasterFixture::edit(screen, QStringLiteral("txtClKubunName"));
    // The code starts with the input method off, the name with it on.
    QVERIFY(code->inputMethodHints() & Qt::ImhPreferLatin);
    // The Latin preference is a hint only. The input method stays enabled on the code box too, so
    // the user can still switch it on there.
    QVERIFY(code->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(name->inputMethodHints(), Qt::ImhNone);
    QVERIFY(name->testAttribute(Qt::WA_InputMethodEnabled));

    const std::pair<const char *, const char *> captions[] = {
        {"CmdRecorde", "登録(&R)"}, {"CmdCall", "呼び出し(&C)"},  {"CmdEdit", "訂正(&E)"},
        {"CmdDelete", "削除(&D)"},  {"CmdClear", "入力消去(&S)"}, {"cmdPrint", "一覧印刷(&P)"},
        {"cmdEnd", "終り(&Q)"}};
    // The object names are plain ASCII, but the captions hold Japanese text and must be decoded as
    // UTF-8, or the comparison would fail on every button.
    for (const auto &[button, caption] : captions)
        QCOMPARE(MasterFixture::button(screen, QLatin1String(button))->text(),
                 QString::fromUtf8(caption));

    QCOMPARE(MasterFixture::tabOrder(combo()),
             (QStringList{"Combo1", "txtClKubunKode", "txtClKubunName", "chkDensai", "ListView1",
                          "CmdRecorde", "CmdCall", "CmdEdit", "CmdDelete", "CmdClear", "cmdPrint",
                          "cmdCsv", "cmdEnd"}));

    // Closing unloads the screen and nothing else.
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdEnd")));
    // A deferred delete is carried out only when its event is delivered. Sending those events here
    // makes the deletion happen now, so the QPointer below can be checked without running an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen);
    QVERIFY(!ScreenRegistry::instance().isLoaded(Name));
}

void tst_FrmSKbn::hints_data()
{
    // Each row names the control that takes the focus and the hint the status bar shall show then.
    // The last two rows expect the hint of the name box, which hints() focuses first.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Combo1") << "Combo1"
                            << "処理をする区分を選択してください。3:手形の状態は変更不可。";
    QTest::newRow("txtClKubunKode") << "txtClKubunKode"
                                    << "処理をする区分コードを入力してください。";
    QTest::newRow("txtClKubunName") << "txtClKubunName"
                                    << "処理をする区分名を入力してください。";
    // Controls without a hint leave the last one.
    QTest::newRow("ListView1") << "ListView1"
                               << "処理をする区分名を入力してください。";
    QTest::newRow("CmdRecorde") << "CmdRecorde"
                                << "処理をする区分名を入力してください。";
}

void tst_FrmSKbn::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    QVERIFY(openScreen());
    // The name box puts a known hint on the bar. A control without a hint must leave exactly that
    // text, while Combo1 and the code box must replace it.
    MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->setFocus(Qt::TabFocusReason);
    MasterFixture::child<QWidget>(screen, control)->setFocus(Qt::TabFocusReason);
    QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(), hint);
}

void tst_FrmSKbn::categoryChoice_data()
{
    // One row for each category: its list position, its table, the texts that follow the choice,
    // the report number and whether it is locked. The report number is the position plus 3, so
    // position 0 prints report 3 and position 4 prints report 7.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("codeLabel");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("locked");

    QTest::newRow("1:手形種類") << 0 << "kbn1"
                                << "手形の種類メンテ"
                                << "手形種類コード"
                                << "手形種類名"
                                << "手形種類一覧"
                                << "3" << false;
    QTest::newRow("2:目的") << 1 << "kbn2"
                            << "手形目的メンテ"
                            << "手形目的コード"
                            << "手形目的名"
                            << "手形目的一覧"
                            << "4" << false;
    // The only locked category: its rows can be listed and printed, but the buttons that would
    // change them stay disabled.
    QTest::newRow("3:手形の状態") << 2 << "Kbn3"
                                  << "手形の状態メンテ"
                                  << "手形状態コード"
                                  << "手形状態名"
                                  << "手形状態一覧"
                                  << "5" << true;
    QTest::newRow("4:経理区分") << 3 << "Kbn4"
                                << "経理区分メンテ"
                                << "経理区分コード"
                                << "経理区分名"
                                << "経理区分一覧"
                                << "6" << false;
    QTest::newRow("5:仕入先区分") << 4 << "Kbn5"
                                  << "仕入先区分メンテ"
                                  << "仕入先区分コード"
                                  << "仕入先区分名"
                                  << "仕入先区分一覧"
                                  << "7" << false;
}

void tst_FrmSKbn::categoryChoice()
{
    QFETCH(int, index);
    QFETCH(QString, table);
    QFETCH(QString, caption);
    QFETCH(QString, codeLabel);
    QFETCH(QString, nameLabel);
    QFETCH(QString, frame);
    QFETCH(QString, report);
    QFETCH(bool, locked);
    // Each list holds rows of its own, so a list read from the wrong table shows.
    for (const char *t : {"kbn1", "kbn2", "Kbn3", "Kbn4", "Kbn5"}) {
        // The table name as spelled here becomes part of each row's text, such as "Kbn3の九". The
        // spelling must match the table column of the data rows, including the capital, because
        // the list is compared with text built from that column.
        f->company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Code 9 is inserted before code 1, so the expected list "9, 1" shows that rows appear in
        // table order and are not sorted by code.
        f->company.exec(
            QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES ('9', ?), ('1', ?)")
                .arg(QLatin1String(t)),
            {QLatin1String(t) + QStringLiteral("の九"), QLatin1String(t) + QStringLiteral("の一")});
    }
    // The only test of this class that needs a program folder. It is set before the screen opens,
    // and cleanup() empties it.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    QVERIFY(openScreen());
    choose(index);

    QCOMPARE(screen->windowTitle(), caption);
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label2"))->text(), codeLabel);
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label3"))->text(), nameLabel);
    QCOMPARE(MasterFixture::child<QGroupBox>(screen, QStringLiteral("Frame1"))->title(), frame);
    QCOMPARE(listRows(), (QStringList{QStringLiteral("9|%1の九").arg(table),
                                      QStringLiteral("1|%1の一").arg(table)}));
    const QStringList &open = MasterFixture::NewSet;
    // In a locked category only printing and closing remain; the rest of the buttons must be
    // disabled.
    const QStringList lockedSet = {"cmdPrint", "cmdEnd"};
    QCOMPARE(MasterFixture::enabledButtons(screen), locked ? lockedSet : open);

    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdPrint")));
    // The print button passes the report number as text in the global GMode, and the viewer must
    // then show the same number: "3" becomes report 3 for the first category.
    QCOMPARE(Module1::GMode.toString(), report);
    auto *view = ScreenRegistry::instance().screenAs<FrmView>(QStringLiteral("FrmView"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->reportNumber(), report.toInt());
    ScreenRegistry::instance().unload(QStringLiteral("FrmView"));

    // Another category opens the buttons again.
    choose(index == 0 ? 1 : 0);
    // From position 0 the test moves to 1, from the others back to 0. For the locked category this
    // proves that leaving it lifts the lock.
    QCOMPARE(MasterFixture::enabledButtons(screen), open);
}

void tst_FrmSKbn::inputsStayAcrossCategories()
{
    QVERIFY(openScreen());
    // The answer is queued before the click, because the call-up asks for its code while the click
    // is still being handled.
    f->dialogs.answerPrompts({QStringLiteral("2")});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             QStringLiteral("為替手形"));
    // The way to position 3 leads through the locked category, so the inputs must survive that one
    // too.
    choose(3);
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"))->text(),
             QStringLiteral("2"));
    QCOMPARE(MasterFixture::edit(screen, QStringLiteral("txtClKubunName"))->text(),
             QStringLiteral("為替手形"));
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("lbClKubun"))->text(),
             QStringLiteral("2"));
    // The called-up row belongs to the list left behind, so correcting and deleting are off and
    // only registering is offered, although the texts stay.
    QCOMPARE(MasterFixture::enabledButtons(screen),
             (QStringList{"CmdRecorde", "CmdCall", "CmdClear", "cmdPrint", "cmdEnd"}));
    // Registering them there stores them in the chosen list only.
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    // The accounting list must hold this row alone, and the count below shows that the note kinds
    // are still the three the book began with.
    QCOMPARE(f->rowTexts(QStringLiteral("SELECT KbnCode, KbnName FROM Kbn4")),
             QStringList{QStringLiteral("2|為替手形")});
    QCOMPARE(f->company.scalar(QStringLiteral("SELECT COUNT(*) FROM kbn1")).toInt(), 3);
}

void tst_FrmSKbn::supplierCategoryCodes_data()
{
    // Accepted is a whole number from -32768 to 32767 in its plain spelling only. The rows stand
    // on both sides of each limit, and the refused spellings include "01", "+1" and "-0", which
    // have a value in range but are not written the plain way.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << "1" << true;
    QTest::newRow("negative") << "-7" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("largest") << "32767" << true;
    QTest::newRow("smallest") << "-32768" << true;
    QTest::newRow("beyond 16 bits") << "32768" << false;
    QTest::newRow("below 16 bits") << "-32769" << false;
    QTest::newRow("letters") << "A" << false;
    QTest::newRow("fraction") << "1.5" << false;
    QTest::newRow("leading zero") << "01" << false;
    QTest::newRow("plus sign") << "+1" << false;
    QTest::newRow("minus zero") << "-0" << false;
    QTest::newRow("blank before") << " 1" << false;
    // A full-width 1 looks like a digit but is another character, and the code is stored as text,
    // so it is refused.
    QTest::newRow("full-width digit") << "１" << false;
}

void tst_FrmSKbn::supplierCategoryCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, accepted);
    // An existing row gives the second half of the test something to call up and correct.
    f->company.exec(QStringLiteral("INSERT INTO Kbn5 VALUES ('3', '既存')"));
    QVERIFY(openScreen());
    choose(4);
    const QString refusal =
        QStringLiteral("仕入先区分のコードは -32768 から 32767 までの整数で入力してください。\n"
                       "先頭の 0 や空白、+ の記号は付けません。");
    auto *box = MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"));
    auto *name = MasterFixture::edit(screen, QStringLiteral("txtClKubunName"));

    // Registering.
    MasterFixture::type(box, code);
    MasterFixture::type(name, QStringLiteral("新しい区分"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    // An accepted code brings no box at all; a refused one brings exactly the one message.
    QCOMPARE(f->messageTexts(), accepted ? QStringList() : QStringList{refusal});
    // Ordered by rowid, the existing "3" comes first and a newly registered code after it, so for
    // "-7" the list is "3", "-7".
    const QStringList registered =
        f->rowTexts(QStringLiteral("SELECT KbnCode FROM Kbn5 ORDER BY rowid"));
    const QStringList expected = accepted ? QStringList{"3", code} : QStringList{"3"};
    QCOMPARE(registered, expected);

    // Correcting the existing row to the code.
    f->dialogs.clear();
    // The same code now goes through the correction: row 3 is called up and its code overwritten,
    // so both ways of storing are held to the rule.
    f->dialogs.answerPrompts({QStringLiteral("3")});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    MasterFixture::type(box, code);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    const QStringList corrected =
        f->rowTexts(QStringLiteral("SELECT KbnCode FROM Kbn5 ORDER BY rowid"));
    // What is expected depends on the first half. An accepted code is in the table by now and
    // collides; a refused one is not, so the rule itself must answer again.
    if (accepted) {
        // Now a duplicate of the registered one.
        QCOMPARE(f->messageTexts(), QStringList{QStringLiteral("コードが重複しています。")});
        QCOMPARE(corrected, registered);
    } else {
        QCOMPARE(f->messageTexts(), QStringList{refusal});
        QCOMPARE(corrected, QStringList{"3"});
    }
    // The same codes are any text in another category.
    choose(3);
    f->dialogs.clear();
    MasterFixture::type(box, code);
    MasterFixture::type(name, QStringLiteral("経理"));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    QCOMPARE(f->messageTexts(), QStringList());
    // Outside the supplier categories the text is stored exactly as typed, even "A" or " 1" with
    // its blank.
    QCOMPARE(f->rowTexts(QStringLiteral("SELECT KbnCode FROM Kbn4")), QStringList{code});
}

void tst_FrmSKbn::unreadableCategoryKeepsTheShownOne()
{
    // The test takes the database file away, which is possible only when the book is a local file.
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    QVERIFY(openScreen());
    const QStringList kinds = listRows();
    // The file goes away while the screen is open, so the next choice of a category fails when its
    // rows are read.
    f->pullDatabase();
    combo()->setFocus(Qt::TabFocusReason);
    // A single key press instead of choose(): the choice is refused here, and choose() would go on
    // pressing until the index changed.
    QTest::keyClick(combo(), Qt::Key_Down); // 2:目的
    QCOMPARE(f->dialogs.messages.size(), 1);
    QCOMPARE(f->dialogs.messages[0].icon, MsgIcon::Critical);
    QVERIFY(f->dialogs.messages[0].text.contains(QStringLiteral("dbKivora.mdb")));
    // The list, its captions and the list that a registration would go to agree.
    QCOMPARE(combo()->ListIndex(), 0);
    QCOMPARE(screen->windowTitle(), QStringLiteral("手形の種類メンテ"));
    QCOMPARE(listRows(), kinds);
    // The shared record object must be released after the failure as well, or it would outlive the
    // operation that created it.
    QVERIFY(!Module1::GKbn);

    f->restoreDatabase();
    f->dialogs.clear();
    // With the file back, the same key works from position 0, which shows that the failed attempt
    // left nothing behind that blocks the next.
    QTest::keyClick(combo(), Qt::Key_Down);
    QCOMPARE(f->dialogs.messages.size(), 0);
    QCOMPARE(combo()->ListIndex(), 1);
    QCOMPARE(screen->windowTitle(), QStringLiteral("手形目的メンテ"));
}

// The note kinds carry the electronic mark: the list shows it, the check box (note kinds only)
// sets it on registering and correcting and shows it on a call-up. A book of the older layout
// (opened read-only) has no mark, and the screen works without it.
void tst_FrmSKbn::electronicMark_data()
{
    // The layout version of the book under test: the current one, and version 1, which has no
    // mark.
    QTest::addColumn<int>("version");
    QTest::newRow("current layout") << Schema::CurrentVersion;
    QTest::newRow("older layout") << 1;
}

void tst_FrmSKbn::electronicMark()
{
    QFETCH(int, version);
    TestCompany older(QStringLiteral("旧"), 1);
    // The global folder decides which book the screen reads, so it is switched before the screen
    // opens. In the other row the fixture's company stays in use and the older one is merely
    // created.
    if (version < Schema::CurrentVersion)
        Module1::GDirPath = older.dirPath();
    TestCompany &book = version < Schema::CurrentVersion ? older : f->company;
    // The mark column exists from layout version 2 on.
    const bool marks = version >= 2;
    QVERIFY(openScreen());
    auto *mark = MasterFixture::child<QCheckBox>(screen, QStringLiteral("chkDensai"));
    const CodeListModel *model = screen->listModel();
    // Reads the mark column from top to bottom as shown: a circle for a marked kind, an empty text
    // for the others.
    const auto markColumn = [model] {
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(model->index(row, CodeListModel::Mark).data().toString());
        return shown;
    };
    QCOMPARE(mark->isVisible(), marks);
    // Code and name make two columns; the mark is a third that only the note kinds of a newer book
    // have.
    QCOMPARE(model->columnCount(), marks ? 3 : 2);
    if (marks) {
        QCOMPARE(model->headerData(CodeListModel::Mark, Qt::Horizontal).toString(),
                 QStringLiteral("でんさい"));
        // Of the three kinds a new book holds, only the third, the electronic claim, is marked.
        QCOMPARE(markColumn(), (QStringList{"", "", "○"}));
        mark->setFocus(Qt::TabFocusReason);
        QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(),
                 QStringLiteral("電子記録債権（でんさい）の種類ならチェックしてください。"));
    }
    // Only the note kinds have the mark.
    choose(1);
    QVERIFY(!mark->isVisible());
    QCOMPARE(model->columnCount(), 2);
    choose(0);
    QCOMPARE(mark->isVisible(), marks);

    auto *code = MasterFixture::edit(screen, QStringLiteral("txtClKubunKode"));
    auto *name = MasterFixture::edit(screen, QStringLiteral("txtClKubunName"));
    MasterFixture::type(code, QStringLiteral("5"));
    MasterFixture::type(name, QStringLiteral("でんさい（B銀行）"));
    if (marks) {
        // The click lands 8 pixels from the left edge at half height, on the check box itself.
        // Without a position it would go to the middle of the widget, which can lie beyond the
        // caption, where a check box does not react.
        QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(8, mark->height() / 2));
        QVERIFY(mark->isChecked());
    }
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    QCOMPARE(f->messageTexts(), QStringList());
    // Registering empties the check box with the other inputs, so the next kind does not inherit
    // the mark.
    QVERIFY(!mark->isChecked());
    // In the older layout the kind is stored with code and name alone. The test ends here, since
    // the rest reads the mark column.
    if (!marks) {
        QCOMPARE(MasterFixture::rowTexts(book, QStringLiteral("SELECT KbnCode, KbnName FROM kbn1 "
                                                              "WHERE KbnCode = '5'")),
                 QStringList{"5|でんさい（B銀行）"});
        return;
    }
    QCOMPARE(MasterFixture::rowTexts(book, QStringLiteral("SELECT KbnDensai FROM kbn1 WHERE "
                                                          "KbnCode = '5'")),
             QStringList{"1"});
    QCOMPARE(markColumn(), (QStringList{"", "", "○", "○"}));

    // A call-up shows the mark; correcting without it takes it away.
    f->dialogs.answerPrompts({QStringLiteral("5")});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    QVERIFY(mark->isChecked());
    // The mark was set by the call-up, so one more click clears it, and the correction must store
    // 0 while the name stays.
    QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(8, mark->height() / 2));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    QCOMPARE(MasterFixture::rowTexts(book, QStringLiteral("SELECT KbnName, KbnDensai FROM kbn1 "
                                                          "WHERE KbnCode = '5'")),
             QStringList{"でんさい（B銀行）|0"});
    QCOMPARE(markColumn(), (QStringList{"", "", "○", ""}));
    // An unmarked kind and then a marked one are called up, so the check box has to follow the row
    // in both directions.
    f->dialogs.answerPrompts({QStringLiteral("1")});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    QVERIFY(!mark->isChecked());
    f->dialogs.answerPrompts({QStringLiteral("3")});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
    QVERIFY(mark->isChecked());
    // Clearing the inputs clears the mark.
    f->dialogs.answerMessages({MsgAnswer::Ok});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdClear")));
    QVERIFY(!mark->isChecked());
}

// QTEST_MAIN supplies main() with the application object. The moc file is included below because
// the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_FrmSKbn)
#include "tst_frmskbn.moc"
