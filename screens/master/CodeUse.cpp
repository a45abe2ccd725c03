#include "CodeUse.h"

#include "Connection.h"
#include "ProgramValues.h"
#include "SupplierCategory.h"

#include <QSqlQuery>

namespace CodeUse {

namespace {

// The column of the notes table that holds a code of each kind.
QString noteColumn(Kind kind)
{
    switch (kind) {
    case Kind::Bank:
        return QStringLiteral("TBank");
    case Kind::Supplier:
        return QStringLiteral("TTo");
    case Kind::NoteKind:
        return QStringLiteral("Tkubun");
    case Kind::Purpose:
        return QStringLiteral("TYoto");
    case Kind::NoteState:
        return QStringLiteral("TCond");
    case Kind::AccountingCategory:
        return QStringLiteral("TKeiri");
    case Kind::SupplierCategory:
        break;
    }
    return {};
}

qint64 scalar(const QString &sql, const QVariant &value)
{
    Connection c;
    c.open(Module1::GDirPath);
    QSqlQuery q = c.exec(sql, {value});
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

Kind categoryKind(int kbnTblNo)
{
    switch (kbnTblNo) {
    case 0:
        return Kind::NoteKind;
    case 1:
        return Kind::Purpose;
    case 2:
        return Kind::NoteState;
    case 3:
        return Kind::AccountingCategory;
    default:
        return Kind::SupplierCategory;
    }
}

qint64 count(Kind kind, const QString &code)
{
    if (kind == Kind::SupplierCategory) {
        // Suppliers hold their category as a number; a code that is none names no supplier.
        const std::optional<qint16> number = SupplierCategory::number(code);
        if (!number)
            return 0;
        return scalar(QStringLiteral("SELECT COUNT(*) FROM SireCliant WHERE ClTokuiKbn = ?"),
                      int(*number));
    }
    return scalar(QStringLiteral("SELECT COUNT(*) FROM SiteTbl WHERE %1 = ?").arg(noteColumn(kind)),
                  code);
}

QString notice(Kind kind, qint64 count)
{
    if (count <= 0)
        return {};
    const QString n = QString::number(count);
    switch (kind) {
    case Kind::Bank:
        return QStringLiteral("この銀行を支払場所とする手形が %1 件あります。\n"
                              "削除しても手形は残りますが、エクスプローラー、本日決済、印刷では"
                              "銀行名が空欄になります。")
            .arg(n);
    case Kind::Supplier:
        return QStringLiteral("この仕入先を振出先とする手形が %1 件あります。\n"
                              "削除しても手形は残りますが、エクスプローラー、本日決済、印刷では"
                              "振出先名が空欄になります。")
            .arg(n);
    case Kind::NoteKind:
        return QStringLiteral("この手形種類の手形が %1 件あります。\n"
                              "削除しても手形は残りますが、印刷では種類名の代わりにコードが"
                              "表示されます。")
            .arg(n);
    case Kind::Purpose:
        return QStringLiteral("この目的の手形が %1 件あります。\n"
                              "削除しても手形は残りますが、印刷では目的名の代わりにコードが表示され"
                              "ます。")
            .arg(n);
    case Kind::NoteState:
        return QStringLiteral("この状態の手形が %1 件あります。\n"
                              "削除しても手形は残りますが、印刷では状態名の代わりにコードが"
                              "表示されます。")
            .arg(n);
    case Kind::AccountingCategory:
        return QStringLiteral("この経理区分の手形が %1 件あります。\n"
                              "削除しても手形は残りますが、印刷では経理区分名の代わりにコードが表示"
                              "され、振出先別一覧ではこの区分を選べなくなります。")
            .arg(n);
    case Kind::SupplierCategory:
        return QStringLiteral("この仕入先区分の仕入先が %1 件あります。\n"
                              "削除しても仕入先は残りますが、呼び出したときに区分が選ばれて"
                              "いないため、訂正するときは区分を選び直してください。")
            .arg(n);
    }
    return {};
}

} // namespace CodeUse
