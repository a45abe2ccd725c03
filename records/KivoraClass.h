#pragma once

#include "RecordObject.h"

#include <QString>
#include <QVariant>

// The notes table SiteTbl: one object per operation. Create, setDirPath, CntDb, set what the
// operation reads, call it, read what it filled, destroy (which closes record set and
// connection). Database failures throw DatabaseError.
class KivoraClass : public RecordObject
{
public:
    KivoraClass();
    ~KivoraClass();

    // "X" when a note of that number exists, else the empty text.
    QString KivoraBangoCheck(const QString &Bango);
    void CntDb();
    void SaveRs();
    // These three locate the row by KivoraNo2; false (nothing changed) when there is none or
    // KivoraNo2 is empty.
    [[nodiscard]] bool EditRs();
    [[nodiscard]] bool EditRsJ();
    [[nodiscard]] bool DeleteRs();
    // Loads the note numbered KivoraNo, or sets KivoraNo to "X". Unreadable fields are skipped.
    void SearchRs();
    // Settles every open note ("1") due on or before KivoraKDate ("yyyy/mm/dd"): state "2".
    // One transaction: all rows change or none. Nothing due: nothing is written, not even a
    // lock taken for writing.
    void HenkoJ();
    // True when HenkoJ has a note to settle (reads only).
    bool HenkoJDue();

    QString KivoraNo() const { return m_no; }
    void setKivoraNo(const QString &TNo) { m_no = TNo; }
    QString KivoraNo2() const { return m_no2; }
    void setKivoraNo2(const QString &TNo2) { m_no2 = TNo2; }
    QString CliantCode() const { return m_cliantCode; }
    void setCliantCode(const QString &TCCode) { m_cliantCode = TCCode; }
    // A QDate, a "yyyy/mm/dd" text, or null.
    QVariant KivoraFDate() const { return m_fDate; }
    void setKivoraFDate(const QVariant &FDate) { m_fDate = FDate; }
    QVariant KivoraKDate() const { return m_kDate; }
    void setKivoraKDate(const QVariant &KDate) { m_kDate = KDate; }
    // The amount as plain digits (25000); setting a text that is no number throws
    // ConversionError and keeps the old amount.
    QString Kingaku() const;
    void setKingaku(const QString &TKin);
    double KingakuValue() const { return m_kingaku; }
    QString Ginkou() const { return m_ginkou; }
    void setGinkou(const QString &Gin) { m_ginkou = Gin; }
    QString Syurui() const { return m_syurui; }
    void setSyurui(const QString &Tsyu) { m_syurui = Tsyu; }
    QString Mokuteki() const { return m_mokuteki; }
    void setMokuteki(const QString &Tmo) { m_mokuteki = Tmo; }
    QString Jyotai() const { return m_jyotai; }
    void setJyotai(const QString &Tjyo) { m_jyotai = Tjyo; }
    QString Keiri() const { return m_keiri; }
    void setKeiri(const QString &TKei) { m_keiri = TKei; }
    QString Biko() const { return m_biko; }
    void setBiko(const QString &TBi) { m_biko = TBi; }
    // The note is one of the flat-rate kinds of stamp duty (TStampKbn: payable at sight and
    // the like). Read and written only where the book's layout has it (HasInshiKbn).
    bool InshiKbn() const { return m_inshiKbn; }
    void setInshiKbn(bool flat) { m_inshiKbn = flat; }
    bool HasInshiKbn() const { return bookVersion() >= 2; }

    RecordSet *RsMcds() const { return recordSet(); }

    // How many notes the last HenkoJ settled: a note another copy of the program settled
    // meanwhile is not counted again.
    qint64 SettledCount() const { return m_settled; }

    // The statement HenkoJ last ran.
    QString settlementQuery() const { return m_settlementQuery; }

private:
    // False when the row is gone since it was found.
    bool writeFields();
    QVariant cutOffDate() const;

    QString m_criterion;
    QString m_no;
    QString m_no2;
    QString m_cliantCode;
    QVariant m_fDate;
    QVariant m_kDate;
    double m_kingaku = 0;
    qint64 m_settled = 0;
    QString m_ginkou;
    QString m_syurui;
    QString m_mokuteki;
    QString m_jyotai;
    QString m_keiri;
    QString m_biko;
    bool m_inshiKbn = false;
    QString m_settlementQuery;
};
