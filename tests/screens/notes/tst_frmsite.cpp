// The note entry screen as a user drives it: keys typed into the real screen, buttons clicked,
// every box answered by the scripted responder, and the rows checked in the database.
// Clicks reach the window as real ones do, where the date control looks at them.
#define QTEST_QPA_MOUSE_HANDLING

#include "App.h"
#include "DropDownList.h"
#include "FrmCliantU.h"
#include "FrmSite.h"
#include "FrmView.h"
#include "ModalCatcher.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "StatusBar.h"
#include "TestCompany.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Registry keys of the entry screen and of the supplier search list it opens. Both are looked up
// by name, since the search list can stay loaded while it is hidden.
const QString Site = QStringLiteral("FrmSite");
const QString SearchList = QStringLiteral("FrmCliantU");
const QString Warning = QStringLiteral("警告");

const QString MsgMissing = QStringLiteral("未入力の項目があります。");
const QString MsgAmount =
    QStringLiteral("金額は円単位の数字で入力してください。（例：250000、250,000）");
const QString MsgIssueMissing = QStringLiteral("振出日が入力されていません。");
const QString MsgDueMissing = QStringLiteral("決済日が入力されていません。");
const QString MsgIssueImpossible =
    QStringLiteral("振出日の年月日が正しくありません。実在する日付を入力してください。");
const QString MsgDueImpossible =
    QStringLiteral("決済日の年月日が正しくありません。実在する日付を入力してください。");
const QString MsgDuplicate = QStringLiteral("手形番号が重複しています。");
const QString MsgConfirmCall = QStringLiteral("表示されているデータが消去されます。");
const QString MsgAmountPositive = QStringLiteral("金額は1円以上で入力してください。");
const QString MsgCallToCorrect = QStringLiteral("訂正する手形を呼び出してください。");

const QString MsgRecordLength = QStringLiteral("記録番号は20文字で入力してください。");
const QString MsgRecordLetter =
    QStringLiteral("記録番号に英字のI、O、Zは使われません。番号を確かめてください。");
const QString MsgRecordCharacter =
    QStringLiteral("記録番号は英大文字と数字（半角）で入力してください。");
const QString MsgClaimSmall = QStringLiteral("でんさいの金額は10,000円以上で入力してください。");
const QString MsgClaimLarge = QStringLiteral("でんさいの金額は100億円未満で入力してください。");
// The full name of the act stands in both questions about covered suppliers, so
// actQuestions_data() builds the expected texts around this one constant.
const QString ActName = QStringLiteral("取適法（製造委託等に係る中小受託事業者に対する代金の"
                                       "支払の遅延等の防止に関する法律）");

// The kinds of the test company: 1 約束手形 and 2 為替手形 on paper, 3 でんさい.
constexpr int PaperKind = 0;
// These are positions in the kind list, not the stored codes. Position 2 is stored as code "3",
// which electronicChecks() computes as kind + 1.
constexpr int ElectronicKind = 2;
// A record number of the right form.
const QString RecordNumber = QStringLiteral("ABCDEFGH1234567890JK");

// The one column order that notes() and addNote() share. Tests address fields by position in it: 0
// number, 3 bank, 5 amount, 7 purpose, 9 remarks. The purpose stands before the state here, while
// the screen's lists have the state first, so a change of this order shifts expected rows all over
// the file.
const QString NoteColumns = QStringLiteral(
    "TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond, TRemarks, TKeiri");

MessageBoxRequest check(const QString &text)
{
    // The shape of the boxes by which the screen refuses an input. Whole requests are compared, so
    // title, icon and buttons must match as well as the text.
    return {text, Warning, MsgIcon::Critical, MsgButtons::Ok};
}

MessageBoxRequest confirmCall()
{
    // The question before a call-up replaces the inputs. It has no icon and offers Yes and No,
    // unlike the refusals.
    return {MsgConfirmCall, Warning, MsgIcon::None, MsgButtons::YesNo};
}

MessageBoxRequest confirmDelete(const QString &number)
{
    // The blank before the verb is a full-width one, written as an escape so that it is not
    // mistaken for an ordinary blank.
    return {QStringLiteral("手形番号：") + number + QStringLiteral("を\u3000削除しますか？"),
            QStringLiteral("削除"), MsgIcon::None, MsgButtons::OkCancel};
}

// What the user puts on the screen; each field as typed.
struct Input
{
    // The defaults together form a paper note that registers without any box: the payee is in the
    // company of fillCompany(), the dates exist and are in order, and the amount is positive. A
    // test changes only the field it is about, so a message can be traced to that field.
    QString number = QStringLiteral("A-100");
    QString payee = QStringLiteral("1001");
    QString payeeName = QStringLiteral("山田商店");
    // Dates are kept as three texts for year, month and day, because tests also need parts that
    // are empty, impossible or not numbers.
    QStringList issue = {QStringLiteral("2002"), QStringLiteral("3"), QStringLiteral("5")};
    QStringList due = {QStringLiteral("2002"), QStringLiteral("6"), QStringLiteral("30")};
    QString amount = QStringLiteral("250000");
    QString remarks;
};

void flushDeletes()
{
    // Closed screens are deleted by a deferred event. Sending it here carries out the deletion at
    // once, so a test can check what is still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Typing as the user does: to whatever has the focus.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The target is looked up for each key, so a wrong tab order sends the key to the wrong
    // control and shows in the result. The check leaves only this helper when it fails; the test
    // is marked as failed but goes on.
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, k, modifiers);
}

void type(const QString &text)
{
    // The whole text goes to the control that has the focus at the start, so a text must not be
    // expected to run on into the next box.
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClicks(target, text);
}

// Japanese text arrives from the input method as a committed string.
void commit(const QString &text)
{
    // The event carries finished text, as an input method delivers it after conversion. Key clicks
    // stand for single keys and are used for ASCII text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

} // namespace

// Lets a QVariant carry an Input, which addColumn and QFETCH need. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Input)

class tst_FrmSite : public QObject
{
    Q_OBJECT

private slots:
    // init() and cleanup() run around every data row and not only around every function, so each
    // row has a new company, an empty record of boxes and no screen left open.
    void initTestCase();
    void init();
    void cleanup();

    void opensInNewMode();
    void enlargedGivesHeightToInputs();
    void controls_data();
    void controls();
    void tabOrder();
    void hints_data();
    void hints();
    void keyboardAlone();
    void registers_data();
    void registers();
    void failingInputs_data();
    void failingInputs();
    void callUpShowsTheNote_data();
    void callUpShowsTheNote();
    void correctAndRenumber_data();
    void correctAndRenumber();
    void callUpAbandoned_data();
    void callUpAbandoned();
    void deleteNote();
    void noteGoneSinceCallUp_data();
    void noteGoneSinceCallUp();
    void settlementBeforeIssue_data();
    void settlementBeforeIssue();
    void pastedControlCharacters_data();
    void pastedControlCharacters();
    void clearKeepsMode();
    void emptyLists_data();
    void emptyLists();
    void closeAndClearSkipHalfTypedDate_data();
    void closeAndClearSkipHalfTypedDate();
    void payeeFromSearchList();
    void printsNoteList();
    void endHidesSearchList_data();
    void endHidesSearchList();
    void databaseFailure_data();
    void databaseFailure();
    void missingDateControl();
    void noDatabaseAtOpening();
    void bankHolidayNotice_data();
    void bankHolidayNotice();
    void bankHolidayNoticeFollowsTheDate();
    void kindChangesTheNumberBox_data();
    void kindChangesTheNumberBox();
    void electronicChecks_data();
    void electronicChecks();
    void stampDutyAsTyped_data();
    void stampDutyAsTyped();
    void flatRateMark_data();
    void flatRateMark();
    void actQuestions_data();
    void actQuestions();
    void actQuestionOnCorrection();
    void stampDutyListMonth_data();
    void stampDutyListMonth();
    void olderLayout();

private:
    void fillCompany();
    FrmSite *openSite();
    void fill(const Input &in);
    void setDate(int index, const QStringList &ymd);
    QStringList dateTexts(int index) const;
    QWidget *dateBox(int index, const char *name) const;
    QPushButton *button(const char *name) const;
    QList<QVariantList> notes();
    void callUp(const QString &number);
    void addNote(const QVariantList &values);

    // The registry is one object for the whole program and outlives each test. What a test leaves
    // in it, such as open screens or the ended state, has to be taken back by init() and
    // cleanup().
    ScreenRegistry &screens = ScreenRegistry::instance();
    // The book on disk that the screen reads and writes. It must exist before a screen opens and
    // until the last one is gone.
    std::unique_ptr<TestCompany> company;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // The date control's own boxes: answered, recorded, and never left to block a test.
    std::unique_ptr<ModalCatcher> controlBoxes;
    // Not owned here: the registry opens and closes the screen. The pointer is good from
    // openSite() until the screen is closed, and cleanup() sets it back to null.
    FrmSite *site = nullptr;
};

void tst_FrmSite::initTestCase()
{
    // The date control is loaded from the program folder, so without this path the screen would
    // refuse to open, as missingDateControl() shows.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    Screens::registerAll();
    // Closing the last screen ends the program. An empty handler keeps that from stopping the test
    // run, and hasEnded() still tells that it happened.
    screens.setEndHandler([](int) {});
}

void tst_FrmSite::init()
{
    // The company comes first, since fillCompany() writes to it and points the program's global
    // folder at it.
    company = std::make_unique<TestCompany>();
    fillCompany();
    // These globals carry values between operations of the program. They are emptied so that a
    // check of GMode or GFlag cannot be satisfied by an earlier test.
    Module1::GMode = QVariant();
    Module1::GFlag.clear();
    // cleanup() ends the program after each test, so the ended state has to be taken back before
    // the next one reads it.
    screens.resetEnded();
    dialogs = std::make_unique<ScriptedDialogs>();
    controlBoxes = std::make_unique<ModalCatcher>();
}

void tst_FrmSite::fillCompany()
{
    // Codes are texts: "1" and "01" differ; a code may hold a blank.
    company->exec(QStringLiteral("INSERT INTO kbn2 VALUES ('1', '仕入'), ('01', '経費'), "
                                 "('5', '設備')"));
    // The new company already has states 1 and 2; this adds a third that opensInNewMode() expects
    // at the end of the list.
    company->exec(QStringLiteral("INSERT INTO Kbn3 VALUES ('3', '書換え')"));
    // The code "L T" holds a blank, so its list item "L T : リース 手形" is longer than a plain code
    // and name. The tests expect such a code to be stored as "L".
    company->exec(QStringLiteral("INSERT INTO Kbn4 VALUES ('1', '短期'), ('3', '長期'), "
                                 "('L T', 'リース 手形')"));
    company->exec(QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES "
                                 "('01', '東西銀行', 0), ('02', '南北信用金庫', 0)"));
    // One supplier has an apostrophe in the name, doubled here for SQL, so that a name pasted
    // unquoted into a statement would show.
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES "
                                 "('1001', '山田商店'), ('1002', 'O''Hara 商事'), "
                                 "('2001', '田中工業')"));
    // From here on the program's own code works on this book. olderLayout() calls this function
    // again after replacing the company, and this line moves the program over to the new one.
    Module1::GDirPath = company->dirPath();
}

void tst_FrmSite::cleanup()
{
    // The screens are ended and really deleted while company and dialogs still exist, because a
    // closing screen may still use them.
    screens.endProgram();
    flushDeletes();
    site = nullptr;
    // The four shared record objects must be released by the operation that created them. This
    // check runs after every row, so a leak on a failure path is found by the test that caused it.
    QVERIFY2(!Module1::GKivora && !Module1::GCliant && !Module1::GKbn && !Module1::GBank,
             "a record object outlived its operation");
    // The texts are read before the catcher is destroyed, and the check comes after that, since a
    // failing check leaves the function.
    const QStringList stray = controlBoxes->summary();
    controlBoxes.reset();
    // A box of the date control that no test expected fails the row. A test that provokes one has
    // to clear the list itself, as closeAndClearSkipHalfTypedDate() does.
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));
    dialogs.reset();
    company.reset();
    // missingDateControl() moves the program folder elsewhere and may stop before it moves it
    // back, so it is set again for whatever runs next.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
}

FrmSite *tst_FrmSite::openSite()
{
    // Null stands for a screen that did not open as well as for a window that did not become
    // active. The wait matters because the application reports a focus widget only for an active
    // window, and most helpers type into that widget.
    site = qobject_cast<FrmSite *>(screens.show(Site));
    if (site && !QTest::qWaitForWindowActive(site))
        return nullptr;
    return site;
}

QWidget *tst_FrmSite::dateBox(int index, const char *name) const
{
    // The date control is known here as a plain QWidget, so its inner boxes are found by object
    // name: TextYear, TextMonth and TextDay. Index 0 is the issue date, index 1 the settlement
    // date.
    return site->dateControl(index)->findChild<QWidget *>(QString::fromLatin1(name));
}

QPushButton *tst_FrmSite::button(const char *name) const
{
    // Gives null for a name that does not exist, so a misspelled name stops the test at its first
    // use.
    return site->findChild<QPushButton *>(QString::fromLatin1(name));
}

void tst_FrmSite::setDate(int index, const QStringList &ymd)
{
    // As a paste puts them: the texts go in unchecked.
    QWidget *control = site->dateControl(index);
    // The texts are written as properties, past the key checks of the boxes, so a test can put
    // "5日" or month 13 there. value() gives an empty text when the list is shorter than three.
    control->setProperty("YearText", ymd.value(0));
    control->setProperty("MonthText", ymd.value(1));
    control->setProperty("DayText", ymd.value(2));
}

QStringList tst_FrmSite::dateTexts(int index) const
{
    // Reads the raw texts and not a date, so an empty or impossible part comes back just as it
    // stands in the box.
    QWidget *control = site->dateControl(index);
    return {control->property("YearText").toString(), control->property("MonthText").toString(),
            control->property("DayText").toString()};
}

void tst_FrmSite::fill(const Input &in)
{
    // Writes the five text boxes a user fills and both dates. The drop-down lists and the
    // flat-rate mark are left alone, so a test may set them before or after this call.
    QLineEdit *number = site->textBox(0);
    number->clear();
    for (const QChar c : in.number) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(number, char(c.unicode()));
        } else {
            // A full-width blank arrives as committed text, as an input method types it.
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(number, &event);
        }
    }
    // The payee boxes take no keys: the search list or a call-up writes them.
    site->textBox(1)->setText(in.payee);
    site->textBox(2)->setText(in.payeeName);
    setDate(0, in.issue);
    setDate(1, in.due);
    // The amount is set as a whole text, so full-width digits, signs and letters reach the check
    // at registration unchanged. Typing it key by key is covered by stampDutyAsTyped().
    site->textBox(3)->clear();
    site->textBox(3)->setText(in.amount);
    site->textBox(4)->setText(in.remarks);
}

QList<QVariantList> tst_FrmSite::notes()
{
    // The rowid order is the order of insertion. A note rewritten in place keeps its position,
    // while one deleted and inserted anew would move to the end, which correctAndRenumber() tells
    // apart.
    return company->rows(QStringLiteral("SELECT ") + NoteColumns +
                         QStringLiteral(" FROM SiteTbl ORDER BY rowid"));
}

void tst_FrmSite::addNote(const QVariantList &values)
{
    // Writes straight to the table, past the screen, so rows may hold what the screen would
    // refuse. The eleven marks match NoteColumns, and an empty QVariant is stored as NULL.
    company->exec(QStringLiteral("INSERT INTO SiteTbl (") + NoteColumns +
                      QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
}

void tst_FrmSite::callUp(const QString &number)
{
    // Both answers are queued before the click, because the question and the prompt run while the
    // click is handled: first Yes to replacing the inputs, then the number. The boxes stay
    // recorded, so most tests clear the dialogs before they check their own.
    dialogs->answerMessages({MsgAnswer::Yes});
    dialogs->answerPrompts({number});
    QTest::mouseClick(button("CmdCall"), Qt::LeftButton);
}

// --- The screen as it opens ---------------------------------------------------------------

void tst_FrmSite::opensInNewMode()
{
    QVERIFY(openSite());
    QCOMPARE(site->windowTitle(), QStringLiteral("手形帳"));
    QCOMPARE(site->pos(), QPoint(0, 0));
    // New mode means that registering is possible, while correcting and deleting wait for a
    // called-up note. The buttons in the loop below are available here as well.
    QVERIFY(button("CmdRecorde")->isEnabled());
    QVERIFY(!button("CmdEdit")->isEnabled());
    QVERIFY(!button("CmdDelete")->isEnabled());
    for (const char *always : {"CmdCall", "CmdClear", "CmdCKensaku", "cmdPrint", "cmdEnd"})
        QVERIFY2(button(always)->isEnabled(), always);
    QVERIFY(dialogs->messages.isEmpty());

    // Lists in the tables' row order, "code : name", the first item chosen.
    const QList<QStringList> lists = {
        {"1 : 約束手形", "2 : 為替手形", "3 : 電子記録債権（でんさい）"},
        {"01 : 東西銀行", "02 : 南北信用金庫"},
        {"1 : 未決済", "2 : 決済済み", "3 : 書換え"},
        {"1 : 仕入", "01 : 経費", "5 : 設備"},
        {"1 : 短期", "3 : 長期", "L T : リース 手形"},
    };
    // The lists are numbered kind, bank, state, purpose, accounting, and the expected items above
    // stand in the same order. The purposes "1, 01, 5" show that the order is that of the rows and
    // not a sorted one.
    for (int i = 0; i < 5; ++i) {
        DropDownList *list = site->list(i);
        QStringList items;
        for (int j = 0; j < list->ListCount(); ++j)
            items << list->List(j);
        QCOMPARE(items, lists[i]);
        QCOMPARE(list->ListIndex(), 0);
        QVERIFY(!list->isEditable());
    }
    // Box 5 is the hidden one that holds the number of the called-up note; empty means that none
    // is called up.
    for (int i = 0; i < 6; ++i)
        QVERIFY(site->textBox(i)->text().isEmpty());
    QCOMPARE(dateTexts(0), QStringList({"", "", ""}));

    // Both date controls carry the screen's stored settings.
    for (int i = 0; i < 2; ++i) {
        QWidget *control = site->dateControl(i);
        // The control's settings are read by property name, since its class is not known at
        // compile time. An unknown property would give an invalid value and fail the comparison
        // where a value other than zero is expected.
        QCOMPARE(control->objectName(), QStringLiteral("DateTextBox1_%1").arg(i));
        QCOMPARE(control->property("SelTextOnFocus").toBool(), true);
        QCOMPARE(control->property("YearMode").toInt(), 0);
        QCOMPARE(control->property("Locked").toBool(), false);
        QCOMPARE(control->property("Enabled").toBool(), true);
        QCOMPARE(control->property("MoveFocus").toBool(), true);
        QCOMPARE(control->property("ExitFocusOnFull").toBool(), false);
        QCOMPARE(control->property("TextBackColor").toUInt(), 0x80000005u);
        QCOMPARE(control->property("Font").value<QFont>().family(),
                 QStringLiteral("ＭＳ Ｐゴシック"));
    }
    // Stored widths: 2535 and 2460 twips.
    QCOMPARE(site->dateControl(0)->width(), 169);
    QCOMPARE(site->dateControl(1)->width(), 164);
}

void tst_FrmSite::enlargedGivesHeightToInputs()
{
    QVERIFY(openSite());
    auto *body = site->findChild<QWidget *>(QStringLiteral("Body"));
    auto *bar = site->findChild<StatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(body && bar);
    // Both heights are taken before the change, so the test needs no fixed pixel numbers and holds
    // for any font.
    const int bodyHeight = body->height();
    const int barHeight = bar->height();
    site->resize(site->width() + 200, site->height() + 300);
    // The layout follows the new size through events, so the height is waited for. All 300 added
    // pixels must go to the body and none to the status bar.
    QTRY_COMPARE(body->height(), bodyHeight + 300);
    // The status bar keeps its one line, at the bottom of the screen.
    QCOMPARE(bar->height(), barHeight);
    // bottom() is the last row inside the rectangle, that is top + height - 1, so a bar that ends
    // with the screen gives height() - 1.
    QCOMPARE(bar->geometry().bottom(), site->height() - 1);
}

void tst_FrmSite::controls_data()
{
    // Object names and the texts they must carry. An ampersand marks the accelerator letter, so a
    // change of caption can also break the Alt keys that keyboardAlone() presses.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1_0") << "Label1_0"
                              << "手形種類";
    QTest::newRow("Label1_1") << "Label1_1"
                              << "手形番号";
    QTest::newRow("Label1_2") << "Label1_2"
                              << "振り出し先";
    QTest::newRow("Label1_3") << "Label1_3"
                              << "振出日";
    QTest::newRow("Label1_4") << "Label1_4"
                              << "金額";
    QTest::newRow("Label1_5") << "Label1_5"
                              << "決済日";
    QTest::newRow("Label1_6") << "Label1_6"
                              << "支払銀行";
    QTest::newRow("Label1_7") << "Label1_7"
                              << "手形の状態";
    QTest::newRow("Label1_8") << "Label1_8"
                              << "備考";
    QTest::newRow("Label1_9") << "Label1_9"
                              << "手形用途";
    QTest::newRow("Label2") << "Label2"
                            << "経理区分";
    QTest::newRow("CmdCKensaku") << "CmdCKensaku"
                                 << "振出先検索(&K)";
    QTest::newRow("CmdRecorde") << "CmdRecorde"
                                << "登録(&R)";
    QTest::newRow("CmdCall") << "CmdCall"
                             << "呼び出し(&C)";
    QTest::newRow("CmdEdit") << "CmdEdit"
                             << "訂正(&E)";
    QTest::newRow("CmdDelete") << "CmdDelete"
                               << "削除(&D)";
    QTest::newRow("CmdClear") << "CmdClear"
                              << "入力消去(&S)";
    QTest::newRow("cmdEnd") << "cmdEnd"
                            << "終り(&Q)";
    QTest::newRow("cmdPrint") << "cmdPrint"
                              << "一覧印刷(&P)";
    QTest::newRow("cmdInshi") << "cmdInshi"
                              << "印紙税一覧(&I)";
    QTest::newRow("chkInshi") << "chkInshi"
                              << "一覧払等の手形（印紙税一律200円）";
}

void tst_FrmSite::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QVERIFY(openSite());
    QObject *control = site->findChild<QObject *>(name);
    QVERIFY2(control, qPrintable(name));
    // Labels, buttons and check boxes all have a text property, so one generic read serves every
    // row.
    QCOMPARE(control->property("text").toString(), text);

    // Only the buttons that store a note check a half-typed date first; the others never use
    // it, or close, clear or replace the inputs.
    const bool skipsDateCheck =
        QStringList{"cmdEnd", "CmdClear", "CmdCall", "CmdCKensaku", "cmdPrint", "cmdInshi"}
            .contains(name);
    if (qobject_cast<QPushButton *>(control)) {
        const QVariant causes = control->property("CausesValidation");
        // A button without the property counts as one that checks. Of the buttons in the data rows
        // this leaves CmdRecorde, CmdEdit and CmdDelete, where a half-typed date holds the user
        // back.
        QCOMPARE(causes.isValid() ? causes.toBool() : true, !skipsDateCheck);
    }
}

void tst_FrmSite::tabOrder()
{
    QVERIFY(openSite());
    // Every stop that Tab reaches, from the kind list round to it again.
    QStringList stops;
    // The walk follows Qt's focus chain and passes over what Tab would pass over: controls without
    // tab focus, disabled ones and hidden ones. It ends on returning to the kind list, so a
    // control missing from the chain shows as a missing name.
    QWidget *w = site->list(0);
    do {
        QWidget *owner = w->parentWidget();
        // Both date controls have inner boxes of the same names, so the owner's name is put in
        // front to tell them apart, as in "DateTextBox1_0.TextYear".
        const bool inDate = owner && owner->objectName().startsWith(QLatin1String("DateTextBox1"));
        stops << (inDate ? owner->objectName() + QLatin1Char('.') + w->objectName()
                         : w->objectName());
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(site));
    } while (w != site->list(0));
    const QStringList expected = {"Combo1_0",
                                  "TxtKivora_0",
                                  "CmdCKensaku",
                                  "DateTextBox1_0.TextYear",
                                  "DateTextBox1_0.TextMonth",
                                  "DateTextBox1_0.TextDay",
                                  "TxtKivora_3",
                                  "DateTextBox1_1.TextYear",
                                  "DateTextBox1_1.TextMonth",
                                  "DateTextBox1_1.TextDay",
                                  "Combo1_1",
                                  "Combo1_2",
                                  "Combo1_3",
                                  "Combo1_4",
                                  "chkInshi",
                                  "TxtKivora_4",
                                  "CmdRecorde",
                                  "CmdCall",
                                  "CmdClear",
                                  "cmdEnd",
                                  "cmdPrint",
                                  "cmdInshi"}; // 訂正 and 削除 are disabled in new mode
    QCOMPARE(stops, expected);

    // The number takes no input method; the remarks do; the amount stands right.
    QVERIFY(!site->textBox(0)->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(site->textBox(4)->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(site->textBox(3)->alignment() & Qt::AlignRight);
    // The payee's code and name are disabled because they are filled by the search list or a
    // call-up. That is also why they are absent from the stops above.
    QVERIFY(!site->textBox(1)->isEnabled());
    QVERIFY(!site->textBox(2)->isEnabled());
    QVERIFY(!site->textBox(5)->isVisible());
}

void tst_FrmSite::hints_data()
{
    // The expected hint of each input, found by its object name. The kind row describes a paper
    // kind, the first item when the screen opens; kindChangesTheNumberBox() covers the other text
    // of the number box.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("number") << "TxtKivora_0"
                            << "手形番号（手形帳記載）を入力してください。";
    QTest::newRow("amount") << "TxtKivora_3"
                            << "振出た手形の金額を入力してください。";
    QTest::newRow("remarks") << "TxtKivora_4"
                             << "手形に関するコメントがあれば入力してください。";
    QTest::newRow("kind") << "Combo1_0"
                          << "手形の種類（約束/為替）を選択してください。";
    QTest::newRow("bank") << "Combo1_1"
                          << "決済する銀行を選択してください。";
    QTest::newRow("state") << "Combo1_2"
                           << "手形の状態を選択してください。";
    QTest::newRow("purpose") << "Combo1_3"
                             << "手形を振り出す用途を選択してください。";
    QTest::newRow("accounting") << "Combo1_4"
                                << "長期、短期などの区分を選択してください。";
}

void tst_FrmSite::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    QVERIFY(openSite());
    auto *bar = site->findChild<StatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    // The hint is set by the arrival of the focus, so plain setFocus() is enough and no key is
    // needed.
    site->findChild<QWidget *>(control)->setFocus();
    QCOMPARE(bar->hint(), hint);
    // A control without a hint leaves the last one standing.
    button("CmdRecorde")->setFocus();
    QCOMPARE(bar->hint(), hint);
    QCOMPARE(bar->dateText(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

// --- Keyboard alone -----------------------------------------------------------------------

void tst_FrmSite::keyboardAlone()
{
    // The menu opens the screen by its accelerator and loads the search list with itself.
    auto *menu = screens.show(QStringLiteral("FrmMain"));
    QVERIFY(menu && QTest::qWaitForWindowActive(menu));
    QTest::keyClick(menu, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(screens.isLoaded(Site));
    // The menu opened the screen here, so openSite() is not used and the pointer is fetched from
    // the registry.
    site = screens.screenAs<FrmSite>(Site);
    QVERIFY(QTest::qWaitForWindowActive(site));
    QCOMPARE(QApplication::focusWidget(), site->list(0));

    key(Qt::Key_Down); // 2 : 為替手形
    key(Qt::Key_Tab);
    type(QStringLiteral("A-100"));
    key(Qt::Key_Tab);
    // The disabled payee boxes are passed over, so the next stop after the number is the search
    // button.
    QCOMPARE(QApplication::focusWidget(), button("CmdCKensaku"));
    key(Qt::Key_Return);

    auto *list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list && QTest::qWaitForWindowActive(list));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command2"));
    // Two tabs lead from the button the list starts on to the list itself, where the first
    // supplier is current. One step down reaches 1002.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list->listView());
    key(Qt::Key_Down); // 1002
    key(Qt::Key_A);    // any character takes the line
    QVERIFY(!list->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(site));
    // Taking a supplier hides the list and moves on to the year of the issue date, the next input
    // after the payee, so the user can go on typing.
    QCOMPARE(QApplication::focusWidget(), dateBox(0, "TextYear"));
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("1002"));
    QCOMPARE(site->textBox(2)->text(), QStringLiteral("O'Hara 商事"));

    type(QStringLiteral("2002"));
    key(Qt::Key_Tab);
    type(QStringLiteral("3"));
    key(Qt::Key_Tab);
    type(QStringLiteral("5"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), site->textBox(3));
    // The thousands comma is accepted while typing; the stored amount below is the plain 250000.
    type(QStringLiteral("250,000"));
    key(Qt::Key_Tab);
    type(QStringLiteral("2002"));
    key(Qt::Key_Tab);
    type(QStringLiteral("6"));
    key(Qt::Key_Tab);
    type(QStringLiteral("30"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), site->list(1));
    key(Qt::Key_Down); // 02 : 南北信用金庫
    key(Qt::Key_Tab);  // state stays 1
    key(Qt::Key_Tab);
    key(Qt::Key_Down); // 01 : 経費
    key(Qt::Key_Tab);
    // Two steps down from "1 : 短期" pass "3 : 長期" and reach the third item, whose code holds a
    // blank.
    key(Qt::Key_Down);
    key(Qt::Key_Down); // L T : リース 手形
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chkInshi"));
    key(Qt::Key_Tab); // not a flat-rate note
    QCOMPARE(QApplication::focusWidget(), site->textBox(4));
    commit(QStringLiteral("O'Hara様 分割払い"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("CmdRecorde"));
    key(Qt::Key_Return);

    // The fields follow NoteColumns: kind "2", purpose "01", state "1". Accounting is "L", the
    // part of "L T" before its blank.
    const QVariantList stored = {"A-100",  "2002-03-05", "2002-06-30", "02", "1002",
                                 250000.0, "2",          "01",         "1",  "O'Hara様 分割払い",
                                 "L"};
    QCOMPARE(notes(), QList<QVariantList>{stored});
    QVERIFY(site->textBox(0)->text().isEmpty());
    // After storing, the focus is back on the kind list, so the next note can start without the
    // mouse.
    QCOMPARE(QApplication::focusWidget(), site->list(0));

    // Called up again, corrected and renumbered.
    dialogs->answerMessages({MsgAnswer::Yes});
    dialogs->answerPrompts({QStringLiteral("A-100")});
    key(Qt::Key_C, Qt::AltModifier);
    // An accelerator presses its button visibly, a moment later.
    QTRY_COMPARE(site->textBox(3)->text(), QStringLiteral("250000"));
    QCOMPARE(QApplication::focusWidget(), site->list(0));
    key(Qt::Key_Tab);
    // Selecting all first makes the typed number replace the called-up one instead of being added
    // to it.
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("A-101"));
    for (int i = 0; i < 5; ++i) // search button, the three date boxes, the amount
        key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), site->textBox(3));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("300000"));
    key(Qt::Key_E, Qt::AltModifier);
    // The expected row is the stored one with only number and amount changed, so a correction that
    // loses any other field fails here.
    QVariantList corrected = stored;
    corrected[0] = QStringLiteral("A-101");
    corrected[5] = 300000.0;
    QTRY_COMPARE(notes(), QList<QVariantList>{corrected});
    QVERIFY(button("CmdRecorde")->isEnabled());

    // And deleted.
    dialogs->answerMessages({MsgAnswer::Yes, MsgAnswer::Ok});
    dialogs->answerPrompts({QStringLiteral("A-101")});
    key(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(button("CmdDelete")->isEnabled());
    key(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(notes().isEmpty());
    // The boxes were not cleared during the whole test, so this list is complete: two call-ups and
    // one deletion. Registering and correcting asked nothing.
    QCOMPARE(dialogs->messages,
             QList<MessageBoxRequest>({confirmCall(), confirmCall(), confirmDelete("A-101")}));
    QCOMPARE(dialogs->unscripted, 0);
}

// --- Registration -------------------------------------------------------------------------

void tst_FrmSite::registers_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QList<int>>("listIndexes"); // kind, bank, state, purpose, accounting
    // The row expected in NoteColumns order. The list positions above name the state before the
    // purpose, but the row has the purpose first: positions {1, 1, 2, 1, 1} give kind "2", bank
    // "02", purpose "01", state "3" and accounting "3".
    QTest::addColumn<QVariantList>("row");

    Input plain;
    QTest::newRow("first items") << plain << QList<int>{0, 0, 0, 0, 0}
                                 << QVariantList{"A-100", "2002-03-05", "2002-06-30", "01",
                                                 "1001",  250000.0,     "1",          "1",
                                                 "1",     "",           "1"};
    Input wide = plain;
    // Yen sign, digits and commas are all full-width here and must still be read as 250000.
    wide.amount = QStringLiteral("￥２５０，０００");
    // A quote would end a text inside an SQL statement. Coming back unchanged, the remark shows
    // that it is handled as a value and not as part of the statement.
    wide.remarks = QStringLiteral("'; DROP TABLE SiteTbl; -- 山田様");
    QTest::newRow("full-width amount, remarks verbatim")
        << wide << QList<int>{1, 1, 2, 1, 1}
        << QVariantList{
               "A-100",  "2002-03-05", "2002-06-30", "02", "1001",
               250000.0, "2",          "01",         "3",  "'; DROP TABLE SiteTbl; -- 山田様",
               "3"};
    Input blankCode = plain;
    // The number is text, so its leading zeros are kept: "0001" is stored, not 1.
    blankCode.number = QStringLiteral("0001");
    blankCode.amount = QStringLiteral("¥1,500");
    // 29 February 2000 exists, because a century year that 400 divides is a leap year.
    blankCode.issue = {QStringLiteral("2000"), QStringLiteral("02"), QStringLiteral("29")};
    // Full-width digits are accepted in a date as well and stored in the plain form 2001-01-31.
    blankCode.due = {QStringLiteral("２００１"), QStringLiteral("１"), QStringLiteral("３１")};
    Input blanks = plain;
    // Ordinary and full-width blanks around the number are dropped before it is stored, so they
    // cannot make a second number out of the same one.
    blanks.number = QStringLiteral("  A-100 \u3000");
    QTest::newRow("blanks around the number dropped")
        << blanks << QList<int>{0, 0, 0, 0, 0}
        << QVariantList{"A-100", "2002-03-05", "2002-06-30", "01", "1001", 250000.0,
                        "1",     "1",          "1",          "",   "1"};
    Input sameDay = plain;
    // The limit case of settlementBeforeIssue(): only a settlement earlier than the issue is
    // questioned, so the same day passes.
    sameDay.due = sameDay.issue;
    QTest::newRow("settled on the day of issue: no question")
        << sameDay << QList<int>{0, 0, 0, 0, 0}
        << QVariantList{"A-100", "2002-03-05", "2002-03-05", "01", "1001", 250000.0,
                        "1",     "1",          "1",          "",   "1"};
    // The code of "L T : リース 手形" is what stands before its first blank.
    QTest::newRow("code with a blank, leap day, leading zeros")
        << blankCode << QList<int>{0, 0, 1, 2, 2}
        << QVariantList{"0001", "2000-02-29", "2001-01-31", "01", "1001", 1500.0,
                        "1",    "5",          "2",          "",   "L"};
}

void tst_FrmSite::registers()
{
    QFETCH(Input, input);
    QFETCH(QList<int>, listIndexes);
    QFETCH(QVariantList, row);
    QVERIFY(openSite());
    fill(input);
    for (int i = 0; i < 5; ++i)
        site->list(i)->setListIndex(listIndexes[i]);
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    // The empty list of boxes comes first: a refusal shows here with its text, before the missing
    // row would be reported.
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    QCOMPARE(notes(), QList<QVariantList>{row});
    // Emptied for the next note; the lists back on their first items; still new mode.
    for (int i = 0; i < 6; ++i)
        QVERIFY(site->textBox(i)->text().isEmpty());
    QCOMPARE(dateTexts(0), QStringList({"", "", ""}));
    QCOMPARE(dateTexts(1), QStringList({"", "", ""}));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(site->list(i)->ListIndex(), 0);
    QVERIFY(button("CmdRecorde")->isEnabled());
    QVERIFY(!button("CmdEdit")->isEnabled());
    // The focus returns to the first input, as after registering by keyboard.
    QCOMPARE(QApplication::focusWidget(), site->list(0));
}

void tst_FrmSite::failingInputs_data()
{
    QTest::addColumn<Input>("input");
    // The expected boxes in the order they appear. Each failing check has its own, and the rest of
    // the input is valid, so a row with one fault must give one message.
    QTest::addColumn<QList<MessageBoxRequest>>("messages");

    Input in;
    Input empty = in;
    empty.number.clear();
    empty.issue = {"", "", ""};
    empty.due = {"", "", ""};
    // The empty number equals the empty called-up number, so it is not looked up.
    QTest::newRow("number and both dates empty")
        << empty
        << QList<MessageBoxRequest>{check(MsgMissing), check(MsgIssueMissing),
                                    check(MsgDueMissing)};
    Input noIssue = in;
    // A date with one empty part counts as missing and not as impossible, whichever part it is.
    noIssue.issue = {"2002", "3", ""};
    QTest::newRow("issue day empty") << noIssue << QList<MessageBoxRequest>{check(MsgIssueMissing)};
    Input noDue = in;
    noDue.due = {"", "6", "30"};
    QTest::newRow("settlement year empty")
        << noDue << QList<MessageBoxRequest>{check(MsgDueMissing)};
    Input letters = in;
    // A part that is not a number is reported like a missing one, since no date can be formed from
    // it to call impossible.
    letters.issue = {"2002", "3", "5日"};
    QTest::newRow("pasted letters in a date")
        << letters << QList<MessageBoxRequest>{check(MsgIssueMissing)};
    Input noPayee = in;
    noPayee.payee.clear();
    QTest::newRow("payee empty") << noPayee << QList<MessageBoxRequest>{check(MsgMissing)};
    Input noAmount = in;
    noAmount.amount.clear();
    QTest::newRow("amount empty") << noAmount << QList<MessageBoxRequest>{check(MsgMissing)};
    Input duplicate = in;
    // failingInputs() puts a note with this number into the book before the screen opens.
    duplicate.number = QStringLiteral("100");
    QTest::newRow("number already used")
        << duplicate << QList<MessageBoxRequest>{check(MsgDuplicate)};
    // Amounts that can be read but are not positive get a message of their own. The full-width
    // zero is read as 0, and "-0" is no way round the limit.
    for (const char *amount : {"0", "-5000", "０", "-0"}) {
        Input bad = in;
        bad.amount = QString::fromUtf8(amount);
        QTest::addRow("amount %s", amount)
            << bad << QList<MessageBoxRequest>{check(MsgAmountPositive)};
    }
    Input blankDuplicate = in;
    // The duplicate check sees the number without its blanks; compared with them it would find no
    // match.
    blankDuplicate.number = QStringLiteral(" 100 ");
    QTest::newRow("number in use, with blanks around")
        << blankDuplicate << QList<MessageBoxRequest>{check(MsgDuplicate)};
    // Amounts that cannot be read as whole yen: a fraction, letters, a comma in the wrong place, a
    // unit behind the number, an exponent. The last one is all digits and still refused, because
    // of its length.
    for (const char *amount : {"12.5", "abc", "1,50", "25000円", "1e5", "1000000000000000"}) {
        Input bad = in;
        bad.amount = QString::fromUtf8(amount);
        QTest::addRow("amount %s", amount) << bad << QList<MessageBoxRequest>{check(MsgAmount)};
    }
    Input feb30 = in;
    feb30.issue = {"2002", "2", "30"};
    QTest::newRow("30 February") << feb30 << QList<MessageBoxRequest>{check(MsgIssueImpossible)};
    Input feb29 = in;
    // 1900 is divisible by 100 but not by 400, so it was no leap year and had no 29 February.
    feb29.due = {"1900", "2", "29"};
    QTest::newRow("29 February 1900") << feb29 << QList<MessageBoxRequest>{check(MsgDueImpossible)};
    Input month13 = in;
    month13.due = {"2002", "13", "1"};
    QTest::newRow("month 13") << month13 << QList<MessageBoxRequest>{check(MsgDueImpossible)};
    Input day0 = in;
    day0.issue = {"2002", "3", "0"};
    QTest::newRow("day 0") << day0 << QList<MessageBoxRequest>{check(MsgIssueImpossible)};
    Input year0 = in;
    // The year is four digits long but there is no year 0, so the date is impossible and not
    // missing.
    year0.issue = {"0000", "3", "1"};
    QTest::newRow("year 0") << year0 << QList<MessageBoxRequest>{check(MsgIssueImpossible)};
    // Every check runs, in its order, whatever failed before it.
    Input all = in;
    // One fault for each kind of check: the payee is empty, 2001 had no 29 February, the
    // settlement month is empty and the number is in use. The four boxes must come in exactly that
    // order.
    all.number = QStringLiteral("100");
    all.payee.clear();
    all.issue = {"2001", "2", "29"};
    all.due = {"2002", "", "1"};
    QTest::newRow("four failures at once")
        << all
        << QList<MessageBoxRequest>{check(MsgMissing), check(MsgIssueImpossible),
                                    check(MsgDueMissing), check(MsgDuplicate)};
}

void tst_FrmSite::failingInputs()
{
    QFETCH(Input, input);
    QFETCH(QList<MessageBoxRequest>, messages);
    company->addNote(QStringLiteral("100"));
    // The book is compared with this copy afterwards, so a refused note must neither be added nor
    // change the existing one.
    const QList<QVariantList> before = notes();
    QVERIFY(openSite());
    fill(input);
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, messages);
    // A failed check leaves "X" in the shared flag; a call-up that found its note leaves "o", as
    // callUpShowsTheNote() checks.
    QCOMPARE(Module1::GFlag, QStringLiteral("X"));
    QCOMPARE(notes(), before);
    // Nothing was emptied: the user corrects what is there (the number without its blanks).
    QCOMPARE(site->textBox(0)->text(), input.number.trimmed());
    QCOMPARE(site->textBox(3)->text(), input.amount);
    QCOMPARE(dateTexts(0), input.issue);
    QCOMPARE(dateTexts(1), input.due);
}

// --- Call-up, correction, deletion ---------------------------------------------------------

void tst_FrmSite::callUpShowsTheNote_data()
{
    // The note as it lies in the table and what the screen must show for it. The dates column
    // holds both dates, one after the other, as six texts.
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QStringList>("boxes"); // TxtKivora 0 to 5
    QTest::addColumn<QStringList>("dates"); // issue y, m, d, settlement y, m, d
    QTest::addColumn<QStringList>("lists"); // selected items of Combo1 0 to 4

    // The month "01" is shown as "1", the stored 25000.0 as "25000", and the hidden box 5 repeats
    // the number. In the row the purpose "01" comes before the state "2", while the lists name
    // them the other way round.
    QTest::newRow("settled, accounting 3")
        << QVariantList{"100", "2002-01-05", "2002-03-15", "02",        "1002", 25000.0,
                        "2",   "01",         "2",          "O'Hara 様", "3"}
        << QStringList{"100", "1002", "O'Hara 商事", "25000", "O'Hara 様", "100"}
        << QStringList{"2002", "1", "5", "2002", "3", "15"}
        << QStringList{"2 : 為替手形", "02 : 南北信用金庫", "2 : 決済済み", "01 : 経費",
                       "3 : 長期"};
    // "X" is a number like any other: the marker of a look-up that found nothing is not it.
    QTest::newRow("numbered X") << QVariantList{"X",    "2002-01-05", "2002-03-15", "01",
                                                "1001", 5000.0,       "1",          "1",
                                                "1",    "",           "1"}
                                << QStringList{"X", "1001", "山田商店", "5000", "", "X"}
                                << QStringList{"2002", "1", "5", "2002", "3", "15"}
                                << QStringList{"1 : 約束手形", "01 : 東西銀行", "1 : 未決済",
                                               "1 : 仕入", "1 : 短期"};
    // A payee no supplier has is shown as X; a code before a blank finds its item; empty
    // fields of an old row leave the lists on their first items.
    QTest::newRow("unknown payee, code before a blank, empty fields")
        << QVariantList{"A'1",      "1999-12-31", QVariant(), QVariant(), "9999", 1.0,
                        QVariant(), "5",          "1",        QVariant(), "L"}
        << QStringList{"A'1", "9999", "X", "1", "", "A'1"}
        << QStringList{"1999", "12", "31", "", "", ""}
        << QStringList{"1 : 約束手形", "01 : 東西銀行", "1 : 未決済", "5 : 設備",
                       "L T : リース 手形"};
}

void tst_FrmSite::callUpShowsTheNote()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, lists);
    // The note is written straight to the table, which allows empty fields and payees that the
    // screen itself would not store.
    addNote(row);
    QVERIFY(openSite());
    callUp(row[0].toString());
    // The prompt asks for the number with an empty preset; its text and title are compared whole.
    const InputPromptRequest prompt{QStringLiteral("訂正、削除する手形番号を入力してください。"),
                                    QStringLiteral("訂正、削除"), QString()};
    QCOMPARE(dialogs->prompts, QList<InputPromptRequest>{prompt});
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{confirmCall()});
    QCOMPARE(Module1::GFlag, QStringLiteral("o"));
    QStringList shown;
    for (int i = 0; i < 6; ++i)
        shown << site->textBox(i)->text();
    // Box 5 must hold the number as stored. It tells a later correction or deletion which note is
    // meant, even after the user has changed box 0.
    QCOMPARE(shown, boxes);
    QCOMPARE(dateTexts(0) + dateTexts(1), dates);
    QStringList selected;
    for (int i = 0; i < 5; ++i)
        selected << site->list(i)->currentText();
    QCOMPARE(selected, lists);
    // The modes exclude each other: with a note called up, registering is off and correcting and
    // deleting are on.
    QVERIFY(!button("CmdRecorde")->isEnabled());
    QVERIFY(button("CmdEdit")->isEnabled());
    QVERIFY(button("CmdDelete")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), site->list(0));
}

void tst_FrmSite::correctAndRenumber_data()
{
    // The number typed over "100", the boxes expected, and the numbers afterwards. The renumbered
    // note must stay first, since it is rewritten in place and not inserted anew.
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QList<MessageBoxRequest>>("messages");
    QTest::addColumn<QStringList>("numbers"); // in row order afterwards
    QTest::newRow("unchanged: no number check, rewritten in place")
        << "100" << QList<MessageBoxRequest>{} << QStringList{"100", "101"};
    QTest::newRow("to a number in use")
        << "101" << QList<MessageBoxRequest>{check(MsgDuplicate)} << QStringList{"100", "101"};
    QTest::newRow("to a free number")
        << "102" << QList<MessageBoxRequest>{} << QStringList{"102", "101"};
    // A third note has the number "1". Numbers are compared as text, so "01" is free although both
    // have the same value.
    QTest::newRow("01 is not 1") << "01" << QList<MessageBoxRequest>{} << QStringList{"01", "101"};
}

void tst_FrmSite::correctAndRenumber()
{
    QFETCH(QString, newNumber);
    QFETCH(QList<MessageBoxRequest>, messages);
    QFETCH(QStringList, numbers);
    addNote(
        {"100", "2002-01-05", "2002-03-15", "02", "1002", 25000.0, "2", "01", "2", "メモ", "3"});
    addNote({"101", "2002-01-06", "2002-03-16", "01", "1001", 30000.0, "1", "1", "1", "", "1"});
    company->addNote(QStringLiteral("1")); // a third note whose number is "1"
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    dialogs->clear();
    // Only box 0 changes. The hidden box still says "100", which is how the correction finds its
    // note under the old number.
    site->textBox(0)->setText(newNumber);
    QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, messages);

    const QList<QVariantList> rows = notes();
    QStringList stored;
    for (const QVariantList &r : rows)
        stored << r[0].toString();
    QCOMPARE(stored, numbers + QStringList{"1"});
    // Stored unchanged apart from the number: codes, dates, amount and remarks as they were.
    QCOMPARE(rows[0].mid(1), (QVariantList{"2002-01-05", "2002-03-15", "02", "1002", 25000.0, "2",
                                           "01", "2", "メモ", "3"}));
    // Stored means no box. Then the inputs are emptied and registering is on again; after a
    // refusal both the inputs and the called-up mode stay.
    const bool saved = messages.isEmpty();
    QCOMPARE(button("CmdRecorde")->isEnabled(), saved);
    QCOMPARE(site->textBox(0)->text().isEmpty(), saved);
}

void tst_FrmSite::callUpAbandoned_data()
{
    QTest::addColumn<MsgAnswer>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<MessageBoxRequest>>("messages");
    QTest::addColumn<bool>("calledUp"); // still in called-up mode afterwards
    // No ends the call-up before anything has changed, so the note stays called up. The other two
    // rows go past the question, which gives up the called-up note even though no new one is
    // shown.
    QTest::newRow("answered No") << MsgAnswer::No << QString() << QList<MessageBoxRequest>{}
                                 << true;
    QTest::newRow("prompt cancelled")
        << MsgAnswer::Yes << QString() << QList<MessageBoxRequest>{} << false;
    QTest::newRow("number not found")
        << MsgAnswer::Yes << "999"
        << QList<MessageBoxRequest>{{QStringLiteral("手形番号が見つかりません。"), Warning,
                                     MsgIcon::None, MsgButtons::Ok}}
        << false;
}

void tst_FrmSite::callUpAbandoned()
{
    QFETCH(MsgAnswer, confirm);
    QFETCH(QString, typed);
    QFETCH(QList<MessageBoxRequest>, messages);
    QFETCH(bool, calledUp);
    company->addNote(QStringLiteral("100"));
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    QCOMPARE(site->textBox(5)->text(), QStringLiteral("100"));
    dialogs->clear();
    // The typed answer is queued even for No. The count of prompts then shows that the question
    // really stopped the prompt from coming.
    dialogs->answerMessages({confirm});
    dialogs->answerPrompts({typed});
    QTest::mouseClick(button("CmdCall"), Qt::LeftButton);
    // The question comes in every row; the not-found message follows only when a number was typed
    // and looked up.
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{confirmCall()} + messages);
    QCOMPARE(dialogs->prompts.size(), confirm == MsgAnswer::Yes ? 1 : 0);
    QCOMPARE(button("CmdEdit")->isEnabled(), calledUp);
    QCOMPARE(button("CmdRecorde")->isEnabled(), !calledUp);
    // The inputs keep what they showed ...
    QCOMPARE(site->textBox(0)->text(), QStringLiteral("100"));
    QCOMPARE(site->textBox(3)->text(), QStringLiteral("10000"));
    if (calledUp)
        return;
    // ... but no note is called up any more, so registering them again is a duplicate.
    QVERIFY(site->textBox(5)->text().isEmpty());
    dialogs->clear();
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{check(MsgDuplicate)});
    QCOMPARE(notes().size(), 1);
}

void tst_FrmSite::deleteNote()
{
    company->addNote(QStringLiteral("100"));
    company->addNote(QStringLiteral("101"));
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    dialogs->clear();

    // Cancel first: the note, the mode and the inputs must all be untouched, so that the second
    // press can delete the same note without a new call-up.
    dialogs->answerMessages({MsgAnswer::Cancel});
    QTest::mouseClick(button("CmdDelete"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{confirmDelete("100")});
    QCOMPARE(notes().size(), 2);
    QVERIFY(button("CmdDelete")->isEnabled());
    QCOMPARE(site->textBox(0)->text(), QStringLiteral("100"));

    dialogs->answerMessages({MsgAnswer::Ok});
    QTest::mouseClick(button("CmdDelete"), Qt::LeftButton);
    QCOMPARE(notes().size(), 1);
    // The remaining note is checked by its number, so a deletion of the wrong one of the two would
    // show.
    QCOMPARE(notes()[0][0].toString(), QStringLiteral("101"));
    QVERIFY(site->textBox(0)->text().isEmpty());
    QVERIFY(site->textBox(5)->text().isEmpty());
    QVERIFY(!button("CmdDelete")->isEnabled());
    QVERIFY(button("CmdRecorde")->isEnabled());
    QCOMPARE(dialogs->unscripted, 0);
}

void tst_FrmSite::noteGoneSinceCallUp_data()
{
    // Pressed is the button, and the confirmations are what it asks before it touches the table:
    // nothing for a correction, one box for a deletion.
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QList<MsgAnswer>>("confirmations");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("numberAfter"); // what the number box holds afterwards
    QTest::newRow("訂正: reported, inputs kept to register anew")
        << "CmdEdit" << QList<MsgAnswer>{}
        << "手形番号：100 の手形が見つからないため、訂正できません。削除された可能性があります。\n"
           "登録し直す場合は「登録」を押してください。"
        << "100";
    QTest::newRow("削除: reported, already gone")
        << "CmdDelete" << QList<MsgAnswer>{MsgAnswer::Ok}
        << "手形番号：100 の手形は見つかりませんでした。すでに削除されています。"
        << "";
}

// Another copy of the program on the same book deletes the note while it is called up here.
void tst_FrmSite::noteGoneSinceCallUp()
{
    QFETCH(QString, pressed);
    QFETCH(QList<MsgAnswer>, confirmations);
    QFETCH(QString, message);
    QFETCH(QString, numberAfter);
    company->addNote(QStringLiteral("100"));
    company->addNote(QStringLiteral("101"));
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    // Removed behind the screen's back, so the screen still shows the note and believes that it is
    // in the book.
    company->exec(QStringLiteral("DELETE FROM SiteTbl WHERE TNo = '100'"));
    const QList<QVariantList> before = notes();
    dialogs->clear();
    dialogs->answerMessages(confirmations);
    QTest::mouseClick(site->findChild<QPushButton *>(pressed), Qt::LeftButton);
    // Only the last box is compared, because a deletion first brings its confirmation and then the
    // report.
    QCOMPARE(dialogs->messages.last(), check(message));
    QCOMPARE(notes(), before); // the other note untouched, nothing added
    QCOMPARE(site->textBox(0)->text(), numberAfter);
    // The lost note is no longer called up and the screen is in new mode. After a correction the
    // inputs stay, so they can be registered again; after a deletion they are emptied.
    QVERIFY(site->textBox(5)->text().isEmpty());
    QVERIFY(button("CmdRecorde")->isEnabled());
    QVERIFY(!button("CmdEdit")->isEnabled());
    if (pressed != QLatin1String("CmdEdit"))
        return;
    // Registered anew from what stayed on the screen.
    dialogs->clear();
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QVERIFY(dialogs->messages.isEmpty());
    // Note 101 and the one registered anew, which comes last because it has the highest rowid.
    QCOMPARE(notes().size(), 2);
    QCOMPARE(notes().last()[0].toString(), QStringLiteral("100"));
}

void tst_FrmSite::settlementBeforeIssue_data()
{
    // Both buttons that store a note, each with both answers, since the question names the action
    // and the way back differs between storing and staying.
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("登録, OK: stored") << "CmdRecorde" << MsgAnswer::Ok;
    QTest::newRow("登録, Cancel: back to the date") << "CmdRecorde" << MsgAnswer::Cancel;
    QTest::newRow("訂正, OK: stored") << "CmdEdit" << MsgAnswer::Ok;
    QTest::newRow("訂正, Cancel: back to the date") << "CmdEdit" << MsgAnswer::Cancel;
}

// A settlement date before the issue date is most likely a typing slip: asked, not refused.
void tst_FrmSite::settlementBeforeIssue()
{
    QFETCH(QString, pressed);
    QFETCH(MsgAnswer, answer);
    const bool correcting = pressed == QLatin1String("CmdEdit");
    // A correction needs a note in the book first. It has the number that Input gives, so the
    // later fill() does not renumber it.
    if (correcting)
        company->addNote(QStringLiteral("A-100"));
    const QList<QVariantList> before = notes();
    QVERIFY(openSite());
    if (correcting)
        callUp(QStringLiteral("A-100"));
    Input in;
    // The settlement is 4 March and the issue 5 March 2002, one day too early, the smallest
    // distance that has to be asked about.
    in.due = {QStringLiteral("2002"), QStringLiteral("3"), QStringLiteral("4")};
    fill(in);
    dialogs->clear();
    dialogs->answerMessages({answer});
    QTest::mouseClick(site->findChild<QPushButton *>(pressed), Qt::LeftButton);

    // The question shows both dates in full and names the action. Cancel is the preset answer, so
    // a hasty Return does not store the note.
    QCOMPARE(
        dialogs->messages,
        (QList<MessageBoxRequest>{
            {QStringLiteral("決済日（2002/03/04）が振出日（2002/03/05）より前になっています。\n"
                            "このまま%1しますか？")
                 .arg(correcting ? QStringLiteral("訂正") : QStringLiteral("登録")),
             Warning, MsgIcon::Exclamation, MsgButtons::OkCancel, MsgAnswer::Cancel}}));
    if (answer == MsgAnswer::Cancel) {
        QCOMPARE(notes(), before);
        QCOMPARE(dateTexts(1), in.due);
        QCOMPARE(site->textBox(0)->text(), in.number);
        // The focus goes to the year of the settlement date, the input that is most likely wrong.
        QCOMPARE(QApplication::focusWidget(), dateBox(1, "TextYear"));
        return;
    }
    const QList<QVariantList> after = notes();
    // One note in both cases: registering adds it to an empty book, correcting rewrites the one
    // that was there.
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].mid(0, 3), (QVariantList{"A-100", "2002-03-05", "2002-03-04"}));
    QVERIFY(site->textBox(0)->text().isEmpty());
}

void tst_FrmSite::pastedControlCharacters_data()
{
    // The box to paste into and the field of the row that it ends up in. The numbers differ
    // because the table has its own order: the amount is box 3 but field 5, the remarks are box 4
    // but field 9.
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("field"); // in the stored row
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("number with a line break") << 0 << "A-\r\n100\n" << 0 << QVariant("A-100");
    QTest::newRow("amount from a spreadsheet cell") << 3 << "250000\r\n" << 5 << QVariant(250000.0);
    // Line feed, tab, the Unicode line separator and an escape character all go, and nothing takes
    // their place, so the two lines run together.
    QTest::newRow("remarks of two lines and a tab")
        << 4 << "一行目\n二行目\t三\u2028\x1b" << 9 << QVariant("一行目二行目三");
}

// What is pasted into a one-line box never brings its line breaks or other control
// characters into the book.
void tst_FrmSite::pastedControlCharacters()
{
    QFETCH(int, box);
    QFETCH(QString, pasted);
    QFETCH(int, field);
    QFETCH(QVariant, stored);
    QVERIFY(openSite());
    // The other inputs are filled first, so the note can be registered and only the pasted box is
    // in question.
    fill(Input());
    QLineEdit *target = site->textBox(box);
    target->clear();
    QApplication::clipboard()->setText(pasted);
    target->setFocus();
    // The text comes through the clipboard and Ctrl+V, the way a real paste does; setText() would
    // not take the same path.
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // Already the box shows the cleaned text. For the amount, 250000.0 turns into the text
    // "250000".
    QCOMPARE(target->text(), stored.toString());
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    const QList<QVariantList> rows = notes();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][field], stored);
}

void tst_FrmSite::clearKeepsMode()
{
    // Notes of an older book whose number is empty or NULL.
    addNote({"", "2001-01-05", "2001-03-15", "01", "1001", 100.0, "1", "1", "1", "空", "1"});
    addNote(
        {QVariant(), "2001-01-06", "2001-03-16", "01", "1001", 200.0, "1", "1", "1", "NULL", "1"});
    company->addNote(QStringLiteral("100"));
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    // The state is moved off its first item, so that its return to position 0 below means
    // something.
    site->list(2)->setListIndex(2);
    dialogs->clear();
    QTest::mouseClick(button("CmdClear"), Qt::LeftButton);
    QVERIFY(dialogs->messages.isEmpty());
    for (int i = 0; i < 6; ++i)
        QVERIFY(site->textBox(i)->text().isEmpty());
    QCOMPARE(dateTexts(0) + dateTexts(1), QStringList({"", "", "", "", "", ""}));
    QCOMPARE(site->list(2)->ListIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), site->list(0));
    // Still called-up mode, but nothing to delete or store.
    QVERIFY(button("CmdEdit")->isEnabled());
    // The button is still enabled, but the hidden number was emptied, so the screen asks for a
    // call-up instead of deleting.
    QTest::mouseClick(button("CmdDelete"), Qt::LeftButton);
    QCOMPARE(dialogs->messages,
             QList<MessageBoxRequest>{check(QStringLiteral("削除する手形を呼び出してください。"))});
    // Nothing is called up, so whatever is typed now, a correction has no note to go to.
    const QList<QVariantList> before = notes();
    // All inputs are valid again, number included, so the refusal can only come from the missing
    // call-up. The table must be as before, the notes without a number included.
    fill(Input());
    dialogs->clear();
    QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{check(MsgCallToCorrect)});
    QCOMPARE(notes(), before);
    QCOMPARE(site->textBox(0)->text(), Input().number);
}

void tst_FrmSite::emptyLists_data()
{
    // The emptied table, the list that it fills, the boxes on opening and the field that stays
    // empty. Only missing banks are reported; an empty purpose list is accepted in silence.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("list");
    QTest::addColumn<QList<MessageBoxRequest>>("messages");
    QTest::addColumn<int>("field"); // index in the row of the code it leaves empty
    QTest::newRow("no bank") << "kbn6" << 1
                             << QList<MessageBoxRequest>{check(
                                    QStringLiteral("支払銀行が登録されていません。"))}
                             << 3;
    QTest::newRow("no purpose") << "kbn2" << 3 << QList<MessageBoxRequest>{} << 7;
}

void tst_FrmSite::emptyLists()
{
    QFETCH(QString, table);
    QFETCH(int, list);
    QFETCH(QList<MessageBoxRequest>, messages);
    QFETCH(int, field);
    company->exec(QStringLiteral("DELETE FROM ") + table);
    QVERIFY(openSite());
    QCOMPARE(dialogs->messages, messages);
    QCOMPARE(site->list(list)->ListCount(), 0);
    dialogs->clear();
    fill(Input());
    // A note can be registered even so: the list without items gives an empty code.
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QVERIFY(dialogs->messages.isEmpty());
    const QList<QVariantList> rows = notes();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][field], QVariant(QString()));
}

void tst_FrmSite::closeAndClearSkipHalfTypedDate_data()
{
    // An empty list means that the button must not trigger the date check at all; only registering
    // may.
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QStringList>("checkMessages"); // the date control's own boxes
    QTest::newRow("入力消去") << "CmdClear" << QStringList{};
    QTest::newRow("終り") << "cmdEnd" << QStringList{};
    QTest::newRow("登録 checks the month first")
        << "CmdRecorde" << QStringList{"Pelucan|1から12までの月を入力してください。"};
}

void tst_FrmSite::closeAndClearSkipHalfTypedDate()
{
    QFETCH(QString, pressed);
    QFETCH(QStringList, checkMessages);
    QVERIFY(openSite());
    // A 13 in the month box with the year still empty is half typed: the control objects only when
    // the focus leaves for a button that causes its check.
    QWidget *month = dateBox(0, "TextMonth");
    month->setFocus();
    QTest::keyClicks(month, QStringLiteral("13"));
    auto *target = site->findChild<QPushButton *>(pressed);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(controlBoxes->summary(), checkMessages);
    // The expected box has been checked and is removed, or cleanup() would count it as a stray one
    // and fail the row.
    controlBoxes->boxes.clear();
    if (!checkMessages.isEmpty()) {
        // Kept in the month box; the screen checked nothing.
        QCOMPARE(QApplication::focusWidget(), month);
        QVERIFY(dialogs->messages.isEmpty());
        return;
    }
    if (pressed == QLatin1String("cmdEnd")) {
        // After this the screen no longer exists, so site must not be used in this branch.
        flushDeletes();
        QVERIFY(!screens.isLoaded(Site));
    } else {
        QCOMPARE(dateTexts(0), QStringList({"", "", ""}));
    }
}

void tst_FrmSite::payeeFromSearchList()
{
    QVERIFY(openSite());
    // An earlier payee stands in both boxes, so a pick that writes only the code or only the name
    // would leave a trace of it.
    site->textBox(1)->setText(QStringLiteral("old"));
    site->textBox(2)->setText(QStringLiteral("前の振出先"));
    QTest::mouseClick(button("CmdCKensaku"), Qt::LeftButton);
    auto *list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list && list->isVisible());
    // The third line is supplier 2001, away from the current first line, so the test sees that the
    // selected one is taken.
    list->listView()->setCurrentIndex(list->listView()->model()->index(2, 0));
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("2001"));
    QCOMPARE(site->textBox(2)->text(), QStringLiteral("田中工業"));
    QVERIFY(!list->isVisible());
    // The screen's own focus widget is asked, not the application's, so the check does not depend
    // on the window being active again after the list is hidden.
    QCOMPARE(site->focusWidget(), dateBox(0, "TextYear"));
    // Shown again: the same list, not filled anew.
    QTest::mouseClick(button("CmdCKensaku"), Qt::LeftButton);
    // The pointer is the same as before: taking a supplier only hides the list, and the next
    // search shows that same window.
    QCOMPARE(screens.screenAs<FrmCliantU>(SearchList), list);
    QVERIFY(list->isVisible());
}

void tst_FrmSite::printsNoteList()
{
    QVERIFY(openSite());
    QTest::mouseClick(button("cmdPrint"), Qt::LeftButton);
    // The report number travels as text in the global GMode, and the viewer must show the same
    // report 8.
    QCOMPARE(Module1::GMode.toString(), QStringLiteral("8"));
    auto *view = screens.screenAs<FrmView>(QStringLiteral("FrmView"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->reportNumber(), 8);
}

void tst_FrmSite::endHidesSearchList_data()
{
    // Whether the main menu is loaded decides what closing does to the search list, and with it
    // whether anything is left to keep the program running.
    QTest::addColumn<bool>("menuOpen");
    QTest::newRow("main menu open: hidden for the next use") << true;
    QTest::newRow("main menu quit: goes with the screen") << false;
}

void tst_FrmSite::endHidesSearchList()
{
    QFETCH(bool, menuOpen);
    if (menuOpen)
        QVERIFY(screens.load(QStringLiteral("FrmMain")));
    QVERIFY(openSite());
    QTest::mouseClick(button("CmdCKensaku"), Qt::LeftButton);
    // A QPointer, because one row expects the list to be destroyed; it is then null instead of
    // dangling.
    QPointer<QWidget> list = screens.screen(SearchList);
    QVERIFY(list && list->isVisible());
    QTest::mouseClick(button("cmdEnd"), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!screens.isLoaded(Site));
    QCOMPARE(screens.isLoaded(SearchList), menuOpen);
    // True visibility is excluded in both rows: with the menu the list exists but is hidden,
    // without it the pointer is null.
    QCOMPARE(list && list->isVisible(), false);
    // Without the menu nothing is left loaded, and the program ends.
    QCOMPARE(screens.hasEnded(), !menuOpen);
}

// --- Failures of the platform -------------------------------------------------------------

void tst_FrmSite::databaseFailure_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QList<MsgAnswer>>("confirmations");
    // The book starts with one note. Registering makes it two, a call-up or a correction leaves
    // one, a deletion none.
    QTest::addColumn<int>("notesAfter"); // once the database is back and the press repeated
    QTest::newRow("登録") << "CmdRecorde" << QList<MsgAnswer>{} << 2;
    QTest::newRow("呼び出し") << "CmdCall" << QList<MsgAnswer>{MsgAnswer::Yes} << 1;
    QTest::newRow("訂正") << "CmdEdit" << QList<MsgAnswer>{} << 1;
    QTest::newRow("削除") << "CmdDelete" << QList<MsgAnswer>{MsgAnswer::Ok} << 0;
}

void tst_FrmSite::databaseFailure()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself.");
    QFETCH(QString, pressed);
    QFETCH(QList<MsgAnswer>, confirmations);
    QFETCH(int, notesAfter);
    company->addNote(QStringLiteral("100"));
    QVERIFY(openSite());
    // Correcting and deleting need a called-up note while the database is still there; the other
    // two start from filled inputs.
    const bool needsCallUp =
        pressed == QLatin1String("CmdEdit") || pressed == QLatin1String("CmdDelete");
    if (needsCallUp)
        callUp(QStringLiteral("100"));
    else
        fill(Input());
    dialogs->clear();
    QPushButton *target = site->findChild<QPushButton *>(pressed);

    // The database goes away under the open screen.
    const QString file = company->fileName();
    // The test's own connection is closed before the file is renamed, so that the file is not
    // moved under an open handle.
    company->connection().close();
    QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
    // The usual confirmations come first, and one OK more is for the failure box. The prompt's
    // answer is queued for every button but needed only by the call-up.
    dialogs->answerMessages(confirmations + QList<MsgAnswer>{MsgAnswer::Ok});
    dialogs->answerPrompts({QStringLiteral("100")});
    QTest::mouseClick(target, Qt::LeftButton);
    // Exactly one box beyond the confirmations: a failure must be told once, not by each step that
    // runs into it.
    QCOMPARE(dialogs->messages.size(), confirmations.size() + 1);
    const MessageBoxRequest failure = dialogs->messages.last();
    QCOMPARE(failure.title, Warning);
    QCOMPARE(failure.icon, MsgIcon::Critical);
    QVERIFY2(failure.text.contains(QStringLiteral("dbKivora.mdb")), qPrintable(failure.text));
    QVERIFY(!Module1::GKivora && !Module1::GCliant);
    // The screen stays as it was: the mode and what was on it.
    QCOMPARE(button("CmdEdit")->isEnabled(), needsCallUp);
    QVERIFY(!site->textBox(0)->text().isEmpty());
    // SQLite can create a missing file on opening. An empty new book under the old name must not
    // appear, for it would also stand in the way of the rename below.
    QVERIFY(!QFile::exists(file));

    // Back again: the same press works.
    QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
    company->connection().open(company->dirPath());
    // The record is emptied and the answers queued anew, so the second press is judged alone: its
    // confirmations, no failure, and the count of notes from the data row.
    dialogs->clear();
    dialogs->answerMessages(confirmations);
    dialogs->answerPrompts({QStringLiteral("100")});
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(dialogs->messages.size(), confirmations.size());
    QCOMPARE(dialogs->unscripted, 0);
    QCOMPARE(notes().size(), notesAfter);
}

void tst_FrmSite::missingDateControl()
{
    QTemporaryDir emptyProgramFolder;
    QVERIFY(emptyProgramFolder.isValid());
    // With an empty program folder the date control cannot be loaded, while the database is in
    // place, so the box can only be about the control.
    App::setPath(emptyProgramFolder.path());
    // Opening must fail as a whole: null is returned and nothing stays loaded that a later attempt
    // would find half built.
    QCOMPARE(screens.show(Site), nullptr);
    QVERIFY(!screens.isLoaded(Site));
    QCOMPARE(dialogs->messages.size(), 1);
    const MessageBoxRequest m = dialogs->messages[0];
    QCOMPARE(m.title, Warning);
    QCOMPARE(m.icon, MsgIcon::Critical);
    QVERIFY2(
        m.text.startsWith(QStringLiteral("手形帳を開けません。日付入力コントロールが使えません。")),
        qPrintable(m.text));
    QVERIFY2(m.text.contains(QStringLiteral("Pelucan.DateTextBox")), qPrintable(m.text));

    // With the library back in place the screen opens.
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    // In the same run the screen opens once the control can be found, so the failed attempt is not
    // remembered.
    QVERIFY(openSite());
}

void tst_FrmSite::noDatabaseAtOpening()
{
    if (ServerDatabase::chosen())
        QSKIP("Uses what only the embedded file has: the file itself.");
    company->connection().close();
    // The file is removed for good here, since the screen is only opened and not brought back; the
    // company is made anew for the next row.
    QVERIFY(QFile::remove(company->fileName()));
    QCOMPARE(screens.show(Site), nullptr);
    QVERIFY(!screens.isLoaded(Site));
    // Several lists are read on opening, but the missing file is reported only once.
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].icon, MsgIcon::Critical);
    QVERIFY2(dialogs->messages[0].text.contains(QStringLiteral("dbKivora.mdb")),
             qPrintable(dialogs->messages[0].text));
    // The record objects for the code lists and the banks are released on this path too, though
    // opening broke off.
    QVERIFY(!Module1::GKbn && !Module1::GBank);
}

// --- Settlement dates on bank holidays -----------------------------------------------------

void tst_FrmSite::bankHolidayNotice_data()
{
    // The settlement date in its three parts, the hint expected for it and the value in the table,
    // which must be the typed date and not the bank's day.
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<QString>("notice"); // empty: nothing to tell
    QTest::addColumn<QString>("stored");

    // 21 March 2027 is a holiday on a Sunday, so Monday the 22nd is its substitute holiday and
    // Tuesday the 23rd is the first day on which the bank pays.
    QTest::newRow("a Sunday holiday, paid after its 振替休日")
        << QStringList{"2027", "3", "21"}
        << "2027/03/21（日）は銀行休業日です。銀行の支払は 2027/03/23（火）です。"
        << "2027-03-21";
    // The banks are closed from 31 December to 3 January, so a Friday at the year end moves to
    // Tuesday, 4 January of the next year.
    QTest::newRow("the year end")
        << QStringList{"2027", "12", "31"}
        << "2027/12/31（金）は銀行休業日です。銀行の支払は 2028/01/04（火）です。"
        << "2027-12-31";
    QTest::newRow("a business day") << QStringList{"2027", "3", "24"} << ""
                                    << "2027-03-24";
    // Outside its range the calendar says so instead of treating the day as a business day. The
    // note is stored all the same.
    QTest::newRow("a year the calendar does not know")
        << QStringList{"2150", "1", "5"}
        << "2150年の祝日と銀行休業日は分かりません。暦が扱うのは1980年から2099年までです。"
        << "2150-01-05";
}

void tst_FrmSite::bankHolidayNotice()
{
    QFETCH(QStringList, due);
    QFETCH(QString, notice);
    QFETCH(QString, stored);
    QVERIFY(openSite());
    auto *bar = site->findChild<StatusBar *>(QStringLiteral("StatusBar1"));
    Input in;
    // The settlement date is left empty and typed below, because the notice has to appear while
    // typing and not only on registering.
    in.due = {"", "", ""};
    fill(in);
    dateBox(1, "TextYear")->setFocus();
    type(due[0]);
    key(Qt::Key_Tab);
    type(due[1]);
    key(Qt::Key_Tab);
    type(due[2]);
    // Told as soon as the date is whole, and still once the focus has moved on to the bank.
    if (!notice.isEmpty())
        QCOMPARE(bar->hint(), notice);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), site->list(1));
    // Normally the bank list shows its own hint on taking the focus. A notice is worth more and
    // stays; for a business day the usual hint appears.
    QCOMPARE(bar->hint(),
             notice.isEmpty() ? QStringLiteral("決済する銀行を選択してください。") : notice);
    // The date is kept as typed: the bank's day is only told.
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    QCOMPARE(company->scalar(QStringLiteral("SELECT TKDate FROM SiteTbl")), QVariant(stored));
}

void tst_FrmSite::bankHolidayNoticeFollowsTheDate()
{
    const QString notice =
        QStringLiteral("2027/03/20（土）は銀行休業日です。銀行の支払は 2027/03/23（火）です。");
    // 20 March 2027 is a Saturday, followed by the Sunday holiday and its substitute, so the bank
    // pays on the 23rd.
    addNote({"H1", "2027-01-05", "2027-03-20", "01", "1001", 1000.0, "1", "1", "1", "", "1"});
    QVERIFY(openSite());
    auto *bar = site->findChild<StatusBar *>(QStringLiteral("StatusBar1"));
    callUp(QStringLiteral("H1"));
    // A called-up date brings its notice too, although nobody typed it.
    QCOMPARE(bar->hint(), notice);
    // Corrected to a business day: the notice goes with the date it spoke of.
    dateBox(1, "TextDay")->setFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("24"));
    // The 24th is a business day. The hint must be empty and not keep the old notice, which would
    // now speak of another date.
    QCOMPARE(bar->hint(), QString());
    // Both digits are deleted and the day typed again, so the notice has to come back after
    // passing through an empty day.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("20"));
    QCOMPARE(bar->hint(), notice);
    // Emptied: no notice stays behind.
    QTest::mouseClick(button("CmdClear"), Qt::LeftButton);
    QVERIFY(bar->hint() != notice);
}

// --- でんさい, stamp duty, the subcontracting act ---------------------------------------------

void tst_FrmSite::kindChangesTheNumberBox_data()
{
    // The kind's position in the list, the caption and hint of the number box that go with it, and
    // whether the flat stamp duty can be marked. Both paper kinds behave alike; only the
    // electronic claim differs.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("flatRateOffered");
    QTest::newRow("約束手形") << PaperKind << "手形番号"
                              << "手形番号（手形帳記載）を入力してください。" << true;
    QTest::newRow("為替手形") << 1 << "手形番号"
                              << "手形番号（手形帳記載）を入力してください。" << true;
    QTest::newRow("でんさい") << ElectronicKind << "記録番号"
                              << "でんさいの記録番号（英大文字と数字の20文字）を入力してください。"
                              << false;
}

void tst_FrmSite::kindChangesTheNumberBox()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, flatRateOffered);
    QVERIFY(openSite());
    auto *flat = site->findChild<QCheckBox *>(QStringLiteral("chkInshi"));
    // The mark is set before the kind changes, so the test sees whether the change takes it away:
    // it stays for paper and is cleared for an electronic claim.
    flat->setChecked(true);
    // Chosen with the keyboard, as a user does.
    site->list(0)->setFocus();
    for (int i = 0; i < kind; ++i)
        key(Qt::Key_Down);
    QCOMPARE(site->list(0)->ListIndex(), kind);
    QCOMPARE(site->findChild<QLabel *>(QStringLiteral("Label1_1"))->text(), caption);
    // The hint is checked by really entering the box, because it is chosen when the focus arrives,
    // after the kind is known.
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), site->textBox(0));
    QCOMPARE(site->findChild<StatusBar *>(QStringLiteral("StatusBar1"))->hint(), hint);
    QCOMPARE(flat->isEnabled(), flatRateOffered);
    QCOMPARE(flat->isChecked(), flatRateOffered);
    // Back to paper: the number is a note's again.
    site->list(0)->setListIndex(PaperKind);
    QCOMPARE(site->findChild<QLabel *>(QStringLiteral("Label1_1"))->text(),
             QStringLiteral("手形番号"));
    QVERIFY(flat->isEnabled());
}

void tst_FrmSite::electronicChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Input>("input");
    QTest::addColumn<QStringList>("messages"); // none: stored

    // Issued on Friday 2027-03-19; 春分の日 falls on Sunday 03-21 and its 振替休日 on Monday, so
    // the 7th bank business day after it is Wednesday 03-31.
    Input claim;
    claim.number = RecordNumber;
    claim.issue = {"2027", "3", "19"};
    // 31 March is the earliest date allowed for this issue date, so the valid claim also tests the
    // lower limit.
    claim.due = {"2027", "3", "31"};
    claim.amount = QStringLiteral("250000");
    const QString tooEarly = QStringLiteral(
        "でんさいの支払期日（決済日）は、振出日から7銀行営業日目以降の日付にして"
        "ください。\n振出日が 2027/03/19（金） のときは 2027/03/31（水） 以降です。");

    QTest::newRow("a claim of the right form") << ElectronicKind << claim << QStringList{};
    // A shorthand for rows of the electronic kind. It takes the input by value, so the caller can
    // go on changing the same variable for the next row.
    auto row = [&](const char *name, Input in, const QStringList &messages) {
        QTest::newRow(name) << ElectronicKind << in << messages;
    };
    Input in = claim;
    in.number = RecordNumber.left(19);
    row("19 characters", in, {MsgRecordLength});
    in.number = RecordNumber + QStringLiteral("A");
    row("21 characters", in, {MsgRecordLength});
    for (const char *letter : {"I", "O", "Z"}) {
        // Nineteen good characters and one excluded letter make twenty, so the length is right and
        // only the letter can be at fault.
        in.number = RecordNumber.left(19) + QLatin1String(letter);
        QTest::addRow("the letter %s", letter)
            << ElectronicKind << in << QStringList{MsgRecordLetter};
    }
    in.number = RecordNumber.left(19) + QStringLiteral("k");
    row("lower case", in, {MsgRecordCharacter});
    // The hyphen replaces the eleventh character instead of being added, which keeps the length at
    // twenty.
    in.number = RecordNumber.left(10) + QStringLiteral("-") + RecordNumber.mid(11);
    row("a hyphen copied along", in, {MsgRecordCharacter});
    in = claim;
    // The limits are tried from both sides: 9,999 is refused and 10,000 passes, 9,999,999,999
    // passes and 10,000,000,000 is refused.
    in.amount = QStringLiteral("9,999");
    row("9,999 yen", in, {MsgClaimSmall});
    in.amount = QStringLiteral("10,000");
    row("10,000 yen", in, {});
    in.amount = QStringLiteral("9,999,999,999");
    row("9,999,999,999 yen", in, {});
    in.amount = QStringLiteral("10,000,000,000");
    row("10,000,000,000 yen", in, {MsgClaimLarge});
    in = claim;
    // After Friday the 19th the count starts on Tuesday the 23rd: 23, 24, 25, 26, 29 and 30 March
    // are six days, one too few.
    in.due = {"2027", "3", "30"};
    row("6 business days over the holiday weekend", in, {tooEarly});
    in.due = {"2027", "3", "19"};
    row("due on the day of issue", in, {tooEarly});
    in = claim;
    // The seven days cannot be counted without a calendar, so the claim is refused with a text
    // that names the reason instead of being let through.
    in.issue = {"2150", "1", "5"};
    in.due = {"2150", "3", "5"};
    row("a year the calendar does not know", in,
        {QStringLiteral("2150年の祝日と銀行休業日は分かりません。暦が扱うのは1980年から2099年までで"
                        "す。\nでんさいの支払期日を確かめられません。")});
    // Every check runs, in its order, and each says its own.
    in = claim;
    // "abc" has the wrong length as well as the wrong letters, yet only the character message is
    // expected: the number gives one message. The amount is checked before it and the date after
    // it.
    in.number = QStringLiteral("abc");
    in.amount = QStringLiteral("5000");
    in.due = {"2027", "3", "22"};
    row("three faults at once", in, {MsgClaimSmall, MsgRecordCharacter, tooEarly});
    // A paper note keeps the checks it always had.
    Input paper = claim;
    // For a paper note the same small amount, the short number with lower-case letters and the
    // early date are all allowed.
    paper.number = QStringLiteral("abc-19");
    paper.amount = QStringLiteral("5000");
    paper.due = {"2027", "3", "22"};
    QTest::newRow("paper: none of these checks") << PaperKind << paper << QStringList{};
}

void tst_FrmSite::electronicChecks()
{
    QFETCH(int, kind);
    QFETCH(Input, input);
    QFETCH(QStringList, messages);
    QVERIFY(openSite());
    // The kind is chosen before the inputs are filled, so the number goes into a box that already
    // expects a record number.
    site->list(0)->setListIndex(kind);
    fill(input);
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QList<MessageBoxRequest> expected;
    for (const QString &text : messages)
        expected << check(text);
    QCOMPARE(dialogs->messages, expected);
    const QList<QVariantList> rows =
        company->rows(QStringLiteral("SELECT TNo, Tkubun, TKingaku FROM SiteTbl"));
    if (!messages.isEmpty()) {
        // A refused claim leaves no row, and the number stays in the box for correction.
        QVERIFY(rows.isEmpty());
        QCOMPARE(site->textBox(0)->text(), input.number);
        return;
    }
    bool ok = false;
    // The expected amount is computed from the typed text without its commas, so "10,000" is
    // compared as 10000.
    const double amount = QString(input.amount).remove(u',').toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(rows, (QList<QVariantList>{{input.number, QString::number(kind + 1), amount}}));
}

void tst_FrmSite::stampDutyAsTyped_data()
{
    // The amount is typed and the label must follow. Marked stands for the flat rate, which
    // applies to paper notes only.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("flatRate");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString none = QStringLiteral("印紙税：不要（10万円未満）");
    // The amounts sit on the edges of the duty steps: nothing below 100,000, 200 yen up to and
    // including 1,000,000, and 400 yen from 1,000,001.
    QTest::newRow("99,999") << PaperKind << false << "99999" << none;
    QTest::newRow("100,000") << PaperKind << false << "100000"
                             << "印紙税：200円";
    QTest::newRow("1,000,000") << PaperKind << false << "1,000,000"
                               << "印紙税：200円";
    QTest::newRow("1,000,001") << PaperKind << false << "1000001"
                               << "印紙税：400円";
    QTest::newRow("full width 5,000,000") << PaperKind << false << "５，０００，０００"
                                          << "印紙税：1,000円";
    // 1,000,000,000 itself still belongs to the step of 150,000 yen; one yen more reaches 200,000.
    QTest::newRow("1,000,000,000") << PaperKind << false << "1000000000"
                                   << "印紙税：150,000円";
    QTest::newRow("1,000,000,001") << PaperKind << false << "1000000001"
                                   << "印紙税：200,000円";
    // The flat rate replaces the step of a large amount, but it does not create a duty below
    // 100,000, as the next row shows.
    QTest::newRow("flat rate, 50,000,000") << PaperKind << true << "50000000"
                                           << "印紙税：200円";
    QTest::newRow("flat rate, 99,999") << PaperKind << true << "99999" << none;
    QTest::newRow("でんさい") << ElectronicKind << false << "50000000"
                              << "印紙税：不要（でんさい）";
    // Without a readable amount the label is empty instead of showing a duty that may be wrong.
    QTest::newRow("no amount yet") << PaperKind << false << ""
                                   << "";
    QTest::newRow("not a number") << PaperKind << false << "12a"
                                  << "";
}

void tst_FrmSite::stampDutyAsTyped()
{
    QFETCH(int, kind);
    QFETCH(bool, flatRate);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(openSite());
    auto *duty = site->findChild<QLabel *>(QStringLiteral("lblInshi"));
    QVERIFY(duty && duty->isVisible());
    // Kind and mark are set before typing, so the label has to take both into account from the
    // first digit on.
    site->list(0)->setListIndex(kind);
    if (flatRate)
        QTest::mouseClick(site->findChild<QCheckBox *>(QStringLiteral("chkInshi")), Qt::LeftButton);
    QLineEdit *amount = site->textBox(3);
    amount->setFocus();
    // For the row without an amount a digit is typed and deleted again. The label must become
    // empty once more, which an untouched box would not prove.
    if (typed.isEmpty())
        QTest::keyClicks(amount, QStringLiteral("5"));
    // Each character arrives separately, full-width ones as committed text, so the label is
    // recomputed for every intermediate amount.
    for (const QChar c : typed) {
        if (c.unicode() < 0x80)
            QTest::keyClick(amount, char(c.unicode()));
        else
            commit(QString(c));
    }
    if (typed.isEmpty())
        key(Qt::Key_Backspace);
    QCOMPARE(duty->text(), shown);
    // Wide enough for what it shows.
    QVERIFY(duty->fontMetrics().horizontalAdvance(duty->text()) <= duty->width());
}

void tst_FrmSite::flatRateMark_data()
{
    // Marked is what the user sets, stored is what must reach the table: 1 only for a marked paper
    // note.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("stored");
    QTest::newRow("paper, marked") << PaperKind << true << 1;
    QTest::newRow("paper, not marked") << PaperKind << false << 0;
    // Marked, then the kind changed to one that carries no duty at all.
    QTest::newRow("でんさい") << ElectronicKind << true << 0;
}

void tst_FrmSite::flatRateMark()
{
    QFETCH(int, kind);
    QFETCH(bool, marked);
    QFETCH(int, stored);
    QVERIFY(openSite());
    auto *flat = site->findChild<QCheckBox *>(QStringLiteral("chkInshi"));
    Input in;
    // One set of inputs has to pass for both kinds: a record number of the right form, a
    // settlement far more than seven business days after the issue, and a payee who is not a
    // covered supplier, so no question interrupts.
    in.number = RecordNumber;
    in.issue = {"2027", "3", "1"};
    in.due = {"2027", "4", "30"};
    fill(in);
    flat->setChecked(marked);
    // The kind is chosen after the mark, so the electronic row shows that a mark already set does
    // not survive the change.
    site->list(0)->setListIndex(kind);
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    QCOMPARE(company->scalar(QStringLiteral("SELECT TStampKbn FROM SiteTbl")).toInt(), stored);
    QVERIFY(!flat->isChecked()); // emptied for the next note

    // Called up again: shown as stored, and kept by a correction that does not touch it.
    callUp(RecordNumber);
    QCOMPARE(flat->isChecked(), stored == 1);
    // The label alone would not prove the mark: 250,000 yen costs 200 yen by the normal steps too.
    // The check box above does.
    QCOMPARE(site->findChild<QLabel *>(QStringLiteral("lblInshi"))->text(),
             kind == ElectronicKind ? QStringLiteral("印紙税：不要（でんさい）")
                                    : QStringLiteral("印紙税：200円"));
    dialogs->clear();
    QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    // The correction writes the whole note, so a mark that was not carried through the call-up
    // would be lost here.
    QCOMPARE(company->scalar(QStringLiteral("SELECT TStampKbn FROM SiteTbl")).toInt(), stored);
    // A note called up over a marked one, and the inputs emptied, do not keep the mark.
    if (stored == 1) {
        callUp(RecordNumber);
        QVERIFY(flat->isChecked());
        QTest::mouseClick(button("CmdClear"), Qt::LeftButton);
        QVERIFY(!flat->isChecked());
    }
}

void tst_FrmSite::actQuestions_data()
{
    // Covered tells whether the payee falls under the act. Paper is questioned whatever the date,
    // an electronic claim only when it is due too late, and other suppliers not at all.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("covered"); // the payee is a 中小受託事業者
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<MsgAnswer>("answer");

    const QString paper = QStringLiteral("振出先「田中工業」は中小受託事業者です。\n") + ActName +
                          QStringLiteral("は、中小受託事業者への代金の支払に手形を使うことを禁止"
                                         "しています。\nこのまま登録しますか？");
    const QString late =
        QStringLiteral("振出先「田中工業」は中小受託事業者です。\n支払期日（2027/05/01）が振出日"
                       "（2027/03/01）から60日を超えています。") +
        ActName +
        QStringLiteral("では、電子記録債権で支払う場合も、代金の全額を60日以内に現金で受け取れ"
                       "なければなりません。\nこのまま登録しますか？");
    // Counted from 1 March 2027: 30 days to 31 March and 30 more make 30 April the 60th day. 1 May
    // is the 61st and the first to be questioned.
    const QStringList day60 = {"2027", "4", "30"};
    const QStringList day61 = {"2027", "5", "1"};
    QTest::newRow("paper to a covered supplier, yes")
        << PaperKind << true << day60 << paper << MsgAnswer::Yes;
    QTest::newRow("paper to a covered supplier, no")
        << PaperKind << true << day60 << paper << MsgAnswer::No;
    QTest::newRow("paper to another supplier")
        << PaperKind << false << day60 << "" << MsgAnswer::Yes;
    QTest::newRow("でんさい due on the 60th day")
        << ElectronicKind << true << day60 << "" << MsgAnswer::Yes;
    QTest::newRow("でんさい due on the 61st day, yes")
        << ElectronicKind << true << day61 << late << MsgAnswer::Yes;
    QTest::newRow("でんさい due on the 61st day, no")
        << ElectronicKind << true << day61 << late << MsgAnswer::No;
    QTest::newRow("でんさい to another supplier, late")
        << ElectronicKind << false << day61 << "" << MsgAnswer::Yes;
}

void tst_FrmSite::actQuestions()
{
    QFETCH(int, kind);
    QFETCH(bool, covered);
    QFETCH(QStringList, due);
    QFETCH(QString, question);
    QFETCH(MsgAnswer, answer);
    // Marks supplier 2001 as covered. Supplier 1001 keeps the value it had and serves as the other
    // one.
    company->exec(QStringLiteral("UPDATE SireCliant SET ClTorite = 1 WHERE ClCode = '2001'"));
    QVERIFY(openSite());
    site->list(0)->setListIndex(kind);
    Input in;
    in.number = RecordNumber;
    in.payee = covered ? QStringLiteral("2001") : QStringLiteral("1001");
    in.payeeName = covered ? QStringLiteral("田中工業") : QStringLiteral("山田商店");
    in.issue = {"2027", "3", "1"};
    in.due = due;
    fill(in);
    // The answer is queued in every row. Where no question is expected, the empty list of boxes
    // shows that it was not used.
    dialogs->answerMessages({answer});
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QList<MessageBoxRequest> asked;
    // The preset answer is No, so storing such a note takes a deliberate Yes.
    if (!question.isEmpty())
        asked << MessageBoxRequest{question, Warning, MsgIcon::Exclamation, MsgButtons::YesNo,
                                   MsgAnswer::No};
    QCOMPARE(dialogs->messages, asked);
    // The question belongs to the screen that asks it.
    if (!asked.isEmpty())
        QCOMPARE(dialogs->messageOwners.first().data(), static_cast<QWidget *>(site));
    // Without a question the note is simply stored; otherwise only Yes stores it.
    const bool stored = question.isEmpty() || answer == MsgAnswer::Yes;
    QCOMPARE(company->scalar(QStringLiteral("SELECT count(*) FROM SiteTbl")).toInt(),
             stored ? 1 : 0);
    // "No" keeps every input for the user to change.
    QCOMPARE(site->textBox(0)->text(), stored ? QString() : in.number);
    QCOMPARE(dateTexts(1), stored ? QStringList({"", "", ""}) : due);
    // The focus goes to what would settle the matter: the settlement date for a late claim, the
    // kind list for a paper note.
    if (!stored)
        QCOMPARE(QApplication::focusWidget(),
                 kind == ElectronicKind ? dateBox(1, "TextYear") : site->list(0));
}

void tst_FrmSite::actQuestionOnCorrection()
{
    // This note is stored with a supplier who is not covered, so the question can only come from
    // the change of payee.
    addNote({"100", "2027-03-01", "2027-04-30", "01", "1001", 250000.0, "1", "1", "1", "", "1"});
    company->exec(QStringLiteral("UPDATE SireCliant SET ClTorite = 1 WHERE ClCode = '2001'"));
    const QList<QVariantList> before = notes();
    QVERIFY(openSite());
    callUp(QStringLiteral("100"));
    // The payee changed to a covered supplier, as the search list writes it.
    site->textBox(1)->setText(QStringLiteral("2001"));
    site->textBox(2)->setText(QStringLiteral("田中工業"));
    dialogs->clear();
    dialogs->answerMessages({MsgAnswer::No});
    QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
    QCOMPARE(dialogs->messages.size(), 1);
    // The question is the one asked on registering, but it ends with the word for correcting.
    QVERIFY2(dialogs->messages[0].text.endsWith(QStringLiteral("このまま訂正しますか？")),
             qPrintable(dialogs->messages[0].text));
    QCOMPARE(notes(), before);
    // After No the note is still called up, so the second press can correct it without a new
    // call-up, and the payee written above is still in the box.
    QVERIFY(button("CmdEdit")->isEnabled());
    dialogs->clear();
    dialogs->answerMessages({MsgAnswer::Yes});
    QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
    // The question comes again on the second press: an earlier No is not remembered.
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(company->scalar(QStringLiteral("SELECT TTo FROM SiteTbl")).toString(),
             QStringLiteral("2001"));
}

void tst_FrmSite::stampDutyListMonth_data()
{
    // The month as typed, the first day of that month as passed to the report, and the refusal.
    // Either the date or the message is filled, and after a cancelled prompt neither.
    QTest::addColumn<QString>("typed"); // empty: the prompt cancelled
    QTest::addColumn<QString>("kDate"); // empty: no report
    QTest::addColumn<QString>("message");
    QTest::newRow("the month offered")
        << QDate::currentDate().toString(QStringLiteral("yyyy/MM"))
        << QDate::currentDate().toString(QStringLiteral("yyyy/MM/01")) << "";
    QTest::newRow("another month") << "2027/3"
                                   << "2027/03/01"
                                   << "";
    // Full-width digits with the characters for year and month are read like "2027/12".
    QTest::newRow("full width, 年月") << "２０２７年１２月"
                                      << "2027/12/01"
                                      << "";
    // Without a separator the first four digits are the year and the last two the month.
    QTest::newRow("six digits") << "202701"
                                << "2027/01/01"
                                << "";
    QTest::newRow("cancelled") << ""
                               << ""
                               << "";
    QTest::newRow("month 13") << "2027/13"
                              << ""
                              << "月「2027/13」が正しくありません。2027/03 のように年/月で入力して"
                                 "ください。";
    // A whole date is refused and not cut down to its month.
    QTest::newRow("a date") << "2027/03/15"
                            << ""
                            << "月「2027/03/15」が正しくありません。2027/03 のように年/月で入力"
                               "してください。";
}

void tst_FrmSite::stampDutyListMonth()
{
    QFETCH(QString, typed);
    QFETCH(QString, kDate);
    QFETCH(QString, message);
    // Emptied, so that the date found below was set by this press.
    Module1::GKDate.clear();
    QVERIFY(openSite());
    dialogs->answerPrompts({typed});
    QTest::mouseClick(button("cmdInshi"), Qt::LeftButton);
    // The prompt is compared whole, its preset included: the current month, which the first data
    // row simply accepts.
    QCOMPARE(dialogs->prompts,
             (QList<InputPromptRequest>{
                 {QStringLiteral("印紙税一覧を作る月を入力してください。（例：2027/03）"),
                  QStringLiteral("印紙税一覧"),
                  QDate::currentDate().toString(QStringLiteral("yyyy/MM"))}}));
    QCOMPARE(dialogs->messages, message.isEmpty() ? QList<MessageBoxRequest>{}
                                                  : QList<MessageBoxRequest>{check(message)});
    auto *view = screens.screenAs<FrmView>(QStringLiteral("FrmView"));
    // The viewer is loaded only when there is a valid month; a cancelled or refused one must not
    // open it.
    QCOMPARE(view != nullptr, !kDate.isEmpty());
    if (kDate.isEmpty())
        return;
    QCOMPARE(Module1::GKDate, kDate);
    // The month travels in the global GKDate, and the stamp duty list is report 13.
    QCOMPARE(view->reportNumber(), 13);
}

// A book of the older layout (opened read-only) has no kind marks, no flat rate and no
// report 13: the screen offers none of them and stores notes as it always did.
void tst_FrmSite::olderLayout()
{
    // Replaces the company made by init() with one of layout version 1. fillCompany() has to run
    // again, since it also points the program at the new folder; otherwise the screen would look
    // for the old one.
    company = std::make_unique<TestCompany>(QStringLiteral("会社"), 1);
    fillCompany();
    QVERIFY(openSite());
    // The controls exist in either layout and are only hidden, so they are looked up and then
    // checked for visibility.
    for (const char *name : {"chkInshi", "lblInshi", "cmdInshi"})
        QVERIFY2(!site->findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
    fill(Input());
    QTest::mouseClick(button("CmdRecorde"), Qt::LeftButton);
    QCOMPARE(dialogs->messages, QList<MessageBoxRequest>{});
    QCOMPARE(notes().size(), 1);
    // Calling the note up again shows that reading works without the newer columns as well as
    // storing does.
    callUp(Input().number);
    QCOMPARE(site->textBox(3)->text(), QStringLiteral("250000"));
}

QTEST_MAIN(tst_FrmSite)
#include "tst_frmsite.moc"
