#include "SireCliantClass.h"

#include "DatabaseError.h"

#include <limits>

namespace {
const QString Table = QStringLiteral("SireCliant");
const QString KeyField = QStringLiteral("ClCode");
} // namespace

SireCliantClass::SireCliantClass() = default;

SireCliantClass::~SireCliantClass() = default;

void SireCliantClass::CntDb()
{
    connectTable(Table);
}

QString SireCliantClass::CliantCodeCheck(const QString &CliantCode)
{
    return rs().find(KeyField, CliantCode) ? QStringLiteral("X") : QString();
}

QString SireCliantClass::CliantNameDisplay(const QString &CliantCode)
{
    if (!rs().find(KeyField, CliantCode))
        return QStringLiteral("X");
    return rs().value(QStringLiteral("ClName")).toString();
}

bool SireCliantClass::writeFields()
{
    RecordSet &r = rs();
    r.setValue(QStringLiteral("ClCode"), m_code);
    r.setValue(QStringLiteral("ClName"), m_name);
    r.setValue(QStringLiteral("ClPdName"), m_pdName);
    r.setValue(QStringLiteral("ClYomigana"), m_yomigana);
    r.setValue(QStringLiteral("clAddress1"), m_ads1);
    r.setValue(QStringLiteral("claddress2"), m_ads2);
    r.setValue(QStringLiteral("claddress3"), m_ads3);
    r.setValue(QStringLiteral("claddress4"), m_ads4);
    r.setValue(QStringLiteral("clzip"), m_zip);
    r.setValue(QStringLiteral("cltel"), m_tel);
    r.setValue(QStringLiteral("clfax"), m_fax);
    r.setValue(QStringLiteral("ClSime"), m_sime);
    r.setValue(QStringLiteral("ClZan"), m_zan);
    r.setValue(QStringLiteral("Clpay"), m_pay);
    r.setValue(QStringLiteral("ClTokuiKbn"), int(m_kbn));
    if (HasTorite())
        r.setValue(QStringLiteral("ClTorite"), m_torite ? 1 : 0);
    return r.update();
}

void SireCliantClass::SaveRs()
{
    rs().addNew();
    writeFields();
}

bool SireCliantClass::EditRs()
{
    if (!locateRow(KeyField, m_code2))
        return false;
    return writeFields();
}

bool SireCliantClass::DeleteRs()
{
    if (!locateRow(KeyField, m_code2))
        return false;
    rs().deleteCurrent();
    return true;
}

void SireCliantClass::SearchRs()
{
    RecordSet &r = rs();
    if (!r.find(KeyField, m_code)) {
        m_code = QStringLiteral("X");
        return;
    }
    // Loading tolerates what it cannot convert: that property keeps its value.
    loadText("ClCode", m_code);
    loadText("ClName", m_name);
    loadText("ClPdName", m_pdName);
    loadText("ClYomigana", m_yomigana);
    loadText("clAddress1", m_ads1);
    loadText("claddress2", m_ads2);
    loadText("claddress3", m_ads3);
    loadText("claddress4", m_ads4);
    loadText("clzip", m_zip);
    loadText("cltel", m_tel);
    loadText("clfax", m_fax);
    loadText("ClSime", m_sime);
    loadNumber("ClZan", m_zan);
    loadText("Clpay", m_pay);
    try {
        const QVariant v = r.value(QStringLiteral("ClTokuiKbn"));
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!v.isNull() && ok && n >= std::numeric_limits<qint16>::min() &&
            n <= std::numeric_limits<qint16>::max())
            m_kbn = qint16(n);
    } catch (const DatabaseError &) {
    }
    if (HasTorite()) {
        double torite = m_torite ? 1 : 0;
        loadNumber("ClTorite", torite);
        m_torite = torite == 1;
    }
}
