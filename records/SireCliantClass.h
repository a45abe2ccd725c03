#pragma once

#include "RecordObject.h"

#include <QString>

// The supplier master SireCliant: one object per operation. Database failures throw
// DatabaseError.
class SireCliantClass : public RecordObject
{
public:
    SireCliantClass();
    ~SireCliantClass();

    QString CliantCodeCheck(const QString &CliantCode);
    QString CliantNameDisplay(const QString &CliantCode);
    void CntDb();
    void SaveRs();
    // Locate the row by CliantCode2; false (nothing changed) when there is none or the code
    // is empty.
    [[nodiscard]] bool EditRs();
    [[nodiscard]] bool DeleteRs();
    // Loads the supplier CliantCode, or sets CliantCode to "X". A field that cannot be
    // converted leaves its property as it was.
    void SearchRs();

    QString CliantCode() const { return m_code; }
    void setCliantCode(const QString &v) { m_code = v; }
    QString CliantCode2() const { return m_code2; }
    void setCliantCode2(const QString &v) { m_code2 = v; }
    QString Cliantname() const { return m_name; }
    void setCliantname(const QString &v) { m_name = v; }
    QString CliantPdName() const { return m_pdName; }
    void setCliantPdName(const QString &v) { m_pdName = v; }
    QString CliantYomigana() const { return m_yomigana; }
    void setCliantYomigana(const QString &v) { m_yomigana = v; }
    QString Ads1() const { return m_ads1; }
    void setAds1(const QString &v) { m_ads1 = v; }
    QString Ads2() const { return m_ads2; }
    void setAds2(const QString &v) { m_ads2 = v; }
    QString Ads3() const { return m_ads3; }
    void setAds3(const QString &v) { m_ads3 = v; }
    QString Ads4() const { return m_ads4; }
    void setAds4(const QString &v) { m_ads4 = v; }
    QString ZipCd() const { return m_zip; }
    void setZipCd(const QString &v) { m_zip = v; }
    QString ClTelNo() const { return m_tel; }
    void setClTelNo(const QString &v) { m_tel = v; }
    QString ClFaxNo() const { return m_fax; }
    void setClFaxNo(const QString &v) { m_fax = v; }
    QString ClSimeBi() const { return m_sime; }
    void setClSimeBi(const QString &v) { m_sime = v; }
    double ClSeikyuZan() const { return m_zan; }
    void setClSeikyuZan(double v) { m_zan = v; }
    QString ClKaisyuYotei() const { return m_pay; }
    void setClKaisyuYotei(const QString &v) { m_pay = v; }
    qint16 SClKbn() const { return m_kbn; }
    void setSClKbn(qint16 v) { m_kbn = v; }
    // The supplier is covered by the subcontracting act (中小受託事業者, ClTorite). Read and
    // written only where the book's layout has it (HasTorite).
    bool CliantTorite() const { return m_torite; }
    void setCliantTorite(bool v) { m_torite = v; }
    bool HasTorite() const { return bookVersion() >= 2; }
    QString MbookMark() const { return m_bookMark; }
    void setMbookMark(const QString &v) { m_bookMark = v; }
    void setSQLCliant(const QString &v) { m_sql = v; }

    RecordSet *RsMcds() const { return recordSet(); }

private:
    // False when the row is gone since it was found.
    bool writeFields();

    QString m_code;
    QString m_code2;
    QString m_name;
    QString m_pdName;
    QString m_yomigana;
    QString m_ads1;
    QString m_ads2;
    QString m_ads3;
    QString m_ads4;
    QString m_zip;
    QString m_tel;
    QString m_fax;
    QString m_sime;
    double m_zan = 0;
    QString m_pay;
    qint16 m_kbn = 0;
    bool m_torite = false;
    QString m_bookMark;
    QString m_sql;
};
