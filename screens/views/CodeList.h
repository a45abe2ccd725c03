#pragma once

#include <QList>
#include <QString>

class RecordSet;

// The rows of a master table as the screens' drop-down lists take them.
namespace CodeList {

struct Entry
{
    QString code;
    QString name;
};

// Every row of an open record set, from its first, as code and name; a field without value
// reads as the empty text. An empty record set gives no entries.
QList<Entry> read(RecordSet &recordSet, const QString &codeField, const QString &nameField);

} // namespace CodeList
