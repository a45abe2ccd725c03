/*
 * Shows the notes paid on a chosen day with their totals, and changes the state of one note at a
 * time. KesaiDisplay is the one path that reads the list: opening the screen, asking for another
 * day and storing a state all go through it, and it sets the notice, the totals and the day kept
 * for printing. A double-click or Enter moves a note into the entry frame, and storing or giving
 * up both leave through closeEntry. Sorting runs through the grid's header, whose signal then
 * renews the marks on the titles.
 */
#include "FrmKivora.h"

#include "BankDays.h"
#include "CalendarError.h"
#include "CodeList.h"
#include "ColumnWidth.h"
#include "Connection.h"
#include "CsvExport.h"
#include "ErrorPath.h"
#include "Formats.h"
#include "Hourglass.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "SettlementModel.h"
#include "StatusBar.h"
#include "UserDialogs.h"
#include "ui_FrmKivora.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {
const QString Title = QStringLiteral("警告");
// Widths in twips (1/1440 inch) of the first five columns, in the model's column order. The due
// date column has no entry: it keeps the width the grid gives it.
constexpr int ColumnTwips[5] = {800, 2500, 1500, 1600, 1000};
} // namespace

FrmKivora::FrmKivora(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmKivora>()), m_list(new SettlementModel(this))
{
    ui->setupUi(this);
    Label5 = {ui->Label5_0, ui->Label5_1, ui->Label5_2, ui->Label5_3, ui->Label5_4};
    // The position here is the model's column number. Clicks and sort marks both rely on it, so
    // the order must follow the model.
    m_headings = {ui->Label5_0, ui->Label5_1, ui->Label5_2,
                  ui->Label5_3, ui->Label5_4, ui->lbDueDate};

    ui->HFGrid1->setModel(m_list);
    ui->HFGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->HFGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    // Panels: the date (kept by the bar), the time, and an empty one.
    m_clock = new QLabel(ui->StatusBar1);
    m_clock->setObjectName(QStringLiteral("PanelTime"));
    m_clock->setFrameShape(QFrame::Panel);
    m_clock->setFrameShadow(QFrame::Sunken);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16);
    ui->StatusBar1->insertWidget(1, m_clock);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &FrmKivora::tick);
    timer->start(1000);
    // The timer first fires after a second; without this call the panel would stay blank until
    // then.
    tick();

    connect(ui->Command1, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::Command1_Click));
    connect(ui->HFGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        ErrorPath::run(this, [&] { HFGrid1_DblClick(index); });
    });
    // Enter on a row opens the frame as a double-click does.
    ui->HFGrid1->installEventFilter(this);
    // The titles above the list are its headings: a click sorts.
    SortableModel::sortByHeadings(ui->HFGrid1);
    // A QLabel has no clicked signal, so the mouse events are caught in eventFilter.
    for (QLabel *heading : m_headings) {
        heading->installEventFilter(this);
        heading->setCursor(Qt::PointingHandCursor);
        heading->setToolTip(
            QStringLiteral("クリックで並べ替えます。もう一度クリックすると逆順です。"));
    }
    // Tied to the header's signal and not to the click, so the marks follow a sort order changed
    // in another way too.
    connect(ui->HFGrid1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &FrmKivora::markHeadings);
    connect(ui->cmdCsv, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::cmdCsv_Click));
    connect(ui->Command3, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::Command3_Click));
    connect(ui->Command4, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::Command4_Click));
    // Esc gives the entry up as "取消(&C)" does; it is on only while the frame is open.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this,
            ErrorPath::guard(this, &FrmKivora::Command4_Click));
    connect(ui->Command5, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::Command5_Click));
    connect(ui->Command2, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKivora::Command2_Click));

    // Comes last, as it loads the list and sets widths, which needs the model and the title arrays
    // in place.
    Form_Load();
}

// Defined here, where the generated Ui class is complete; the unique_ptr could not delete it from
// the header alone.
FrmKivora::~FrmKivora() = default;

// Serves the titles and the grid. Returning true ends the event there, so the grid does not handle
// Enter itself; everything else goes on to the base class.
bool FrmKivora::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const auto it = std::find(m_headings.cbegin(), m_headings.cend(), watched);
        if (it != m_headings.cend()) {
            // The distance from the start of the array is the column: the third title gives 2.
            headingClicked(int(it - m_headings.cbegin()));
            return true;
        }
    }
    if (watched == ui->HFGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Without a current row the index is invalid, and HFGrid1_DblClick then does nothing.
            ErrorPath::run(this, [this] { HFGrid1_DblClick(ui->HFGrid1->currentIndex()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmKivora::Form_Load()
{
    move(0, 0);
    ui->DTPicker1->setDate(StatusBar::today());
    Hourglass wait;
    // Both lists and the date are filled before KesaiDisplay, which reads the day and the bank
    // from the controls.
    SetComboBank();
    SetComboJyotai();
    KesaiDisplay();
    FlexGSettings();
}

void FrmKivora::tick()
{
    m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void FrmKivora::FlexGSettings()
{
    // Numbers and amounts are never cut short: those columns grow to the day's widest.
    const QFontMetrics metrics(ui->HFGrid1->font());
    for (int column = 0; column < 5; ++column) {
        const bool fit = column == SettlementModel::Number || column == SettlementModel::Amount;
        const int width =
            fit ? ColumnWidth::fitting(ColumnTwips[column], metrics, m_list->widestText(column))
                : ColumnWidth::pixels(ColumnTwips[column]);
        ui->HFGrid1->setColumnWidth(column, width);
        // Each title is fixed to the width of its column, or it would no longer stand above it.
        Label5[column]->setFixedWidth(width);
    }
    ui->lbDueDate->setFixedWidth(ui->HFGrid1->columnWidth(SettlementModel::DueDate));
}

void FrmKivora::SetComboBank()
{
    // The filter uses the bank's name. No banks: no entries at all, not even "all"; the list
    // then shows every bank's notes.
    const QList<CodeList::Entry> banks = CodeList::banks();
    CodeList::fill(*ui->Combo1, banks, CodeList::Shown::Name,
                   banks.isEmpty() ? QString() : QStringLiteral("<銀行全部>"));
    if (ui->Combo1->ListCount() > 0)
        ui->Combo1->setListIndex(0);
}

void FrmKivora::SetComboJyotai()
{
    // Shown by name because HFGrid1_DblClick finds a note's present state by comparing names; the
    // code behind the entry is what Command3_Click stores.
    CodeList::fill(*ui->Combo2, CodeList::categories(2), CodeList::Shown::Name);
    if (ui->Combo2->ListCount() > 0)
        ui->Combo2->setListIndex(0);
}

void FrmKivora::Command1_Click()
{
    FlexGSettings();
    KesaiDisplay();
}

void FrmKivora::KesaiDisplay()
{
    const QDate day = ui->DTPicker1->date();
    std::optional<QString> bank;
    // Entry 0 is "all" and -1 means an empty list, so both leave the bank unset. Entry 2 filters
    // on the second bank's name.
    if (ui->Combo1->ListIndex() > 0)
        bank = ui->Combo1->List(ui->Combo1->ListIndex());
    const auto [span, notice] = paidOn(day);
    {
        Hourglass wait;
        Connection connection;
        connection.open(Module1::GDirPath);
        // If the reading throws, the lines below are not reached: the notice, the totals and the
        // day kept for printing stay as they were.
        m_list->load(connection, span.firstDue, span.lastDue, bank);
    }
    ui->lbPayDay->setText(notice);
    // The report follows the day now shown (not one whose reading failed).
    m_shownDay = Formats::dateText(day);
    Module1::GKDate = m_shownDay;
    FlexGSettings();

    // The totals come from the rows listed, so they always agree with the list.
    const std::optional<double> gokei = m_list->total();
    if (!gokei) {
        ui->Label7->setText(QStringLiteral("0"));
        ui->Label8->setText(QStringLiteral("0"));
        return;
    }
    const double settled = KesaiZumiCheck();
    ui->Label8->setText(Formats::format(settled, QStringLiteral("##,###")));
    // The open amount is what remains: with 500,000 listed and 200,000 settled, Label8 gets
    // 200,000 and Label7 300,000.
    ui->Label7->setText(Formats::format(*gokei - settled, QStringLiteral("##,###")));
}

std::pair<BankDays::Span, QString> FrmKivora::paidOn(const QDate &day)
{
    // The bank pays on a business day what fell due on the bank holidays just before it. A
    // day the calendar does not know lists its own notes and says why no more.
    try {
        const BankDays::Span span = BankDays::notesPaidOn(day);
        return {span, BankDays::paymentNotice(span)};
    } catch (const CalendarError &e) {
        // All three dates are the day itself, so just the notes due on it are listed, and the
        // calendar's message takes the place of the notice.
        return {BankDays::Span{day, day, day}, e.message()};
    }
}

double FrmKivora::KesaiZumiCheck() const
{
    // The rows themselves are coloured by the list; the amount settled is their sum.
    return m_list->settledTotal();
}

void FrmKivora::HFGrid1_DblClick(const QModelIndex &index)
{
    if (m_list->noteCount() == 0 || !index.isValid())
        return;
    const int row = index.row();
    // These three buttons stay hidden while the frame is open; closeEntry brings them back.
    ui->Command5->hide();
    ui->Command2->hide();
    ui->cmdCsv->hide();
    ui->Frame2->show();
    m_escape->setEnabled(true);
    // Kept as a number and not as a row, since rows move when the list is sorted or read again.
    m_entryNumber = m_list->number(row);
    ui->Label2->setText(m_entryNumber);
    ui->Label3->setText(m_list->text(row, SettlementModel::Payee));
    ui->Label4->setText(Formats::format(m_list->amount(row), QStringLiteral("###,###")));
    const QString state = m_list->text(row, SettlementModel::State);
    // Stays -1 when no entry has the note's state. Nothing is then chosen, and Command3_Click asks
    // for a choice before it writes.
    int pick = -1;
    for (int i = 0; i < ui->Combo2->ListCount(); ++i) {
        if (ui->Combo2->List(i) == state) {
            pick = i;
            break;
        }
    }
    ui->Combo2->setListIndex(pick);
    ui->Combo2->setFocus();
}

void FrmKivora::Command3_Click()
{
    const int state = ui->Combo2->ListIndex();
    if (state < 0) {
        MsgBox(QStringLiteral("変更後の状態を選んでください。"), MsgButtons::Ok, MsgIcon::Critical,
               Title);
        return;
    }
    // A fresh object for each write: it gets the directory before CntDb, and the new state and the
    // note's number before EditRsJ. If one of these calls throws, closeEntry is not reached and
    // the frame stays open with the entry.
    Module1::GKivora = std::make_unique<KivoraClass>();
    Module1::GKivora->setDirPath(Module1::GDirPath);
    Module1::GKivora->CntDb();
    Module1::GKivora->setJyotai(ui->Combo2->ItemData(state).toString());
    Module1::GKivora->setKivoraNo2(m_entryNumber);
    // Kept in a local because the object is released before the result is used.
    const bool found = Module1::GKivora->EditRsJ();
    Module1::GKivora.reset();
    closeEntry();
    KesaiDisplay();
    // Told after the list has been read again, so the user can check it against the message.
    // closeEntry leaves m_entryNumber alone, so the number is still there to name.
    if (!found)
        MsgBox(QStringLiteral("手形番号「%1」の手形が見つかりません。ほかの画面で削除または番号が"
                              "変更された可能性があります。一覧を確かめてください。")
                   .arg(m_entryNumber),
               MsgButtons::Ok, MsgIcon::Critical, Title);
}

// Writes nothing. The remembered number stays until the next note is opened, which replaces it.
void FrmKivora::Command4_Click()
{
    ui->Label2->clear();
    ui->Label3->clear();
    ui->Label4->clear();
    closeEntry();
}

void FrmKivora::closeEntry()
{
    ui->Frame2->hide();
    m_escape->setEnabled(false);
    ui->Command2->show();
    ui->Command5->show();
    ui->cmdCsv->show();
    // Back to the list the note was taken from (the frame's list had the focus).
    ui->HFGrid1->setFocus();
}

void FrmKivora::Command5_Click()
{
    Module1::GMode = QStringLiteral("11");
    // The picker may have been moved since the list was read, so the day comes from the list shown
    // and not from the picker.
    Module1::GKDate = m_shownDay;
    ScreenRegistry::instance().show(QStringLiteral("FrmView"));
}

void FrmKivora::headingClicked(int column)
{
    const QHeaderView *header = ui->HFGrid1->horizontalHeader();
    // A first click on a column gives ascending, the second descending, the third ascending again.
    // A click on another column starts at ascending.
    const bool again = header->sortIndicatorSection() == column &&
                       header->sortIndicatorOrder() == Qt::AscendingOrder;
    ui->HFGrid1->sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void FrmKivora::markHeadings()
{
    const QHeaderView *header = ui->HFGrid1->horizontalHeader();
    for (int column = 0; column < int(m_headings.size()); ++column) {
        // Built from the plain heading each time, so an old mark disappears and marks do not pile
        // up.
        QString text = SettlementModel::heading(column);
        if (column == header->sortIndicatorSection())
            text += header->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" ▲")
                                                                       : QStringLiteral(" ▼");
        m_headings[column]->setText(text);
    }
}

void FrmKivora::cmdCsv_Click()
{
    // A copy, because remove changes the string in place and m_shownDay is still needed with its
    // slashes. 2025/04/30 becomes 20250430, which can stand in a file name.
    QString day = m_shownDay;
    CsvExport::writeView(this, *ui->HFGrid1, windowTitle() + u'_' + day.remove(u'/'));
}

void FrmKivora::Command2_Click()
{
    close();
}
