#pragma once

#include "KivoraKbns.h"

// The bank list kbn6: the category class with a balance (KbnZan) beside code and name.
// KbnTblNo is accepted and ignored.
class BankClass : public KivoraKbns
{
public:
    BankClass();

    void CntDb() override;
    void Mcsave() override;
    [[nodiscard]] bool Mcedit() override;
    void McEDsearch() override;

    // Text outside, number inside: "1,500" and "1500" give the same balance, read back as
    // "1500". A text that is no number throws ConversionError and keeps the old balance.
    QString BZan() const;
    void setBZan(const QString &text);
    double BZanValue() const { return m_balance; }

    void setKbnTblNo(qint16) override {}

private:
    double m_balance = 0;
};
