#include "KivoraKbns.h"

#include "DatabaseError.h"

namespace {
const QString CodeField = QStringLiteral("KbnCode");
const QString NameField = QStringLiteral("KbnName");
const QString DensaiField = QStringLiteral("KbnDensai");
} // namespace

KivoraKbns::KivoraKbns() = default;

KivoraKbns::~KivoraKbns() = default;

QString KivoraKbns::tableName(int kbnTblNo)
{
    switch (kbnTblNo) {
    case 0:
        return QStringLiteral("kbn1");
    case 1:
        return QStringLiteral("kbn2");
    case 2:
        return QStringLiteral("Kbn3");
    case 3:
        return QStringLiteral("Kbn4");
    case 4:
        return QStringLiteral("Kbn5");
    default:
        return {};
    }
}

void KivoraKbns::CntDb()
{
    connectTable(tableName(m_tblNo));
}

bool KivoraKbns::HasDensai() const
{
    const RecordSet *r = recordSet();
    return r && r->isOpen() && r->source().compare(tableName(0), Qt::CaseInsensitive) == 0 &&
           bookVersion() >= 2;
}

bool KivoraKbns::lookUp(const QString &code)
{
    return rs().find(CodeField, code);
}

void KivoraKbns::Mcsave()
{
    RecordSet &r = rs();
    r.addNew();
    r.setValue(CodeField, m_code);
    r.setValue(NameField, m_name);
    if (HasDensai())
        r.setValue(DensaiField, m_densai ? 1 : 0);
    r.update();
}

bool KivoraKbns::Mcedit()
{
    if (!locateRow(CodeField, m_code2))
        return false;
    RecordSet &r = rs();
    r.setValue(CodeField, m_code);
    r.setValue(NameField, m_name);
    if (HasDensai())
        r.setValue(DensaiField, m_densai ? 1 : 0);
    return r.update();
}

bool KivoraKbns::Mcdelete()
{
    if (!locateRow(CodeField, m_code2))
        return false;
    rs().deleteCurrent();
    return true;
}

void KivoraKbns::McEDsearch()
{
    if (!lookUp(m_code)) {
        m_code = QStringLiteral("X");
        return;
    }
    m_code = rs().value(CodeField).toString();
    m_name = rs().value(NameField).toString();
    if (HasDensai())
        m_densai = rs().value(DensaiField).toInt() == 1;
}

QString KivoraKbns::DuplicateCodeCheck(const QString &Class1Code)
{
    return lookUp(Class1Code) ? QStringLiteral("X") : QString();
}

QString KivoraKbns::DispName(const QString &Class1Code)
{
    if (!lookUp(Class1Code))
        return QStringLiteral("X");
    return rs().value(NameField).toString();
}
