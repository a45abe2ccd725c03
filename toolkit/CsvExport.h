#pragma once

#include "CsvFile.h"

#include <QString>
#include <QVector>
#include <Qt>

#include <atomic>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QWidget;

// 「CSV出力」 of a screen: asks where to save, refuses the book, writes the file with a box that
// shows the lines written and offers 中止, and puts every failure before the user as a
// Japanese message box titled "警告". A list screen needs a few lines:
//
//   const QString file = CsvExport::askFileName(this, QStringLiteral("本日決済"));
//   if (!file.isEmpty())
//       CsvExport::writeModel(this, file, *model, {{Kind::Text, Kind::Amount, Kind::Date}});
//
// The book refused, and whose permissions the file takes, is GDirPath's.
namespace CsvExport {

enum class Result
{
    Saved,
    Cancelled,
    Failed
};

// A save dialog in the documents folder suggesting suggestedName + ".csv"; the empty text
// when the user cancels. A name typed without extension gets ".csv".
QString askFileName(QWidget *parent, const QString &suggestedName);
// Tests answer the dialog in its place; an empty function restores it.
using FileNameAsker = std::function<QString(QWidget *parent, const QString &suggestedFile)>;
void setFileNameAsker(FileNameAsker asker);

// Writes the rows into the open file, on a thread of its own (with its own connection):
// stop turns true when the user presses 中止, and the work should end soon after, by
// returning or by throwing.
using Work = std::function<void(CsvFile &file, const std::atomic<bool> &stop)>;

// Runs work into fileName and puts the file in place when it has ended without a stop.
// total: the lines expected, 0 when not known. stopFlag: the flag 中止 sets when the work
// listens to one of its own (a report's control); by default one of write's. The window
// stays painted meanwhile.
Result write(QWidget *parent, const QString &fileName, const Work &work, qint64 total = 0,
             std::atomic<bool> *stopFlag = nullptr);

// How a model's columns are written. kinds name each column's kind (columns beyond are
// text); rows for which skipRow answers true (a total row) are left out. The values are the
// model's data in role: its display texts by default, amounts then without their separators
// (an amount shown empty stays empty); a role of typed values (numbers, dates) gives more.
// columns: the model's columns to write, in that order; empty for all, as the model has them.
struct ModelColumns
{
    QVector<CsvFile::Kind> kinds;
    std::function<bool(int row)> skipRow;
    int role = Qt::DisplayRole;
    QVector<int> columns = {};
};

// The model as shown: its headings, then one line a row. Runs on the calling thread, in
// steps, with the same box.
Result writeModel(QWidget *parent, const QString &fileName, const QAbstractItemModel &model,
                  const ModelColumns &columns);

// The columns a heading shows, in the order it shows them (a column moved by the user where
// it was put, a hidden one left out).
QVector<int> shownColumns(const QHeaderView &header);

// 「CSV出力」 of a list screen in one call: asks for a name (suggestedName + ".csv"), writes
// the list as the view shows it (its columns and rows in their shown order; a sortable
// model's values by the kinds of its columns) and says where the file was saved.
Result writeView(QWidget *parent, const QAbstractItemView &view, const QString &suggestedName);

// For screens without a status line: a box saying where the file was saved.
void tellSaved(const QString &fileName);

// The text a saved file is named by.
QString shownName(const QString &fileName);

// The box's wait before it shows, so that a quick export does not flash it.
inline constexpr int ShowAfterMs = 400;

} // namespace CsvExport
