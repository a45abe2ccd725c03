#include "NoteListCsv.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "NoteListModel.h"

QString NoteListCsv::orderBy()
{
    return NoteListModel::orderBy(-1);
}

QVector<CsvFile::Kind> NoteListCsv::kinds()
{
    QVector<CsvFile::Kind> kinds(NoteListModel::ColumnCount, CsvFile::Kind::Text);
    kinds[NoteListModel::IssueDate] = CsvFile::Kind::Date;
    kinds[NoteListModel::DueDate] = CsvFile::Kind::Date;
    kinds[NoteListModel::PaidDate] = CsvFile::Kind::PaidDate;
    kinds[NoteListModel::Amount] = CsvFile::Kind::Amount;
    return kinds;
}

bool NoteListCsv::write(const Connection &connection, const QString &statement,
                        const QVariantList &values, CsvFile &file,
                        const CsvStatement::Progress &progress, int column, Qt::SortOrder order)
{
    QStringList headings;
    for (int column = 0; column < NoteListModel::ColumnCount; ++column)
        headings.append(NoteListModel::heading(column));
    file.addRow(headings);
    if (statement.isEmpty())
        return true;
    // The list's statement with the settlement date read twice: as it is, and for the day the
    // bank pays it, which the list works out as it shows a row; the kind's mark as its text.
    const bool marked = statement.startsWith(NoteListModel::selectList(true));
    const QString list = NoteListModel::selectList(marked);
    if (!statement.startsWith(list))
        throw DatabaseError(connection.fileName(),
                            QStringLiteral("一覧の読み出し方が分かりません: %1").arg(statement));
    // Named as the list names the mark, so a list sorted by 種別 keeps its order here ("紙"
    // before "電子" as 0 before 1).
    const QString kind = marked ? QStringLiteral("CASE %1 WHEN 1 THEN '%2' ELSE '%3' END "
                                                 "AS KbnDensai")
                                      .arg(NoteListModel::kindMark(), NoteListModel::kindText(1),
                                           NoteListModel::kindText(0))
                                : QStringLiteral("'' AS KbnDensai");
    const QString csv = QStringLiteral("SELECT TFDate, TNo, %1, ClName, TKingaku, TKDate, TKDate, "
                                       "Ginko, TRemarks FROM QRYKivora")
                            .arg(kind) +
                        statement.mid(list.size());
    return CsvStatement::write(connection, csv + NoteListModel::orderBy(column, order), values,
                               kinds(), file, progress);
}
