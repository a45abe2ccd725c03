// The supplier search list as the note entry screen uses it: filled once on loading, a line taken
// by a character key or the select button, written into the note entry screen.
// Clicks reach the window as real ones do, where the date control looks at them.
#define QTEST_QPA_MOUSE_HANDLING

#include "App.h"
#include "FrmCliantU.h"
#include "FrmMain.h"
#include "FrmSite.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "TestCompany.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

const QString Site = QStringLiteral("FrmSite");
const QString SearchList = QStringLiteral("FrmCliantU");

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

enum class Take
{
    Key,
    SelectButton,
    DoubleClick,
};

} // namespace

Q_DECLARE_METATYPE(Take)

class tst_FrmCliantU : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filledOnLoad();
    void tabOrderAndFirstFocus();
    void takingALine_data();
    void takingALine();
    void closeLeavesNoteEntryUnchanged();
    void emptyTableTakesNothing();
    void newSupplierOnlyAfterReload();
    void withoutNoteEntry();
    void livesWithMainMenu();

private:
    FrmCliantU *showList();
    QPushButton *button(const char *name) const;

    ScreenRegistry &screens = ScreenRegistry::instance();
    std::unique_ptr<TestCompany> company;
    std::unique_ptr<ScriptedDialogs> dialogs;
    FrmCliantU *list = nullptr;
};

void tst_FrmCliantU::initTestCase()
{
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR));
    Screens::registerAll();
    screens.setEndHandler([](int) {});
}

void tst_FrmCliantU::init()
{
    company = std::make_unique<TestCompany>();
    // Row order is table order, not code order; a code is a text.
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES "
                                 "('2001', '田中工業'), ('0100', 'O''Hara 商事'), "
                                 "('100', NULL), ('1001', '山田商店')"));
    company->exec(QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES "
                                 "('01', '東西銀行', 0)"));
    Module1::GDirPath = company->dirPath();
    screens.resetEnded();
    dialogs = std::make_unique<ScriptedDialogs>();
}

void tst_FrmCliantU::cleanup()
{
    screens.endProgram();
    flushDeletes();
    list = nullptr;
    QVERIFY(!Module1::GCliant);
    dialogs.reset();
    company.reset();
}

FrmCliantU *tst_FrmCliantU::showList()
{
    list = qobject_cast<FrmCliantU *>(screens.show(SearchList));
    if (list && !QTest::qWaitForWindowActive(list))
        return nullptr;
    return list;
}

QPushButton *tst_FrmCliantU::button(const char *name) const
{
    return list->findChild<QPushButton *>(QString::fromLatin1(name));
}

void tst_FrmCliantU::filledOnLoad()
{
    QVERIFY(showList());
    QCOMPARE(list->windowTitle(), QStringLiteral("得意先検索"));
    QCOMPARE(button("Command1")->text(), QStringLiteral("選択(&S)"));
    QCOMPARE(button("Command2")->text(), QStringLiteral("終了(&Q)"));
    QAbstractItemModel *model = list->listView()->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("コード"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名前"));
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QStringList{model->index(r, 0).data().toString(),
                            model->index(r, 1).data().toString()};
    const QList<QStringList> expected = {
        {"2001", "田中工業"}, {"0100", "O'Hara 商事"}, {"100", ""}, {"1001", "山田商店"}};
    QCOMPARE(rows, expected);
    QCOMPARE(list->listView()->currentIndex().row(), 0);
    // Every supplier may be in it: rows of one height, no measuring of each.
    QVERIFY(list->listView()->uniformRowHeights());
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::tabOrderAndFirstFocus()
{
    QVERIFY(showList());
    QCOMPARE(QApplication::focusWidget(), button("Command2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list->listView());
}

void tst_FrmCliantU::takingALine_data()
{
    QTest::addColumn<Take>("how");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Enter") << Take::Key << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("letter") << Take::Key << int(Qt::Key_X) << 0 << true;
    QTest::newRow("digit") << Take::Key << int(Qt::Key_7) << 0 << true;
    QTest::newRow("select button") << Take::SelectButton << 0 << 0 << true;
    QTest::newRow("select accelerator")
        << Take::Key << int(Qt::Key_S) << int(Qt::AltModifier) << true;
    QTest::newRow("arrow only moves") << Take::Key << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("double-click only selects") << Take::DoubleClick << 0 << 0 << false;
}

void tst_FrmCliantU::takingALine()
{
    QFETCH(Take, how);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    site->textBox(1)->setText(QStringLiteral("old"));
    site->textBox(2)->setText(QStringLiteral("前の振出先"));
    QTest::mouseClick(site->findChild<QPushButton *>(QStringLiteral("CmdCKensaku")),
                      Qt::LeftButton);
    list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list && QTest::qWaitForWindowActive(list));
    QTreeView *view = list->listView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down); // the third line, whose name is empty
    QCOMPARE(view->currentIndex().row(), 2);

    switch (how) {
    case Take::Key:
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        break;
    case Take::SelectButton:
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        break;
    case Take::DoubleClick: {
        const QRect line = view->visualRect(view->model()->index(1, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
        break;
    }
    }
    if (!taken) {
        QTest::qWait(200); // longer than an accelerator's visible press
        QVERIFY(list->isVisible());
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(site->textBox(1)->text(), QStringLiteral("old"));
        QCOMPARE(site->textBox(2)->text(), QStringLiteral("前の振出先"));
        return;
    }
    QTRY_VERIFY(!list->isVisible());       // an accelerator presses its button visibly first
    QVERIFY(screens.isLoaded(SearchList)); // hidden, not unloaded
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("100"));
    QCOMPARE(site->textBox(2)->text(), QString());
    QCOMPARE(site->focusWidget(),
             site->dateControl(0)->findChild<QWidget *>(QStringLiteral("TextYear")));
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::closeLeavesNoteEntryUnchanged()
{
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    site->textBox(1)->setText(QStringLiteral("1001"));
    QVERIFY(showList());
    QTest::keyClick(list->listView(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(screens.isLoaded(SearchList));
    QCOMPARE(site->textBox(1)->text(), QStringLiteral("1001"));
    QVERIFY(site->textBox(2)->text().isEmpty());
}

void tst_FrmCliantU::emptyTableTakesNothing()
{
    company->exec(QStringLiteral("DELETE FROM SireCliant"));
    auto *site = qobject_cast<FrmSite *>(screens.show(Site));
    QVERIFY(site);
    QVERIFY(showList());
    QCOMPARE(list->listView()->model()->rowCount(), 0);
    QTest::keyClick(list->listView(), Qt::Key_Return);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QVERIFY(site->textBox(1)->text().isEmpty());
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::newSupplierOnlyAfterReload()
{
    QVERIFY(showList());
    company->exec(QStringLiteral("INSERT INTO SireCliant (ClCode, ClName) VALUES "
                                 "('3001', '新規商会')"));
    screens.hide(SearchList);
    QVERIFY(showList());
    QCOMPARE(list->listView()->model()->rowCount(), 4);
    QVERIFY(screens.unload(SearchList));
    flushDeletes();
    QVERIFY(showList());
    QCOMPARE(list->listView()->model()->rowCount(), 5);
    QCOMPARE(list->listView()->model()->index(4, 1).data().toString(), QStringLiteral("新規商会"));
}

void tst_FrmCliantU::withoutNoteEntry()
{
    QVERIFY(showList());
    QTest::keyClick(list->listView(), Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QVERIFY(!screens.isLoaded(Site));
    QVERIFY(dialogs->messages.isEmpty());
}

void tst_FrmCliantU::livesWithMainMenu()
{
    auto *menu = qobject_cast<FrmMain *>(screens.show(QStringLiteral("FrmMain")));
    QVERIFY(menu);
    list = screens.screenAs<FrmCliantU>(SearchList);
    QVERIFY(list);
    QVERIFY(!list->isVisible());
    QCOMPARE(list->listView()->model()->rowCount(), 4);
    QTest::mouseClick(menu->command(6), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!screens.isLoaded(SearchList));
    QVERIFY(!screens.isLoaded(QStringLiteral("FrmMain")));
}

QTEST_MAIN(tst_FrmCliantU)
#include "tst_frmcliantu.moc"
