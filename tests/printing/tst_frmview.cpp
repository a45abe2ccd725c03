// The preview window: one for the whole program, its caption per load, its messages when a
// report cannot be made, paging, PDF export, and the viewer filling the window.
#include "App.h"
#include "Connection.h"
#include "FrmView.h"
#include "ProgramValues.h"
#include "PrintingFixture.h"
#include "ScreenRegistry.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QTest>

class tst_FrmView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneWindowCaptionPerLoad();
    void messages_data();
    void messages();
    void pagingAndPdf();
    void viewerFillsWindow();
    void readsTheCurrentDatabaseFolder();

private:
    FrmView *open(const QString &mode);
    std::unique_ptr<PrintingFixture> m_fixture;
};

void tst_FrmView::initTestCase()
{
    ScreenRegistry::instance().registerScreen<FrmView>(QStringLiteral("FrmView"));
    ScreenRegistry::instance().setEndHandler([](int) {});
}

void tst_FrmView::init()
{
    m_fixture = std::make_unique<PrintingFixture>();
    QVERIFY(m_fixture->isValid());
    App::setPath(m_fixture->programDir());
    Module1::GDirPath = m_fixture->dirPath();
    Module1::GKDate = QStringLiteral("2001/10/24");
    Module1::GKeiri = QStringLiteral("3");
}

void tst_FrmView::cleanup()
{
    ScreenRegistry::instance().unload(QStringLiteral("FrmView"));
    QTRY_VERIFY(!ScreenRegistry::instance().isLoaded(QStringLiteral("FrmView")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::setPath(QString());
}

FrmView *tst_FrmView::open(const QString &mode)
{
    Module1::GMode = mode;
    auto *view =
        qobject_cast<FrmView *>(ScreenRegistry::instance().show(QStringLiteral("FrmView")));
    if (view && !QTest::qWaitFor([view] { return view->isReady(); }, 20000))
        return nullptr;
    return view;
}

void tst_FrmView::oneWindowCaptionPerLoad()
{
    FrmView *book = open(QStringLiteral("10"));
    QVERIFY(book);
    QCOMPARE(book->windowTitle(), QStringLiteral("手形帳印刷プレビュー"));
    QCOMPARE(book->reportNumber(), 10);
    QCOMPARE(book->pos(), QPoint(0, 0));
    QVERIFY(book->message().isEmpty());

    // A print request while it is open brings the same window forward with its own report.
    FrmView *again = open(QStringLiteral("2"));
    QCOMPARE(again, book);
    QCOMPARE(book->reportNumber(), 10);
    QCOMPARE(book->document()->title, QStringLiteral("手形帳"));
    QCOMPARE(book->windowTitle(), QStringLiteral("手形帳印刷プレビュー"));

    // Closed and asked again: a new window, with the ordinary caption.
    QVERIFY(book->close());
    QTRY_VERIFY(!ScreenRegistry::instance().isLoaded(QStringLiteral("FrmView")));
    FrmView *banks = open(QStringLiteral("2"));
    QVERIFY(banks);
    QCOMPARE(banks->windowTitle(), QStringLiteral("印刷プレビュー"));
    QCOMPARE(banks->reportNumber(), 2);
    QCOMPARE(banks->document()->title, QStringLiteral("銀行一覧"));
}

void tst_FrmView::messages_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing layout") << "4"
                                    << "layout"
                                    << "帳票レイアウト KVYoto1.rpt が見つかりません。";
    QTest::newRow("database folder moved away") << "2"
                                                << "folder"
                                                << "データベースを読み取れません。";
    QTest::newRow("no report of that number") << "R"
                                              << ""
                                              << "帳票番号「R」の帳票はありません。";
    QTest::newRow("unreadable date") << "11"
                                     << "date"
                                     << "帳票の日付「24/10/2001」が正しくありません";
}

void tst_FrmView::messages()
{
    QFETCH(QString, mode);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (fault == u"layout")
        QVERIFY(
            QFile::remove(QDir(m_fixture->programDir()).filePath(QStringLiteral("KVYoto1.rpt"))));
    if (fault == u"folder")
        Module1::GDirPath = m_fixture->path(QStringLiteral("elsewhere/"));
    if (fault == u"date")
        Module1::GKDate = QStringLiteral("24/10/2001");
    ScriptedDialogs dialogs;
    FrmView *view = open(mode);
    QVERIFY(view);
    QVERIFY2(view->message().contains(message), qPrintable(view->message()));
    QVERIFY(!view->document());
    QVERIFY(!view->findChild<QAction *>(QStringLiteral("ActPrint"))->isEnabled());
    QVERIFY(!view->findChild<QAction *>(QStringLiteral("ActPdf"))->isEnabled());
    QVERIFY(view->findChild<QAction *>(QStringLiteral("ActClose"))->isEnabled());
    QVERIFY(dialogs.messages.isEmpty());
}

void tst_FrmView::pagingAndPdf()
{
    m_fixture->addNotes(200);
    FrmView *view = open(QStringLiteral("10"));
    QVERIFY(view);
    auto *viewer = view->findChild<QPrintPreviewWidget *>(QStringLiteral("CRViewer1"));
    QVERIFY(viewer);
    const int pages = view->document()->pageCount();
    QVERIFY(pages > 3);
    QCOMPARE(viewer->pageCount(), pages);
    QCOMPARE(viewer->orientation(), QPageLayout::Landscape);
    auto trigger = [view](const char *name) {
        view->findChild<QAction *>(QLatin1String(name))->trigger();
    };
    auto *page = view->findChild<QLabel *>(QStringLiteral("lblPage"));
    trigger("ActLast");
    QCOMPARE(viewer->currentPage(), pages);
    QTRY_COMPARE(page->text(), QStringLiteral("%1 / %1 ページ").arg(pages));
    auto enabled = [view](const char *name) {
        return view->findChild<QAction *>(QLatin1String(name))->isEnabled();
    };
    QVERIFY(!enabled("ActNext") && !enabled("ActLast"));
    QVERIFY(enabled("ActFirst") && enabled("ActPrevious"));
    trigger("ActPrevious");
    QCOMPARE(viewer->currentPage(), pages - 1);
    trigger("ActFirst");
    QCOMPARE(viewer->currentPage(), 1);
    QVERIFY(!enabled("ActFirst") && !enabled("ActPrevious"));
    QVERIFY(enabled("ActNext") && enabled("ActLast"));
    trigger("ActNext");
    QCOMPARE(viewer->currentPage(), 2);

    const QString pdf = m_fixture->path(QStringLiteral("saved.pdf"));
    QVERIFY(view->saveAsPdf(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    // A file that cannot be written is reported, and the window stays as it was.
    ScriptedDialogs dialogs;
    QVERIFY(!view->saveAsPdf(m_fixture->path(QStringLiteral("no/such/folder/x.pdf"))));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("警告"));
    QCOMPARE(dialogs.messages[0].icon, MsgIcon::Critical);
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("PDF ファイル")));
    QVERIFY(view->document());
}

void tst_FrmView::viewerFillsWindow()
{
    FrmView *view = open(QStringLiteral("2"));
    QVERIFY(view);
    auto *viewer = view->findChild<QPrintPreviewWidget *>(QStringLiteral("CRViewer1"));
    for (const QSize size : {QSize(640, 480), QSize(1200, 900)}) {
        view->resize(size);
        QTRY_COMPARE(viewer->size(), view->centralWidget()->size());
        QCOMPARE(viewer->mapTo(view->centralWidget(), QPoint(0, 0)), QPoint(0, 0));
    }
}

// The layouts name no database: each loading reads GDirPath as it is then.
void tst_FrmView::readsTheCurrentDatabaseFolder()
{
    PrintingFixture other;
    {
        Connection c;
        c.open(other.dirPath());
        c.exec(QStringLiteral("UPDATE kbn6 SET KbnName = '港北銀行 本店' WHERE KbnCode = '1'"));
    }
    FrmView *view = open(QStringLiteral("2"));
    QVERIFY(view && view->document());
    QVERIFY(view->document()->plainText().contains(QStringLiteral("みなと銀行 本店")));
    QVERIFY(view->close());
    QTRY_VERIFY(!ScreenRegistry::instance().isLoaded(QStringLiteral("FrmView")));

    Module1::GDirPath = other.dirPath();
    view = open(QStringLiteral("2"));
    QVERIFY(view && view->document());
    QVERIFY(view->document()->plainText().contains(QStringLiteral("港北銀行 本店")));
    QVERIFY(!view->document()->plainText().contains(QStringLiteral("みなと銀行")));
}

QTEST_MAIN(tst_FrmView)
#include "tst_frmview.moc"
