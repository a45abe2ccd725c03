#include "FrmKvView.h"

#include "BackgroundRead.h"
#include "BankDays.h"
#include "CalendarError.h"
#include "CodeList.h"
#include "ColumnWidth.h"
#include "Connection.h"
#include "CsvExport.h"
#include "DayKey.h"
#include "DayNodeDelegate.h"
#include "ErrorPath.h"
#include "ExplorerImages.h"
#include "Formats.h"
#include "Holidays.h"
#include "Hourglass.h"
#include "NoteListCsv.h"
#include "NoteListModel.h"
#include "ProgramValues.h"
#include "RowProgress.h"
#include "Schema.h"
#include "ScreenMemory.h"
#include "ScreenRegistry.h"
#include "UserDialogs.h"
#include "ViewQuery.h"
#include "ui_FrmKvView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("警告");
const QString Screen = QStringLiteral("FrmKvView");
// Node data: the stored settlement day a node lists, and the node's tag.
constexpr int StoredDayRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;

// The note field each entry of Combo2 filters on (entry 0: none).
const char *const CategoryFields[] = {nullptr, "TKubun", "TYoto", "TCond", "TKeiri"};

QString iso(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// A code condition, matched exactly as text. An empty code also finds a field left without
// value by older data.
QString codeCondition(const QString &field, const QString &code, QVariantList &values)
{
    if (code.isEmpty())
        return QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(field);
    values.append(code);
    return field + QStringLiteral(" = ?");
}

// A list of codes in ascending order of the texts it shows, after its "all" entry.
void fillSorted(DropDownList *list, const QString &all, QList<CodeList::Entry> entries)
{
    using CodeList::Shown;
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return CodeList::text(a, Shown::CodeAndName) < CodeList::text(b, Shown::CodeAndName);
    });
    CodeList::fill(*list, entries, Shown::CodeAndName, all);
}

} // namespace

FrmKvView::FrmKvView(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmKvView>()), m_list(new NoteListModel(this))
{
    ui->setupUi(this);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({190, 790});
    ui->TreeView1->setIconSize(ExplorerImages::Size);
    ui->TreeView1->setItemDelegate(new DayNodeDelegate(ui->TreeView1));

    ui->ListView1->setModel(m_list);
    QHeaderView *header = ui->ListView1->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    for (int column = 0; column < NoteListModel::ColumnCount; ++column)
        header->resizeSection(column, ColumnWidth::pixels(NoteListModel::widthTwips(column)));
    fitColumns();
    // The headings sort, through the engine: no mark until the first click.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { sortList(column, order); });

    connect(ui->Combo2, &DropDownList::Click, this,
            ErrorPath::guard(this, &FrmKvView::Combo2_Click));
    connect(ui->DTStart, &QDateEdit::dateChanged, this,
            ErrorPath::guard(this, &FrmKvView::DTStart_Change));
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        ErrorPath::run(this, [&] { TreeView1_NodeClick(node); });
    });
    // Enter on a node lists it as a click does.
    ui->TreeView1->installEventFilter(this);
    connect(ui->cmdGo, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKvView::cmdGo_Click));
    connect(ui->cmdPrint, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKvView::cmdPrint_Click));
    connect(ui->cmdCsv, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKvView::cmdCsv_Click));
    connect(ui->cmdEnd, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKvView::cmdEnd_Click));
    connect(ui->cmdKokan, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmKvView::cmdKokan_Click));

    Form_Load();
}

FrmKvView::~FrmKvView() = default;

bool FrmKvView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ErrorPath::run(this, [this] { TreeView1_NodeClick(ui->TreeView1->currentItem()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmKvView::Form_Load()
{
    move(0, 0);
    {
        Hourglass wait;
        ui->DTStart->setDate(QDate::currentDate());
        ui->DTEnd->setDate(QDate::currentDate());
        SetComboFridasi();
        SetComboBank();
    }

    auto *root = new QTreeWidgetItem(ui->TreeView1, {QStringLiteral("支払手形")});
    root->setData(0, TagRole, QStringLiteral("dbKivora"));
    root->setIcon(0, ExplorerImages::image(QStringLiteral("closed")));

    // One grouped query gives the days; the sum beside each is never shown, so it is not
    // asked for, and the days come straight from the settlement-day index.
    QList<QTreeWidgetItem *> nodes;
    {
        Hourglass wait;
        Connection connection;
        connection.open(Module1::GDirPath);
        // The list of notes due after the end of clearing, the kinds' marks and their filter
        // need the newer layout.
        m_kinds = Schema::version(connection) >= 2;
        ui->cmdKokan->setVisible(m_kinds);
        ui->Label8->setVisible(m_kinds);
        ui->ComboK->setVisible(m_kinds);
        ui->ListView1->setColumnHidden(NoteListModel::Kind, !m_kinds);
        ViewQuery::forEachRow(
            connection,
            // In date order on every engine (a server's grouping keeps none).
            QStringLiteral("SELECT TKDate FROM SiteTbl WHERE TKDate IS NOT NULL GROUP BY TKDate"
                           " ORDER BY TKDate"),
            {}, [&nodes](const QSqlQuery &q) {
                const QString text = DayKey::text(DayKey::fromStored(q.value(0)));
                if (text.isEmpty())
                    return true;
                auto *node = new QTreeWidgetItem(QStringList{text});
                node->setData(0, StoredDayRole, q.value(0));
                node->setData(0, TagRole, QStringLiteral("SiteTbl"));
                node->setIcon(0, ExplorerImages::image(QStringLiteral("closed")));
                markBankHoliday(node, DayKey::date(DayKey::fromStored(q.value(0))));
                nodes.append(node);
                return true;
            });
    }
    root->addChildren(nodes);
    root->setExpanded(true);
    if (nodes.isEmpty())
        MsgBox(QStringLiteral("手形が1件も登録されていません。"), MsgButtons::Ok, MsgIcon::Critical,
               Title);
    ui->Combo2->setListIndex(0);
    ui->ComboK->setListIndex(0);
    restoreFilters();
}

void FrmKvView::closeEvent(QCloseEvent *event)
{
    rememberFilters();
    QWidget::closeEvent(event);
}

void FrmKvView::rememberFilters() const
{
    QVariantMap filters{{QStringLiteral("Start"), iso(ui->DTStart->date())},
                        {QStringLiteral("End"), iso(ui->DTEnd->date())}};
    if (const auto payee = CodeList::chosen(*ui->ComboF))
        filters.insert(QStringLiteral("Payee"), *payee);
    if (const auto bank = CodeList::chosen(*ui->ComboB))
        filters.insert(QStringLiteral("Bank"), *bank);
    if (ui->ComboK->ListIndex() > 0)
        filters.insert(QStringLiteral("Kind"), ui->ComboK->ListIndex());
    if (ui->Combo2->ListIndex() > 0) {
        filters.insert(QStringLiteral("Category"), ui->Combo2->ListIndex());
        if (const auto item = CodeList::chosen(*ui->Combo1))
            filters.insert(QStringLiteral("Item"), *item);
    }
    ScreenMemory::setCompanyValues(Screen, filters);
}

void FrmKvView::restoreFilters()
{
    // The filters this company's explorer was closed with. A payee, bank or item since
    // deleted is not chosen: its list stays on "all" (a category without its item, on none).
    const QVariantMap filters = ScreenMemory::companyValues(Screen);
    if (filters.contains(QStringLiteral("Payee")))
        CodeList::choose(*ui->ComboF, filters.value(QStringLiteral("Payee")).toString());
    if (filters.contains(QStringLiteral("Bank")))
        CodeList::choose(*ui->ComboB, filters.value(QStringLiteral("Bank")).toString());
    const QDate start =
        QDate::fromString(filters.value(QStringLiteral("Start")).toString(), Qt::ISODate);
    const QDate end =
        QDate::fromString(filters.value(QStringLiteral("End")).toString(), Qt::ISODate);
    if (start.isValid())
        ui->DTStart->setDate(start); // moves the end on, as a user's change does
    if (end.isValid())
        ui->DTEnd->setDate(end);
    const int kind = filters.value(QStringLiteral("Kind")).toInt();
    if (m_kinds && kind > 0 && kind < ui->ComboK->ListCount())
        ui->ComboK->setListIndex(kind);
    const int category = filters.value(QStringLiteral("Category")).toInt();
    if (category < 1 || category >= ui->Combo2->ListCount())
        return;
    ui->Combo2->setListIndex(category);
    if (filters.contains(QStringLiteral("Item")) &&
        !CodeList::choose(*ui->Combo1, filters.value(QStringLiteral("Item")).toString()))
        ui->Combo2->setListIndex(0);
}

void FrmKvView::markBankHoliday(QTreeWidgetItem *node, const QDate &day)
{
    // The node keeps the date as its text and key; the mark is drawn beside it.
    if (!Holidays::covers(day) || !BankDays::isBankHoliday(day))
        return;
    node->setData(0, DayNodeDelegate::MarkRole, QStringLiteral("（休）"));
    node->setForeground(0, NoteListModel::MovedColour);
    QString tip = BankDays::reason(day);
    try {
        tip += QStringLiteral("：") + BankDays::holidayNotice(day);
    } catch (const CalendarError &) {
        // paid in a year the calendar does not know
    }
    node->setToolTip(0, tip);
}

void FrmKvView::SetComboFridasi()
{
    fillSorted(ui->ComboF, QStringLiteral("<振出先全部>"), CodeList::suppliers());
    ui->ComboF->setListIndex(0);
}

void FrmKvView::SetComboBank()
{
    fillSorted(ui->ComboB, QStringLiteral("<銀行全部>"), CodeList::banks());
    ui->ComboB->setListIndex(0);
}

void FrmKvView::Combo2_Click()
{
    SetComboKbnItem();
}

void FrmKvView::SetComboKbnItem()
{
    const int category = ui->Combo2->ListIndex();
    if (category <= 0) {
        ui->Combo1->Clear();
        return;
    }
    CodeList::fill(*ui->Combo1, CodeList::categories(qint16(category - 1)),
                   CodeList::Shown::CodeAndName);
    if (ui->Combo1->ListCount() > 0)
        ui->Combo1->setListIndex(0);
}

void FrmKvView::DTStart_Change()
{
    // Eleven months on: the span the explorer shows unless the user narrows it.
    ui->DTEnd->setDate(ui->DTStart->date().addDays(335));
}

void FrmKvView::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (!node->parent()) {
        ui->DTStart->setDate(QDate::currentDate());
        ui->DTEnd->setDate(QDate::currentDate());
        AllListDisplay();
    } else {
        m_nodeDate = Formats::dateFromText(node->text(0));
        ui->DTStart->setDate(m_nodeDate);
        ui->DTEnd->setDate(m_nodeDate);
        DateListDisplay(node->data(0, StoredDayRole));
    }
    ui->ComboF->setListIndex(0);
    ui->ComboB->setListIndex(0);
    ui->Combo2->setListIndex(0);
    ui->Combo1->Clear();
    ui->ComboK->setListIndex(0);
}

void FrmKvView::AllListDisplay()
{
    ListDisplay(NoteListModel::selectList(m_kinds), {});
}

void FrmKvView::DateListDisplay(const QVariant &storedDay)
{
    ListDisplay(NoteListModel::selectList(m_kinds) + QStringLiteral(" WHERE TKDate = ?"),
                {storedDay});
}

void FrmKvView::cmdGo_Click()
{
    if (ui->ComboF->ListCount() <= 1)
        return; // no payee registered
    const QVariant payee = ui->ComboF->ItemData(ui->ComboF->ListIndex());
    const QVariant bank = ui->ComboB->ItemData(ui->ComboB->ListIndex());
    const QDate start = ui->DTStart->date();
    const QDate end = ui->DTEnd->date();
    m_startText = Formats::dateText(start);
    m_endText = Formats::dateText(end);
    auto flag = [](bool set) { return set ? QLatin1Char('1') : QLatin1Char('0'); };
    const QString pattern =
        QString(flag(payee.isValid())) + flag(bank.isValid()) + flag(m_endText != m_startText);
    if (start > end) {
        MsgBox(QStringLiteral("集計終了日が開始日より前の日付になっています。"), MsgButtons::Ok,
               MsgIcon::Critical, Title);
        return;
    }

    QVariantList values;
    QStringList conditions;
    if (pattern[0] == u'1')
        conditions.append(codeCondition(QStringLiteral("TTo"), payee.toString(), values));
    if (pattern[1] == u'1')
        conditions.append(codeCondition(QStringLiteral("TBank"), bank.toString(), values));
    if (pattern[2] == u'1') {
        conditions.append(QStringLiteral("TKDate BETWEEN ? AND ?"));
        values << iso(start) << iso(end);
    } else {
        // Start and end on one day: that day and every later one.
        conditions.append(QStringLiteral("TKDate >= ?"));
        values << iso(start);
    }
    QString statement =
        NoteListModel::selectList(m_kinds) + QStringLiteral(" WHERE ") + conditions.join(" AND ");
    if (ui->Combo2->ListIndex() > 0)
        KbnJyokenAdd(statement, values);
    KindJyokenAdd(statement);

    if (ListDisplay(statement, values)) {
        m_pattern = pattern;
        m_statement = statement;
    }
}

void FrmKvView::KbnJyokenAdd(QString &statement, QVariantList &values) const
{
    const int category = ui->Combo2->ListIndex();
    const QVariant item = ui->Combo1->ItemData(ui->Combo1->ListIndex());
    // A category without items chosen filters on nothing.
    if (category < 1 || category > 4 || !item.isValid())
        return;
    statement +=
        QStringLiteral(" AND ") +
        codeCondition(QString::fromLatin1(CategoryFields[category]), item.toString(), values);
}

void FrmKvView::sortList(int column, Qt::SortOrder order)
{
    bool sorted = false;
    if (m_listStatement.isEmpty()) {
        // Nothing listed yet: the next listing comes in this order.
        m_sortColumn = column;
        m_sortOrder = order;
        sorted = true;
    } else {
        ErrorPath::run(this,
                       [&] { sorted = ListDisplay(m_listStatement, m_listValues, column, order); });
    }
    if (sorted)
        return;
    QHeaderView *header = ui->ListView1->header();
    const QSignalBlocker quiet(header);
    header->setSortIndicator(m_sortColumn, m_sortOrder);
    header->viewport()->update();
}

void FrmKvView::KindJyokenAdd(QString &statement) const
{
    // 1: paper notes, 2: でんさい; the engine filters, so a big book is never read whole.
    const int kind = ui->ComboK->ListIndex();
    if (!m_kinds || kind < 1 || kind > 2)
        return;
    statement += QStringLiteral(" AND ") + NoteListModel::kindCondition(kind == 2);
}

bool FrmKvView::ListDisplay(const QString &statement, const QVariantList &values)
{
    return ListDisplay(statement, values, m_sortColumn, m_sortOrder);
}

bool FrmKvView::ListDisplay(const QString &statement, const QVariantList &values, int column,
                            Qt::SortOrder order)
{
    if (column >= 0) {
        // The engine sorts every listed note before it hands over the first: on a big book
        // that takes seconds, so the reading runs on a thread of its own and can be stopped.
        const QString dirPath = Module1::GDirPath;
        const QString sql = statement + NoteListModel::orderBy(column, order);
        std::optional<NoteListModel::Rows> rows;
        const bool read = BackgroundRead::run(
            this, QStringLiteral("手形を並べ替えています…"), [&](const std::atomic<bool> &stop) {
                Connection connection;
                connection.stopWhen(&stop);
                connection.open(dirPath);
                rows = NoteListModel::read(connection, sql, values, true,
                                           [&stop](qint64) { return !stop; });
            });
        if (!read || !rows)
            return false; // stopped by the user: the list stays as it was
        m_list->setRows(std::move(*rows));
    } else {
        Hourglass wait;
        Connection connection;
        connection.open(Module1::GDirPath);
        RowProgress progress(this, QStringLiteral("手形を読み込んでいます…"));
        if (!m_list->load(connection, statement, values,
                          [&progress](qint64 rows) { return progress(rows); }))
            return false; // stopped by the user: the list stays as it was
    }
    m_sortColumn = column;
    m_sortOrder = order;
    m_listStatement = statement;
    m_listValues = values;
    fitColumns();
    return true;
}

void FrmKvView::fitColumns()
{
    // Numbers, dates and amounts are never cut short; a column only grows, so a width the user
    // chose stays. The total row is bold.
    QHeaderView *header = ui->ListView1->header();
    const QFontMetrics plain(ui->ListView1->font());
    QFont bold = ui->ListView1->font();
    bold.setBold(true);
    auto grow = [header](int column, int width) {
        header->resizeSection(column, std::max(header->sectionSize(column), width));
    };
    for (int column : {NoteListModel::IssueDate, NoteListModel::DueDate, NoteListModel::PaidDate})
        grow(column, ColumnWidth::fitting(NoteListModel::widthTwips(column), plain,
                                          QStringLiteral("0000/00/00")));
    grow(NoteListModel::Number,
         ColumnWidth::fitting(NoteListModel::widthTwips(NoteListModel::Number), plain,
                              m_list->longestNumber()));
    grow(NoteListModel::Amount,
         ColumnWidth::fitting(NoteListModel::widthTwips(NoteListModel::Amount), QFontMetrics(bold),
                              Formats::format(m_list->largestAmount(), QStringLiteral("##,###"))));
}

void FrmKvView::cmdPrint_Click()
{
    {
        Hourglass wait;
        Connection connection;
        connection.open(Module1::GDirPath);
        // Emptied and refilled as one: a failure or a stop leaves the last print's rows.
        Transaction transaction(connection);
        PrintTblClear(connection);
        if (!PrintTblSet(connection))
            return;
        transaction.commit();
    }
    Module1::GMode = QStringLiteral("9");
    ScreenRegistry::instance().show(QStringLiteral("FrmView"));
}

void FrmKvView::cmdKokan_Click()
{
    // The open paper notes due on or after the end of clearing, by bank (report 14).
    Module1::GMode = QStringLiteral("14");
    ScreenRegistry::instance().show(QStringLiteral("FrmView"));
}

void FrmKvView::PrintTblClear(Connection &connection)
{
    connection.exec(QStringLiteral("DELETE FROM TMPTbl"));
}

bool FrmKvView::PrintTblSet(Connection &connection)
{
    const qint64 notes = m_list->noteCount();
    RowProgress progress(this, QStringLiteral("印刷用の表を作っています…"), notes);
    QSqlQuery insert = connection.prepare(QStringLiteral(
        "INSERT INTO TMPTbl (F1, F2, F3, F4, F5, F6, F7) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // The list's texts as shown, but for the 実決済日 (the print table has no field for it);
    // the total row is not copied.
    for (int row = 0; row < notes; ++row) {
        for (int field = 0; field < int(NoteListModel::StoredColumns.size()); ++field)
            insert.bindValue(field, m_list->text(row, NoteListModel::StoredColumns[field]));
        connection.execPrepared(insert);
        if ((row + 1) % NoteListModel::ProgressStep == 0 && !progress(row + 1))
            return false;
    }
    return true;
}

void FrmKvView::cmdCsv_Click()
{
    const QString fileName = CsvExport::askFileName(this, windowTitle());
    if (fileName.isEmpty())
        return;
    const QString dirPath = Module1::GDirPath;
    const QString statement = m_listStatement;
    const QVariantList values = m_listValues;
    const int column = m_sortColumn;
    const Qt::SortOrder order = m_sortOrder;
    const auto result = CsvExport::write(
        this, fileName,
        [&](CsvFile &file, const std::atomic<bool> &stop) {
            // A connection of the thread's own, which 中止 also stops while the engine sorts.
            Connection connection;
            connection.stopWhen(&stop);
            if (!statement.isEmpty())
                connection.open(dirPath);
            NoteListCsv::write(
                connection, statement, values, file, [&stop](qint64) { return !stop; }, column,
                order);
        },
        m_list->noteCount() + 1);
    if (result == CsvExport::Result::Saved)
        CsvExport::tellSaved(fileName);
}

void FrmKvView::cmdEnd_Click()
{
    close();
}
