#include "DatabaseError.h"
#include "SireCliantClass.h"
#include "TestCompany.h"

#include <QtTest>

#include <memory>

class TestSireCliant : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveThenSearchRoundTrips();
    void searchToleratesUnreadableFields_data();
    void searchToleratesUnreadableFields();
    void searchMissingKeepsEveryOtherProperty();
    void checksAndNameDisplay_data();
    void checksAndNameDisplay();
    void editChangesCode();
    void editAndDeleteWithUnknownCodeChangeNothing();

private:
    std::unique_ptr<SireCliantClass> connected();
    std::unique_ptr<TestCompany> m_company;
};

void TestSireCliant::init()
{
    m_company = std::make_unique<TestCompany>();
}

void TestSireCliant::cleanup()
{
    m_company.reset();
}

std::unique_ptr<SireCliantClass> TestSireCliant::connected()
{
    auto s = std::make_unique<SireCliantClass>();
    s->setDirPath(m_company->dirPath());
    s->CntDb();
    return s;
}

void TestSireCliant::saveThenSearchRoundTrips()
{
    {
        auto s = connected();
        s->setCliantCode(QStringLiteral("1001"));
        s->setCliantname(QStringLiteral("株式会社 北辰鋼材"));
        s->setCliantPdName(QStringLiteral("山岸 隆"));
        s->setCliantYomigana(QStringLiteral("ほくしんこうざい"));
        s->setAds1(QStringLiteral("東京都"));
        s->setAds2(QStringLiteral("大田区"));
        s->setAds3(QStringLiteral("東糀谷"));
        s->setAds4(QStringLiteral("3-12-5"));
        s->setZipCd(QStringLiteral("144-0033"));
        s->setClTelNo(QStringLiteral("03-5705-1121"));
        s->setClFaxNo(QStringLiteral("03-5705-1122"));
        s->setClSimeBi(QStringLiteral("20"));
        s->setClSeikyuZan(125000);
        s->setClKaisyuYotei(QStringLiteral("31"));
        s->setSClKbn(3);
        s->SaveRs();
    }
    QCOMPARE(m_company->rows("SELECT * FROM SireCliant"),
             QList<QVariantList>({{"1001", "株式会社 北辰鋼材", "山岸 隆", "ほくしんこうざい",
                                   "東京都", "大田区", "東糀谷", "3-12-5", "144-0033",
                                   "03-5705-1121", "03-5705-1122", "20", 125000.0, "31", 3, 0}}));
    auto s = connected();
    s->setCliantCode(QStringLiteral("1001"));
    s->SearchRs();
    QCOMPARE(s->Cliantname(), QStringLiteral("株式会社 北辰鋼材"));
    QCOMPARE(s->Ads4(), QStringLiteral("3-12-5"));
    QCOMPARE(s->ClFaxNo(), QStringLiteral("03-5705-1122"));
    QCOMPARE(s->ClSimeBi(), QStringLiteral("20"));
    QCOMPARE(s->ClSeikyuZan(), 125000.0);
    QCOMPARE(s->ClKaisyuYotei(), QStringLiteral("31"));
    QCOMPARE(s->SClKbn(), qint16(3));
}

void TestSireCliant::searchToleratesUnreadableFields_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QVariant>("zan");
    QTest::addColumn<QVariant>("kbn");
    QTest::addColumn<QString>("telAfter");
    QTest::addColumn<double>("zanAfter");
    QTest::addColumn<int>("kbnAfter");
    QTest::newRow("all empty") << QString() << QVariant() << QVariant() << "old" << 9.0 << 9;
    QTest::newRow("category out of range")
        << "03-1111" << QVariant(12.0) << QVariant(70000) << "03-1111" << 12.0 << 9;
    QTest::newRow("category not a number")
        << "03-1111" << QVariant(0.0) << QVariant("abc") << "03-1111" << 0.0 << 9;
    QTest::newRow("balance not a number")
        << "" << QVariant("多い") << QVariant(-2) << "" << 9.0 << -2;
}

void TestSireCliant::searchToleratesUnreadableFields()
{
    if (m_company->onServer())
        QSKIP("A server's column holds only values of its type.");
    QFETCH(QString, tel);
    QFETCH(QVariant, zan);
    QFETCH(QVariant, kbn);
    QFETCH(QString, telAfter);
    QFETCH(double, zanAfter);
    QFETCH(int, kbnAfter);
    m_company->exec("INSERT INTO SireCliant (ClCode, ClName, cltel, ClZan, ClTokuiKbn) "
                    "VALUES ('5', '名前', ?, ?, ?)",
                    {tel.isNull() ? QVariant() : QVariant(tel), zan, kbn});
    auto s = connected();
    s->setCliantCode(QStringLiteral("5"));
    s->setClTelNo(QStringLiteral("old"));
    s->setClSeikyuZan(9);
    s->setSClKbn(9);
    s->setAds1(QStringLiteral("old"));
    s->SearchRs();
    QCOMPARE(s->CliantCode(), QStringLiteral("5"));
    QCOMPARE(s->Cliantname(), QStringLiteral("名前"));
    QCOMPARE(s->Ads1(), QStringLiteral("old")); // empty field: property as it was
    QCOMPARE(s->ClTelNo(), telAfter);
    QCOMPARE(s->ClSeikyuZan(), zanAfter);
    QCOMPARE(int(s->SClKbn()), kbnAfter);
}

void TestSireCliant::searchMissingKeepsEveryOtherProperty()
{
    m_company->exec("INSERT INTO SireCliant (ClCode, ClName) VALUES ('1', 'A')");
    auto s = connected();
    s->setCliantCode(QStringLiteral("01"));
    s->setCliantname(QStringLiteral("keep"));
    s->setSClKbn(4);
    s->SearchRs();
    QCOMPARE(s->CliantCode(), QStringLiteral("X"));
    QCOMPARE(s->Cliantname(), QStringLiteral("keep"));
    QCOMPARE(s->SClKbn(), qint16(4));
}

void TestSireCliant::checksAndNameDisplay_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("name");
    QTest::newRow("exists") << "1001"
                            << "X"
                            << "北辰鋼材";
    QTest::newRow("missing") << "1002"
                             << ""
                             << "X";
    QTest::newRow("name X looks missing") << "X1"
                                          << "X"
                                          << "X";
    QTest::newRow("apostrophe code") << "O'1"
                                     << "X"
                                     << "オー";
}

void TestSireCliant::checksAndNameDisplay()
{
    QFETCH(QString, code);
    QFETCH(QString, check);
    QFETCH(QString, name);
    m_company->exec("INSERT INTO SireCliant (ClCode, ClName) VALUES ('1001', '北辰鋼材'), "
                    "('X1', 'X'), ('O''1', 'オー')");
    QCOMPARE(connected()->CliantCodeCheck(code), check);
    QCOMPARE(connected()->CliantNameDisplay(code), name);
}

void TestSireCliant::editChangesCode()
{
    m_company->exec("INSERT INTO SireCliant (ClCode, ClName, ClZan, Clpay) "
                    "VALUES ('1', 'A', 500, '25')");
    auto s = connected();
    s->setCliantCode(QStringLiteral("1"));
    s->SearchRs();
    s->setCliantCode2(QStringLiteral("1"));
    s->setCliantCode(QStringLiteral("100"));
    s->setCliantname(QStringLiteral("B"));
    QVERIFY(s->EditRs());
    // Values the screen does not show are carried through the call-up and the correction.
    QCOMPARE(m_company->rows("SELECT ClCode, ClName, ClZan, Clpay FROM SireCliant"),
             QList<QVariantList>({{"100", "B", 500.0, "25"}}));
}

void TestSireCliant::editAndDeleteWithUnknownCodeChangeNothing()
{
    // Suppliers of an older book whose code is empty or NULL: an empty CliantCode2 (nothing
    // called up) names none of them.
    m_company->exec("INSERT INTO SireCliant (ClCode, ClName) VALUES ('1', 'A'), ('', 'B'), "
                    "(NULL, 'C')");
    const auto before = m_company->rows("SELECT ClCode, ClName FROM SireCliant ORDER BY rowid");
    for (const QString &locator : {QStringLiteral("2"), QStringLiteral("01"), QString()}) {
        auto s = connected();
        s->setCliantCode2(locator);
        s->setCliantCode(QStringLiteral("1"));
        QVERIFY(!s->EditRs());
        auto d = connected();
        d->setCliantCode2(locator);
        QVERIFY(!d->DeleteRs());
    }
    QCOMPARE(m_company->rows("SELECT ClCode, ClName FROM SireCliant ORDER BY rowid"), before);
}

QTEST_GUILESS_MAIN(TestSireCliant)
#include "tst_sirecliant.moc"
