// Renders every screen of the program, filled from a demo company, to PNG files: the splash,
// then each screen the registry knows, as a user sees it after opening it from the main menu.
// A screen added to the registry appears here without further work; one that needs a value
// before it opens (the preview's report number) gets it from the table below.

#include "App.h"
#include "BankDays.h"
#include "CompanyData.h"
#include "Connection.h"
#include "Holidays.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "Translations.h"
#include "frmSplash.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// What a screen needs before it is opened, as the button that opens it would set it.
const std::map<QString, std::function<void()>> Preparations = {
    {QStringLiteral("FrmView"), [] { Module1::GMode = QStringLiteral("10"); }},
};

// A mouse click (or double-click) at a point of a list's viewport, as the user makes it.
void click(QAbstractItemView *view, const QPoint &at, bool twice = false)
{
    QWidget *target = view->viewport();
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (twice) {
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
    }
}

// What a user does on a screen before its picture is taken, so that it is shown at work.
const std::map<QString, std::function<void(QWidget *)>> Scenes = {
    // A settlement date on a bank holiday typed in: the status bar says when the bank pays;
    // an amount typed: its stamp duty beside it.
    {QStringLiteral("FrmSite"),
     [](QWidget *screen) {
         if (auto *amount = screen->findChild<QLineEdit *>(QStringLiteral("TxtKivora_3")))
             amount->setText(QStringLiteral("1,500,000"));
         QWidget *due = screen->findChild<QWidget *>(QStringLiteral("DateTextBox1_1"));
         QDate sunday = QDate::currentDate().addMonths(2);
         sunday = sunday.addDays(7 - sunday.dayOfWeek());
         if (!due)
             return;
         due->setProperty("YearText", QString::number(sunday.year()));
         due->setProperty("MonthText", QString::number(sunday.month()));
         due->setProperty("DayText", QString::number(sunday.day()));
     }},
    // Every note, by clicking the tree's root.
    {QStringLiteral("FrmKvView"),
     [](QWidget *screen) {
         auto *tree = screen->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
         if (tree && tree->topLevelItemCount() > 0)
             click(tree, tree->visualItemRect(tree->topLevelItem(0)).center());
     }},
    // The day the bank paid the last settled note that fell due on a bank holiday (the list
    // takes in the holidays before it), its first note opened in the entry frame.
    {QStringLiteral("FrmKivora"),
     [](QWidget *screen) {
         QDate day;
         {
             Connection c;
             c.open(Module1::GDirPath);
             QSqlQuery q = c.exec(QStringLiteral(
                 "SELECT DISTINCT TKDate FROM SiteTbl WHERE TCond = '2' ORDER BY TKDate DESC"));
             while (q.next() && !day.isValid()) {
                 const QDate due = QDate::fromString(q.value(0).toString(), Qt::ISODate);
                 if (Holidays::covers(due) && BankDays::isBankHoliday(due))
                     day = BankDays::paymentDay(due);
             }
         }
         auto *picker = screen->findChild<QDateEdit *>(QStringLiteral("DTPicker1"));
         auto *show = screen->findChild<QPushButton *>(QStringLiteral("Command1"));
         auto *grid = screen->findChild<QAbstractItemView *>(QStringLiteral("HFGrid1"));
         if (!day.isValid() || !picker || !show || !grid)
             return;
         picker->setDate(day);
         show->click();
         if (grid->model()->rowCount() > 0) {
             click(grid, grid->visualRect(grid->model()->index(0, 1)).center(), true);
             grid->clearSelection(); // let the settled row show its colour
         }
     }},
};

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window's own picture under a plain title bar carrying its caption, since a grab shows
// only the inside of a window.
QImage framed(QWidget *window)
{
    const QPixmap inside = window->grab();
    const int bar = 30;
    const int border = 1;
    QImage image(inside.width() + 2 * border, inside.height() + bar + border,
                 QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x70, 0x70));
    QPainter p(&image);
    p.fillRect(QRect(border, border, inside.width(), bar - border), QColor(0xdd, 0xe3, 0xea));
    QFont font = window->font();
    font.setPointSizeF(font.pointSizeF() * 1.05);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRect(border + 10, border, inside.width() - 50, bar - border),
               Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    p.drawText(QRect(border + inside.width() - 36, border, 30, bar - border), Qt::AlignCenter,
               QStringLiteral("✕"));
    p.drawPixmap(border, bar, inside);
    return image;
}

bool save(const QImage &image, const QString &fileName)
{
    const bool ok = image.save(fileName);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(QDir::toNativeSeparators(fileName)));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivora"));
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::installJapanese(app);

    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral(KIVORA_SOURCE_DIR "/docs/screenshots");
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 1;
    }

    QTemporaryDir company;
    if (!company.isValid())
        return 1;
    // The main menu shows the folder: a name a reader can take in beside the temporary part.
    Module1::GDirPath = company.path() + QStringLiteral("/サンプル商事/");
    QDir().mkpath(Module1::GDirPath);
    try {
        CompanyData::createEmpty(Module1::GDirPath);
        Connection c;
        c.open(Module1::GDirPath);
        CompanyData::fillDemo(c, QDate::currentDate());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo company: %s\n", e.what());
        return 1;
    }
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR)); // the report layouts
    ScriptedDialogs dialogs;                          // no screen may stop the run with a modal box

    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.setEndHandler([](int) {});
    Screens::registerAll();

    bool ok = true;
    {
        // Built, not shown: showing the splash would run the start-up.
        frmSplash splash;
        splash.adjustSize();
        settle(50);
        ok &= save(splash.grab().toImage(), out + QStringLiteral("/frmSplash.png"));
    }
    const QStringList names = screens.registeredScreens();
    for (const QString &name : names) {
        if (name == QLatin1String("frmSplash"))
            continue;
        const auto prepare = Preparations.find(name);
        if (prepare != Preparations.end())
            prepare->second();
        QWidget *screen = screens.show(name);
        if (!screen) {
            ok = false;
            continue;
        }
        settle(400);
        const auto scene = Scenes.find(name);
        if (scene != Scenes.end()) {
            scene->second(screen);
            settle(200);
        }
        ok &=
            save(framed(screen->window()), out + QLatin1Char('/') + name + QStringLiteral(".png"));
        screens.unload(name);
        settle(50);
    }
    for (const MessageBoxRequest &m : std::as_const(dialogs.messages))
        std::printf("message box: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    screens.endProgram();
    return ok ? 0 : 1;
}
