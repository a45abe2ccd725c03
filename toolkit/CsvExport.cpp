#include "CsvExport.h"

#include "Connection.h"
#include "CsvError.h"
#include "ErrorPath.h"
#include "ProgramValues.h"
#include "SortableModel.h"
#include "UserDialogs.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTreeView>

#include <exception>
#include <memory>

namespace CsvExport {

namespace {

FileNameAsker g_asker;
const QString Title = QStringLiteral("警告");
const QString Caption = QStringLiteral("CSV出力");

QString bookFile()
{
    return Module1::GDirPath.isEmpty() ? QString()
                                       : Connection::databaseFileName(Module1::GDirPath);
}

bool refused(const QString &fileName, const QString &book)
{
    try {
        CsvFile::checkTarget(fileName, book);
        return false;
    } catch (const CsvError &error) {
        MsgBox(error.message(), MsgButtons::Ok, MsgIcon::Critical, Title);
        return true;
    }
}

// The box that follows the writing: up once the work has run for a moment, with the lines
// written (of how many, when known) and 中止.
class ProgressBox
{
public:
    ProgressBox(QWidget *parent, qint64 total) : m_parent(parent), m_total(total)
    {
        m_clock.start();
    }
    ~ProgressBox() { delete m_dialog.data(); }
    ProgressBox(const ProgressBox &) = delete;
    ProgressBox &operator=(const ProgressBox &) = delete;

    void update(qint64 lines)
    {
        if (!m_shown && m_clock.elapsed() >= ShowAfterMs)
            show();
        if (!m_dialog)
            return;
        const QLocale japanese(QLocale::Japanese);
        const QString count = m_total > 0
                                  ? QStringLiteral("%1 / %2 行")
                                        .arg(japanese.toString(lines), japanese.toString(m_total))
                                  : QStringLiteral("%1 行").arg(japanese.toString(lines));
        m_dialog->setLabelText(QStringLiteral("CSV ファイルに書き出しています…\n") + count);
        if (m_total > 0)
            m_dialog->setValue(int(qMin<qint64>(1000, lines * 1000 / m_total)));
    }
    bool shown() const { return m_shown; }
    bool cancelled() const { return m_cancelled; }

private:
    void show()
    {
        m_shown = true;
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("dlgCsvProgress"));
        m_dialog->setWindowTitle(Caption);
        m_dialog->setCancelButtonText(QStringLiteral("中止"));
        // No other screen writes to the book while its rows are read out.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(360);
        m_dialog->setRange(0, m_total > 0 ? 1000 : 0);
        QObject::connect(m_dialog, &QProgressDialog::canceled, [this] { m_cancelled = true; });
        m_dialog->show();
    }

    QPointer<QWidget> m_parent;
    qint64 m_total;
    QElapsedTimer m_clock;
    QPointer<QProgressDialog> m_dialog;
    bool m_shown = false;
    bool m_cancelled = false;
};

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CsvError &error) {
        return error.message();
    } catch (...) {
        return ErrorPath::text(std::current_exception());
    }
}

} // namespace

QString askFileName(QWidget *parent, const QString &suggestedName)
{
    QString name = suggestedName;
    name.replace(u'/', u'_').replace(u'\\', u'_');
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder).filePath(name + QStringLiteral(".csv"));
    QString fileName = g_asker
                           ? g_asker(parent, suggested)
                           : QFileDialog::getSaveFileName(parent, Caption, suggested,
                                                          QStringLiteral("CSV ファイル (*.csv)"));
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    return fileName;
}

void setFileNameAsker(FileNameAsker asker)
{
    g_asker = std::move(asker);
}

Result write(QWidget *parent, const QString &fileName, const Work &work, qint64 total,
             std::atomic<bool> *stopFlag)
{
    const QString book = bookFile();
    if (refused(fileName, book))
        return Result::Failed;
    CsvFile file(fileName, book);
    std::atomic<bool> ownStop{false};
    std::atomic<bool> &stop = stopFlag ? *stopFlag : ownStop;
    bool committed = false;
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            file.open();
            work(file, stop);
            if (!stop) {
                file.commit();
                committed = true;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        file.abandon();
    }));
    {
        ProgressBox box(parent, total);
        thread->start();
        while (!thread->wait(QDeadlineTimer(20))) {
            box.update(file.lines());
            if (box.cancelled())
                stop = true;
            // Until the box is up, clicks and keys wait: nothing else may start meanwhile.
            QCoreApplication::processEvents(box.shown() ? QEventLoop::AllEvents
                                                        : QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (committed)
        return Result::Saved;
    // A stopped statement fails as interrupted: that is the user's stop, not a failure.
    if (stop)
        return Result::Cancelled;
    if (failure)
        MsgBox(failureText(failure), MsgButtons::Ok, MsgIcon::Critical, Title);
    return Result::Failed;
}

Result writeModel(QWidget *parent, const QString &fileName, const QAbstractItemModel &model,
                  const ModelColumns &columns)
{
    const QString book = bookFile();
    if (refused(fileName, book))
        return Result::Failed;
    const int rowCount = model.rowCount();
    QVector<int> order = columns.columns;
    if (order.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            order.append(c);
    }
    auto kind = [&columns](int column) { return columns.kinds.value(column, CsvFile::Kind::Text); };
    CsvFile file(fileName, book);
    ProgressBox box(parent, rowCount + 1);
    try {
        file.open();
        for (const int c : std::as_const(order))
            file.addField(QStringView(model.headerData(c, Qt::Horizontal).toString()));
        file.endRow();
        for (int r = 0; r < rowCount; ++r) {
            if (columns.skipRow && columns.skipRow(r))
                continue;
            for (const int c : std::as_const(order)) {
                const QVariant value = model.data(model.index(r, c), columns.role);
                file.addField(QStringView(CsvFile::field(value, kind(c))));
            }
            file.endRow();
            if (r % 512 == 511) {
                box.update(file.lines());
                QCoreApplication::processEvents(box.shown() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
                if (box.cancelled()) {
                    file.abandon();
                    return Result::Cancelled;
                }
            }
        }
        file.commit();
    } catch (const CsvError &error) {
        MsgBox(error.message(), MsgButtons::Ok, MsgIcon::Critical, Title);
        return Result::Failed;
    }
    return Result::Saved;
}

QVector<int> shownColumns(const QHeaderView &header)
{
    QVector<int> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column >= 0 && !header.isSectionHidden(column))
            columns.append(column);
    }
    return columns;
}

Result writeView(QWidget *parent, const QAbstractItemView &view, const QString &suggestedName)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return Result::Failed;
    const QString fileName = askFileName(parent, suggestedName);
    if (fileName.isEmpty())
        return Result::Cancelled;
    ModelColumns columns;
    if (const auto *sortable = qobject_cast<const SortableModel *>(model)) {
        columns.kinds = sortable->columnKinds();
        columns.role = SortableModel::ValueRole;
    }
    const QHeaderView *header = nullptr;
    if (const auto *tree = qobject_cast<const QTreeView *>(&view))
        header = tree->header();
    else if (const auto *table = qobject_cast<const QTableView *>(&view))
        header = table->horizontalHeader();
    if (header)
        columns.columns = shownColumns(*header);
    const Result result = writeModel(parent, fileName, *model, columns);
    if (result == Result::Saved)
        tellSaved(fileName);
    return result;
}

void tellSaved(const QString &fileName)
{
    MsgBox(QStringLiteral("CSV ファイルを保存しました。\n%1").arg(shownName(fileName)),
           MsgButtons::Ok, MsgIcon::Information, Caption);
}

QString shownName(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

} // namespace CsvExport
