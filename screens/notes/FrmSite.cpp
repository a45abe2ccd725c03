#include "FrmSite.h"

#include "App.h"
#include "BankDays.h"
#include "CalendarError.h"
#include "ControlHost.h"
#include "DropDownList.h"
#include "ErrorPath.h"
#include "Formats.h"
#include "Hourglass.h"
#include "NoteRules.h"
#include "OneLineText.h"
#include "ProgramValues.h"
#include "RecordSet.h"
#include "ScreenRegistry.h"
#include "StatusBar.h"
#include "UserDialogs.h"
#include "ui_FrmSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Module1;

namespace {

const QString Warning = QStringLiteral("警告");
const QString SearchList = QStringLiteral("FrmCliantU");
const QString MainMenu = QStringLiteral("FrmMain");
const QString Preview = QStringLiteral("FrmView");
const QString DateControlClass = QStringLiteral("Pelucan.DateTextBox");
// The stored settings of the two date controls, as the screen was designed.
const QString StoredLayout = QStringLiteral(":/notes/FrmSite.bag.json");

const QString MsgNoBank = QStringLiteral("支払銀行が登録されていません。");
const QString MsgMissing = QStringLiteral("未入力の項目があります。");
const QString MsgAmount =
    QStringLiteral("金額は円単位の数字で入力してください。（例：250000、250,000）");
const QString MsgDuplicate = QStringLiteral("手形番号が重複しています。");
const QString MsgNotFound = QStringLiteral("手形番号が見つかりません。");
const QString MsgCallFirst = QStringLiteral("削除する手形を呼び出してください。");
const QString MsgCallToCorrect = QStringLiteral("訂正する手形を呼び出してください。");
const QString MsgAmountPositive = QStringLiteral("金額は1円以上で入力してください。");
const QString MsgConfirmCall = QStringLiteral("表示されているデータが消去されます。");
const std::array<QString, 2> MsgDateMissing = {QStringLiteral("振出日が入力されていません。"),
                                               QStringLiteral("決済日が入力されていません。")};
const std::array<QString, 2> MsgDateImpossible = {
    QStringLiteral("振出日の年月日が正しくありません。実在する日付を入力してください。"),
    QStringLiteral("決済日の年月日が正しくありません。実在する日付を入力してください。")};

const QString HintNumber = QStringLiteral("手形番号（手形帳記載）を入力してください。");
const QString HintRecordNumber =
    QStringLiteral("でんさいの記録番号（英大文字と数字の20文字）を入力してください。");
// The stamp duty beside the amount.
const QString DutyNone = QStringLiteral("印紙税：不要（10万円未満）");
const QString DutyDensai = QStringLiteral("印紙税：不要（でんさい）");
const QString DutyWidest = QStringLiteral("印紙税：200,000円");

// The name of the act the questions about covered suppliers name.
const QString ActName = QStringLiteral("取適法（製造委託等に係る中小受託事業者に対する代金の"
                                       "支払の遅延等の防止に関する法律）");

// The largest amount a double holds to the yen: beyond it the book would store another
// number than the one typed.
constexpr double LargestAmount = 999999999999999.0;

// A date control's text as a whole number: digits (full-width ones as an input method types
// them), an optional sign, blanks around. Anything else is no number.
bool wholeNumber(const QString &text, qint64 &value)
{
    QString t = text.trimmed();
    for (QChar &c : t) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    qsizetype digitsFrom = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    if (t.size() == digitsFrom)
        return false;
    for (qsizetype i = digitsFrom; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    }
    bool ok = false;
    value = t.toLongLong(&ok);
    if (!ok) // more digits than any date has: a number, but no year, month or day
        value = std::numeric_limits<qint64>::max();
    return true;
}

// The date a control holds once its year has four digits, for what the screen tells about it
// while the user types; invalid before that and for a date that does not exist.
QDate typedDate(const QWidget *control)
{
    qint64 y = 0, m = 0, d = 0;
    if (!wholeNumber(control->property("YearText").toString(), y) ||
        !wholeNumber(control->property("MonthText").toString(), m) ||
        !wholeNumber(control->property("DayText").toString(), d))
        return QDate();
    if (y < 1000 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return QDate();
    return QDate(int(y), int(m), int(d));
}

// The first day of the month a user typed ("2027/03", "2027-3", "２０２７年３月", "202703");
// invalid for anything else.
QDate typedMonth(const QString &text)
{
    QString t = text.trimmed();
    for (QChar &c : t) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == u'／' || c == u'－')
            c = u'/';
    }
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})(?:[/\\-.年]\\s*(\\d{1,2})月?|(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return QDate();
    const int month = (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toInt();
    return QDate(m.captured(1).toInt(), month, 1);
}

QVariantMap storedSettings(const QString &control)
{
    QFile file(StoredLayout);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    return all.value(control).toObject().toVariantMap();
}

// The container's own size keys, in hundredths of a millimetre, as pixels of 15 twips.
int storedExtent(const QVariantMap &bag, const char *key)
{
    const double hundredthsMm = bag.value(QString::fromLatin1(key)).toDouble();
    return int(std::lround(hundredthsMm / 2540.0 * 1440.0 / 15.0));
}

} // namespace

FrmSite::FrmSite(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::FrmSite>())
{
    ui->setupUi(this);
    TxtKivora = {ui->TxtKivora_0, ui->TxtKivora_1, ui->TxtKivora_2,
                 ui->TxtKivora_3, ui->TxtKivora_4, ui->TxtKivora_5};
    Combo1 = {ui->Combo1_0, ui->Combo1_1, ui->Combo1_2, ui->Combo1_3, ui->Combo1_4};
    StatusBar1 = ui->StatusBar1;
    // The form's own boxes; the date controls, added below, check their own input.
    OneLineText::guard(this);

    // The number is typed in half-width characters only: no input method can be switched on.
    TxtKivora[0]->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Remarks are Japanese text; Qt has no hint that starts an input method in hiragana, so
    // the input method is left on for the user to use.
    TxtKivora[4]->setAttribute(Qt::WA_InputMethodEnabled, true);

    StatusBar1->setHint(TxtKivora[0], HintNumber);
    StatusBar1->setHint(TxtKivora[3], QStringLiteral("振出た手形の金額を入力してください。"));
    StatusBar1->setHint(TxtKivora[4],
                        QStringLiteral("手形に関するコメントがあれば入力してください。"));
    StatusBar1->setHint(Combo1[0], QStringLiteral("手形の種類（約束/為替）を選択してください。"));
    StatusBar1->setHint(Combo1[1], QStringLiteral("決済する銀行を選択してください。"));
    StatusBar1->setHint(Combo1[2], QStringLiteral("手形の状態を選択してください。"));
    StatusBar1->setHint(Combo1[3], QStringLiteral("手形を振り出す用途を選択してください。"));
    StatusBar1->setHint(Combo1[4], QStringLiteral("長期、短期などの区分を選択してください。"));
    StatusBar1->setHint(ui->chkInshi, QStringLiteral("一覧払の手形など、印紙税が一律200円の手形"
                                                     "のときにチェックしてください。"));

    // The duty beside the amount keeps its room whatever it says, so the amount box never
    // jumps as the user types.
    int dutyWidth = 0;
    for (const QString &text : {DutyNone, DutyDensai, DutyWidest})
        dutyWidth = std::max(dutyWidth, ui->lblInshi->fontMetrics().horizontalAdvance(text));
    ui->lblInshi->setMinimumWidth(dutyWidth + 2);

    if (!createDateControls())
        return;

    connect(ui->CmdRecorde, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdRecorde_Click));
    connect(ui->CmdEdit, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdEdit_Click));
    connect(ui->CmdCall, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdCall_Click));
    connect(ui->CmdDelete, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdDelete_Click));
    connect(ui->CmdClear, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdClear_Click));
    connect(ui->CmdCKensaku, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::CmdCKensaku_Click));
    connect(ui->cmdPrint, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::cmdPrint_Click));
    connect(ui->cmdInshi, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::cmdInshi_Click));
    connect(ui->cmdEnd, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmSite::cmdEnd_Click));
    connect(Combo1[0], &DropDownList::Click, this, &FrmSite::Combo1_0_Click);
    connect(TxtKivora[3], &QLineEdit::textChanged, this, &FrmSite::InshiDisplay);
    connect(ui->chkInshi, &QCheckBox::toggled, this, &FrmSite::InshiDisplay);

    Form_Load();
}

FrmSite::~FrmSite() = default;

QWidget *FrmSite::create()
{
    auto site = std::make_unique<FrmSite>();
    if (!site->loadError().isEmpty()) {
        MsgBox(site->loadError(), MsgButtons::Ok, MsgIcon::Critical, Warning);
        return nullptr;
    }
    return site.release();
}

QLineEdit *FrmSite::textBox(int index) const
{
    return index >= 0 && index < int(TxtKivora.size()) ? TxtKivora[index] : nullptr;
}

QWidget *FrmSite::dateControl(int index) const
{
    return index >= 0 && index < int(DateTextBox1.size()) ? DateTextBox1[index] : nullptr;
}

DropDownList *FrmSite::list(int index) const
{
    return index >= 0 && index < int(Combo1.size()) ? Combo1[index] : nullptr;
}

bool FrmSite::createDateControls()
{
    ControlHost host(App::Path());
    const std::array<QWidget *, 2> places = {ui->DateHost_0, ui->DateHost_1};
    for (int i = 0; i < 2; ++i) {
        QWidget *control = host.createControl(DateControlClass, places[i]);
        if (!control) {
            m_loadError = QStringLiteral("手形帳を開けません。日付入力コントロールが使えません。\n"
                                         "プログラムと同じフォルダーに日付入力コントロールの"
                                         "ライブラリ（Pelucan）を置き直してください。\n\n詳細: ") +
                          host.errorString();
            return false;
        }
        const QString name = QStringLiteral("DateTextBox1_%1").arg(i);
        const QVariantMap bag = storedSettings(name);
        control->setObjectName(name);
        ControlHost::readProperties(control, bag);
        const QSize extent(storedExtent(bag, "_extentx"), storedExtent(bag, "_extenty"));
        // The boxes fill the control's height; a stored height below what a box needs for
        // its font would cut the digits off.
        const auto *year = control->findChild<QWidget *>(QStringLiteral("TextYear"));
        const int height = std::max(extent.height(), year ? year->sizeHint().height() : 0);
        control->setFixedSize(extent.width(), height);
        places[i]->layout()->addWidget(control);
        places[i]->setFixedSize(control->size());
        DateTextBox1[i] = control;
    }
    // The controls join the tab order where their places stand: after the payee search button
    // and after the amount.
    auto box = [this](int i, const char *name) {
        return DateTextBox1[i]->findChild<QWidget *>(QString::fromLatin1(name));
    };
    setTabOrder(ui->CmdCKensaku, box(0, "TextYear"));
    setTabOrder(box(0, "TextYear"), box(0, "TextMonth"));
    setTabOrder(box(0, "TextMonth"), box(0, "TextDay"));
    setTabOrder(box(0, "TextDay"), TxtKivora[3]);
    setTabOrder(TxtKivora[3], box(1, "TextYear"));
    setTabOrder(box(1, "TextYear"), box(1, "TextMonth"));
    setTabOrder(box(1, "TextMonth"), box(1, "TextDay"));
    setTabOrder(box(1, "TextDay"), Combo1[1]);

    // A settlement date on a bank holiday is kept as typed; the status bar says which day the
    // bank pays it, as it is typed and again once the focus has left the date (after the next
    // control's own hint).
    for (const char *name : {"TextYear", "TextMonth", "TextDay"}) {
        if (auto *text = qobject_cast<QLineEdit *>(box(1, name)))
            connect(text, &QLineEdit::textChanged, this, &FrmSite::KDateNotice);
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        QWidget *due = DateTextBox1[1];
        if (old && due->isAncestorOf(old) && !(now && due->isAncestorOf(now)))
            KDateNotice();
    });
    return true;
}

void FrmSite::KDateNotice()
{
    const QDate due = typedDate(DateTextBox1[1]);
    QString notice;
    if (due.isValid()) {
        try {
            notice = BankDays::holidayNotice(due);
        } catch (const CalendarError &e) {
            notice = e.message();
        }
    }
    if (!notice.isEmpty())
        StatusBar1->setHint(notice);
    else if (!m_kDateNotice.isEmpty() && StatusBar1->hint() == m_kDateNotice)
        StatusBar1->setHint(QString()); // the date it spoke of is gone
    m_kDateNotice = notice;
}

void FrmSite::Form_Load()
{
    SetComboKbn();
    move(0, 0);
    NewMode();
    // A book of the older layout (opened read-only) has no flat-rate mark and no report 13.
    ui->chkInshi->setVisible(m_newLayout);
    ui->lblInshi->setVisible(m_newLayout);
    ui->cmdInshi->setVisible(m_newLayout);
    Combo1_0_Click();
}

void FrmSite::closeEvent(QCloseEvent *event)
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    // The list stays loaded, hidden, for as long as the main menu keeps it. Once the menu has
    // quit, a list loaded again from here goes with this screen, or the program would run on
    // with no window to show.
    if (screens.isLoaded(MainMenu))
        screens.hide(SearchList);
    else
        screens.unload(SearchList);
    QWidget::closeEvent(event);
}

// --- Lists ------------------------------------------------------------------------------------

void FrmSite::SetComboKbn()
{
    // Which category list fills which drop-down list; 1 is the bank list.
    constexpr std::array<int, 5> KbnTblNo = {0, -1, 2, 1, 3};
    GKbn = std::make_unique<KivoraKbns>();
    for (int i = 0; i < 5; ++i) {
        if (i == 1)
            continue;
        GKbn->setKbnTblNo(qint16(KbnTblNo[i]));
        GKbn->setDirPath(GDirPath);
        GKbn->CntDb();
        RecordSet *rs = GKbn->RsEd();
        const bool marks = i == 0 && GKbn->HasDensai();
        if (i == 0) {
            m_newLayout = marks;
            m_densaiKinds.clear();
        }
        if (!(rs->bof() && rs->eof())) {
            QStringList items;
            QSet<QString> seen;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                const QString code = rs->value(QStringLiteral("KbnCode")).toString();
                items << code + QStringLiteral(" : ") +
                             rs->value(QStringLiteral("KbnName")).toString();
                // A code listed twice is the kind of its first row, as the kind view reads it.
                if (marks && !seen.contains(code) &&
                    rs->value(QStringLiteral("KbnDensai")).toInt() == 1)
                    m_densaiKinds.insert(code);
                seen.insert(code);
            }
            Combo1[i]->AddItems(items);
            Combo1[i]->setListIndex(0);
        }
    }
    GKbn.reset();
    SetComboBank();
}

void FrmSite::SetComboBank()
{
    GBank = std::make_unique<BankClass>();
    GBank->setDirPath(GDirPath);
    GBank->CntDb();
    RecordSet *rs = GBank->RsEd();
    if (!(rs->bof() && rs->eof())) {
        QStringList items;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            items << rs->value(QStringLiteral("KbnCode")).toString() + QStringLiteral(" : ") +
                         rs->value(QStringLiteral("KbnName")).toString();
        Combo1[1]->AddItems(items);
    }
    if (Combo1[1]->ListCount() > 0)
        Combo1[1]->setListIndex(0);
    else
        MsgBox(MsgNoBank, MsgButtons::Ok, MsgIcon::Critical, Warning);
    GBank.reset();
}

void FrmSite::CutCode()
{
    const qsizetype blank = WorkCode.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        WorkCode = WorkCode.left(blank);
}

QString FrmSite::selectedCode(int index)
{
    DropDownList *list = Combo1[index];
    if (list->ListIndex() < 0)
        return QString();
    WorkCode = list->List(list->ListIndex());
    CutCode();
    return WorkCode;
}

bool FrmSite::isDensai() const
{
    const QString item = Combo1[0]->List(Combo1[0]->ListIndex());
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    return m_densaiKinds.contains(blank >= 0 ? item.left(blank) : item);
}

void FrmSite::Combo1_0_Click()
{
    // An electronic claim is known by its 記録番号 and carries no stamp duty.
    const bool densai = isDensai();
    ui->Label1_1->setText(densai ? QStringLiteral("記録番号") : QStringLiteral("手形番号"));
    StatusBar1->setHint(TxtKivora[0], densai ? HintRecordNumber : HintNumber);
    if (densai)
        ui->chkInshi->setChecked(false);
    ui->chkInshi->setEnabled(!densai);
    InshiDisplay();
}

void FrmSite::InshiDisplay()
{
    bool ok = false;
    const QString typed = TxtKivora[3]->text();
    const double amount = typed.trimmed().isEmpty() ? 0 : Formats::toNumber(typed, &ok);
    QString text;
    if (isDensai())
        text = DutyDensai;
    else if (ok && amount > 0 && amount == std::trunc(amount) && amount <= LargestAmount) {
        const qint64 duty = NoteRules::stampDuty(amount, ui->chkInshi->isChecked());
        text = duty == 0 ? DutyNone
                         : QStringLiteral("印紙税：%1円")
                               .arg(Formats::format(double(duty), QStringLiteral("##,##0")));
    }
    ui->lblInshi->setText(text);
}

void FrmSite::SelCombo()
{
    DropDownList *list = Combo1[GMode.toInt()];
    // An item's code is the text before its first blank; an item without one has none.
    QStringList codes;
    for (int i = 0; i < list->ListCount(); ++i) {
        WorkCode = list->List(i);
        const qsizetype blank = WorkCode.indexOf(QLatin1Char(' '));
        codes << (blank >= 0 ? WorkCode.left(blank) : QString());
    }
    const int found = int(codes.indexOf(FindCode));
    if (found >= 0)
        list->setListIndex(found);
}

// --- Checks -----------------------------------------------------------------------------------

void FrmSite::failCheck(const QString &text)
{
    MsgBox(text, MsgButtons::Ok, MsgIcon::Critical, Warning);
    GFlag = QStringLiteral("X");
}

void FrmSite::InputCheck()
{
    if (TxtKivora[0]->text().isEmpty() || TxtKivora[1]->text().isEmpty() ||
        TxtKivora[3]->text().isEmpty()) {
        failCheck(MsgMissing);
        return;
    }
    // The record keeps whole yen; anything else is refused before a row is touched.
    bool ok = false;
    const double amount = Formats::toNumber(TxtKivora[3]->text(), &ok);
    if (!ok || amount != std::trunc(amount) || std::fabs(amount) > LargestAmount)
        failCheck(MsgAmount);
    else if (amount <= 0)
        failCheck(MsgAmountPositive);
    else if (isDensai() && NoteRules::checkClaimAmount(amount) != NoteRules::ClaimAmountFault::None)
        failCheck(NoteRules::message(NoteRules::checkClaimAmount(amount)));
}

void FrmSite::KirokuNoCheck()
{
    // An empty number has had its message; a paper note's number is the company's own.
    const QString number = TxtKivora[0]->text();
    if (!isDensai() || number.isEmpty())
        return;
    const NoteRules::RecordNumberFault fault = NoteRules::checkRecordNumber(number);
    if (fault != NoteRules::RecordNumberFault::None)
        failCheck(NoteRules::message(fault));
}

bool FrmSite::buildDate(int index, QDate &value)
{
    QWidget *control = DateTextBox1[index];
    qint64 y = 0, m = 0, d = 0;
    if (!wholeNumber(control->property("YearText").toString(), y) ||
        !wholeNumber(control->property("MonthText").toString(), m) ||
        !wholeNumber(control->property("DayText").toString(), d)) {
        failCheck(MsgDateMissing[index]);
        return false;
    }
    // A date that does not exist is refused, never rolled over into a neighbouring month:
    // the book stores the date that was typed or none.
    const bool inRange = y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
    const QDate date = inRange ? QDate(int(y), int(m), int(d)) : QDate();
    if (!date.isValid()) {
        failCheck(MsgDateImpossible[index]);
        return false;
    }
    value = date;
    return true;
}

void FrmSite::DateCheck()
{
    const bool issued = buildDate(0, FDateValue);
    const bool due = buildDate(1, KDateValue);
    if (!issued || !due || !isDensai())
        return;
    // The 支払期日 of a claim comes at least seven bank business days after it is recorded.
    try {
        const QDate earliest =
            BankDays::businessDaysAfter(FDateValue, NoteRules::ClaimDueBusinessDays);
        if (KDateValue < earliest)
            failCheck(QStringLiteral("でんさいの支払期日（決済日）は、振出日から%1銀行営業日目"
                                     "以降の日付にしてください。\n振出日が %2 のときは %3 "
                                     "以降です。")
                          .arg(NoteRules::ClaimDueBusinessDays)
                          .arg(BankDays::dayText(FDateValue), BankDays::dayText(earliest)));
    } catch (const CalendarError &e) {
        failCheck(e.message() + QStringLiteral("\nでんさいの支払期日を確かめられません。"));
    }
}

void FrmSite::DupNoCheck()
{
    if (TxtKivora[0]->text() == TxtKivora[5]->text())
        return;
    GKivora = std::make_unique<KivoraClass>();
    GKivora->setDirPath(GDirPath);
    GKivora->CntDb();
    CheckResult = GKivora->KivoraBangoCheck(TxtKivora[0]->text());
    GKivora.reset();
    if (CheckResult == QLatin1String("X"))
        failCheck(MsgDuplicate);
}

// --- Storing ----------------------------------------------------------------------------------

void FrmSite::SavePrs()
{
    GKivora = std::make_unique<KivoraClass>();
    GKivora->setDirPath(GDirPath);
    GKivora->CntDb();
    GKivora->setKivoraNo(TxtKivora[0]->text());
    GKivora->setCliantCode(TxtKivora[1]->text());
    GKivora->setKivoraFDate(FDateValue);
    GKivora->setKivoraKDate(KDateValue);
    GKivora->setGinkou(selectedCode(1));
    GKivora->setKingaku(TxtKivora[3]->text());
    GKivora->setSyurui(selectedCode(0));
    GKivora->setBiko(TxtKivora[4]->text());
    GKivora->setMokuteki(selectedCode(3));
    GKivora->setJyotai(selectedCode(2));
    GKivora->setKeiri(selectedCode(4));
    if (m_newLayout)
        GKivora->setInshiKbn(!isDensai() && ui->chkInshi->isChecked());
    if (GMode == QLatin1String("R")) {
        GKivora->SaveRs();
    } else if (GMode == QLatin1String("E")) {
        GKivora->setKivoraNo2(TxtKivora[5]->text());
        if (!GKivora->EditRs()) {
            // Gone since the call-up (another copy of the program on the same book): say so
            // instead of reporting a correction that stored nothing. The inputs stay, and the
            // screen returns to new mode so they can be registered anew.
            const QString number = TxtKivora[5]->text();
            GKivora.reset();
            TxtKivora[5]->clear();
            NewMode();
            failCheck(QStringLiteral("手形番号：%1 の手形が見つからないため、訂正できません。"
                                     "削除された可能性があります。\n"
                                     "登録し直す場合は「登録」を押してください。")
                          .arg(number));
            return;
        }
    }
    GKivora.reset();
}

void FrmSite::DeletePrs()
{
    GKivora = std::make_unique<KivoraClass>();
    GKivora->setDirPath(GDirPath);
    GKivora->CntDb();
    GKivora->setKivoraNo2(TxtKivora[5]->text());
    const bool deleted = GKivora->DeleteRs();
    GKivora.reset();
    if (!deleted)
        MsgBox(QStringLiteral("手形番号：%1 の手形は見つかりませんでした。"
                              "すでに削除されています。")
                   .arg(TxtKivora[5]->text()),
               MsgButtons::Ok, MsgIcon::Critical, Warning);
}

void FrmSite::runChecks()
{
    // Blanks around the number (a paste, a stray space) are no part of it: the number is
    // checked and stored without them, and the box shows what is stored.
    const QString number = TxtKivora[0]->text();
    if (number.trimmed() != number)
        TxtKivora[0]->setText(number.trimmed());
    // All run, so that the user sees every problem at once.
    InputCheck();
    KirokuNoCheck();
    DateCheck();
    DupNoCheck();
}

void FrmSite::afterSave()
{
    // A correction that found its note gone has said so and keeps the inputs.
    if (GFlag == QLatin1String("X"))
        return;
    ClearPrs();
    NewMode();
}

bool FrmSite::datesInOrder(const QString &action)
{
    if (KDateValue >= FDateValue)
        return true;
    const QString format = QStringLiteral("yyyy/MM/dd");
    const MsgAnswer answer =
        MsgBox(QStringLiteral("決済日（%1）が振出日（%2）より前になっています。\n"
                              "このまま%3しますか？")
                   .arg(KDateValue.toString(format), FDateValue.toString(format), action),
               MsgButtons::OkCancel, MsgIcon::Exclamation, Warning, MsgAnswer::Cancel);
    if (answer == MsgAnswer::Ok)
        return true;
    // Back to the settlement date, the one most likely mistyped.
    if (QWidget *year = DateTextBox1[1]->findChild<QWidget *>(QStringLiteral("TextYear")))
        year->setFocus();
    return false;
}

bool FrmSite::actAllows(const QString &action)
{
    if (!m_newLayout)
        return true;
    GCliant = std::make_unique<SireCliantClass>();
    GCliant->setDirPath(GDirPath);
    GCliant->CntDb();
    GCliant->setCliantCode(TxtKivora[1]->text());
    GCliant->SearchRs();
    const bool covered = !GCliant->RsMcds()->eof() && GCliant->CliantTorite();
    const QString name = GCliant->Cliantname();
    GCliant.reset();
    if (!covered)
        return true;
    const QString format = QStringLiteral("yyyy/MM/dd");
    QString text;
    if (!isDensai()) {
        text = QStringLiteral("振出先「%1」は中小受託事業者です。\n%2は、中小受託事業者への代金の"
                              "支払に手形を使うことを禁止しています。\nこのまま%3しますか？")
                   .arg(name, ActName, action);
    } else if (KDateValue > FDateValue.addDays(NoteRules::ActPaymentDays)) {
        text = QStringLiteral("振出先「%1」は中小受託事業者です。\n支払期日（%2）が振出日（%3）から"
                              "%4日を超えています。%5では、電子記録債権で支払う場合も、"
                              "代金の全額を%4日以内に現金で受け取れなければなりません。\n"
                              "このまま%6しますか？")
                   .arg(name, KDateValue.toString(format), FDateValue.toString(format))
                   .arg(NoteRules::ActPaymentDays)
                   .arg(ActName, action);
    } else {
        return true;
    }
    const MsgAnswer answer =
        MsgBox(text, MsgButtons::YesNo, MsgIcon::Exclamation, Warning, MsgAnswer::No);
    if (answer == MsgAnswer::Yes)
        return true;
    // Back to what the user may change: the kind of payment, or the 支払期日.
    if (isDensai()) {
        if (QWidget *year = DateTextBox1[1]->findChild<QWidget *>(QStringLiteral("TextYear")))
            year->setFocus();
    } else {
        Combo1[0]->setFocus();
    }
    return false;
}

void FrmSite::CmdRecorde_Click()
{
    GFlag.clear();
    runChecks();
    if (GFlag == QLatin1String("X") || !datesInOrder(QStringLiteral("登録")) ||
        !actAllows(QStringLiteral("登録")))
        return;
    {
        Hourglass wait;
        GMode = QStringLiteral("R");
        SavePrs();
    }
    afterSave();
}

void FrmSite::CmdEdit_Click()
{
    // Nothing called up (cleared after a call-up): the empty number locates no note.
    if (TxtKivora[5]->text().isEmpty()) {
        MsgBox(MsgCallToCorrect, MsgButtons::Ok, MsgIcon::Critical, Warning);
        return;
    }
    GFlag.clear();
    GMode = QStringLiteral("E");
    runChecks();
    if (GFlag == QLatin1String("X") || !datesInOrder(QStringLiteral("訂正")) ||
        !actAllows(QStringLiteral("訂正")))
        return;
    {
        Hourglass wait;
        SavePrs();
    }
    afterSave();
}

// --- Clearing, call-up, delete ----------------------------------------------------------------

void FrmSite::ClearPrs()
{
    for (QLineEdit *box : TxtKivora)
        box->clear();
    for (DropDownList *list : Combo1) {
        if (list->ListCount() > 0)
            list->setListIndex(0);
    }
    ui->chkInshi->setChecked(false);
    for (QWidget *control : DateTextBox1) {
        control->setProperty("YearText", QString());
        control->setProperty("MonthText", QString());
        control->setProperty("DayText", QString());
    }
    Combo1[0]->setFocus();
}

void FrmSite::CmdClear_Click()
{
    ClearPrs();
}

void FrmSite::fillDate(int index, const QVariant &date)
{
    // A note stored without this date shows empty boxes.
    const QDate d = date.toDate();
    QWidget *control = DateTextBox1[index];
    control->setProperty("YearText", d.isValid() ? QString::number(d.year()) : QString());
    control->setProperty("MonthText", d.isValid() ? QString::number(d.month()) : QString());
    control->setProperty("DayText", d.isValid() ? QString::number(d.day()) : QString());
}

void FrmSite::ClEdPrs()
{
    Answer = InputBox(QStringLiteral("訂正、削除する手形番号を入力してください。"),
                      QStringLiteral("訂正、削除"));
    const QString number = Answer.toString();
    if (number.isEmpty()) {
        // No note is called up any more: the next registration checks its number again.
        TxtKivora[5]->clear();
        GFlag = QStringLiteral("x");
        return;
    }
    GKivora = std::make_unique<KivoraClass>();
    GKivora->setDirPath(GDirPath);
    GKivora->CntDb();
    GKivora->setKivoraNo(number);
    GKivora->SearchRs();
    // The record set, not the "X" marker, tells whether it was found: "X" is a usable number.
    if (GKivora->RsMcds()->eof()) {
        GKivora.reset();
        TxtKivora[5]->clear();
        MsgBox(MsgNotFound, MsgButtons::Ok, MsgIcon::None, Warning);
        GFlag = QStringLiteral("x");
        return;
    }
    // The payee's name is read before anything is written, so that a failure leaves the
    // screen as it was instead of half filled.
    GCliant = std::make_unique<SireCliantClass>();
    GCliant->setDirPath(GDirPath);
    GCliant->CntDb();
    const QString payeeName = GCliant->CliantNameDisplay(GKivora->CliantCode());
    GCliant.reset();

    TxtKivora[0]->setText(GKivora->KivoraNo());
    TxtKivora[5]->setText(GKivora->KivoraNo());
    TxtKivora[1]->setText(GKivora->CliantCode());
    TxtKivora[2]->setText(payeeName);
    fillDate(0, GKivora->KivoraFDate());
    fillDate(1, GKivora->KivoraKDate());
    FindCode = GKivora->Ginkou();
    GMode = 1;
    SelCombo();
    TxtKivora[3]->setText(GKivora->Kingaku());
    FindCode = GKivora->Syurui();
    GMode = 0;
    SelCombo();
    TxtKivora[4]->setText(GKivora->Biko());
    FindCode = GKivora->Mokuteki();
    GMode = 3;
    SelCombo();
    FindCode = GKivora->Jyotai();
    GMode = 2;
    SelCombo();
    FindCode = GKivora->Keiri();
    GMode = 4;
    SelCombo();
    if (m_newLayout)
        ui->chkInshi->setChecked(GKivora->InshiKbn() && !isDensai());
    GFlag = QStringLiteral("o");
    GKivora.reset();
}

void FrmSite::CmdCall_Click()
{
    const MsgAnswer answer = MsgBox(MsgConfirmCall, MsgButtons::YesNo, MsgIcon::None, Warning);
    Answer = int(answer);
    if (answer == MsgAnswer::No)
        return;
    GFlag.clear();
    ClEdPrs();
    if (GFlag != QLatin1String("x")) {
        EditMode();
        Combo1[0]->setFocus();
        KDateNotice(); // over the hint of the list the focus went to
    } else {
        NewMode();
    }
}

void FrmSite::CmdDelete_Click()
{
    if (TxtKivora[5]->text().isEmpty()) {
        MsgBox(MsgCallFirst, MsgButtons::Ok, MsgIcon::Critical, Warning);
        return;
    }
    const MsgAnswer answer = MsgBox(QStringLiteral("手形番号：") + TxtKivora[5]->text() +
                                        QStringLiteral("を\u3000削除しますか？"),
                                    MsgButtons::OkCancel, MsgIcon::None, QStringLiteral("削除"));
    Answer = int(answer);
    if (answer == MsgAnswer::Cancel)
        return;
    DeletePrs();
    ClearPrs();
    NewMode();
}

// --- Other buttons and modes ------------------------------------------------------------------

void FrmSite::CmdCKensaku_Click()
{
    ScreenRegistry::instance().show(SearchList);
}

void FrmSite::cmdPrint_Click()
{
    GMode = QStringLiteral("8");
    ScreenRegistry::instance().show(Preview);
}

void FrmSite::cmdInshi_Click()
{
    // Report 13: the stamp duty of the paper notes issued in a month, this month unless the
    // user names another.
    const QString typed = InputBox(
        QStringLiteral("印紙税一覧を作る月を入力してください。（例：2027/03）"),
        QStringLiteral("印紙税一覧"), QDate::currentDate().toString(QStringLiteral("yyyy/MM")));
    if (typed.trimmed().isEmpty())
        return;
    const QDate month = typedMonth(typed);
    if (!month.isValid()) {
        MsgBox(
            QStringLiteral("月「%1」が正しくありません。2027/03 のように年/月で入力してください。")
                .arg(typed.trimmed()),
            MsgButtons::Ok, MsgIcon::Critical, Warning);
        return;
    }
    GKDate = month.toString(QStringLiteral("yyyy/MM/dd"));
    GMode = QStringLiteral("13");
    ScreenRegistry::instance().show(Preview);
}

void FrmSite::cmdEnd_Click()
{
    close();
}

void FrmSite::EditMode()
{
    ui->CmdRecorde->setEnabled(false);
    ui->CmdEdit->setEnabled(true);
    ui->CmdDelete->setEnabled(true);
}

void FrmSite::NewMode()
{
    ui->CmdRecorde->setEnabled(true);
    ui->CmdEdit->setEnabled(false);
    ui->CmdDelete->setEnabled(false);
}
