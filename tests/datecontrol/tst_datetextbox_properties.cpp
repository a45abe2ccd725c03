// The control's surface as a host sees it: properties, notifications, dispatch identifiers,
// DateValue, stored settings and layout. The plugin is loaded by its path, the control created
// by class name and reached through property names and invokable methods only.
#include "ControlFixture.h"
#include "EventRecorder.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QPluginLoader>
#include <QtTest>

#include <memory>

namespace {

// The plugin's class has no header here, so the method is called by name through the meta-object.
// The call must be direct, since a queued call cannot hand back a return value. If the call does
// not go through, the map stays empty and the size check in storedKeysInOrder fails.
QVariantMap writeProperties(QWidget *control)
{
    QVariantMap bag;
    QMetaObject::invokeMethod(control, "writeProperties", Qt::DirectConnection,
                              Q_RETURN_ARG(QVariantMap, bag));
    return bag;
}

// Counterpart of writeProperties: hands a stored bag to the control. The call is direct, so the
// settings are in place by the time this returns and the caller can read properties at once.
void readProperties(QWidget *control, const QVariantMap &bag)
{
    QMetaObject::invokeMethod(control, "readProperties", Qt::DirectConnection,
                              Q_ARG(QVariantMap, bag));
}

// Finds a text box by its object name, TextYear, TextMonth or TextDay. The result is null when no
// such child exists. partsAndTabOrder checks the three pointers, while the other tests use them
// without a check, so renaming a box in the control breaks them all.
QLineEdit *box(QWidget *control, const char *name)
{
    return control->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// The font is stored as a nested map, not as a QFont, so the bag holds plain values throughout.
QVariantMap noteScreenFont()
{
    return {{QStringLiteral("Name"), QStringLiteral("ＭＳ Ｐゴシック")},
            {QStringLiteral("Size"), 9},
            {QStringLiteral("Weight"), 400},
            {QStringLiteral("Italic"), false},
            {QStringLiteral("Underline"), false},
            {QStringLiteral("Strikethrough"), false},
            {QStringLiteral("Charset"), 128}};
}

// The note entry screen's stored settings for its two controls.
QVariantMap noteScreenBag()
{
    // Holds the same sixteen keys that storedKeysInOrder expects. The colours are written as
    // unsigned literals because 0x8000000F does not fit a signed int. loadSettings_data copies
    // this bag and changes single entries, so a row that does not mention a key relies on the
    // value given here.
    return {{QStringLiteral("Font"), noteScreenFont()},
            {QStringLiteral("IMEMode"), 0},
            {QStringLiteral("BackColor"), 0x8000000Fu},
            {QStringLiteral("ForeColor"), 0x80000012u},
            {QStringLiteral("TextForeColor"), 0x80000008u},
            {QStringLiteral("TextBackColor"), 0x80000005u},
            {QStringLiteral("SelTextOnFocus"), true},
            {QStringLiteral("YearMode"), 0},
            {QStringLiteral("Locked"), false},
            {QStringLiteral("MoveFocus"), true},
            {QStringLiteral("ExitFocusOnFull"), false},
            {QStringLiteral("YearText"), QString()},
            {QStringLiteral("MonthText"), QString()},
            {QStringLiteral("DayText"), QString()},
            {QStringLiteral("Enabled"), true},
            {QStringLiteral("DateValue"), QString()}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first. A slot
// ending in _data supplies the rows for the slot of the same name, which then runs once per row.
// The tests make their own controls, so none depends on what an earlier one left behind. Because
// the class is declared in a .cpp file, its moc output has to be included at the end.
class TestDateTextBoxProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsOnlyItsClass();
    void partsAndTabOrder();
    void newControlValues();
    void beforeSettingsValues();
    void dispatchIdentifiers_data();
    void dispatchIdentifiers();
    void enumerationNames();
    void writeNotifiesOwnName_data();
    void writeNotifiesOwnName();
    void readOnlyProperties();
    void dateValue_data();
    void dateValue();
    void dateValueIgnoresTyping();
    void twoDigitYearKeepsWrittenYear();
    void textPropertiesTakeAnyText();
    void boxColours();
    void fontChangesFaceOnly();
    void enabledAndLocked();
    void imeModeHints_data();
    void imeModeHints();
    void storedKeysInOrder();
    void loadSettings_data();
    void loadSettings();
    void saveLoadRoundTrip();
    void layout_data();
    void layout();

private:
    // Owns the control of the current test or row. It is kept in a member, so a check that returns
    // early does not leak the control. The next reset() deletes it, after the new control has
    // already been created.
    std::unique_ptr<QWidget> m_control;
};

// If a check fails here, Qt Test skips the remaining tests, so a plugin that cannot be loaded is
// reported once and not by each test.
void TestDateTextBoxProperties::initTestCase()
{
    QString error;
    QVERIFY2(ControlFixture::factory(&error), qPrintable(error));
    // The loader can read the metadata without creating the plugin's object. Qt wraps the plugin's
    // own JSON in an outer object, under the key MetaData.
    const QJsonObject meta = QPluginLoader(ControlFixture::pluginPath()).metaData();
    const QJsonObject own = meta.value(QLatin1StringView("MetaData")).toObject();
    QCOMPARE(own.value(QLatin1StringView("classNames")).toArray().first().toString(),
             QStringLiteral("Pelucan.DateTextBox"));
    QCOMPARE(own.value(QLatin1StringView("description")).toString(), QStringLiteral("日付け入力"));
    QCOMPARE(own.value(QLatin1StringView("version")).toString(), QStringLiteral("1.0.0.1"));
}

// The class name is matched without regard to case, while an unknown or an empty name yields a
// null pointer and no control.
void TestDateTextBoxProperties::createsOnlyItsClass()
{
    std::unique_ptr<QWidget> control(ControlFixture::create());
    QVERIFY(control);
    std::unique_ptr<QWidget> sameCase(ControlFixture::create(nullptr, u"pelucan.datetextbox"_qs));
    QVERIFY(sameCase);
    QCOMPARE(ControlFixture::create(nullptr, u"Pelucan.Other"_qs), nullptr);
    QCOMPARE(ControlFixture::create(nullptr, QString()), nullptr);
}

// Checks the parts by object name, then the order in which Tab reaches them.
void TestDateTextBoxProperties::partsAndTabOrder()
{
    m_control.reset(ControlFixture::createNew());
    QLineEdit *year = box(m_control.get(), "TextYear");
    QLineEdit *month = box(m_control.get(), "TextMonth");
    QLineEdit *day = box(m_control.get(), "TextDay");
    QVERIFY(year && month && day);
    // The mask drops the vertical part of the alignment, so a box may also be centred vertically
    // without failing the comparison.
    for (QLineEdit *b : {year, month, day})
        QCOMPARE(b->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QStringList units{u"年"_qs, u"月"_qs, u"日"_qs};
    // Runs parallel to units: the label at index i must show the text at index i.
    const char *labels[] = {"LabelY", "LabelM", "LabelD"};
    for (int i = 0; i < 3; ++i) {
        auto *label = m_control->findChild<QLabel *>(QString::fromLatin1(labels[i]));
        QVERIFY(label);
        QCOMPARE(label->text(), units[i]);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QVERIFY(label->alignment() & Qt::AlignHCenter);
    }
    // With the year box as focus proxy, giving focus to the control as a whole puts the cursor
    // into the year.
    QCOMPARE(m_control->focusProxy(), year);
    // The focus chain visits the boxes in order, labels skipped.
    QWidget *w = year->nextInFocusChain();
    // The focus chain is a ring holding every widget of the window, including those that take no
    // focus, so the labels must be stepped over. The loop ends because the ring leads back to the
    // year box at the latest.
    while (w->focusPolicy() == Qt::NoFocus)
        w = w->nextInFocusChain();
    QCOMPARE(w, month);
    w = month->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus)
        w = w->nextInFocusChain();
    QCOMPARE(w, day);
}

// createNew() gives a control with its starting values set, unlike create(), whose values
// beforeSettingsValues checks.
void TestDateTextBoxProperties::newControlValues()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    QCOMPARE(c->property("IMEMode").toInt(), 0);
    QCOMPARE(c->property("Enabled").toBool(), true);
    QCOMPARE(c->property("BackColor").toUInt(), 0x8000000Fu);
    QCOMPARE(c->property("ForeColor").toUInt(), 0x80000012u);
    QCOMPARE(c->property("TextForeColor").toUInt(), 0x80000008u);
    QCOMPARE(c->property("TextBackColor").toUInt(), 0x80000005u);
    QCOMPARE(c->property("SelTextOnFocus").toBool(), true);
    QCOMPARE(c->property("YearMode").toInt(), 0);
    QCOMPARE(c->property("Locked").toBool(), false);
    QCOMPARE(c->property("MoveFocus").toBool(), true);
    QCOMPARE(c->property("ExitFocusOnFull").toBool(), false);
    QCOMPARE(c->property("DateValue").toString(), QString());
    QCOMPARE(c->property("Font").value<QFont>().family(), QApplication::font().family());
    // The default size is given in twips, fifteen to the pixel: 2400 / 15 is 160 wide, and 500 /
    // 15 is 33.3, rounded to 33 high.
    QCOMPARE(c->size(), QSize(2400 / 15, qRound(500 / 15.0)));
    // A new control has no year length limit yet: five digits typed stay five.
    QLineEdit *year = box(c, "TextYear");
    // Typing is used and not setText, since a length limit on a line edit acts on typed input.
    // YearMode already reads 0 here, yet no limit applies.
    QTest::keyClicks(year, u"20011"_qs);
    QCOMPARE(year->text(), u"20011"_qs);
}

void TestDateTextBoxProperties::beforeSettingsValues()
{
    // Before initProperties or readProperties: flags false, numbers 0, texts empty.
    m_control.reset(ControlFixture::create());
    QWidget *c = m_control.get();
    // Enabled, SelTextOnFocus and MoveFocus are true in a new control, so their true comes from
    // the initialising step and not from construction. The flag's name is passed as the message to
    // show which one failed.
    for (const char *flag : {"Enabled", "SelTextOnFocus", "Locked", "MoveFocus", "ExitFocusOnFull"})
        QVERIFY2(!c->property(flag).toBool(), flag);
    QCOMPARE(c->property("IMEMode").toInt(), 0);
    QCOMPARE(c->property("YearMode").toInt(), 0);
    QCOMPARE(c->property("DateValue").toString(), QString());
    // The flag is the stored value only: the boxes themselves are usable as created.
    QVERIFY(box(c, "TextYear")->isEnabled());
}

// Property identifiers run downwards without a gap from 0x68030011 for IMEMode to 0x68030000 for
// IsEmpty. The last three rows are events with small numbers. Hosts may hold these numbers, so a
// new property must not shift the existing ones.
void TestDateTextBoxProperties::dispatchIdentifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    const std::pair<const char *, int> table[] = {
        {"IMEMode", 0x68030011},
        {"Enabled", 0x68030010},
        {"BackColor", 0x6803000F},
        {"ForeColor", 0x6803000E},
        {"Font", 0x6803000D},
        {"TextForeColor", 0x6803000C},
        {"TextBackColor", 0x6803000B},
        {"SelTextOnFocus", 0x6803000A},
        {"YearMode", 0x68030009},
        {"Locked", 0x68030008},
        {"IsValidate", 0x68030007},
        {"MoveFocus", 0x68030006},
        {"ExitFocusOnFull", 0x68030005},
        {"DateValue", 0x68030004},
        {"YearText", 0x68030003},
        {"MonthText", 0x68030002},
        {"DayText", 0x68030001},
        {"IsEmpty", 0x68030000},
        {"Click", 1},
        {"KeyPress", 4},
        {"MouseUp", 9},
    };
    for (const auto &[name, id] : table)
        QTest::newRow(name) << QString::fromLatin1(name) << id;
}

// Checks the mapping in both directions, number to name and name to number.
void TestDateTextBoxProperties::dispatchIdentifiers()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    m_control.reset(ControlFixture::createNew());
    QString gotName;
    // No row uses -1, so a call that does not go through cannot pass for a correct answer.
    int gotId = -1;
    int lowerId = -1;
    QMetaObject::invokeMethod(m_control.get(), "dispatchName", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, gotName), Q_ARG(int, id));
    QMetaObject::invokeMethod(m_control.get(), "dispatchId", Qt::DirectConnection,
                              Q_RETURN_ARG(int, gotId), Q_ARG(QString, name));
    // Looking up an identifier ignores case, so "yearmode" must give the same number as
    // "YearMode".
    QMetaObject::invokeMethod(m_control.get(), "dispatchId", Qt::DirectConnection,
                              Q_RETURN_ARG(int, lowerId), Q_ARG(QString, name.toLower()));
    QCOMPARE(gotName, name);
    QCOMPARE(gotId, id);
    QCOMPARE(lowerId, id);
    // The highest event number in the table is 9 and the lowest property number is 0x68030000, so
    // this condition leaves out the events. Unlike dispatchId, indexOfProperty matches case
    // exactly.
    if (id > 9) // every property of the interface exists under its own name
        QVERIFY(m_control->metaObject()->indexOfProperty(qPrintable(name)) >= 0);
}

// The enumerations are published as class info strings of the form number=name, joined by
// semicolons, so a host can list the choices without a header.
void TestDateTextBoxProperties::enumerationNames()
{
    const QMetaObject *mo = ControlFixture::create()->metaObject();
    // A name that is not there gives index -1 and from it an empty string, so the comparison fails
    // with a readable message. The strings are UTF-8 because the choice names are Japanese.
    auto info = [mo](const char *name) {
        return QString::fromUtf8(mo->classInfo(mo->indexOfClassInfo(name)).value());
    };
    QCOMPARE(info("IMEModeConst"), u"0=なし;1=オン;2=オフ;3=オフ固定;4=全角ひらがな;"
                                   u"5=全角カタカナ;6=半角カタカナ;7=全角英数;8=半角英数"_qs);
    QCOMPARE(info("YearModeConst"), u"0=YYYY_4桁;1=YY_2桁"_qs);
    QCOMPARE(info("ClassName"), u"Pelucan.DateTextBox"_qs);
}

// The settings rows write a value other than the one newControlValues expects, so each such write
// is a real change. The QVariant type matters too: writeNotifiesOwnName picks its comparison by
// it, hence the u suffix on colours. DateValue has no row, as writing it notifies four names;
// dateValue covers that.
void TestDateTextBoxProperties::writeNotifiesOwnName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("IMEMode") << u"IMEMode"_qs << QVariant(3);
    QTest::newRow("Enabled") << u"Enabled"_qs << QVariant(false);
    QTest::newRow("BackColor") << u"BackColor"_qs << QVariant(0x00FF0000u);
    QTest::newRow("ForeColor") << u"ForeColor"_qs << QVariant(0x0000FF00u);
    QTest::newRow("Font") << u"Font"_qs << QVariant(QFont(u"Noto Sans CJK JP"_qs, 14));
    QTest::newRow("TextForeColor") << u"TextForeColor"_qs << QVariant(0x000000FFu);
    QTest::newRow("TextBackColor") << u"TextBackColor"_qs << QVariant(0x00C0FFFFu);
    QTest::newRow("SelTextOnFocus") << u"SelTextOnFocus"_qs << QVariant(false);
    QTest::newRow("YearMode") << u"YearMode"_qs << QVariant(1);
    QTest::newRow("Locked") << u"Locked"_qs << QVariant(true);
    QTest::newRow("MoveFocus") << u"MoveFocus"_qs << QVariant(false);
    QTest::newRow("ExitFocusOnFull") << u"ExitFocusOnFull"_qs << QVariant(true);
    QTest::newRow("YearText") << u"YearText"_qs << QVariant(u"1999"_qs);
    QTest::newRow("MonthText") << u"MonthText"_qs << QVariant(u"12"_qs);
    QTest::newRow("DayText") << u"DayText"_qs << QVariant(u"31"_qs);
}

void TestDateTextBoxProperties::writeNotifiesOwnName()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    m_control.reset(ControlFixture::createNew());
    // The recorder is attached after the control is set up, so notifications from the setup are
    // not counted.
    EventRecorder recorder(m_control.get());
    QVERIFY(recorder.connected);
    QVERIFY(m_control->setProperty(qPrintable(name), value));
    // The list must hold exactly one entry: a second notification, or one under another name,
    // fails the test.
    QCOMPARE(recorder.changes, QStringList{name});
    const QVariant read = m_control->property(qPrintable(name));
    // The font is checked by its point size alone, because the family that comes back can depend
    // on the fonts installed. Booleans have no branch of their own and are compared as the texts
    // "true" and "false".
    if (name == u"Font")
        QCOMPARE(read.value<QFont>().pointSize(), 14);
    else if (value.typeId() == QMetaType::UInt)
        QCOMPARE(read.toUInt(), value.toUInt());
    else if (value.typeId() == QMetaType::Int)
        QCOMPARE(read.toInt(), value.toInt());
    else
        QCOMPARE(read.toString(), value.toString());
}

// The two properties keep fixed answers whatever the boxes hold: with the full date 2001/3/5 set,
// IsValidate still reads false and IsEmpty still reads true. Code that reads them must not take
// them for a check of the current date.
void TestDateTextBoxProperties::readOnlyProperties()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    box(c, "TextYear")->setText(u"2001"_qs);
    c->setProperty("DateValue", u"2001/3/5"_qs);
    QCOMPARE(c->property("IsValidate").toBool(), false);
    QCOMPARE(c->property("IsEmpty").toBool(), true);
    // setProperty returns false for a declared property that cannot be written. The values offered
    // are the opposite of the current ones, so a write that got through would be a real change.
    QVERIFY(!c->setProperty("IsEmpty", false));
    QVERIFY(!c->setProperty("IsValidate", true));
    QCOMPARE(c->property("IsEmpty").toBool(), true);
}

// DateValue keeps the text exactly as written, while the boxes get the parsed numbers without
// leading zeros: "2001/03/05" is read back unchanged but fills 2001, 3 and 5. A two-digit year is
// widened in the box only, so "01/3/5" shows 2001 and still reads back as "01/3/5".
void TestDateTextBoxProperties::dateValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dateValue");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("changes");
    // The order counts: the three box texts are notified first and DateValue last, so a host
    // reacting to DateValue finds the boxes already filled.
    const QStringList all{u"YearText"_qs, u"MonthText"_qs, u"DayText"_qs, u"DateValue"_qs};
    // The boxes as dateValue() sets them up with 1999/12/31. A rejected text must leave exactly
    // this state.
    const QStringList before{u"1999"_qs, u"12"_qs, u"31"_qs};
    QTest::newRow("padded") << u"2001/03/05"_qs << u"2001/03/05"_qs
                            << QStringList{u"2001"_qs, u"3"_qs, u"5"_qs} << all;
    QTest::newRow("unpadded") << u"2001/3/5"_qs << u"2001/3/5"_qs
                              << QStringList{u"2001"_qs, u"3"_qs, u"5"_qs} << all;
    QTest::newRow("dashes") << u"2004-02-29"_qs << u"2004-02-29"_qs
                            << QStringList{u"2004"_qs, u"2"_qs, u"29"_qs} << all;
    QTest::newRow("kanji") << u"2001年12月1日"_qs << u"2001年12月1日"_qs
                           << QStringList{u"2001"_qs, u"12"_qs, u"1"_qs} << all;
    QTest::newRow("two-digit year")
        << u"01/3/5"_qs << u"01/3/5"_qs << QStringList{u"2001"_qs, u"3"_qs, u"5"_qs} << all;
    // Empty text is accepted, not rejected: it clears the three boxes and notifies all four names.
    QTest::newRow("empty") << QString() << QString() << QStringList{QString(), QString(), QString()}
                           << all;
    // Not dates: nothing changes, nothing is notified.
    QTest::newRow("30 February") << u"2001/02/30"_qs << u"1999/12/31"_qs << before << QStringList();
    QTest::newRow("29 February 1900")
        << u"1900/02/29"_qs << u"1999/12/31"_qs << before << QStringList();
    QTest::newRow("month 13") << u"2001/13/01"_qs << u"1999/12/31"_qs << before << QStringList();
    QTest::newRow("words") << u"today"_qs << u"1999/12/31"_qs << before << QStringList();
    QTest::newRow("two parts") << u"2001/03"_qs << u"1999/12/31"_qs << before << QStringList();
    QTest::newRow("mixed separators")
        << u"2001/03-05"_qs << u"1999/12/31"_qs << before << QStringList();
}

void TestDateTextBoxProperties::dateValue()
{
    QFETCH(QString, text);
    QFETCH(QString, dateValue);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, changes);
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    // Gives every row a date to replace or to keep. It is written before the recorder is attached,
    // so its own four notifications stay out of the list.
    c->setProperty("DateValue", u"1999/12/31"_qs);
    EventRecorder recorder(c);
    c->setProperty("DateValue", text);
    QCOMPARE(c->property("DateValue").toString(), dateValue);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE((QStringList{c->property("YearText").toString(), c->property("MonthText").toString(),
                          c->property("DayText").toString()}),
             boxes);
    QCOMPARE(recorder.changes, changes);
}

// The link runs one way: writing DateValue fills the boxes, but neither typing nor writing the
// text properties changes DateValue. Afterwards the boxes show 2002, 4 and 1 while DateValue still
// reads 2001/03/05.
void TestDateTextBoxProperties::dateValueIgnoresTyping()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    c->setProperty("DateValue", u"2001/03/05"_qs);
    QLineEdit *year = box(c, "TextYear");
    // Selecting the old year makes the typed digits replace it; otherwise 2002 would be added to
    // the 2001 already there.
    year->selectAll();
    QTest::keyClicks(year, u"2002"_qs);
    c->setProperty("MonthText", u"4"_qs);
    c->setProperty("DayText", u"1"_qs);
    QCOMPARE(c->property("DateValue").toString(), u"2001/03/05"_qs);
    QCOMPARE(c->property("YearText").toString(), u"2002"_qs);
    QCOMPARE(c->property("MonthText").toString(), u"4"_qs);
    QCOMPARE(c->property("DayText").toString(), u"1"_qs);
}

// YearMode 1 limits typed years to two digits, but a year written by DateValue or YearText is kept
// whole.
void TestDateTextBoxProperties::twoDigitYearKeepsWrittenYear()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    c->setProperty("YearMode", 1);
    c->setProperty("DateValue", u"2001/03/05"_qs);
    QCOMPARE(c->property("YearText").toString(), u"2001"_qs);
    // Deleting still works in the over-long year, adding does not.
    QLineEdit *year = box(c, "TextYear");
    // Puts the cursor at the end with nothing selected, so the 5 would have to be added and could
    // not replace a selection.
    year->end(false);
    QTest::keyClick(year, Qt::Key_5);
    QCOMPARE(year->text(), u"2001"_qs);
    QTest::keyClick(year, Qt::Key_Backspace);
    QCOMPARE(year->text(), u"200"_qs);
    year->clear();
    // Starting from an empty box, the third and fourth digits are refused, which leaves "20".
    QTest::keyClicks(year, u"2001"_qs);
    QCOMPARE(year->text(), u"20"_qs);
    // Writing the mode does not shorten what is there.
    c->setProperty("YearText", u"1999"_qs);
    c->setProperty("YearMode", 1);
    QCOMPARE(c->property("YearText").toString(), u"1999"_qs);
}

// The text properties do no checking: letters, blanks, signs and more characters than YearMode 1
// lets a user type are all kept as written. Whoever reads them back has to expect text that is not
// a number.
void TestDateTextBoxProperties::textPropertiesTakeAnyText()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    c->setProperty("YearMode", 1);
    c->setProperty("YearText", u"abc12345"_qs);
    c->setProperty("MonthText", u" 4月"_qs);
    c->setProperty("DayText", u"-1"_qs);
    QCOMPARE(c->property("YearText").toString(), u"abc12345"_qs);
    QCOMPARE(c->property("MonthText").toString(), u" 4月"_qs);
    QCOMPARE(c->property("DayText").toString(), u"-1"_qs);
}

// Colours are numbers with blue in the high byte and red in the low one, the reverse of QColor's
// argument order.
void TestDateTextBoxProperties::boxColours()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    // The box colour of a new control, 0x80000005, is no plain colour value; it must come out as
    // the application palette's Base colour.
    const QColor windowBase = QApplication::palette().color(QPalette::Base);
    QCOMPARE(box(c, "TextDay")->palette().color(QPalette::Base), windowBase);
    c->setProperty("TextBackColor", 0x00FFFFC0u); // 0x00BBGGRR: light cyan-ish
    // Traced by byte, 0x00FFFFC0 has blue FF, green FF and red C0, which gives QColor(0xC0, 0xFF,
    // 0xFF). One write has to reach all three boxes.
    for (const char *name : {"TextYear", "TextMonth", "TextDay"})
        QCOMPARE(box(c, name)->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xFF));
    QCOMPARE(c->property("TextBackColor").toUInt(), 0x00FFFFC0u);
    c->setProperty("TextForeColor", 0x000000FFu);
    QCOMPARE(c->property("TextForeColor").toUInt(), 0x000000FFu);
    QCOMPARE(box(c, "TextMonth")->palette().color(QPalette::Text), QColor(Qt::red));
    // The surface's colour shows around the parts; the labels keep their own.
    auto *label = c->findChild<QLabel *>(u"LabelM"_qs);
    // Child widgets normally inherit palette changes from their parent, so the label's colour is
    // noted first to show that BackColor does not spread to it.
    const QColor labelBefore = label->palette().color(QPalette::Window);
    c->setProperty("BackColor", 0x00FF0000u);
    QCOMPARE(c->palette().color(QPalette::Window), QColor(Qt::blue));
    QCOMPARE(label->palette().color(QPalette::Window), labelBefore);
    // Changing the palette alone does not make a child widget paint its background; without this
    // flag BackColor would have no visible effect inside a host window.
    QVERIFY(c->autoFillBackground());
}

// Of the font written, the boxes take just the family. Size and weight stay as they were, and the
// label's font does not change at all, although the property returns the whole font.
void TestDateTextBoxProperties::fontChangesFaceOnly()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    QLineEdit *year = box(c, "TextYear");
    auto *label = c->findChild<QLabel *>(u"LabelY"_qs);
    const QFont boxBefore = year->font();
    const QFont labelBefore = label->font();
    // Differs from the starting font in size and weight as well as family, so a box that wrongly
    // took over either of them would be noticed.
    QFont big(u"Noto Serif CJK JP"_qs, 14);
    big.setBold(true);
    c->setProperty("Font", big);
    QCOMPARE(c->property("Font").value<QFont>(), big);
    QCOMPARE(year->font().family(), big.family());
    QCOMPARE(year->font().pointSizeF(), boxBefore.pointSizeF());
    QCOMPARE(year->font().weight(), boxBefore.weight());
    QCOMPARE(label->font(), labelBefore);
}

// Enabled acts on the boxes and leaves the control itself and its labels enabled, so the property
// is separate from QWidget's own enabled state.
void TestDateTextBoxProperties::enabledAndLocked()
{
    m_control.reset(ControlFixture::createNew());
    QWidget *c = m_control.get();
    c->setProperty("Enabled", false);
    for (const char *name : {"TextYear", "TextMonth", "TextDay"})
        QVERIFY(!box(c, name)->isEnabled());
    QVERIFY(c->findChild<QLabel *>(u"LabelD"_qs)->isEnabled());
    QVERIFY(c->isEnabled());
    c->setProperty("Enabled", true);
    c->setProperty("Locked", true);
    QLineEdit *day = box(c, "TextDay");
    // Locked makes a box read-only but leaves it enabled. Keys typed into it are dropped, and
    // typing works again once the flag is cleared.
    QVERIFY(day->isReadOnly() && day->isEnabled());
    QTest::keyClicks(day, u"12"_qs);
    QCOMPARE(day->text(), QString());
    c->setProperty("Locked", false);
    QTest::keyClicks(day, u"12"_qs);
    QCOMPARE(day->text(), u"12"_qs);
}

// Mode 3 asks for Latin input only, modes 2, 7 and 8 merely prefer it, and the others set no hint.
// A number outside the list, such as 42, is stored as written and treated as having no hint.
void TestDateTextBoxProperties::imeModeHints_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("hints");
    QTest::newRow("0 なし") << 0 << int(Qt::ImhNone);
    QTest::newRow("1 オン") << 1 << int(Qt::ImhNone);
    QTest::newRow("2 オフ") << 2 << int(Qt::ImhPreferLatin);
    QTest::newRow("3 オフ固定") << 3 << int(Qt::ImhLatinOnly);
    QTest::newRow("4 全角ひらがな") << 4 << int(Qt::ImhNone);
    QTest::newRow("5 全角カタカナ") << 5 << int(Qt::ImhNone);
    QTest::newRow("6 半角カタカナ") << 6 << int(Qt::ImhNone);
    QTest::newRow("7 全角英数") << 7 << int(Qt::ImhPreferLatin);
    QTest::newRow("8 半角英数") << 8 << int(Qt::ImhPreferLatin);
    QTest::newRow("not a member") << 42 << int(Qt::ImhNone);
}

void TestDateTextBoxProperties::imeModeHints()
{
    QFETCH(int, mode);
    QFETCH(int, hints);
    m_control.reset(ControlFixture::createNew());
    // Mode 3 gives a hint that no other row expects, so a write that failed to reach the boxes
    // would be noticed. The row for mode 3 itself goes back to 0 first for the same reason.
    m_control->setProperty("IMEMode", 3); // start elsewhere, so the write must change the boxes
    if (mode == 3)
        m_control->setProperty("IMEMode", 0);
    QVERIFY(m_control->setProperty("IMEMode", mode));
    QCOMPARE(m_control->property("IMEMode").toInt(), mode);
    for (const char *name : {"TextYear", "TextMonth", "TextDay"})
        QCOMPARE(int(box(m_control.get(), name)->inputMethodHints()), hints);
}

// A QVariantMap sorts its keys, so the bag cannot show the storing order; storedKeys has to report
// it. DateValue comes last, after the three box texts.
void TestDateTextBoxProperties::storedKeysInOrder()
{
    m_control.reset(ControlFixture::createNew());
    QStringList keys;
    QMetaObject::invokeMethod(m_control.get(), "storedKeys", Qt::DirectConnection,
                              Q_RETURN_ARG(QStringList, keys));
    const QStringList expected{
        u"Font"_qs,          u"IMEMode"_qs,       u"BackColor"_qs,       u"ForeColor"_qs,
        u"TextForeColor"_qs, u"TextBackColor"_qs, u"SelTextOnFocus"_qs,  u"YearMode"_qs,
        u"Locked"_qs,        u"MoveFocus"_qs,     u"ExitFocusOnFull"_qs, u"YearText"_qs,
        u"MonthText"_qs,     u"DayText"_qs,       u"Enabled"_qs,         u"DateValue"_qs};
    QCOMPARE(keys, expected);
    const QVariantMap bag = writeProperties(m_control.get());
    // Together with the loop below this means the bag holds the expected keys and nothing else.
    QCOMPARE(bag.size(), 16);
    for (const QString &key : expected)
        QVERIFY2(bag.contains(key), qPrintable(key));
    QCOMPARE(bag.value(u"BackColor"_qs).toUInt(), 0x8000000Fu);
    QCOMPARE(bag.value(u"SelTextOnFocus"_qs).toBool(), true);
    QCOMPARE(bag.value(u"Font"_qs).toMap().value(u"Charset"_qs).toInt(), 128);
}

// The expected map names just the properties a row is about. As in writeNotifiesOwnName_data, the
// type of each value decides how loadSettings compares it, so colours need the u suffix here too.
void TestDateTextBoxProperties::loadSettings_data()
{
    QTest::addColumn<QVariantMap>("bag");
    QTest::addColumn<QVariantMap>("expected");

    QVariantMap note = noteScreenBag();
    QTest::newRow("note entry screen")
        << note << QVariantMap{{u"SelTextOnFocus"_qs, true}, {u"Enabled"_qs, true},
                               {u"MoveFocus"_qs, true},      {u"BackColor"_qs, 0x8000000Fu},
                               {u"YearText"_qs, QString()},  {u"DateValue"_qs, QString()}};

    QVariantMap lower;
    // Stored keys must be found whatever their case. Inserting "datevalue" afterwards replaces the
    // empty value copied from the note bag, as a map holds a key once.
    for (auto it = note.cbegin(); it != note.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    lower.insert(u"datevalue"_qs, u"2001/3/5"_qs);
    // These two keys are not among the stored keys; their presence must not keep the others from
    // loading.
    lower.insert(u"_extentx"_qs, 4471);
    lower.insert(u"_extenty"_qs, 529);
    QTest::newRow("keys in lower case") << lower
                                        << QVariantMap{{u"SelTextOnFocus"_qs, true},
                                                       {u"YearText"_qs, u"2001"_qs},
                                                       {u"DayText"_qs, u"5"_qs},
                                                       {u"DateValue"_qs, u"2001/3/5"_qs}};

    QVariantMap noSelect = note;
    // A flag missing from the store loads as false, not as the true a new control starts with.
    noSelect.remove(u"SelTextOnFocus"_qs);
    QTest::newRow("without SelTextOnFocus")
        << noSelect << QVariantMap{{u"SelTextOnFocus"_qs, false}, {u"Enabled"_qs, true}};

    QVariantMap emptyDate = note;
    // The stored texts lose against the stored DateValue: since that is empty, 2001 and 7 must be
    // gone after loading.
    emptyDate.insert(u"YearText"_qs, u"2001"_qs);
    emptyDate.insert(u"MonthText"_qs, u"7"_qs);
    QTest::newRow("empty DateValue empties the boxes")
        << emptyDate << QVariantMap{{u"YearText"_qs, QString()}, {u"MonthText"_qs, QString()}};

    QVariantMap storedDate = note;
    // The texts and the date disagree on purpose: the year box must end up with 2001 from the
    // date, not with 1999. The month shows 3, without its leading zero.
    storedDate.insert(u"YearText"_qs, u"1999"_qs);
    storedDate.insert(u"DateValue"_qs, u"2001/03/05"_qs);
    QTest::newRow("stored date fills the boxes")
        << storedDate
        << QVariantMap{{u"YearText"_qs, u"2001"_qs},
                       {u"MonthText"_qs, u"3"_qs},
                       {u"DateValue"_qs, u"2001/03/05"_qs}};

    QVariantMap wrong = note;
    // A word for a number, a list for a flag, a number for a font and an impossible date. Each is
    // passed over and its property keeps the value it had, while YearMode and SelTextOnFocus from
    // the same bag still arrive.
    wrong.insert(u"IMEMode"_qs, u"hiragana"_qs);
    wrong.insert(u"Locked"_qs, QVariantList{1, 2});
    wrong.insert(u"Font"_qs, 12);
    wrong.insert(u"YearMode"_qs, 1);
    wrong.insert(u"DateValue"_qs, u"2001/02/30"_qs);
    QTest::newRow("unusable values skipped, the rest loaded")
        << wrong
        << QVariantMap{{u"IMEMode"_qs, 0},
                       {u"Locked"_qs, false},
                       {u"YearMode"_qs, 1},
                       {u"SelTextOnFocus"_qs, true},
                       {u"DateValue"_qs, QString()}};

    QVariantMap signedColours = note;
    // As a signed number this is -2147483633, which has the same 32 bits as 0x8000000F and must
    // read back as that colour. For a flag, -1 counts as true.
    signedColours.insert(u"BackColor"_qs, qint32(0x8000000F));
    signedColours.insert(u"TextBackColor"_qs, 12632256.0); // a JSON number: 0x00C0C0C0
    signedColours.insert(u"Locked"_qs, -1);
    QTest::newRow("signed, floating and numeric values")
        << signedColours
        << QVariantMap{{u"BackColor"_qs, 0x8000000Fu},
                       {u"TextBackColor"_qs, 0x00C0C0C0u},
                       {u"Locked"_qs, true}};

    // With nothing stored the flags are false, but BackColor still gets its usual colour and not
    // 0.
    QTest::newRow("empty store") << QVariantMap()
                                 << QVariantMap{{u"SelTextOnFocus"_qs, false},
                                                {u"Enabled"_qs, false},
                                                {u"MoveFocus"_qs, false},
                                                {u"BackColor"_qs, 0x8000000Fu}};
}

void TestDateTextBoxProperties::loadSettings()
{
    QFETCH(QVariantMap, bag);
    QFETCH(QVariantMap, expected);
    // Uses create() and not createNew(), so a value found afterwards comes from the bag or from
    // the loading itself, not from the starting values of a new control.
    m_control.reset(ControlFixture::create());
    readProperties(m_control.get(), bag);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The property is read under its exact name, even in the row whose stored keys are all in
        // lower case.
        const QVariant got = m_control->property(qPrintable(it.key()));
        if (it.value().typeId() == QMetaType::UInt)
            QCOMPARE(got.toUInt(), it.value().toUInt());
        else if (it.value().typeId() == QMetaType::Int)
            QCOMPARE(got.toInt(), it.value().toInt());
        else if (it.value().typeId() == QMetaType::Bool)
            QCOMPARE(got.toBool(), it.value().toBool());
        else
            QCOMPARE(got.toString(), it.value().toString());
    }
}

// Values differ from those of a new control, so one that is lost on the way cannot be hidden by an
// equal default.
void TestDateTextBoxProperties::saveLoadRoundTrip()
{
    std::unique_ptr<QWidget> first(ControlFixture::createNew());
    first->setProperty("YearMode", 1);
    first->setProperty("TextForeColor", 0x00123456u);
    first->setProperty("Locked", true);
    first->setProperty("DateValue", u"2004/2/29"_qs);
    QFont font(u"Noto Sans CJK JP"_qs, 11);
    font.setItalic(true);
    first->setProperty("Font", font);
    const QVariantMap bag = writeProperties(first.get());

    std::unique_ptr<QWidget> second(ControlFixture::create());
    readProperties(second.get(), bag);
    // Saving the second control must give the same bag, including the nested font map.
    QCOMPARE(writeProperties(second.get()), bag);
    // Equal bags do not prove enough: a value left out of both saves would still match. These two
    // checks look at the loaded control itself.
    QCOMPARE(second->property("Font").value<QFont>().italic(), true);
    QCOMPARE(second->property("MonthText").toString(), u"2"_qs);
}

// Seven edges describe six parts, each ending where the next begins. The first part starts at 100.
// The widths come to 24 % of the total for the year box, 16 % for month and day, and 12 % for a
// label: at 2400 that is 576, 384 and 288, so the edges run 100, 676, 964, 1348 and on.
void TestDateTextBoxProperties::layout_data()
{
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<QList<int>>(
        "edges"); // year box, 年, month box, 月, day box, 日: lefts, then 日's right
    QTest::newRow("new control 2400") << 2400 << QList<int>{100, 676, 964, 1348, 1636, 2020, 2308};
    // The note entry screen's first control: widths 608, 406, 406 and 304.
    QTest::newRow("note screen 2535") << 2535 << QList<int>{100, 708, 1012, 1418, 1722, 2128, 2432};
}

void TestDateTextBoxProperties::layout()
{
    QFETCH(int, widthTwips);
    QFETCH(QList<int>, edges);
    m_control.reset(ControlFixture::createNew());
    // Both widths divide evenly, 2400 to 160 pixels and 2535 to 169, so the width loses nothing.
    // The height, 500 / 15, is cut to 33.
    m_control->resize(widthTwips / 15, 500 / 15);
    m_control->show(); // a hidden widget gets its resize event when shown
    const char *parts[] = {"TextYear", "LabelY", "TextMonth", "LabelM", "TextDay", "LabelD"};
    // Edges are rounded, not widths, so neighbours meet without a gap or an overlap. At 2535 the
    // month box runs from 1012 to 1418, that is from pixel 67 to 95, and is 28 wide, although 406
    // twips alone would round to 27.
    auto px = [](int twips) { return qRound(twips / 15.0); };
    for (int i = 0; i < 6; ++i) {
        auto *part = m_control->findChild<QWidget *>(QString::fromLatin1(parts[i]));
        QVERIFY(part);
        QCOMPARE(part->x(), px(edges[i]));
        QCOMPARE(part->x() + part->width(), px(edges[i + 1]));
        // The part names begin with L for labels and T for boxes, so the first letter is enough to
        // tell them apart.
        const bool label = parts[i][0] == 'L';
        QCOMPARE(part->y(), label ? px(70) : 0);
        // A label is as high as the control but starts 70 twips, 5 pixels, lower. At a height of
        // 33 its bottom edge is therefore at 38, past the control's own edge, where it is clipped.
        QCOMPARE(part->y() + part->height(), (label ? px(70) : 0) + m_control->height());
    }
}

// Creates the QApplication that widgets, palettes and fonts need, then the test object. The object
// is destroyed first, so the last control in m_control goes while the application still exists.
QTEST_MAIN(TestDateTextBoxProperties)
#include "tst_datetextbox_properties.moc"
