#include "FrmCliantU.h"

#include "CsvExport.h"
#include "ErrorPath.h"
#include "FrmSite.h"
#include "Hourglass.h"
#include "ProgramValues.h"
#include "RecordSet.h"
#include "ScreenRegistry.h"
#include "SortableModel.h"
#include "ui_FrmCliantU.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

using namespace Module1;

namespace {

const QString NoteEntry = QStringLiteral("FrmSite");

// Code and name of every supplier, in the order the table gives them until a heading is
// clicked. A model, not one item per row: the list holds every supplier of the company.
class SupplierList : public SortableModel
{
public:
    using SortableModel::SortableModel;

    void reset(QList<std::pair<QString, QString>> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        rowsLoaded(int(m_rows.size()));
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
            (role != Qt::DisplayRole && role != ValueRole))
            return {};
        return sortValue(loadedRow(index.row()), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
            return {};
        return section == 0 ? QStringLiteral("コード") : QStringLiteral("名前");
    }

protected:
    QVariant sortValue(int loadedRow, int column) const override
    {
        const auto &row = m_rows.at(loadedRow);
        return column == 0 ? row.first : row.second;
    }

private:
    QList<std::pair<QString, QString>> m_rows;
};

} // namespace

FrmCliantU::FrmCliantU(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmCliantU>()), m_suppliers(new SupplierList(this))
{
    ui->setupUi(this);
    ui->ListView1->setModel(m_suppliers);
    ui->ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui->ListView1->header()->resizeSection(0, 100);
    ui->ListView1->header()->setStretchLastSection(true);
    ui->ListView1->installEventFilter(this);
    SortableModel::sortByHeadings(ui->ListView1);
    // A double-click takes the line as Enter does.
    connect(ui->ListView1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) {
                if (index.isValid())
                    ErrorPath::run(this, [this] { ListView1_KeyPress(13); });
            });
    connect(ui->cmdCsv, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmCliantU::cmdCsv_Click));

    connect(ui->Command1, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmCliantU::Command1_Click));
    connect(ui->Command2, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmCliantU::Command2_Click));

    // The close button has the focus when the window first shows.
    ui->Command2->setFocus();
    move(0, 0);
    ListDisplay();
}

FrmCliantU::~FrmCliantU() = default;

QTreeView *FrmCliantU::listView() const
{
    return ui->ListView1;
}

void FrmCliantU::ListDisplay()
{
    Hourglass wait;
    // Seen before it is read: a supplier stored meanwhile makes the next look read again.
    m_stale = true;
    m_book.seen(GDirPath);
    QList<std::pair<QString, QString>> rows;
    GCliant = std::make_unique<SireCliantClass>();
    GCliant->setDirPath(GDirPath);
    GCliant->CntDb();
    RecordSet *rs = GCliant->RsMcds();
    if (!(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            rows.append({rs->value(QStringLiteral("ClCode")).toString(),
                         rs->value(QStringLiteral("ClName")).toString()});
    }
    GCliant.reset();
    m_stale = false;
    // The selected supplier stays selected when it is still there.
    const QModelIndex current = ui->ListView1->currentIndex();
    const QString selected =
        current.isValid() ? m_suppliers->index(current.row(), 0).data().toString() : QString();
    static_cast<SupplierList *>(m_suppliers)->reset(std::move(rows));
    // As a list view has it: a line stands selected, the first unless another was.
    int row = 0;
    for (int r = 0; !selected.isNull() && r < m_suppliers->rowCount(); ++r) {
        if (m_suppliers->index(r, 0).data().toString() == selected) {
            row = r;
            break;
        }
    }
    if (m_suppliers->rowCount() > 0)
        ui->ListView1->setCurrentIndex(m_suppliers->index(row, 0));
}

void FrmCliantU::Refresh(bool retryFailed)
{
    if (m_stale ? retryFailed : m_book.changed(GDirPath))
        ListDisplay();
}

void FrmCliantU::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ErrorPath::run(this, [this] { Refresh(true); });
}

bool FrmCliantU::event(QEvent *event)
{
    // Brought forward while shown (the payee search pressed again): the book may have changed
    // in between as well.
    if (event->type() == QEvent::WindowActivate && isVisible())
        ErrorPath::run(this, [this] { Refresh(false); });
    return QWidget::event(event);
}

bool FrmCliantU::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->ListView1 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Tab moves the focus on; keys without a character (arrows, Home, page keys) move the
    // selection as the list has them.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty())
        return false;
    const int KeyAscii = key->text().at(0).unicode();
    ErrorPath::run(this, [this, KeyAscii] { ListView1_KeyPress(KeyAscii); });
    return true;
}

void FrmCliantU::ListView1_KeyPress(int)
{
    const QModelIndex current = ui->ListView1->currentIndex();
    if (!current.isValid())
        return;
    const QString code = m_suppliers->index(current.row(), 0).data().toString();
    const QString name = m_suppliers->index(current.row(), 1).data().toString();
    if (auto *site = ScreenRegistry::instance().screenAs<FrmSite>(NoteEntry)) {
        site->textBox(1)->setText(code);
        site->textBox(2)->setText(name);
        site->activateWindow();
        site->dateControl(0)->setFocus(Qt::OtherFocusReason);
    }
    hide();
}

void FrmCliantU::Command1_Click()
{
    ListView1_KeyPress(13);
}

void FrmCliantU::cmdCsv_Click()
{
    CsvExport::writeView(this, *ui->ListView1, windowTitle());
}

void FrmCliantU::Command2_Click()
{
    hide();
}
