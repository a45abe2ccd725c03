#include "KivoraClass.h"

#include "DatabaseError.h"
#include "Values.h"

#include <QSqlQuery>

namespace {

const QString Table = QStringLiteral("Sitetbl");
const QString KeyField = QStringLiteral("TNo");

QVariant storedDate(const QVariant &value, const QString &what)
{
    bool ok = false;
    QVariant stored = Values::toStoredDate(value, &ok);
    if (!ok)
        throw ConversionError(what, value.toString());
    return stored;
}

} // namespace

KivoraClass::KivoraClass() = default;

KivoraClass::~KivoraClass() = default;

void KivoraClass::CntDb()
{
    connectTable(Table);
}

QString KivoraClass::KivoraBangoCheck(const QString &Bango)
{
    m_criterion = KeyField + QStringLiteral(" = ") + Bango;
    return rs().find(KeyField, Bango) ? QStringLiteral("X") : QString();
}

QString KivoraClass::Kingaku() const
{
    return Values::numberText(m_kingaku);
}

void KivoraClass::setKingaku(const QString &TKin)
{
    bool ok = false;
    const double v = Values::toNumber(TKin, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("金額"), TKin);
    m_kingaku = v;
}

bool KivoraClass::writeFields()
{
    // Convert first: a bad date must not leave a row half-set.
    const QVariant fDate = storedDate(m_fDate, QStringLiteral("振出日"));
    const QVariant kDate = storedDate(m_kDate, QStringLiteral("決済日"));
    RecordSet &r = rs();
    r.setValue(QStringLiteral("TNo"), m_no);
    r.setValue(QStringLiteral("TFDate"), fDate);
    r.setValue(QStringLiteral("TKDate"), kDate);
    r.setValue(QStringLiteral("TBank"), m_ginkou);
    r.setValue(QStringLiteral("TTo"), m_cliantCode);
    r.setValue(QStringLiteral("tkingaku"), m_kingaku);
    r.setValue(QStringLiteral("Tkubun"), m_syurui);
    r.setValue(QStringLiteral("TYoto"), m_mokuteki);
    r.setValue(QStringLiteral("TCond"), m_jyotai);
    r.setValue(QStringLiteral("TRemarks"), m_biko);
    r.setValue(QStringLiteral("TKeiri"), m_keiri);
    if (HasInshiKbn())
        r.setValue(QStringLiteral("TStampKbn"), m_inshiKbn ? 1 : 0);
    return r.update();
}

void KivoraClass::SaveRs()
{
    storedDate(m_fDate, QStringLiteral("振出日"));
    storedDate(m_kDate, QStringLiteral("決済日"));
    rs().addNew();
    writeFields();
}

bool KivoraClass::EditRs()
{
    storedDate(m_fDate, QStringLiteral("振出日"));
    storedDate(m_kDate, QStringLiteral("決済日"));
    if (!locateRow(KeyField, m_no2))
        return false;
    return writeFields();
}

bool KivoraClass::EditRsJ()
{
    if (!locateRow(KeyField, m_no2))
        return false;
    rs().setValue(QStringLiteral("TCond"), m_jyotai);
    return rs().update();
}

bool KivoraClass::DeleteRs()
{
    if (!locateRow(KeyField, m_no2))
        return false;
    rs().deleteCurrent();
    return true;
}

void KivoraClass::SearchRs()
{
    RecordSet &r = rs();
    if (!r.find(KeyField, m_no)) {
        m_no = QStringLiteral("X");
        return;
    }
    // A field that cannot be read leaves its property as it was; the rest still load.
    auto date = [&r](const char *field, QVariant &property) {
        try {
            const QVariant v = r.value(QLatin1String(field));
            if (v.isNull()) {
                property = QVariant();
                return;
            }
            const QVariant d = Values::fromStoredDate(v);
            if (d.isValid())
                property = d;
        } catch (const DatabaseError &) {
        }
    };
    loadText("TNo", m_no);
    date("TFDate", m_fDate);
    date("TKDate", m_kDate);
    loadText("TBank", m_ginkou);
    loadText("TTo", m_cliantCode);
    loadNumber("TKingaku", m_kingaku);
    loadText("Tkubun", m_syurui);
    loadText("TYoto", m_mokuteki);
    loadText("TCond", m_jyotai);
    loadText("TRemarks", m_biko);
    loadText("TKeiri", m_keiri);
    if (HasInshiKbn()) {
        double flat = m_inshiKbn ? 1 : 0;
        loadNumber("TStampKbn", flat);
        m_inshiKbn = flat == 1;
    }
}

QVariant KivoraClass::cutOffDate() const
{
    const QVariant cutOff = storedDate(m_kDate, QStringLiteral("決済日"));
    if (cutOff.isNull())
        throw ConversionError(QStringLiteral("決済日"), QString());
    return cutOff;
}

bool KivoraClass::HenkoJDue()
{
    // Only reads: a book with nothing due is never locked for writing, so a read-only file
    // opens.
    QSqlQuery q = connection().exec(QStringLiteral("SELECT 1 FROM SiteTbl "
                                                   "WHERE TCond = '1' AND TKDate <= ? LIMIT 1"),
                                    {cutOffDate()});
    return q.next();
}

void KivoraClass::HenkoJ()
{
    const QVariant cutOff = cutOffDate();
    Connection &cn = connection();
    // One statement in one transaction: a second run finds nothing to change, and a failure
    // leaves every note as it was.
    m_settlementQuery = QStringLiteral("UPDATE SiteTbl SET TCond = '2' "
                                       "WHERE TCond = '1' AND TKDate <= ?");
    m_settled = 0;
    if (!HenkoJDue())
        return;
    Transaction transaction(cn);
    const qint64 settled = cn.exec(m_settlementQuery, {cutOff}).numRowsAffected();
    transaction.commit();
    m_settled = settled;
}
