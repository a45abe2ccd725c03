#include "BankClass.h"

#include "DatabaseError.h"
#include "Values.h"

namespace {
const QString BalanceField = QStringLiteral("KbnZan");
} // namespace

BankClass::BankClass() = default;

void BankClass::CntDb()
{
    connectTable(QStringLiteral("kbn6"));
}

void BankClass::Mcsave()
{
    RecordSet &r = rs();
    r.addNew();
    r.setValue(QStringLiteral("KbnCode"), m_code);
    r.setValue(QStringLiteral("KbnName"), m_name);
    r.setValue(BalanceField, m_balance);
    r.update();
}

bool BankClass::Mcedit()
{
    if (!locateRow(QStringLiteral("KbnCode"), m_code2))
        return false;
    RecordSet &r = rs();
    r.setValue(QStringLiteral("KbnCode"), m_code);
    r.setValue(QStringLiteral("KbnName"), m_name);
    r.setValue(BalanceField, m_balance);
    return r.update();
}

void BankClass::McEDsearch()
{
    KivoraKbns::McEDsearch();
    if (rs().eof()) // not found
        return;
    // An empty balance (not written by the program) keeps the one the object holds.
    loadNumber("KbnZan", m_balance);
}

QString BankClass::BZan() const
{
    return Values::numberText(m_balance);
}

void BankClass::setBZan(const QString &text)
{
    bool ok = false;
    const double v = Values::toNumber(text, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("発行残高"), text);
    m_balance = v;
}
