#include "CodeList.h"

#include "RecordSet.h"

namespace CodeList {

QList<Entry> read(RecordSet &rs, const QString &codeField, const QString &nameField)
{
    QList<Entry> entries;
    if (rs.bof() && rs.eof())
        return entries;
    rs.moveFirst();
    while (!rs.eof()) {
        entries.append({rs.value(codeField).toString(), rs.value(nameField).toString()});
        rs.moveNext();
    }
    return entries;
}

} // namespace CodeList
