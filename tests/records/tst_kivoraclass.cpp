#include "DatabaseError.h"
#include "KivoraClass.h"
#include "TestCompany.h"

#include <QtTest>

#include <memory>

class TestKivoraClass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberCheckComparesText_data();
    void numberCheckComparesText();
    void saveThenSearchRoundTrips();
    void searchMissingMarksXAndKeepsProperties();
    void searchSkipsEmptyFields();
    void duplicateNumbersFindTheFirst();
    void editCanRenumber();
    void editStateChangesOnlyState();
    void rowOperationsWithUnknownNumberChangeNothing_data();
    void rowOperationsWithUnknownNumberChangeNothing();
    void deleteRemovesOnlyThatNote();
    void amountConversion_data();
    void amountConversion();
    void badDateIsRefusedBeforeWriting();
    void settlementRun_data();
    void settlementRun();
    void settlementRunIsAllOrNothing();

private:
    std::unique_ptr<KivoraClass> connected();
    std::unique_ptr<TestCompany> m_company;
};

void TestKivoraClass::init()
{
    m_company = std::make_unique<TestCompany>();
}

void TestKivoraClass::cleanup()
{
    m_company.reset();
}

std::unique_ptr<KivoraClass> TestKivoraClass::connected()
{
    auto note = std::make_unique<KivoraClass>();
    note->setDirPath(m_company->dirPath());
    note->CntDb();
    return note;
}

void TestKivoraClass::numberCheckComparesText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("result");
    QTest::newRow("same") << "100"
                          << "100"
                          << "X";
    QTest::newRow("not there") << "100"
                               << "101"
                               << "";
    QTest::newRow("01 is not 1") << "1"
                                 << "01"
                                 << "";
    QTest::newRow("1 is not 01") << "01"
                                 << "1"
                                 << "";
    QTest::newRow("apostrophe") << "A'1"
                                << "A'1"
                                << "X";
    QTest::newRow("quote injection finds nothing") << "A1"
                                                   << "x' OR '1'='1"
                                                   << "";
    QTest::newRow("trailing blank differs") << "A1"
                                            << "A1 "
                                            << "";
    QTest::newRow("japanese") << "第５号"
                              << "第５号"
                              << "X";
}

void TestKivoraClass::numberCheckComparesText()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(QString, result);
    m_company->addNote(stored);
    QCOMPARE(connected()->KivoraBangoCheck(asked), result);
}

void TestKivoraClass::saveThenSearchRoundTrips()
{
    {
        auto note = connected();
        note->setKivoraNo(QStringLiteral("AB0012"));
        note->setKivoraFDate(QDate(2002, 1, 31));
        note->setKivoraKDate(QStringLiteral("2002/04/30"));
        note->setGinkou(QStringLiteral("01"));
        note->setCliantCode(QStringLiteral("1001"));
        note->setKingaku(QStringLiteral("25000"));
        note->setSyurui(QStringLiteral("1"));
        note->setMokuteki(QStringLiteral("2"));
        note->setJyotai(QStringLiteral("1"));
        note->setBiko(QStringLiteral("O'Neil 様分"));
        note->setKeiri(QStringLiteral("3"));
        note->SaveRs();
    }
    QCOMPARE(m_company->rows("SELECT * FROM SiteTbl"),
             QList<QVariantList>({{"AB0012", "2002-01-31", "2002-04-30", "01", "1001", 25000.0, "1",
                                   "2", "1", "O'Neil 様分", "3", 0}}));
    auto note = connected();
    note->setKivoraNo(QStringLiteral("AB0012"));
    note->SearchRs();
    QCOMPARE(note->KivoraNo(), QStringLiteral("AB0012"));
    QCOMPARE(note->KivoraFDate(), QVariant(QDate(2002, 1, 31)));
    QCOMPARE(note->KivoraKDate(), QVariant(QDate(2002, 4, 30)));
    QCOMPARE(note->Ginkou(), QStringLiteral("01"));
    QCOMPARE(note->CliantCode(), QStringLiteral("1001"));
    QCOMPARE(note->Kingaku(), QStringLiteral("25000"));
    QCOMPARE(note->Syurui(), QStringLiteral("1"));
    QCOMPARE(note->Mokuteki(), QStringLiteral("2"));
    QCOMPARE(note->Jyotai(), QStringLiteral("1"));
    QCOMPARE(note->Biko(), QStringLiteral("O'Neil 様分"));
    QCOMPARE(note->Keiri(), QStringLiteral("3"));
}

void TestKivoraClass::searchMissingMarksXAndKeepsProperties()
{
    m_company->addNote(QStringLiteral("100"));
    auto note = connected();
    note->setKivoraNo(QStringLiteral("999"));
    note->setBiko(QStringLiteral("kept"));
    note->SearchRs();
    QCOMPARE(note->KivoraNo(), QStringLiteral("X"));
    QCOMPARE(note->Biko(), QStringLiteral("kept"));
    QCOMPARE(note->Kingaku(), QStringLiteral("0"));
    QVERIFY(note->KivoraFDate().isNull());
    QVERIFY(note->RsMcds()->eof());
}

void TestKivoraClass::searchSkipsEmptyFields()
{
    m_company->exec("INSERT INTO SiteTbl (TNo, TKDate, TTo, TCond) VALUES ('5', '2002-03-15', "
                    "'1001', '1')");
    auto note = connected();
    note->setKivoraNo(QStringLiteral("5"));
    note->setKivoraFDate(QDate(1999, 9, 9));
    note->SearchRs();
    QCOMPARE(note->KivoraNo(), QStringLiteral("5"));
    QCOMPARE(note->CliantCode(), QStringLiteral("1001"));
    QCOMPARE(note->Jyotai(), QStringLiteral("1"));
    QCOMPARE(note->KivoraKDate(), QVariant(QDate(2002, 3, 15)));
    QCOMPARE(note->Biko(), QString());
    QCOMPARE(note->Kingaku(), QStringLiteral("0"));
    // A date field without value leaves its property without value.
    QVERIFY(!note->KivoraFDate().isValid());
}

void TestKivoraClass::duplicateNumbersFindTheFirst()
{
    m_company->addNote(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2002-01-01"));
    m_company->addNote(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2002-02-02"));
    auto note = connected();
    note->setKivoraNo2(QStringLiteral("7"));
    QVERIFY(note->DeleteRs());
    QCOMPARE(m_company->scalar("SELECT TKDate FROM SiteTbl").toString(),
             QStringLiteral("2002-02-02"));
}

void TestKivoraClass::editCanRenumber()
{
    m_company->addNote(QStringLiteral("100"));
    m_company->addNote(QStringLiteral("200"));
    auto note = connected();
    note->setKivoraNo2(QStringLiteral("100"));
    note->setKivoraNo(QStringLiteral("101"));
    note->setKivoraFDate(QStringLiteral("2002/02/01"));
    note->setKivoraKDate(QDate(2002, 5, 1));
    note->setKingaku(QStringLiteral("1,234,567"));
    note->setJyotai(QStringLiteral("3"));
    QVERIFY(note->EditRs());
    QCOMPARE(m_company->rows("SELECT TNo, TFDate, TKDate, TKingaku, TCond, TRemarks FROM "
                             "SiteTbl ORDER BY rowid"),
             QList<QVariantList>({{"101", "2002-02-01", "2002-05-01", 1234567.0, "3", ""},
                                  {"200", "2002-01-10", "2002-03-15", 10000.0, "1", "メモ"}}));
}

void TestKivoraClass::editStateChangesOnlyState()
{
    m_company->addNote(QStringLiteral("100"));
    const auto before = m_company->rows("SELECT * FROM SiteTbl");
    auto note = connected();
    note->setKivoraNo2(QStringLiteral("100"));
    note->setJyotai(QStringLiteral("2"));
    QVERIFY(note->EditRsJ());
    auto after = m_company->rows("SELECT * FROM SiteTbl");
    QCOMPARE(after.at(0).at(8).toString(), QStringLiteral("2"));
    after[0][8] = before.at(0).at(8);
    QCOMPARE(after, before);
}

void TestKivoraClass::rowOperationsWithUnknownNumberChangeNothing_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("locator");
    const char *const names[] = {"EditRs", "EditRsJ", "DeleteRs"};
    for (int op = 0; op < 3; ++op) {
        QTest::addRow("%s, unknown number", names[op]) << op << QStringLiteral("1");
        // Nothing called up: the empty number must not reach the notes of an older book
        // whose number is empty or NULL.
        QTest::addRow("%s, empty number", names[op]) << op << QString();
    }
}

void TestKivoraClass::rowOperationsWithUnknownNumberChangeNothing()
{
    QFETCH(int, operation);
    QFETCH(QString, locator);
    m_company->addNote(QStringLiteral("100"));
    m_company->addNote(QStringLiteral("01"));
    m_company->addNote(QString());
    m_company->exec("UPDATE SiteTbl SET TNo = NULL WHERE rowid = (SELECT MAX(rowid) FROM SiteTbl)");
    m_company->addNote(QStringLiteral(""));
    const auto before = m_company->rows("SELECT * FROM SiteTbl ORDER BY rowid");
    auto note = connected();
    note->setKivoraNo2(locator);
    note->setKivoraNo(QStringLiteral("100"));
    note->setJyotai(QStringLiteral("2"));
    const bool done = operation == 0   ? note->EditRs()
                      : operation == 1 ? note->EditRsJ()
                                       : note->DeleteRs();
    QVERIFY(!done);
    QCOMPARE(m_company->rows("SELECT * FROM SiteTbl ORDER BY rowid"), before);
}

void TestKivoraClass::deleteRemovesOnlyThatNote()
{
    m_company->addNote(QStringLiteral("1"));
    m_company->addNote(QStringLiteral("2"));
    m_company->addNote(QStringLiteral("3"));
    auto note = connected();
    note->setKivoraNo2(QStringLiteral("2"));
    QVERIFY(note->DeleteRs());
    QCOMPARE(m_company->rows("SELECT TNo FROM SiteTbl ORDER BY rowid"),
             QList<QVariantList>({{"1"}, {"3"}}));
}

void TestKivoraClass::amountConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain digits") << "25000" << true << "25000";
    QTest::newRow("large whole yen") << "9876543210123" << true << "9876543210123";
    QTest::newRow("separators") << "1,500" << true << "1500";
    QTest::newRow("blanks around") << " 300 " << true << "300";
    QTest::newRow("fraction kept") << "12.5" << true << "12.5";
    QTest::newRow("zero") << "0" << true << "0";
    QTest::newRow("letters") << "12abc" << false << "777";
    QTest::newRow("empty") << "" << false << "777";
    QTest::newRow("misplaced separator") << "1,50" << false << "777";
    QTest::newRow("infinity") << "inf" << false << "777";
    QTest::newRow("full-width digits") << "２５０００" << true << "25000";
    QTest::newRow("full-width comma") << "２５，０００" << true << "25000";
    QTest::newRow("yen sign") << "¥25,000" << true << "25000";
    QTest::newRow("full-width yen, blank") << "￥ ２５，０００" << true << "25000";
    QTest::newRow("yen sign alone") << "￥" << false << "777";
    QTest::newRow("yen sign after") << "25000￥" << false << "777";
    QTest::newRow("two yen signs") << "￥￥25000" << false << "777";
    QTest::newRow("digits of another script") << "٢٥" << false << "777";
    QTest::newRow("full-width misplaced comma") << "１，５０" << false << "777";
}

void TestKivoraClass::amountConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, readBack);
    KivoraClass note;
    note.setKingaku(QStringLiteral("777"));
    if (accepted) {
        note.setKingaku(text);
    } else {
        try {
            note.setKingaku(text);
            QFAIL("a text that is no number was taken as an amount");
        } catch (const ConversionError &e) {
            QVERIFY(e.message().contains(QStringLiteral("金額")));
        }
    }
    QCOMPARE(note.Kingaku(), readBack);
}

void TestKivoraClass::badDateIsRefusedBeforeWriting()
{
    auto note = connected();
    note->setKivoraNo(QStringLiteral("1"));
    note->setKivoraFDate(QStringLiteral("2002/02/30"));
    note->setKivoraKDate(QStringLiteral("2002/03/31"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, note->SaveRs());
    QCOMPARE(m_company->scalar("SELECT count(*) FROM SiteTbl").toInt(), 0);
    // The object stays usable for a corrected attempt.
    note->setKivoraFDate(QStringLiteral("2002/02/28"));
    note->SaveRs();
    QCOMPARE(m_company->scalar("SELECT TFDate FROM SiteTbl").toString(),
             QStringLiteral("2002-02-28"));
}

void TestKivoraClass::settlementRun_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("after");
    QTest::newRow("open, due the day before") << "1"
                                              << "2002-03-14"
                                              << "2";
    QTest::newRow("open, due that day") << "1"
                                        << "2002-03-15"
                                        << "2";
    QTest::newRow("open, due the day after") << "1"
                                             << "2002-03-16"
                                             << "1";
    QTest::newRow("other state, long due") << "3"
                                           << "2001-01-01"
                                           << "3";
    QTest::newRow("settled stays settled") << "2"
                                           << "2002-03-01"
                                           << "2";
    QTest::newRow("state 01 is not open") << "01"
                                          << "2002-03-01"
                                          << "01";
    QTest::newRow("end of year") << "1"
                                 << "2001-12-31"
                                 << "2";
    QTest::newRow("no settlement date") << "1"
                                        << ""
                                        << "1";
}

void TestKivoraClass::settlementRun()
{
    QFETCH(QString, state);
    QFETCH(QString, due);
    QFETCH(QString, after);
    m_company->addNote(QStringLiteral("N"), state, due);
    for (int run = 0; run < 2; ++run) { // a second run changes nothing more
        auto note = connected();
        note->setKivoraKDate(QStringLiteral("2002/03/15"));
        note->HenkoJ();
        QCOMPARE(m_company->scalar("SELECT TCond FROM SiteTbl").toString(), after);
    }
}

void TestKivoraClass::settlementRunIsAllOrNothing()
{
    for (int i = 0; i < 50; ++i)
        m_company->addNote(QStringLiteral("N%1").arg(i), QStringLiteral("1"),
                           QStringLiteral("2002-03-01"));
    // The engine refuses one row in the middle of the run.
    if (m_company->onServer()) {
        m_company->exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                        "IF NEW.TNo = 'N25' THEN RAISE EXCEPTION 'refused by test'; END IF; "
                        "RETURN NEW; END$$");
        m_company->exec("CREATE TRIGGER refuse BEFORE UPDATE OF TCond ON SiteTbl "
                        "FOR EACH ROW EXECUTE FUNCTION refuse()");
    } else {
        m_company->exec("CREATE TRIGGER refuse BEFORE UPDATE OF TCond ON SiteTbl "
                        "WHEN NEW.TNo = 'N25' BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    }
    auto note = connected();
    note->setKivoraKDate(QStringLiteral("2002/03/15"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, note->HenkoJ());
    QCOMPARE(m_company->scalar("SELECT count(*) FROM SiteTbl WHERE TCond = '1'").toInt(), 50);

    m_company->exec(m_company->onServer() ? "DROP TRIGGER refuse ON SiteTbl"
                                          : "DROP TRIGGER refuse");
    note->HenkoJ();
    QCOMPARE(m_company->scalar("SELECT count(*) FROM SiteTbl WHERE TCond = '2'").toInt(), 50);
}

QTEST_GUILESS_MAIN(TestKivoraClass)
#include "tst_kivoraclass.moc"
