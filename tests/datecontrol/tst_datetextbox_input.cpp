// The control at work in a host window: keys and the events they raise, select-on-focus, and
// the checks when the focus leaves a box, with real key, mouse and focus events under the
// offscreen platform. Mouse input goes through the window, as a user's does.
#define QTEST_QPA_MOUSE_HANDLING

#include "ControlFixture.h"
#include "EventRecorder.h"
#include "ModalCatcher.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Selects the hook that keys() installs in its recorder. The rows carry it as an int, and keys()
// casts it back for the switch.
enum HostAction
{
    NoAction,
    DiscardFive,    // KeyPress: keyascii := 0 for "5"
    OneBecomesNine, // KeyPress: keyascii := "9" for "1"
    CancelKeyDown,  // KeyDown: KeyCode := 0
};

// A host window: a host box before the control, the control, a host box after it, a button
// with a mnemonic, and a close button that does not take part in validation.
struct Host
{
    // Parent of the host's own boxes and buttons, so the raw pointers below die with it. Returning
    // a Host by value keeps them valid, because only the unique_ptr moves and the window stays
    // where it is on the heap.
    std::unique_ptr<QWidget> window;
    QLineEdit *before = nullptr;
    QWidget *control = nullptr;
    QLineEdit *after = nullptr;
    QPushButton *record = nullptr;
    QPushButton *close = nullptr;

    // The name is the object name inside the control, such as "TextYear". An unknown name gives
    // null, which the tests dereference without a check, so a renamed box shows up as a crash.
    QLineEdit *box(const char *name) const
    {
        return control->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
};

// The order of creation matters: Qt's default tab order follows it, so Tab goes from the box
// before, through the control, to the box after. The window is shown but not made active here; a
// test that depends on focus must call activate() first.
Host makeHost()
{
    Host host;
    host.window = std::make_unique<QWidget>();
    host.window->resize(420, 120);
    host.before = new QLineEdit(host.window.get());
    host.before->setGeometry(10, 10, 60, 24);
    host.control = ControlFixture::createNew(host.window.get());
    // The control gets the 180 pixels from x = 80 up to the next box at 260. The click at x = 157
    // in mouseEvents() relies on that strip being free.
    host.control->move(80, 10);
    host.after = new QLineEdit(host.window.get());
    host.after->setGeometry(260, 10, 60, 24);
    host.record = new QPushButton(u"登録(&R)"_qs, host.window.get());
    host.record->setGeometry(10, 60, 90, 30);
    host.close = new QPushButton(u"閉じる"_qs, host.window.get());
    host.close->setGeometry(110, 60, 90, 30);
    // QPushButton has no such property, so this creates a dynamic one that the control can look up
    // by name. The other host widgets don't have it, and a click on them does run the check.
    host.close->setProperty("CausesValidation", false);
    host.window->show();
    return host;
}

} // namespace

class TestDateTextBoxInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys_data();
    void keys();
    void inputMethodDigits();
    void selectOnFocus_data();
    void selectOnFocus();
    void checks_data();
    void checks();
    void wrongYearReportedEachTime();
    void backtabRunsCheck();
    void mouseToValidatingWidget();
    void mouseToWidgetWithoutValidation();
    void mouseToOtherBox();
    void mnemonicRunsCheck();
    void windowDeactivationRunsNoCheck();
    void leavingControlChecksDay();
    void hostMovesRunNoCheck();
    void mouseEvents();

private:
    Host m_host;
    bool activate(Host &host);
};

// When this function fails, Qt Test skips the test functions, so a library that can't be loaded
// gives one error with its reason instead of a failure in every test.
void TestDateTextBoxInput::initTestCase()
{
    QString error;
    QVERIFY2(ControlFixture::factory(&error), qPrintable(error));
}

// Until the window is active, setFocus() only notes which child is to get the focus, and
// QApplication::focusWidget() doesn't report it. Callers therefore verify the result before they
// go on.
bool TestDateTextBoxInput::activate(Host &host)
{
    QApplication::setActiveWindow(host.window.get());
    return QTest::qWaitForWindowActive(host.window.get());
}

void TestDateTextBoxInput::keys_data()
{
    // Each row must stream its values in this order and with exactly these types, which is why the
    // actions are cast to int and the literals are QStrings.
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<int>("yearMode");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("events");

    // For plain text: one press and release per character.
    auto clicks = [](const QString &s) {
        QTestEventList list;
        list.addKeyClicks(s);
        return list;
    };
    // For keys without a character, or with modifiers. A click is a press and a release, so a
    // single entry can yield KeyDown, KeyPress and KeyUp.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTestEventList list;
        list.addKeyClick(k, m);
        return list;
    };
    // Stands for an empty box and also for "leave the clipboard alone", since keys() sets the
    // clipboard only from a string that isn't empty.
    const QString none;

    // A digit raises KeyPress alone, with its character code: "7" is 55. KeyDown and KeyUp stay
    // silent for it.
    QTest::newRow("digit") << u"TextMonth"_qs << 0 << none << clicks(u"7"_qs) << int(NoAction)
                           << none << u"7"_qs << QStringList{u"KeyPress(55)"_qs};
    // A refused character raises no event, so the host never gets the chance to change it into a
    // digit.
    QTest::newRow("letter") << u"TextDay"_qs << 0 << none << clicks(u"a"_qs) << int(NoAction)
                            << none << none << QStringList();
    QTest::newRow("blank, slash, minus, period")
        << u"TextYear"_qs << 0 << none << clicks(u" /-."_qs) << int(NoAction) << none << none
        << QStringList();
    // With Shift, the key arrives as the character it produces, here "!", and is refused as a
    // letter is.
    QTest::newRow("shifted digit")
        << u"TextDay"_qs << 0 << none << key(Qt::Key_Exclam, Qt::ShiftModifier) << int(NoAction)
        << none << none << QStringList();
    QTest::newRow("enter") << u"TextDay"_qs << 0 << u"1"_qs << key(Qt::Key_Return) << int(NoAction)
                           << none << u"1"_qs << QStringList();
    // Backspace is one of the keys that raise all three events. The second argument of KeyDown and
    // KeyUp is the modifier mask: 1 for Shift, 2 for Ctrl, 4 for Alt, 0 for none.
    QTest::newRow("backspace") << u"TextYear"_qs << 0 << u"2001"_qs << key(Qt::Key_Backspace)
                               << int(NoAction) << none << u"200"_qs
                               << QStringList{u"KeyDown(8,0)"_qs, u"KeyPress(8)"_qs,
                                              u"KeyUp(8,0)"_qs};
    QTest::newRow("escape") << u"TextMonth"_qs << 0 << u"12"_qs << key(Qt::Key_Escape)
                            << int(NoAction) << none << u"12"_qs
                            << QStringList{u"KeyDown(27,0)"_qs, u"KeyPress(27)"_qs,
                                           u"KeyUp(27,0)"_qs};

    // A click with Ctrl presses and releases the Ctrl key around it, as a user does.
    QTest::newRow("paste letters")
        << u"TextDay"_qs << 0 << none << key(Qt::Key_V, Qt::ControlModifier) << int(NoAction)
        << u"ab12"_qs << u"ab12"_qs
        << QStringList{u"KeyDown(17,2)"_qs, u"KeyDown(86,2)"_qs, u"KeyPress(22)"_qs,
                       u"KeyUp(86,2)"_qs, u"KeyUp(17,0)"_qs};
    // The press already counts Alt as held (4), the release no longer does (0). There is no
    // KeyPress, because Alt produces no character.
    QTest::newRow("alt alone") << u"TextMonth"_qs << 0 << u"3"_qs << key(Qt::Key_Alt)
                               << int(NoAction) << none << u"3"_qs
                               << QStringList{u"KeyDown(18,4)"_qs, u"KeyUp(18,0)"_qs};
    // Ctrl alone is reported, as the paste row shows, but together with Shift nothing is, not even
    // the modifier keys. The text must stay as well.
    QTest::newRow("ctrl+shift counts as ordinary")
        << u"TextDay"_qs << 0 << u"12"_qs << key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier)
        << int(NoAction) << none << u"12"_qs << QStringList();
    // Traced on "2001": Home goes before the 2, Delete leaves "001", Right steps over the first 0,
    // and 9 makes "0901". Of the four keys only the 9 is reported.
    QTestEventList homeDelete;
    homeDelete.addKeyClick(Qt::Key_Home);
    homeDelete.addKeyClick(Qt::Key_Delete);
    homeDelete.addKeyClick(Qt::Key_Right);
    homeDelete.addKeyClick(Qt::Key_9);
    QTest::newRow("editing keys reach the box only")
        << u"TextYear"_qs << 0 << u"2001"_qs << homeDelete << int(NoAction) << none << u"0901"_qs
        << QStringList{u"KeyPress(57)"_qs};
    // The log keeps the code as it arrived, so 53 appears although the hook then sets it to 0.
    // Only the box shows the effect: "456" becomes "46".
    QTest::newRow("host discards a digit")
        << u"TextDay"_qs << 0 << none << clicks(u"456"_qs) << int(DiscardFive) << none << u"46"_qs
        << QStringList{u"KeyPress(52)"_qs, u"KeyPress(53)"_qs, u"KeyPress(54)"_qs};
    // Again the log has the original 49, while the box receives the "9" that the hook put in its
    // place.
    QTest::newRow("host changes a digit")
        << u"TextDay"_qs << 0 << none << clicks(u"1"_qs) << int(OneBecomesNine) << none << u"9"_qs
        << QStringList{u"KeyPress(49)"_qs};
    // Two rows share this list, once with and once without a hook. Home comes first because at the
    // end of the text there would be nothing after the cursor to delete.
    const QTestEventList ctrlDelete = [] {
        QTestEventList list;
        list.addKeyClick(Qt::Key_Home);
        list.addKeyClick(Qt::Key_Delete, Qt::ControlModifier);
        return list;
    }();
    // Ctrl+Delete removes up to the end of the word, which is the whole of "2001". It raises no
    // KeyPress, and the leading Home isn't logged either.
    QTest::newRow("ctrl+delete") << u"TextYear"_qs << 0 << u"2001"_qs << ctrlDelete << int(NoAction)
                                 << none << QString()
                                 << QStringList{u"KeyDown(17,2)"_qs, u"KeyDown(46,2)"_qs,
                                                u"KeyUp(46,2)"_qs, u"KeyUp(17,0)"_qs};
    // A key code set to 0 keeps the key from the box, so the text survives. The KeyUp events still
    // come, with their own codes.
    QTest::newRow("host cancels the key-down")
        << u"TextYear"_qs << 0 << u"2001"_qs << ctrlDelete << int(CancelKeyDown) << none
        << u"2001"_qs
        << QStringList{u"KeyDown(17,2)"_qs, u"KeyDown(46,2)"_qs, u"KeyUp(46,2)"_qs,
                       u"KeyUp(17,0)"_qs};
    // Mode 1 stops the box at two digits, but the two surplus digits still raise KeyPress: the
    // limit acts after the host has been asked.
    QTest::newRow("two-digit year limit")
        << u"TextYear"_qs << 1 << none << clicks(u"2001"_qs) << int(NoAction) << none << u"20"_qs
        << QStringList{u"KeyPress(50)"_qs, u"KeyPress(48)"_qs, u"KeyPress(48)"_qs,
                       u"KeyPress(49)"_qs};
    // For typing, an unknown mode falls back to four digits: the fifth one is reported but not
    // inserted. The check on leaving treats such a mode differently, see "mode not a member" in
    // checks_data().
    QTest::newRow("year mode not a member limits to 4")
        << u"TextYear"_qs << 5 << none << clicks(u"20011"_qs) << int(NoAction) << none << u"2001"_qs
        << QStringList{u"KeyPress(50)"_qs, u"KeyPress(48)"_qs, u"KeyPress(48)"_qs,
                       u"KeyPress(49)"_qs, u"KeyPress(49)"_qs};
    // Year mode 1 is set here too, to show that its limit doesn't spread to the month box.
    QTest::newRow("month and day never limited")
        << u"TextMonth"_qs << 1 << none << clicks(u"123456"_qs) << int(NoAction) << none
        << u"123456"_qs << QStringList{u"KeyPress(49)"_qs, u"KeyPress(50)"_qs, u"KeyPress(51)"_qs,
                                       u"KeyPress(52)"_qs, u"KeyPress(53)"_qs, u"KeyPress(54)"_qs};
}

void TestDateTextBoxInput::keys()
{
    QFETCH(QString, boxName);
    QFETCH(int, yearMode);
    QFETCH(QString, initial);
    QFETCH(QTestEventList, keys);
    QFETCH(int, action);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(QStringList, events);

    Host host = makeHost();
    QVERIFY(activate(host));
    host.control->setProperty("YearMode", yearMode);
    // Turns the name of the box into that of its property: "TextYear" without its first four
    // letters is "Year", which gives "YearText".
    host.control->setProperty(qPrintable(boxName.mid(4) + u"Text"_qs), initial);
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    QLineEdit *box = host.box(qPrintable(boxName));
    box->setFocus(Qt::OtherFocusReason);
    // Focus may have selected the text. Without these two calls Backspace could remove all of
    // "2001", where the row expects "200".
    box->deselect();
    box->end(false);

    // Connected only after the setup, so that the log holds nothing but what the keys cause.
    EventRecorder recorder(host.control);
    switch (HostAction(action)) {
    case DiscardFive:
        recorder.onKeyPress = [](short &k) {
            if (k == '5')
                k = 0;
        };
        break;
    case OneBecomesNine:
        recorder.onKeyPress = [](short &k) {
            if (k == '1')
                k = '9';
        };
        break;
    case CancelKeyDown:
        // This zeroes the code of each key-down, that of the Ctrl key itself included.
        recorder.onKeyDown = [](short &code, short &) { code = 0; };
        break;
    case NoAction:
        break;
    }
    // Typing must never bring up a message. If one appears, the catcher closes it and the count
    // below fails, where otherwise the test would hang in the box.
    ModalCatcher catcher;
    keys.simulate(box);
    QCOMPARE(box->text(), text);
    // Joined into one string, so that a mismatch prints both logs in full and not just the first
    // entry that differs.
    QCOMPARE(recorder.events.join(u' '), events.join(u' '));
    QCOMPARE(catcher.boxes.size(), 0);
}

// The event goes straight to the box, so this test needs neither an active window nor the focus.
// One commit carries several characters, and each accepted one raises its own KeyPress: 49 for the
// full-width 1, then 50 for the 2.
void TestDateTextBoxInput::inputMethodDigits()
{
    Host host = makeHost();
    QLineEdit *day = host.box("TextDay");
    EventRecorder recorder(host.control);
    QInputMethodEvent commit;
    commit.setCommitString(u"１2あa"_qs);
    QApplication::sendEvent(day, &commit);
    // Full-width digits count as the digits they stand for; kana and letters never enter.
    QCOMPARE(day->text(), u"12"_qs);
    QCOMPARE(recorder.events, (QStringList{u"KeyPress(49)"_qs, u"KeyPress(50)"_qs}));
}

void TestDateTextBoxInput::selectOnFocus_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("afterTyping");
    QTest::newRow("on") << true << u"2001"_qs << u"1999"_qs;
    // Eight digits are expected here. This test sets no YearMode, and the four-digit limit seen in
    // the keys() rows isn't expected to apply.
    QTest::newRow("off") << false << QString() << u"20011999"_qs;
}

void TestDateTextBoxInput::selectOnFocus()
{
    QFETCH(bool, select);
    QFETCH(QString, selected);
    QFETCH(QString, afterTyping);
    Host host = makeHost();
    QVERIFY(activate(host));
    host.control->setProperty("SelTextOnFocus", select);
    host.control->setProperty("YearText", u"2001"_qs);
    // The focus starts outside and arrives by a real Tab, since it is the arrival in the box that
    // triggers the selection. The year box is the control's first stop.
    host.before->setFocus();
    QTest::keyClick(host.before, Qt::Key_Tab);
    QLineEdit *year = host.box("TextYear");
    QCOMPARE(QApplication::focusWidget(), year);
    QCOMPARE(year->selectedText(), selected);
    year->end(select); // keep the selection when there is one, else type at the end
    // Makes sure the whole year is marked, so that the typed digits replace it: "1999", not
    // "20011999".
    if (select)
        year->selectAll();
    QTest::keyClicks(year, u"1999"_qs);
    QCOMPARE(year->text(), afterTyping);
}

void TestDateTextBoxInput::checks_data()
{
    // The "leave" column names the box that gets the focus and from which Tab is pressed. Only
    // that box's check is expected to speak; the other values just supply what it needs.
    QTest::addColumn<int>("yearMode");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("message"); // "title|text", empty when the box passes

    // Compared character for character with what the control shows, including whether the title
    // has a space, so these strings must change together with the control's.
    const QString y4 = u"Input Error|4桁で年号を入力してください。"_qs;
    const QString y2 = u"InputError|2桁で年号を入力してください。"_qs;
    const QString m = u"Pelucan|1から12までの月を入力してください。"_qs;
    const QString d31 = u"InputError|31までの数をを入力してください。"_qs;
    const QString d30 = u"Input Error|30までの数を入力してください。"_qs;
    const QString d28 = u"InputError|うるう年ではありません。28までの数をを入力してください。"_qs;
    const QString d29 = u"InputError|うるう年です。29までの数を入力してください。"_qs;
    const QString pass;
    const QString Y = u"TextYear"_qs, M = u"TextMonth"_qs, D = u"TextDay"_qs;

    // Mode 0 wants exactly four digits: three, none and five are all refused. Five can be tested
    // because the value is set through the property and arrives in full.
    QTest::newRow("year 200") << 0 << u"200"_qs << u""_qs << u""_qs << Y << y4;
    QTest::newRow("year empty") << 0 << u""_qs << u""_qs << u""_qs << Y << y4;
    QTest::newRow("year 20011") << 0 << u"20011"_qs << u""_qs << u""_qs << Y << y4;
    QTest::newRow("year 2001") << 0 << u"2001"_qs << u""_qs << u""_qs << Y << pass;
    QTest::newRow("two-digit mode, 2001") << 1 << u"2001"_qs << u""_qs << u""_qs << Y << y2;
    QTest::newRow("two-digit mode, 01") << 1 << u"01"_qs << u""_qs << u""_qs << Y << pass;
    // A mode outside the known ones has no length check on leaving, so even a single digit passes.
    QTest::newRow("mode not a member") << 7 << u"1"_qs << u""_qs << u""_qs << Y << pass;
    // The month is compared as a number from 1 to 12, so "07" passes. An empty month is refused,
    // unlike an empty day.
    QTest::newRow("month 13") << 0 << u""_qs << u"13"_qs << u""_qs << M << m;
    QTest::newRow("month 0") << 0 << u""_qs << u"0"_qs << u""_qs << M << m;
    QTest::newRow("month empty") << 0 << u""_qs << u""_qs << u""_qs << M << m;
    QTest::newRow("month 12") << 0 << u""_qs << u"12"_qs << u""_qs << M << pass;
    QTest::newRow("month 07") << 0 << u""_qs << u"07"_qs << u""_qs << M << pass;
    // The month decides the limit: 31 days in January and December, 30 in April and November.
    QTest::newRow("day 32 of month 1") << 0 << u"2001"_qs << u"1"_qs << u"32"_qs << D << d31;
    QTest::newRow("day 31 of month 12") << 0 << u"2001"_qs << u"12"_qs << u"31"_qs << D << pass;
    QTest::newRow("day 31 of month 4") << 0 << u"2001"_qs << u"4"_qs << u"31"_qs << D << d30;
    QTest::newRow("day 30 of month 11") << 0 << u"2001"_qs << u"11"_qs << u"30"_qs << D << pass;
    // Mended: "04" is checked as 4, not let through to become 1 May in the host.
    QTest::newRow("day 31 of month 04") << 0 << u"2001"_qs << u"04"_qs << u"31"_qs << D << d30;
    // The full leap-year rule applies: 1900 is divisible by 100 but not by 400 and has 28 days,
    // while 2000 and 2004 have 29.
    QTest::newRow("29 Feb 2001") << 0 << u"2001"_qs << u"2"_qs << u"29"_qs << D << d28;
    QTest::newRow("29 Feb 1900") << 0 << u"1900"_qs << u"2"_qs << u"29"_qs << D << d28;
    QTest::newRow("29 Feb 2000") << 0 << u"2000"_qs << u"2"_qs << u"29"_qs << D << pass;
    QTest::newRow("29 Feb 2004") << 0 << u"2004"_qs << u"2"_qs << u"29"_qs << D << pass;
    QTest::newRow("28 Feb 2001") << 0 << u"2001"_qs << u"2"_qs << u"28"_qs << D << pass;
    // Mended: a leap February ends at 29.
    QTest::newRow("30 Feb 2004") << 0 << u"2004"_qs << u"2"_qs << u"30"_qs << D << d29;
    QTest::newRow("30 Feb 2000") << 0 << u"2000"_qs << u"02"_qs << u"30"_qs << D << d29;
    // In two-digit mode "00" counts as a leap year, unlike 1900 above; "01" doesn't.
    QTest::newRow("29 Feb, year 04") << 1 << u"04"_qs << u"2"_qs << u"29"_qs << D << pass;
    QTest::newRow("29 Feb, year 00") << 1 << u"00"_qs << u"2"_qs << u"29"_qs << D << pass;
    QTest::newRow("29 Feb, year 01") << 1 << u"01"_qs << u"2"_qs << u"29"_qs << D << d28;
    // An empty day is allowed even when month and year are known.
    QTest::newRow("day empty") << 0 << u"2001"_qs << u"4"_qs << u""_qs << D << pass;
    // Mended: day 0 would become the last day of the month before.
    QTest::newRow("day 0 of month 4") << 0 << u"2001"_qs << u"4"_qs << u"0"_qs << D
                                      << u"InputError|1から30までの数を入力してください。"_qs;
    // Without a usable month there is no limit to compare with, so 45 passes for now.
    // leavingControlChecksDay() covers the case where the month is filled in later.
    QTest::newRow("day 45, no month yet") << 0 << u"2001"_qs << u""_qs << u"45"_qs << D << pass;
    // Month 13 gives no limit either, and leaving from the day box doesn't report the wrong month.
    QTest::newRow("day 40, month 13") << 0 << u"2001"_qs << u"13"_qs << u"40"_qs << D << pass;
}

void TestDateTextBoxInput::checks()
{
    QFETCH(int, yearMode);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, leave);
    QFETCH(QString, message);

    Host host = makeHost();
    QVERIFY(activate(host));
    host.control->setProperty("YearMode", yearMode);
    host.control->setProperty("YearText", year);
    host.control->setProperty("MonthText", month);
    host.control->setProperty("DayText", day);
    QLineEdit *from = host.box(qPrintable(leave));
    from->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), from);

    // Must exist before the key click: a message box is modal, and keyClick() returns only once
    // something has closed it.
    ModalCatcher catcher;
    QTest::keyClick(from, Qt::Key_Tab);
    if (message.isEmpty()) {
        QCOMPARE(catcher.summary(), QStringList());
        // Only that the box was left matters here; where the focus lands depends on the row.
        QVERIFY(QApplication::focusWidget() != from);
    } else {
        QCOMPARE(catcher.summary(), QStringList{message});
        QCOMPARE(catcher.boxes.first().icon, int(QMessageBox::NoIcon));
        QCOMPARE(catcher.boxes.first().buttons, int(QMessageBox::Ok));
        // Polled, since the focus may come back only after further events have run. The wrong text
        // must still be in the box, so that the user can correct it.
        QTRY_COMPARE(QApplication::focusWidget(), from);
        QCOMPARE(from->text(), leave == u"TextYear" ? year : leave == u"TextMonth" ? month : day);
    }
}

void TestDateTextBoxInput::wrongYearReportedEachTime()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *year = host.box("TextYear");
    year->setFocus();
    QTest::keyClicks(year, u"200"_qs);
    ModalCatcher catcher;
    QTest::keyClick(year, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), year);
    QTest::keyClick(year, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), year);
    QCOMPARE(catcher.boxes.size(), 2);
    // The 1 has to join the "200" still in the box to make 2001. If the old text were replaced,
    // the year would be wrong again and a third message would appear.
    QTest::keyClick(year, Qt::Key_1);
    QTest::keyClick(year, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.box("TextMonth"));
    QCOMPARE(catcher.boxes.size(), 2);
}

// Leaving backwards is checked like leaving forwards. Once the month is corrected from 13 to 12,
// the same key reaches the year box and the count stays at one.
void TestDateTextBoxInput::backtabRunsCheck()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *month = host.box("TextMonth");
    host.control->setProperty("MonthText", u"13"_qs);
    month->setFocus();
    ModalCatcher catcher;
    QTest::keyClick(month, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(catcher.summary(), QStringList{u"Pelucan|1から12までの月を入力してください。"_qs});
    QTRY_COMPARE(QApplication::focusWidget(), month);
    host.control->setProperty("MonthText", u"12"_qs);
    QTest::keyClick(month, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), host.box("TextYear"));
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestDateTextBoxInput::mouseToValidatingWidget()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *month = host.box("TextMonth");
    host.control->setProperty("MonthText", u"0"_qs);
    month->setFocus();
    ModalCatcher catcher;
    // The clicked box doesn't carry CausesValidation, so the click counts as leaving the month and
    // the check for "0" runs first.
    QTest::mouseClick(host.after, Qt::LeftButton);
    QCOMPARE(catcher.boxes.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), month);
    QVERIFY(!host.after->hasFocus());
    host.control->setProperty("MonthText", u"1"_qs);
    QTest::mouseClick(host.after, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), host.after);
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestDateTextBoxInput::mouseToWidgetWithoutValidation()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *month = host.box("TextMonth");
    host.control->setProperty("MonthText", u"99"_qs);
    month->setFocus();
    // Shows that the button really works while the month still says 99: the click must arrive, not
    // merely stay free of a message.
    QSignalSpy clicked(host.close, &QPushButton::clicked);
    ModalCatcher catcher;
    QTest::mouseClick(host.close, Qt::LeftButton);
    QCOMPARE(catcher.boxes.size(), 0);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(QApplication::focusWidget(), host.close);
}

void TestDateTextBoxInput::mouseToOtherBox()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *year = host.box("TextYear");
    host.control->setProperty("YearText", u"99"_qs);
    year->setFocus();
    EventRecorder recorder(host.control);
    ModalCatcher catcher;
    // Going from box to box inside the control also runs the check of the box being left, here
    // "99" where four digits are wanted.
    QTest::mouseClick(host.box("TextDay"), Qt::LeftButton);
    QCOMPARE(catcher.summary(), QStringList{u"Input Error|4桁で年号を入力してください。"_qs});
    QTRY_COMPARE(QApplication::focusWidget(), year);
    // The refused click never reached the day box.
    QVERIFY(!recorder.events.contains(u"Click"_qs));
}

void TestDateTextBoxInput::mnemonicRunsCheck()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *year = host.box("TextYear");
    host.control->setProperty("YearText", u"200"_qs);
    year->setFocus();
    QSignalSpy clicked(host.record, &QPushButton::clicked);
    ModalCatcher catcher;
    // Alt+R reaches the button as a shortcut, without Tab or mouse. The year must be checked
    // first, and a wrong one must hold back the button's click.
    QTest::keyClick(year, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(catcher.boxes.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), year);
    QTest::qWait(50);
    QCOMPARE(clicked.size(), 0);
    host.control->setProperty("YearText", u"2001"_qs);
    QTest::keyClick(year, Qt::Key_R, Qt::AltModifier);
    // A button shows itself pressed for a moment on a shortcut and emits clicked later from a
    // timer, so the count is polled.
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestDateTextBoxInput::windowDeactivationRunsNoCheck()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *year = host.box("TextYear");
    host.control->setProperty("YearText", u"1"_qs);
    year->setFocus();
    ModalCatcher catcher;
    QWidget other;
    other.resize(100, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Proves that the year box did lose the focus; otherwise the missing message would say
    // nothing.
    QVERIFY(!year->hasFocus());
    QVERIFY(activate(host));
    QTRY_COMPARE(QApplication::focusWidget(), year);
    QCOMPARE(catcher.boxes.size(), 0);
    // The year is still checked when the user leaves it.
    QTest::keyClick(year, Qt::Key_Tab);
    // One message in all: switching windows added none, and it didn't use up the check either.
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestDateTextBoxInput::leavingControlChecksDay()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *month = host.box("TextMonth");
    QLineEdit *day = host.box("TextDay");
    host.control->setProperty("YearText", u"2001"_qs);
    // Day typed while the month was still empty passes its own check ...
    day->setFocus();
    QTest::keyClicks(day, u"31"_qs);
    ModalCatcher catcher;
    QTest::keyClick(day, Qt::Key_Tab);
    // With "31" and no month the day passes, so Tab leaves the control, whose last stop is the day
    // box.
    QCOMPARE(QApplication::focusWidget(), host.after);
    // ... then the month turns to 4, and the focus leaves the control from the month box.
    month->setFocus();
    QTest::keyClick(month, Qt::Key_4);
    QTest::mouseClick(host.after, Qt::LeftButton);
    // Month 4 is valid in itself. The message comes from the second check of the day, made because
    // the focus leaves the control as a whole.
    QCOMPARE(catcher.summary(), QStringList{u"Input Error|30までの数を入力してください。"_qs});
    // The focus goes to the day, whose value no longer fits, and not back to the month box it came
    // from. The "31" is marked, ready to be typed over.
    QTRY_COMPARE(QApplication::focusWidget(), day);
    QCOMPARE(day->selectedText(), u"31"_qs);
    // Moving within the control is not leaving it: no day check from the month box.
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), host.box("TextYear"));
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestDateTextBoxInput::hostMovesRunNoCheck()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    QLineEdit *year = host.box("TextYear");
    host.control->setProperty("YearText", u"1"_qs);
    year->setFocus();
    ModalCatcher catcher;
    // The host moves the focus itself, then disables the control while a box holds it.
    host.after->setFocus();
    year->setFocus();
    // Disabling takes the focus away from the year box without any action by the user, so it must
    // not count as leaving it.
    host.control->setProperty("Enabled", false);
    QVERIFY(!year->hasFocus());
    // Leaves time for a delayed check to show its message and for the catcher, which looks every
    // 10 ms, to record it.
    QTest::qWait(30);
    QCOMPARE(catcher.boxes.size(), 0);
}

void TestDateTextBoxInput::mouseEvents()
{
    Host host = makeHost();
    QVERIFY(activate(host));
    // Dates that pass every check, so that clicking from box to box shows no message.
    host.control->setProperty("DateValue", u"2001/1/1"_qs);
    host.before->setFocus();
    ModalCatcher catcher;
    EventRecorder recorder(host.control);
    // Positions arrive in twips relative to the clicked box, 15 to a pixel here: (4, 6) becomes
    // (60, 90). The first two arguments are the left button (1) and Shift (1). Click follows the
    // release.
    QTest::mouseClick(host.box("TextMonth"), Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 6));
    QCOMPARE(recorder.events,
             (QStringList{u"MouseDown(1,1,60,90)"_qs, u"MouseUp(1,1,60,90)"_qs, u"Click"_qs}));
    recorder.clear();
    // The labels between the boxes are silent: a click on one must not show up as a click on the
    // control.
    QTest::mouseClick(host.control->findChild<QLabel *>(u"LabelM"_qs), Qt::LeftButton);
    QCOMPARE(recorder.events, QStringList());
    // The surface to the right of "日" (which ends at 2308 twips).
    QTest::mouseClick(host.control, Qt::RightButton, Qt::NoModifier, QPoint(157, 2));
    // On the bare surface the position is relative to the control: 157 * 15 = 2355 and 2 * 15 =
    // 30. The right button is 2, and it raises Click as well.
    QCOMPARE(recorder.events,
             (QStringList{u"MouseDown(2,0,2355,30)"_qs, u"MouseUp(2,0,2355,30)"_qs, u"Click"_qs}));
    recorder.clear();
    QTest::mouseDClick(host.box("TextDay"), Qt::LeftButton);
    // Only DblClick is counted, as a double click brings other mouse events with it.
    QCOMPARE(recorder.events.count(u"DblClick"_qs), 1);
    QTest::mouseMove(host.box("TextYear"), QPoint(3, 3));
    QTRY_VERIFY(recorder.moves > 0);
    QCOMPARE(catcher.boxes.size(), 0);
}

QTEST_MAIN(TestDateTextBoxInput)
#include "tst_datetextbox_input.moc"
