#include "FrmKVKeikaku.h"

#include "BackgroundRead.h"
#include "CodeList.h"
#include "ColumnWidth.h"
#include "Connection.h"
#include "CrossTableModel.h"
#include "CsvExport.h"
#include "ErrorPath.h"
#include "Formats.h"
#include "Hourglass.h"
#include "ProgramValues.h"
#include "ScreenMemory.h"
#include "ScreenRegistry.h"
#include "UserDialogs.h"
#include "ui_FrmKVKeikaku.h"

#include <QCloseEvent>
#include <QHeaderView>

namespace {
const QString Title = QStringLiteral("警告");
const QString Screen = QStringLiteral("FrmKVKeikaku");
const QString KeiriKey = QStringLiteral("Keiri");
const QString DateKey = QStringLiteral("Date");
constexpr int AmountTwips = 950;
// The grid's own width for the payee column: room for a company name.
constexpr int PayeeColumnWidth = 180;
} // namespace

FrmKVKeikaku::FrmKVKeikaku(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmKVKeikaku>()), m_table(new CrossTableModel(this))
{
    ui->setupUi(this);
    ui->DataGrid1->setModel(m_table);
    QHeaderView *rows = ui->DataGrid1->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);
    SortableModel::sortByHeadings(ui->DataGrid1);

    connect(ui->Command1, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKVKeikaku::Command1_Click));
    connect(ui->Command2, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKVKeikaku::Command2_Click));
    connect(ui->Command3, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKVKeikaku::Command3_Click));
    connect(ui->cmdCsv, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKVKeikaku::cmdCsv_Click));

    Form_Load();
}

FrmKVKeikaku::~FrmKVKeikaku() = default;

void FrmKVKeikaku::Form_Load()
{
    move(0, 0);
    // The picker starts where the first table does.
    ui->DTPicker1->setDate(QDate::currentDate());
    {
        Hourglass wait;
        SetComboKeiri();
    }
    restoreChoice();
    // The first table is what "印刷(&P)" prints: the category in the box, from the day in the
    // picker (today, or the day this company's list was closed on). Without any category there
    // is nothing to choose, and every one shows.
    if (ui->Combo1->ListCount() > 0)
        CrossKeiriDisplay();
    else
        CrossAllDisplay();
    CrossGridSettings();
}

void FrmKVKeikaku::closeEvent(QCloseEvent *event)
{
    QVariantMap choice{{DateKey, ui->DTPicker1->date().toString(Qt::ISODate)}};
    if (const auto keiri = CodeList::chosen(*ui->Combo1))
        choice.insert(KeiriKey, *keiri);
    ScreenMemory::setCompanyValues(Screen, choice);
    QWidget::closeEvent(event);
}

void FrmKVKeikaku::restoreChoice()
{
    // A category since deleted is not chosen: the first stays.
    const QVariantMap choice = ScreenMemory::companyValues(Screen);
    if (choice.contains(KeiriKey))
        CodeList::choose(*ui->Combo1, choice.value(KeiriKey).toString());
    const QDate day = QDate::fromString(choice.value(DateKey).toString(), Qt::ISODate);
    if (day.isValid())
        ui->DTPicker1->setDate(day);
}

void FrmKVKeikaku::SetComboKeiri()
{
    CodeList::fill(*ui->Combo1, CodeList::categories(3), CodeList::Shown::CodeAndName);
    if (ui->Combo1->ListCount() > 0)
        ui->Combo1->setListIndex(0);
}

void FrmKVKeikaku::CrossAllDisplay()
{
    display(QDate::currentDate(), std::nullopt);
}

void FrmKVKeikaku::CrossKeiriDisplay()
{
    const std::optional<QString> keiri = chosenKeiri();
    if (!keiri)
        return;
    Module1::GKeiri = *keiri;
    display(ui->DTPicker1->date(), keiri);
}

void FrmKVKeikaku::display(const QDate &start, const std::optional<QString> &keiri)
{
    // The engine groups every note due from the start before the first row comes: on a big
    // book that takes seconds, so it is read on a thread of its own and can be stopped.
    // Stopped, the table shown before stays.
    const QString dirPath = Module1::GDirPath;
    CrossTableModel::Table table;
    const bool read = BackgroundRead::run(
        this, QStringLiteral("振出先別一覧を作っています…"), [&](const std::atomic<bool> &stop) {
            Connection connection;
            connection.stopWhen(&stop);
            connection.open(dirPath);
            table = CrossTableModel::read(connection, start, keiri);
        });
    if (read)
        m_table->setTable(std::move(table));
}

std::optional<QString> FrmKVKeikaku::chosenKeiri()
{
    const QVariant code = ui->Combo1->ItemData(ui->Combo1->ListIndex());
    if (!code.isValid()) {
        MsgBox(ui->Combo1->ListCount() == 0
                   ? QStringLiteral("経理区分が登録されていません。区分の画面で経理区分を"
                                    "登録してください。")
                   : QStringLiteral("経理区分を選んでください。"),
               MsgButtons::Ok, MsgIcon::Critical, Title);
        return std::nullopt;
    }
    return code.toString();
}

void FrmKVKeikaku::CrossGridSettings()
{
    // Headings, alignment and the number format come with the table; the amount columns
    // (the subtotal and every day) take one width, the payee column the grid's own.
    // No day heading or sum is cut short: those columns grow to the widest of them.
    QHeaderView *header = ui->DataGrid1->horizontalHeader();
    const QFontMetrics cells(ui->DataGrid1->font());
    const QFontMetrics headings(header->font());
    const QString format = QStringLiteral("##,##0");
    const int day = std::max(
        ColumnWidth::fitting(AmountTwips, cells, Formats::format(m_table->largestCell(), format)),
        ColumnWidth::fitting(AmountTwips, headings, QStringLiteral("0000/00/00")));
    header->setDefaultSectionSize(day);
    if (m_table->columnCount() > 0) {
        header->resizeSection(0, PayeeColumnWidth);
        header->resizeSection(
            1, ColumnWidth::fitting(AmountTwips, cells,
                                    Formats::format(m_table->largestSubtotal(), format)));
    }
}

void FrmKVKeikaku::Command1_Click()
{
    CrossKeiriDisplay();
    CrossGridSettings();
}

void FrmKVKeikaku::Command2_Click()
{
    const std::optional<QString> keiri = chosenKeiri();
    if (!keiri)
        return;
    Module1::GMode = QStringLiteral("12");
    Module1::GKeiri = *keiri;
    Module1::GKDate = Formats::dateText(ui->DTPicker1->date());
    ScreenRegistry::instance().show(QStringLiteral("FrmView"));
}

void FrmKVKeikaku::Command3_Click()
{
    close();
}

void FrmKVKeikaku::cmdCsv_Click()
{
    CsvExport::writeView(this, *ui->DataGrid1, windowTitle());
}
