// The supplier maintenance screen through its real widgets: the form, the category list, and
// register, call up, correct (the hidden billing fields carried through), delete, clear,
// print and close, with the database failing under the open screen.

#include "App.h"
#include "DropDownList.h"
#include "FrmMain.h"
#include "FrmView.h"
#include "MasterFixture.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "StatusBar.h"
#include "frmCliant.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString Name = QStringLiteral("frmCliant");
// Shown by both register and correct when the code, the name or the category is missing.
const QString Missing = QStringLiteral("未入力の項目があります。");
// Shown by both register and correct when the code belongs to another supplier.
const QString Duplicate = QStringLiteral("コードが重複しています。");
const QString NotFound = QStringLiteral("番号が見つかりません。");
// The question a call-up asks before it overwrites the inputs; callUp() expects it as the first
// message.
const QString Erases = QStringLiteral("表示されているデータが消去されます。");
// The reply to a correction with no supplier called up, which can happen after a deletion because
// the button stays enabled.
const QString CallToCorrect = QStringLiteral("訂正する仕入先を呼び出してください。");

// Every field of a supplier row, in the order the class writes them.
const QString RowSql = QStringLiteral(
    "SELECT ClCode, ClName, ClPdName, ClYomigana, clAddress1, claddress2, claddress3, claddress4,"
    " clzip, cltel, clfax, ClSime, ClZan, Clpay, ClTokuiKbn FROM SireCliant ORDER BY rowid");

// The row "1001" of the seed: text1(0) to text1(13) as a call-up shows it, and its category.
const QStringList Full = {"1001",
                          "株式会社 北辰鋼材",
                          "ほくしんこうざい",
                          "山岸 隆",
                          "144-0033",
                          "東京都",
                          "大田区",
                          "東糀谷",
                          "3-12-5",
                          "03-5705-1121",
                          "03-5705-1122",
                          "20",
                          "1234.5",
                          "31"};
// The same supplier in the column order of RowSql, which differs from the order of the boxes: the
// representative, box 3, comes before the reading, box 2, and the postal code, box 4, follows the
// address, boxes 5 to 8. The last figure, 2, is the category, which has no text box.
const QString FullRow =
    QStringLiteral("1001|株式会社 北辰鋼材|山岸 隆|ほくしんこうざい|東京都|大田区|"
                   "東糀谷|3-12-5|144-0033|03-5705-1121|03-5705-1122|20|1234.5|"
                   "31|2");

} // namespace

// Makes MsgAnswer usable in a QVariant, through which addColumn() and QFETCH pass test data. It
// has to stand at global scope, ahead of its first use in callUp_data() and deleteSupplier_data().
Q_DECLARE_METATYPE(MsgAnswer)

class tst_frmCliant : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputs_data();
    void inputs();
    void formAndButtons();
    void categoryList_data();
    void categoryList();
    void registerSupplier_data();
    void registerSupplier();
    // This pair is the test itself. The overload further down that takes a code is a helper; it is
    // not a slot, so Qt Test does not run it as a test.
    void callUp_data();
    void callUp();
    void correct_data();
    void correct();
    void deleteSupplier_data();
    void deleteSupplier();
    void pastedControlCharactersAreDropped();
    void unlistedCategoryIsNotCarriedOver();
    void correctAfterDeletion();
    void rowGoneMeanwhile_data();
    void rowGoneMeanwhile();
    void clearAsksNothing();
    void print();
    void closingShowsMenu_data();
    void closingShowsMenu();
    void databasePulledAway_data();
    void databasePulledAway();
    void unreadableDatabaseKeepsMenu();
    void subcontractingActMark_data();
    void subcontractingActMark();

private:
    // Fills the company with three categories and four suppliers. Later tests rely on the order of
    // insertion.
    void seed();
    frmCliant *openScreen();
    QLineEdit *text1(int i) const;
    DropDownList *combo() const;
    // Returns the code held by the hidden label lbCcode, which is empty when no supplier is called
    // up. It can differ from text1(0), which the user may have overtyped.
    QString calledUp() const;
    // Returns boxes 0 to 13, the hidden billing boxes 11 to 13 included, so that a comparison also
    // notices a change the user could not see. Box 14, the note balance, is left out.
    QStringList typedInputs() const;
    // Calls up a supplier as a user would: answers the question about erasing the inputs with Yes
    // and then enters the code. Tests of the refusals queue their own answers.
    void callUp(const QString &code);

    std::unique_ptr<MasterFixture> f;
    // Turns null when the screen is destroyed, as in closingShowsMenu(), where closing deletes it.
    QPointer<frmCliant> screen;
};

void tst_frmCliant::initTestCase()
{
    // Registration is kept in a shared registry, so once before the first test is enough for all
    // of them.
    Screens::registerAll();
    QVERIFY(ScreenRegistry::instance().isRegistered(Name));
}

void tst_frmCliant::init()
{
    f = std::make_unique<MasterFixture>();
    // Runs after the fixture exists and before any screen opens, so a test that needs other rows
    // can still change them first.
    seed();
}

void tst_frmCliant::cleanup()
{
    f.reset();
}

void tst_frmCliant::seed()
{
    // The first element names std::pair and thereby fixes the type of the braced ones after it.
    // The members are plain char pointers, so the Japanese names need fromUtf8() below.
    for (const auto &[code, name] :
         {std::pair{"1", "原材料"}, {"2", "外注加工"}, {"3", "設備機械"}})
        f->company.exec(QStringLiteral("INSERT INTO Kbn5 VALUES (?, ?)"),
                        {QString::fromUtf8(code), QString::fromUtf8(name)});
    // The bound values follow the column list, not the boxes, so Full[3] stands before Full[2] and
    // Full[4] after Full[8]. The last four values are written into the SQL and must agree with
    // Full[11] to Full[13] and with the end of FullRow.
    f->company.exec(
        QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClPdName, ClYomigana, clAddress1,"
                       " claddress2, claddress3, claddress4, clzip, cltel, clfax, ClSime, ClZan,"
                       " Clpay, ClTokuiKbn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "'20', 1234.5, '31', 2)"),
        {Full[0], Full[1], Full[3], Full[2], Full[5], Full[6], Full[7], Full[8], Full[4], Full[9],
         Full[10]});
    // A supplier coded "X", one with nothing but a name, one of a category not in the list.
    f->company.exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClZan, ClTokuiKbn) "
                                   "VALUES ('X', 'エックス商事', 0, 1)"));
    // The columns not named stay at their defaults. callUp() uses this row to see how missing
    // values, the balance and the category among them, are shown.
    f->company.exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES ('E', '空欄')"));
    // Category 7 has no row in Kbn5. With this one the rowid order is 1001, X, E, 1009; correct()
    // counts on 1001 at index 0 and deleteSupplier() on X at index 1.
    f->company.exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClZan, ClTokuiKbn) "
                                   "VALUES ('1009', '区分なし', 0, 7)"));
}

frmCliant *tst_frmCliant::openScreen()
{
    // Null when the screen did not open or is of another class, so callers check the result with
    // QVERIFY.
    screen = qobject_cast<frmCliant *>(f->open(Name));
    // Messages from opening are discarded here. categoryList() checks exactly those messages and
    // therefore opens the screen without this helper.
    f->dialogs.clear();
    return screen;
}

QLineEdit *tst_frmCliant::text1(int i) const
{
    // The boxes are found by object name, text1_0 to text1_14, and the index is the one used in
    // Full and in inputs_data().
    return MasterFixture::edit(screen, QStringLiteral("text1_%1").arg(i));
}

DropDownList *tst_frmCliant::combo() const
{
    return MasterFixture::child<DropDownList>(screen, QStringLiteral("Combo1"));
}

QString tst_frmCliant::calledUp() const
{
    return MasterFixture::child<QLabel>(screen, QStringLiteral("lbCcode"))->text();
}

QStringList tst_frmCliant::typedInputs() const
{
    QStringList texts;
    for (int i = 0; i <= 13; ++i)
        texts.append(text1(i)->text());
    return texts;
}

void tst_frmCliant::callUp(const QString &code)
{
    // Both answers are queued before the click, because the question and the prompt come up one
    // after the other while the click is handled.
    f->dialogs.answerMessages({MsgAnswer::Yes});
    f->dialogs.answerPrompts({code});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));
}

void tst_frmCliant::inputs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    // Required inputs are told apart by their background colour alone, which inputs() compares
    // with one fixed value.
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("inputMethod"); // false: direct input only
    QTest::addColumn<QString>("hint");

    QTest::newRow("0 code") << 0 << "仕入先コード" << true << true << false
                            << "仕入先コードを入力してください。";
    QTest::newRow("1 name") << 1 << "仕入先名" << true << true << true
                            << "仕入先名称、会社名などを入力してください。";
    QTest::newRow("2 reading") << 2 << "よみがな" << true << false << true
                               << "仕入先名称の読み仮名を入力してください。";
    QTest::newRow("3 representative")
        << 3 << "代表者名" << true << false << true << "代表者の名前を入力してください。";
    QTest::newRow("4 postal code")
        << 4 << "郵便番号" << true << false << false << "郵便番号を入力してください。";
    QTest::newRow("5 prefecture") << 5 << "都道府県" << true << false << true
                                  << "都道府県名を入力してください。";
    QTest::newRow("6 city") << 6 << "市郡" << true << false << true
                            << "市や郡の名前を入力してください。";
    QTest::newRow("7 ward") << 7 << "区町村" << true << false << true
                            << "区や市町村名を入力してください。";
    QTest::newRow("8 block") << 8 << "字番地" << true << false << true
                             << "番地名などを入力してください。";
    QTest::newRow("9 telephone") << 9 << "電話番号" << true << false << false
                                 << "電話番号を入力してください。";
    QTest::newRow("10 fax") << 10 << "FAX番号" << true << false << false
                            << "FAX番号を入力してください。";
    // From here on the inputs are hidden. Their hint is empty because inputs() does not check it:
    // a hidden box cannot take the focus.
    QTest::newRow("11 closing day") << 11 << "請求〆日" << false << false << false << "";
    QTest::newRow("12 opening balance") << 12 << "期首請求残" << false << false << false << "";
    QTest::newRow("13 payment day") << 13 << "支払予定日" << false << false << false << "";
    QTest::newRow("14 note balance") << 14 << "手形残高" << false << false << false << "";
}

void tst_frmCliant::inputs()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    QFETCH(bool, required);
    QFETCH(bool, inputMethod);
    QFETCH(QString, hint);
    QVERIFY(openScreen());
    QLineEdit *box = text1(index);
    QCOMPARE(box->isVisible(), shown);
    // The billing inputs can neither be seen nor typed into.
    QCOMPARE(box->isEnabled(), shown);
    auto *label = MasterFixture::child<QLabel>(screen, QStringLiteral("Label1_%1").arg(index));
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->isVisible(), shown);
    // The active colour group is named, so the result does not depend on whether the test window
    // has the focus at that moment.
    const QColor background = box->palette().color(QPalette::Active, QPalette::Base);
    // Compares two truth values, so an optional box painted in the required colour fails just as a
    // required one without it does.
    QCOMPARE(background == QColor(192, 255, 255), required);
    QCOMPARE(box->testAttribute(Qt::WA_InputMethodEnabled), inputMethod);
    // The Latin hint is the opposite of the input method: a code, postal code or telephone box has
    // the hint and no input method, a name or address box the reverse.
    QCOMPARE(bool(box->inputMethodHints() & Qt::ImhLatinOnly), !inputMethod);
    if (shown) {
        box->setFocus(Qt::TabFocusReason);
        QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(),
                 hint);
    }
}

void tst_frmCliant::formAndButtons()
{
    QVERIFY(openScreen());
    QCOMPARE(screen->windowTitle(), QStringLiteral("仕入先マスター"));
    // The titles are char pointers and turned into QString with fromUtf8() in the loop; the object
    // names are plain ASCII, for which QLatin1String is enough.
    const std::pair<const char *, const char *> frames[] = {
        {"Frame1", "個別情報"}, {"Frame2", "支払情報"}, {"Frame3", "各種区分情報"}};
    for (const auto &[name, title] : frames)
        QCOMPARE(MasterFixture::child<QGroupBox>(screen, QLatin1String(name))->title(),
                 QString::fromUtf8(title));
    auto *notice = MasterFixture::child<QLabel>(screen, QStringLiteral("Label2"));
    QCOMPARE(notice->text(), QStringLiteral("準備中"));
    QVERIFY(notice->isVisible());
    // The label is hidden from the user, but its text can still be read, which calledUp() makes
    // use of.
    QVERIFY(!MasterFixture::child<QLabel>(screen, QStringLiteral("lbCcode"))->isVisible());
    QCOMPARE(MasterFixture::child<QLabel>(screen, QStringLiteral("Label3"))->text(),
             QStringLiteral("仕入先区分"));
    QCOMPARE(combo()->palette().color(QPalette::Active, QPalette::Base), QColor(192, 255, 255));
    // The user can pick a listed category but not type one, so the choice is either a list
    // position or -1.
    QVERIFY(!combo()->isEditable());
    combo()->setFocus(Qt::TabFocusReason);
    QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(),
             QStringLiteral("仕入先の区分を選択してください。"));

    const std::pair<const char *, const char *> captions[] = {
        {"CmdRecorde", "登録(&R)"}, {"CmdCall", "呼出(&C)"},      {"CmdEdit", "訂正(&E)"},
        {"CmdDelete", "削除(&D)"},  {"CmdClear", "入力消去(&S)"}, {"cmdPrint", "印刷(&P)"},
        {"cmdEnd", "終り(&Q)"}};
    for (const auto &[name, caption] : captions)
        QCOMPARE(MasterFixture::button(screen, QLatin1String(name))->text(),
                 QString::fromUtf8(caption));
    for (const char *name : {"CmdClear", "cmdEnd"})
        QCOMPARE(MasterFixture::button(screen, QLatin1String(name))->property("CausesValidation"),
                 QVariant(false));
    // Before any call-up the buttons are in the set for a new supplier; a successful call-up
    // switches to EditSet.
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);

    // The buttons show no hint: the last input's stays.
    text1(3)->setFocus(Qt::TabFocusReason);
    // Focus goes from the representative box to a button. The bar must still show the text of the
    // box, so the button neither sets a hint nor clears the old one.
    MasterFixture::button(screen, QStringLiteral("cmdPrint"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(),
             QStringLiteral("代表者の名前を入力してください。"));

    // Tab order: the eleven visible inputs, the category, the buttons; back to the start.
    const QStringList order = MasterFixture::tabOrder(text1(0));
    QStringList expected;
    // The loop ends at 10 because boxes 11 to 14 are hidden and the user must not land in them
    // with Tab.
    for (int i = 0; i <= 10; ++i)
        expected.append(QStringLiteral("text1_%1").arg(i));
    // The check box chkTorite stands between the category and the buttons, so adding a control to
    // the form means adding its name at the right place here.
    expected << "Combo1"
             << "chkTorite"
             << "CmdRecorde"
             << "CmdCall"
             << "CmdEdit"
             << "CmdDelete"
             << "CmdClear"
             << "cmdPrint"
             << "cmdEnd";
    QCOMPARE(order, expected);
}

void tst_frmCliant::categoryList_data()
{
    QTest::addColumn<QStringList>("codes"); // Kbn5 rows "code|name"
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("messages");

    // The text shown is code, colon and name, while the number is kept beside it as item data.
    // Position and number are different things: position 1 holds 12 here.
    QTest::newRow("numbers") << QStringList{"1|原材料", "12|外注", "-3|返品"}
                             << QStringList{"1 : 原材料", "12 : 外注", "-3 : 返品"}
                             << QList<int>{1, 12, -3} << QStringList();
    // An empty category table is reported but does not keep the screen from opening.
    QTest::newRow("empty list") << QStringList() << QStringList() << QList<int>()
                                << QStringList{"振出先の区分が登録されていません。"};
    // A code has to be a whole number that fits in 16 bits: 32767 is the largest that does and is
    // listed, 40000 is too large, 1.5 has a fraction and A is no number. The three left out are
    // named in a single message, in table order.
    QTest::newRow("codes that are no 16-bit number")
        << QStringList{"1|原材料", "A|英字", "1.5|小数", "40000|範囲外", "32767|最大"}
        << QStringList{"1 : 原材料", "32767 : 最大"} << QList<int>{1, 32767}
        << QStringList{"次の仕入先区分はコードが整数でないため、一覧に出していません。\n"
                       "「各区分」の画面の「5:仕入先区分」でコードを訂正してください。\n\n"
                       "コード：A、1.5、40000"};
    // Blanks and leading zeros do not matter for the number, so "01" gives 1 and " 4" gives 4, but
    // the text shown keeps the code as it is stored.
    QTest::newRow("number written with a zero or blanks")
        << QStringList{"01|ゼロ付き", " 4|空白付き"}
        << QStringList{"01 : ゼロ付き", " 4 : 空白付き"} << QList<int>{1, 4} << QStringList();
}

void tst_frmCliant::categoryList()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, items);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, messages);
    // The seeded categories are removed and replaced before the screen opens, since what is
    // checked below is the list and the messages that opening produces.
    f->company.exec(QStringLiteral("DELETE FROM Kbn5"));
    // Splits "12|外注" at the bar: section 0 is the code and everything from section 1 on is the
    // name.
    for (const QString &row : codes)
        f->company.exec(QStringLiteral("INSERT INTO Kbn5 VALUES (?, ?)"),
                        {row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1)});
    // Opened directly and not through openScreen(), which would clear the messages compared two
    // lines further down.
    screen = qobject_cast<frmCliant *>(f->open(Name));
    QVERIFY(screen); // opens all the same
    QCOMPARE(f->messageTexts(), messages);
    QStringList shown;
    QList<int> data;
    for (int i = 0; i < combo()->ListCount(); ++i) {
        shown.append(combo()->List(i));
        data.append(combo()->ItemData(i).toInt());
    }
    QCOMPARE(shown, items);
    QCOMPARE(data, values);
    // No category is chosen beforehand, so a user who forgets to choose gets the message about
    // missing input and not a wrong category.
    QCOMPARE(combo()->ListIndex(), -1);
    QVERIFY(!Module1::GKbn);
}

void tst_frmCliant::registerSupplier_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // A position in the list, not a code: with the seeded categories position 0 stores 1, position
    // 1 stores 2 and position 2 stores 3.
    QTest::addColumn<int>("category"); // Combo1 position, -1 none
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored"); // the new row, empty when none

    // The common middle of the expected rows in the column order of RowSql, so the representative
    // comes before the reading and the postal code after the address, unlike the typing order in
    // registerSupplier().
    const QString rest =
        QStringLiteral("|代表|よみ|県|市|町|1-2|100-0001|03-1111-2222|03-1111-2223");
    // The tail "||0||3" reads: closing day empty, balance 0, payment day empty, category 3. The
    // hidden billing boxes are empty for a new supplier, yet the balance is stored as 0.
    QTest::newRow("all filled") << "2001"
                                << "新規商事" << 2 << "" << QStringList()
                                << "2001|新規商事" + rest + "||0||3";
    // The flag tells the two refusals apart: X1 for missing input, X2 for a code in use. A
    // successful registration leaves it empty.
    QTest::newRow("no code") << ""
                             << "新規商事" << 2 << "X1" << QStringList{Missing} << "";
    QTest::newRow("no name") << "2001"
                             << "" << 2 << "X1" << QStringList{Missing} << "";
    QTest::newRow("no category") << "2001"
                                 << "新規商事" << -1 << "X1" << QStringList{Missing} << "";
    QTest::newRow("code in use") << "1001"
                                 << "新規商事" << 0 << "X2" << QStringList{Duplicate} << "";
    QTest::newRow("X in use") << "X"
                              << "新規商事" << 0 << "X2" << QStringList{Duplicate} << "";
    // Codes are case-sensitive: "x" is accepted although "X" exists, whereas the row before this
    // one is refused.
    QTest::newRow("x beside X") << "x"
                                << "小文字" << 0 << "" << QStringList()
                                << "x|小文字" + rest + "||0||1";
    // An apostrophe and a blank are legal in a code and must reach the table unchanged.
    QTest::newRow("apostrophe and blank")
        << "O'B 1"
        << "オブライエン" << 0 << "" << QStringList() << "O'B 1|オブライエン" + rest + "||0||1";
}

void tst_frmCliant::registerSupplier()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(QString, flag);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    QVERIFY(openScreen());
    const QStringList before = f->rowTexts(RowSql);
    // Eleven values for boxes 0 to 10 in the order of the boxes: the reading, box 2, before the
    // representative, box 3.
    const QStringList typed = {code, name, "よみ", "代表",         "100-0001",    "県",
                               "市", "町", "1-2",  "03-1111-2222", "03-1111-2223"};
    for (int i = 0; i < typed.size(); ++i)
        MasterFixture::type(text1(i), typed[i]);
    // The category is chosen by keyboard. The list starts at -1, so the first press of Down
    // reaches position 0 and position 2 takes three presses, hence the loop up to and including
    // the category.
    if (category >= 0) {
        combo()->setFocus();
        for (int i = 0; i <= category; ++i)
            QTest::keyClick(combo(), Qt::Key_Down);
    }
    QCOMPARE(combo()->ListIndex(), category);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));

    QCOMPARE(Module1::GFlag, flag);
    QCOMPARE(f->messageTexts(), messages);
    // Whatever was shown must be a plain warning with nothing but an OK button. For the rows that
    // succeed the list is empty and the loop checks nothing.
    for (const MessageBoxRequest &m : std::as_const(f->dialogs.messages))
        QCOMPARE(m, (MessageBoxRequest{m.text, QStringLiteral("警告"), MsgIcon::Critical,
                                       MsgButtons::Ok}));
    const QStringList after = f->rowTexts(RowSql);
    // Comparing the whole table proves two things at once: the new row is right, and no other
    // supplier was touched. A refused registration must leave the table as it was.
    QCOMPARE(after, stored.isEmpty() ? before : before + QStringList{stored});
    // After a refusal the user finds everything as typed and can correct the one wrong entry;
    // after a success the form is empty for the next supplier.
    if (stored.isEmpty()) {
        QCOMPARE(typedInputs().mid(0, 11), typed);
        QCOMPARE(combo()->ListIndex(), category);
    } else {
        QCOMPARE(Module1::GMode.toString(), QStringLiteral("R"));
        // Fourteen empty texts, one for each box from 0 to 13, so the hidden ones are covered too.
        QCOMPARE(typedInputs(), QStringList(14, QString()));
        QCOMPARE(combo()->ListIndex(), -1);
    }
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
    QVERIFY(!Module1::GCliant);
}

void tst_frmCliant::callUp_data()
{
    QTest::addColumn<MsgAnswer>("confirm");
    QTest::addColumn<QString>("answer");
    // The first message, the question about erasing, is checked separately for every row and not
    // listed here.
    QTest::addColumn<QStringList>("messages"); // after the confirmation
    // The test sets the flag to "before" first. It stays so when the user declines, becomes x when
    // the prompt is cancelled or the code is unknown, and o when a supplier is found.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("shown"); // text1(0) .. text1(13); empty: as typed before
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("set");

    // Saying No ends the call-up before the prompt, so the queued code 1001 is not used.
    QTest::newRow("declined") << MsgAnswer::No << "1001" << QStringList() << "before"
                              << QStringList() << 0 << MasterFixture::NewSet;
    QTest::newRow("prompt cancelled") << MsgAnswer::Yes << "" << QStringList() << "x"
                                      << QStringList() << 0 << MasterFixture::NewSet;
    QTest::newRow("not found") << MsgAnswer::Yes << "9999" << QStringList{NotFound} << "x"
                               << QStringList() << 0 << MasterFixture::NewSet;
    // Category 1 is the list position of code 2, the category stored for supplier 1001.
    QTest::newRow("found") << MsgAnswer::Yes << "1001" << QStringList() << "o" << Full << 1
                           << MasterFixture::EditSet;
    QTest::newRow("coded X")
        << MsgAnswer::Yes << "X" << QStringList() << "o"
        << QStringList{"X", "エックス商事", "", "", "", "", "", "", "", "", "", "", "0", ""} << 0
        << MasterFixture::EditSet;
    // Looking up is case-sensitive like registering, so "x" does not bring up the supplier coded
    // "X".
    QTest::newRow("x is not X") << MsgAnswer::Yes << "x" << QStringList{NotFound} << "x"
                                << QStringList() << 0 << MasterFixture::NewSet;
    // Empty fields come back empty; an empty balance shows as 0; no category, none chosen.
    QTest::newRow("empty fields") << MsgAnswer::Yes << "E" << QStringList() << "o"
                                  << QStringList{"E", "空欄", "", "", "", "",  "",
                                                 "",  "",     "", "", "", "0", ""}
                                  << -1 << MasterFixture::EditSet;
    // A category not in the list leaves none chosen: the one shown before is not this
    // supplier's.
    QTest::newRow("category not listed")
        << MsgAnswer::Yes << "1009" << QStringList() << "o"
        << QStringList{"1009", "区分なし", "", "", "", "", "", "", "", "", "", "", "0", ""} << -1
        << MasterFixture::EditSet;
}

void tst_frmCliant::callUp()
{
    QFETCH(MsgAnswer, confirm);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, flag);
    QFETCH(QStringList, shown);
    QFETCH(int, category);
    QFETCH(QStringList, set);
    QVERIFY(openScreen());
    // Each box gets its own text, 入力0 to 入力10, so that a box overwritten or swapped by a call-up
    // that should change nothing shows up.
    QStringList before;
    for (int i = 0; i <= 10; ++i) {
        before.append(QStringLiteral("入力%1").arg(i));
        MasterFixture::type(text1(i), before.last());
    }
    // The hidden boxes 11 to 13 cannot be typed into and are empty, so three empty texts bring the
    // list to the fourteen that typedInputs() returns.
    before += QStringList{"", "", ""};
    // A category is chosen beforehand. A call-up that fails must leave it at 0, and one for a
    // supplier without a listed category must take it away.
    combo()->setListIndex(0);
    Module1::GFlag = QStringLiteral("before");

    f->dialogs.answerMessages({confirm});
    f->dialogs.answerPrompts({answer});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdCall")));

    // Guards the access to the first message below, which would be out of range if no question had
    // been asked.
    QVERIFY(!f->dialogs.messages.isEmpty());
    QCOMPARE(f->dialogs.messages[0],
             (MessageBoxRequest{Erases, QStringLiteral("警告"), MsgIcon::None, MsgButtons::YesNo}));
    QCOMPARE(f->messageTexts().mid(1), messages);
    // The code is asked for after a Yes and not after a No, so the prompt list must hold exactly
    // one entry or none.
    if (confirm == MsgAnswer::Yes) {
        QCOMPARE(f->dialogs.prompts,
                 (QList<InputPromptRequest>{
                     {QStringLiteral("訂正、削除する得意先番号を入力してください。"),
                      QStringLiteral("訂正、削除"), QString()}}));
    } else {
        QVERIFY(f->dialogs.prompts.isEmpty());
    }
    for (const MessageBoxRequest &m : f->dialogs.messages.mid(1))
        QCOMPARE(m, (MessageBoxRequest{NotFound, QStringLiteral("警告"), MsgIcon::Critical,
                                       MsgButtons::Ok}));
    QCOMPARE(Module1::GFlag, flag);
    QCOMPARE(typedInputs(), shown.isEmpty() ? before : shown);
    // Nothing was called up before, so after a failed attempt the hidden code must still be empty,
    // or a later correction would have a target the user does not see.
    QCOMPARE(calledUp(), shown.isEmpty() ? QString() : shown[0]);
    QCOMPARE(combo()->ListIndex(), category);
    QCOMPARE(MasterFixture::enabledButtons(screen), set);
    QVERIFY(!Module1::GCliant);
}

void tst_frmCliant::correct_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored"); // row of the corrected supplier; empty: unchanged

    // Built from FullRow with nothing but the name changed, so a lost billing value or a shifted
    // column makes the comparison fail.
    QString renamed = FullRow;
    renamed.replace(QStringLiteral("株式会社 北辰鋼材"), QStringLiteral("北辰鋼材 株式会社"));
    QTest::newRow("same code") << "1001"
                               << "北辰鋼材 株式会社" << 1 << QStringList() << renamed;
    // The code fills the first four characters of the row, so replacing these turns 1001 into 1101
    // and leaves the rest alone.
    QTest::newRow("new code") << "1101"
                              << "北辰鋼材 株式会社" << 1 << QStringList()
                              << QString(renamed).replace(0, 4, QStringLiteral("1101"));
    // The category is the last character of the row. Position 2 in the list stores 3, which
    // replaces the 2.
    QTest::newRow("other category") << "1001"
                                    << "株式会社 北辰鋼材" << 2 << QStringList()
                                    << QString(FullRow).replace(FullRow.size() - 1, 1, "3");
    // A correction may change the code, but not to that of another supplier. Keeping the
    // supplier's own code, as in the first row, is no duplicate.
    QTest::newRow("code of another supplier")
        << "X"
        << "株式会社 北辰鋼材" << 1 << QStringList{Duplicate} << "";
    QTest::newRow("name emptied") << "1001"
                                  << "" << 1 << QStringList{Missing} << "";
}

void tst_frmCliant::correct()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    QVERIFY(openScreen());
    const QStringList before = f->rowTexts(RowSql);
    // Calls up the supplier first, which fills the hidden billing boxes; the correction writes
    // them back with the visible ones.
    callUp(QStringLiteral("1001"));
    f->dialogs.clear();
    MasterFixture::type(text1(0), code);
    MasterFixture::type(text1(1), name);
    combo()->setListIndex(category);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));

    QCOMPARE(f->messageTexts(), messages);
    QStringList expected = before;
    // Supplier 1001 is the first row and stays first even under a new code, so the correction
    // changes the row in place and does not delete it and add another.
    if (!stored.isEmpty())
        expected[0] = stored; // the billing day, balance and payment day came back unchanged
    QCOMPARE(f->rowTexts(RowSql), expected);
    if (stored.isEmpty()) {
        // After a refusal the supplier is still called up under the old code, so the user can
        // change the entry and press correct again.
        QCOMPARE(calledUp(), QStringLiteral("1001"));
        QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::EditSet);
    } else {
        QCOMPARE(Module1::GMode.toString(), QStringLiteral("E"));
        QCOMPARE(typedInputs(), QStringList(14, QString()));
        QCOMPARE(calledUp(), QString());
        QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
    }
}

void tst_frmCliant::deleteSupplier_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<int>("notes"); // notes drawn to the supplier
    QTest::addColumn<bool>("deleted");

    QTest::newRow("cancelled") << MsgAnswer::Cancel << 0 << false;
    // With no notes for X the question is the short one, although the table holds a note drawn to
    // 1001.
    QTest::newRow("confirmed") << MsgAnswer::Ok << 0 << true;
    QTest::newRow("notes still drawn to it") << MsgAnswer::Ok << 3 << true;
}

void tst_frmCliant::deleteSupplier()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(int, notes);
    QFETCH(bool, deleted);
    // Each note is added and then redirected to X by its number, since a new note is drawn to
    // 1001.
    for (int i = 0; i < notes; ++i) {
        f->company.addNote(QStringLiteral("N%1").arg(i));
        f->company.exec(QStringLiteral("UPDATE SiteTbl SET TTo = 'X' WHERE TNo = ?"),
                        {QStringLiteral("N%1").arg(i)});
    }
    // This note belongs to another supplier and must not be counted: with three notes for X the
    // warning says 3, not 4.
    f->company.addNote(QStringLiteral("OTHER")); // drawn to 1001
    QVERIFY(openScreen());
    const QStringList before = f->rowTexts(RowSql);
    callUp(QStringLiteral("X"));
    f->dialogs.clear();

    f->dialogs.answerMessages({answer});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdDelete")));
    QString question = QStringLiteral("コード：Xを　削除しますか？");
    // The warning goes in front of the usual question, and only when there are notes. It tells the
    // user that the notes stay but lose the name of their payee.
    if (notes)
        question.prepend(
            QStringLiteral("この仕入先を振出先とする手形が %1 件あります。\n削除しても"
                           "手形は残りますが、エクスプローラー、本日決済、印刷では振出先"
                           "名が空欄になります。\n\n")
                .arg(notes));
    // While notes are drawn to it, Enter keeps the supplier.
    QCOMPARE(f->dialogs.messages,
             (QList<MessageBoxRequest>{
                 {question, QStringLiteral("削除"), MsgIcon::None, MsgButtons::OkCancel,
                  notes ? std::optional(MsgAnswer::Cancel) : std::optional<MsgAnswer>()}}));
    // X is the second row of the seed, index 1. Its removal must be the one difference in the
    // table.
    QStringList after = before;
    if (deleted)
        after.removeAt(1);
    QCOMPARE(f->rowTexts(RowSql), after);
    // The notes drawn to X and the other one are all still there, whether or not the supplier was
    // deleted.
    QCOMPARE(f->company.scalar(QStringLiteral("SELECT COUNT(*) FROM SiteTbl")).toInt(), notes + 1);
    QCOMPARE(calledUp(), deleted ? QString() : QStringLiteral("X"));
    QCOMPARE(text1(1)->text(), deleted ? QString() : QStringLiteral("エックス商事"));
    // The button set stays: correct and delete are still offered, with nothing called up.
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::EditSet);
    if (!deleted)
        return;
    // From here on nothing is called up although both buttons are enabled, so each has to refuse
    // by itself, with a message and without changing a row.
    f->dialogs.clear();
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdDelete")));
    QCOMPARE(
        f->dialogs.messages,
        (QList<MessageBoxRequest>{{QStringLiteral("削除する得意先を呼び出してください。"),
                                   QStringLiteral("警告"), MsgIcon::Critical, MsgButtons::Ok}}));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    // The list now holds the message of the delete button as well, so the last one is the reply to
    // the correction.
    QCOMPARE(f->messageTexts().last(), CallToCorrect);
    QCOMPARE(f->rowTexts(RowSql), after);
}

// An address copied from a mail or a spreadsheet keeps its line breaks and tabs; the boxes
// hold one line.
void tst_frmCliant::pastedControlCharactersAreDropped()
{
    QVERIFY(openScreen());
    MasterFixture::paste(text1(0), QStringLiteral("2001\n"));
    // The break is in the middle of the name. It is removed and not replaced by a blank, so 新規商事
    // is stored in one piece.
    MasterFixture::paste(text1(1), QStringLiteral("新規\r\n商事"));
    MasterFixture::paste(text1(5), QStringLiteral("東京都\t"));
    // Covers less common characters too: the Unicode paragraph separator and the delete character,
    // neither of which the user would see in the box.
    MasterFixture::paste(text1(8), QStringLiteral("1-2\u2029\x7f"));
    combo()->setListIndex(0);
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    QCOMPARE(f->messageTexts(), QStringList());
    // A stray line break left in the code would make a supplier that cannot be found by typing
    // 2001. The empty fields between the bars are the boxes not filled in.
    QCOMPARE(f->rowTexts(RowSql).last(), QStringLiteral("2001|新規商事|||東京都|||1-2|||||0||1"));
}

// Supplier 1001 (category 2) shown, then 1009 of category 7, which the list lacks: an
// unchanged correction must not store 2 into 1009.
void tst_frmCliant::unlistedCategoryIsNotCarriedOver()
{
    QVERIFY(openScreen());
    callUp(QStringLiteral("1001"));
    // First makes sure that a category really is chosen, for otherwise there would be nothing to
    // carry over and the test would prove nothing.
    QCOMPARE(combo()->ListIndex(), 1);
    callUp(QStringLiteral("1009"));
    const QStringList before = f->rowTexts(RowSql);
    f->dialogs.clear();
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    // With no category chosen the correction counts as incomplete and is refused, so the 7 stays
    // in the table until the user decides.
    QCOMPARE(f->messageTexts(), QStringList{Missing});
    QCOMPARE(f->rowTexts(RowSql), before);
    QCOMPARE(f->company
                 .scalar(QStringLiteral("SELECT ClTokuiKbn FROM SireCliant "
                                        "WHERE ClCode = '1009'"))
                 .toInt(),
             7);
    // Once the user picks one, it is stored.
    combo()->setListIndex(2);
    // No second call-up is needed: the refusal left supplier 1009 called up. Position 2 stands for
    // category 3.
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    QCOMPARE(f->company
                 .scalar(QStringLiteral("SELECT ClTokuiKbn FROM SireCliant "
                                        "WHERE ClCode = '1009'"))
                 .toInt(),
             3);
}

// After a deletion the buttons stay as they were, with nothing called up. Whatever is typed
// then, a correction must not rewrite a supplier of an older book whose code is empty or NULL.
void tst_frmCliant::correctAfterDeletion()
{
    // These two rows are the bait: a correction that looked for an empty code as the one to change
    // could hit one of them.
    f->company.exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClZan, ClTokuiKbn) "
                                   "VALUES ('', '空コード', 0, 1), (NULL, 'NULLコード', 0, 1)"));
    QVERIFY(openScreen());
    callUp(QStringLiteral("X"));
    f->dialogs.answerMessages({MsgAnswer::Ok});
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdDelete")));
    // Taken after the deletion, so that the comparison below concerns the correction alone.
    const QStringList before = f->rowTexts(RowSql);
    // Code, name and category are all given, so the refusal cannot come from missing input; the
    // one thing lacking is a supplier called up.
    MasterFixture::type(text1(0), QStringLiteral("3001"));
    MasterFixture::type(text1(1), QStringLiteral("新しい仕入先"));
    combo()->setListIndex(0);
    f->dialogs.clear();
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));

    QCOMPARE(f->dialogs.messages, (QList<MessageBoxRequest>{{CallToCorrect, QStringLiteral("警告"),
                                                             MsgIcon::Critical, MsgButtons::Ok}}));
    QCOMPARE(f->rowTexts(RowSql), before);
    // What was typed survives the refusal, so the user does not lose the entry.
    QCOMPARE(text1(1)->text(), QStringLiteral("新しい仕入先"));
}

void tst_frmCliant::rowGoneMeanwhile_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("correct") << "CmdEdit";
    QTest::newRow("delete") << "CmdDelete";
}

// Another copy of the program on the same folder deleted the called-up supplier.
void tst_frmCliant::rowGoneMeanwhile()
{
    QFETCH(QString, button);
    QVERIFY(openScreen());
    callUp(QStringLiteral("1001"));
    // Deletes the row directly in the database behind the open screen, which still shows the
    // supplier and holds the code 1001.
    f->company.exec(QStringLiteral("DELETE FROM SireCliant WHERE ClCode = '1001'"));
    const QStringList rows = f->rowTexts(RowSql);
    f->dialogs.clear();
    // Meant for the question of the delete button. A correction asks nothing, so in that row the
    // answer is not needed.
    f->dialogs.answerMessages({MsgAnswer::Ok});
    MasterFixture::click(MasterFixture::button(screen, button));
    // The last message is taken because deleting asks for confirmation first. Both buttons have to
    // report the missing row and not pass over a statement that changed nothing.
    QCOMPARE(
        f->dialogs.messages.last().text,
        QStringLiteral("呼び出したデータが見つかりません。ほかで削除されたか、コードが変更されて"
                       "います。\nもう一度呼び出してください。"));
    QCOMPARE(f->rowTexts(RowSql), rows);
    // A failed correction keeps what was typed.
    if (button == QLatin1String("CmdEdit"))
        QCOMPARE(typedInputs(), Full);
}

void tst_frmCliant::clearAsksNothing()
{
    QVERIFY(openScreen());
    // Calling up first fills the hidden boxes and the hidden code too, so the test shows that
    // clearing empties these and not just what is visible.
    callUp(QStringLiteral("1001"));
    QCOMPARE(typedInputs(), Full);
    f->dialogs.clear();
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdClear")));
    // Unlike a call-up, which asks before it erases the inputs, the clear button acts at once.
    QVERIFY(f->dialogs.messages.isEmpty());
    QCOMPARE(typedInputs(), QStringList(14, QString()));
    QCOMPARE(calledUp(), QString());
    QCOMPARE(combo()->ListIndex(), -1);
    QCOMPARE(MasterFixture::enabledButtons(screen), MasterFixture::NewSet);
}

void tst_frmCliant::print()
{
    // Set before the button is clicked, since the report screen opens during that click.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    QVERIFY(openScreen());
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdPrint")));
    // The supplier list is report 1. The mode left in the global and the number taken up by the
    // view must agree.
    QCOMPARE(Module1::GMode.toString(), QStringLiteral("1"));
    auto *view = ScreenRegistry::instance().screenAs<FrmView>(QStringLiteral("FrmView"));
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->reportNumber(), 1);
    App::setPath({});
}

void tst_frmCliant::closingShowsMenu_data()
{
    // Both ways out must have the same effect, the button as well as closing the window by its
    // frame.
    QTest::addColumn<bool>("byButton");
    QTest::newRow("終り(&Q)") << true;
    QTest::newRow("window frame") << false;
}

void tst_frmCliant::closingShowsMenu()
{
    QFETCH(bool, byButton);
    ScreenRegistry &screens = ScreenRegistry::instance();
    auto *menu = qobject_cast<FrmMain *>(f->open(QStringLiteral("FrmMain")));
    QVERIFY(menu);
    // Opens the screen through the menu as a user does, because it is this path that hides the
    // menu and has to bring it back.
    menu->command(2)->click();
    screen = screens.screenAs<frmCliant>(Name);
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QVERIFY(!menu->isVisible());

    if (byButton)
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("cmdEnd")));
    else
        screen->close();
    // A deferred deletion waits for the event loop, which is not running here, so the pending
    // deletions are carried out by hand. Without this the screen could still count as loaded
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screens.isLoaded(Name));
    QVERIFY(menu->isVisible());
    // Closing a screen goes back to the menu and must not be taken for the end of the program.
    QVERIFY(!screens.hasEnded());
}

void tst_frmCliant::databasePulledAway_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op : {"register", "call up", "correct", "delete"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void tst_frmCliant::databasePulledAway()
{
    // The test takes the database file away, which has no counterpart when the tests run against a
    // server.
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    QFETCH(QString, operation);
    QVERIFY(openScreen());
    const bool registering = operation == QLatin1String("register");
    // Everything but registering needs a supplier on the screen, and it has to be called up while
    // the database can still be read.
    if (!registering)
        callUp(QStringLiteral("1001"));
    MasterFixture::type(text1(0), QStringLiteral("2002"));
    MasterFixture::type(text1(1), QStringLiteral("株式会社 新和"));
    combo()->setListIndex(2);
    // Inputs and table are both recorded before the database goes away, as the table cannot be
    // read while it is gone.
    const QStringList typed = typedInputs();
    const QStringList before = f->rowTexts(RowSql);

    f->pullDatabase();
    f->dialogs.clear();
    if (registering)
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    else if (operation == QLatin1String("call up"))
        callUp(QStringLiteral("1001"));
    else if (operation == QLatin1String("correct"))
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    else
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdDelete")));

    // The last message is the failure, as calling up asks a question first. The reference points
    // into the message list, so it must not be used after the list is cleared further down.
    const MessageBoxRequest &box = f->dialogs.messages.last();
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    // The message has to name the database file, so the user can tell what could not be reached.
    QVERIFY2(box.text.contains(QStringLiteral("dbKivora.mdb")), qPrintable(box.text));
    QVERIFY(!Module1::GCliant);
    // The typed values survive in all four cases. A failed call-up must not have cleared the form
    // before it found that it could not read.
    QCOMPARE(typedInputs(), typed);
    QVERIFY(screen->isVisible());

    // The database must be back before the rows are read. They have to equal the earlier ones, so
    // the failed operation left nothing half written.
    f->restoreDatabase();
    QCOMPARE(f->rowTexts(RowSql), before);
    f->dialogs.clear();
    // The same screen must go on working without being reopened. After the failed call-up,
    // correction or deletion 1001 is still the supplier called up, so one correction serves as the
    // retry for all three.
    MasterFixture::click(MasterFixture::button(screen, registering ? QStringLiteral("CmdRecorde")
                                                                   : QStringLiteral("CmdEdit")));
    QCOMPARE(f->messageTexts(), QStringList());
    const QStringList after = f->rowTexts(RowSql);
    QVERIFY(std::any_of(after.cbegin(), after.cend(), [](const QString &r) {
        return r.startsWith(QStringLiteral("2002|株式会社 新和|"));
    }));
    // Registering adds a fifth supplier to the four of the seed; correcting turns 1001 into 2002
    // and leaves four.
    QCOMPARE(after.size(), registering ? before.size() + 1 : before.size());
}

void tst_frmCliant::unreadableDatabaseKeepsMenu()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself, its locks or its triggers.");
    ScreenRegistry &screens = ScreenRegistry::instance();
    // The menu is opened while the database is still in place, so the failure below comes from the
    // supplier screen alone.
    auto *menu = qobject_cast<FrmMain *>(f->open(QStringLiteral("FrmMain")));
    QVERIFY(menu);
    f->pullDatabase();
    f->dialogs.clear();
    menu->command(2)->click();
    QVERIFY(!screens.isLoaded(Name));
    // Exactly one message: the failure is reported once, not again by each step of opening.
    QCOMPARE(f->dialogs.messages.size(), 1);
    QVERIFY(f->dialogs.messages[0].text.contains(QStringLiteral("dbKivora.mdb")));
    // The menu does not hide behind a screen that did not open.
    QVERIFY(menu->isVisible());
    f->restoreDatabase();
}

// A supplier covered by the subcontracting act is marked on the screen: off for a new one,
// stored with register and correct, shown by a call-up, cleared with the inputs. A book of the
// older layout (opened read-only) has no such mark, and the screen works without it.
void tst_frmCliant::subcontractingActMark_data()
{
    // The layout version of the book. From version 2 on it has the mark, so version 1 stands for
    // the older layout.
    QTest::addColumn<int>("version");
    QTest::newRow("current layout") << Schema::CurrentVersion;
    QTest::newRow("older layout") << 1;
}

void tst_frmCliant::subcontractingActMark()
{
    QFETCH(int, version);
    // Created for both data rows but used in the older one alone; otherwise the book of the
    // fixture serves.
    TestCompany older(QStringLiteral("旧"), 1);
    if (version < Schema::CurrentVersion) {
        // seed() filled the book of the fixture, not this one, so it needs a category of its own;
        // without one a supplier could not be registered.
        older.exec(QStringLiteral("INSERT INTO Kbn5 (KbnCode, KbnName) VALUES ('1', '原材料')"));
        // Directs the program to the older book. This has to happen before the screen opens,
        // because the screen decides then whether to show the mark.
        Module1::GDirPath = older.dirPath();
    }
    // A reference to whichever book the screen is working on, so the checks below read the table
    // the screen writes to.
    TestCompany &book = version < Schema::CurrentVersion ? older : f->company;
    const bool marks = version >= 2;
    QVERIFY(openScreen());
    auto *mark = MasterFixture::child<QCheckBox>(screen, QStringLiteral("chkTorite"));
    // Without a place to store it the mark is hidden, so the user cannot set something that would
    // be lost.
    QCOMPARE(mark->isVisible(), marks);
    QVERIFY(!mark->isChecked());
    if (!marks) {
        // Registering and calling up work as before.
        MasterFixture::type(text1(0), QStringLiteral("3001"));
        MasterFixture::type(text1(1), QStringLiteral("旧商店"));
        combo()->setListIndex(0);
        MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
        QCOMPARE(f->messageTexts(), QStringList());
        QCOMPARE(
            MasterFixture::rowTexts(book, QStringLiteral("SELECT ClCode, ClName FROM SireCliant")),
            QStringList{"3001|旧商店"});
        callUp(QStringLiteral("3001"));
        QCOMPARE(text1(1)->text(), QStringLiteral("旧商店"));
        QVERIFY(!mark->isChecked());
        // The rest of the test is about storing the mark, which this layout cannot do.
        return;
    }
    mark->setFocus(Qt::TabFocusReason);
    QCOMPARE(MasterFixture::child<StatusBar>(screen, QStringLiteral("StatusBar1"))->hint(),
             QStringLiteral("取適法の対象（中小受託事業者）の仕入先ならチェックしてください。"));
    MasterFixture::type(text1(0), QStringLiteral("3001"));
    MasterFixture::type(text1(1), QStringLiteral("小林製作所"));
    combo()->setListIndex(0);
    // Clicks near the left edge, where the box itself is drawn. By default the click would go to
    // the middle of the widget, and a check box reacts only on its box and caption, which may end
    // before that.
    QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(8, mark->height() / 2));
    QVERIFY(mark->isChecked());
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdRecorde")));
    // A checked mark is stored as 1.
    QCOMPARE(MasterFixture::rowTexts(
                 book, QStringLiteral("SELECT ClCode, ClTorite FROM SireCliant WHERE ClCode = "
                                      "'3001'")),
             QStringList{"3001|1"});
    // Registering cleared the inputs, the mark with them.
    QVERIFY(!mark->isChecked());

    callUp(QStringLiteral("3001"));
    QVERIFY(mark->isChecked());
    // Goes straight from a marked supplier to an unmarked one, so the mark must be taken from each
    // row and not left over from the one before.
    callUp(QStringLiteral("1001"));
    QVERIFY(!mark->isChecked());
    // Correcting stores the mark and keeps the hidden billing values.
    QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(8, mark->height() / 2));
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdEdit")));
    // The mark has changed to 1, while the closing day 20 and the balance 1234.5 came back from
    // the hidden boxes as they were.
    QCOMPARE(MasterFixture::rowTexts(
                 book, QStringLiteral("SELECT ClTorite, ClSime, ClZan FROM SireCliant WHERE "
                                      "ClCode = '1001'")),
             QStringList{"1|20|1234.5"});
    // The correction emptied the form, so the mark seen now was read from the table. It also gives
    // the clear button below a checked mark to remove.
    callUp(QStringLiteral("1001"));
    QVERIFY(mark->isChecked());
    MasterFixture::click(MasterFixture::button(screen, QStringLiteral("CmdClear")));
    QVERIFY(!mark->isChecked());
}

QTEST_MAIN(tst_frmCliant)
#include "tst_frmcliant.moc"
