// The note entry screen's four operations, pressed on the real screen, beside the record-class
// operations each one uses (on fresh objects, as the screen creates them). The screen must add
// no scan of its own: each ratio stays near 1 whatever the size of the book.
#include "App.h"
#include "BenchBooks.h"
#include "Connection.h"
#include "FrmSite.h"
#include "KivoraClass.h"
#include "ProgramValues.h"
#include "ScriptedDialogs.h"
#include "SireCliantClass.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

const auto book = BenchBooks::notesBook;
const auto noteNumber = BenchBooks::generatedNote;

qint64 pick(benchmark::State &state)
{
    static std::mt19937_64 rng(11);
    return qint64(rng() % quint64(state.range(0)));
}

using BenchBooks::fillNote;
using BenchBooks::InsertNote;

// One open screen per book, answering its boxes from a script.
struct Screen
{
    explicit Screen(const QString &dir)
    {
        Module1::GDirPath = dir;
        site = std::make_unique<FrmSite>();
        if (!site->loadError().isEmpty())
            qFatal("%s", qPrintable(site->loadError()));
    }
    void press(const char *button)
    {
        site->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }
    // What the user has typed for a note.
    void type(const QString &number, const QString &calledUp = QString())
    {
        site->textBox(0)->setText(number);
        // The note of BenchBooks::fillNote.
        site->textBox(1)->setText(QStringLiteral("2001"));
        site->textBox(2)->setText(QStringLiteral("仕入先"));
        site->textBox(3)->setText(QStringLiteral("250000"));
        site->textBox(5)->setText(calledUp);
        for (int i = 0; i < 2; ++i) {
            QWidget *date = site->dateControl(i);
            date->setProperty("YearText", QStringLiteral("2026"));
            date->setProperty("MonthText", i == 0 ? QStringLiteral("3") : QStringLiteral("6"));
            date->setProperty("DayText", i == 0 ? QStringLiteral("1") : QStringLiteral("30"));
        }
    }
    // Called-up mode, as the user gets there: the note on the screen, 訂正 and 削除 enabled.
    void callUp(const QString &number)
    {
        answerCallUp(number);
        press("CmdCall");
    }
    // Yes to the confirmation, and the number at the prompt.
    void answerCallUp(const QString &number)
    {
        dialogs.answerMessages({MsgAnswer::Yes});
        dialogs.answerPrompts({number});
    }
    // A stored or deleted note leaves the screen empty; a press that did nothing does not.
    void expectDone(benchmark::State &state)
    {
        if (!site->textBox(0)->text().isEmpty())
            state.SkipWithError("the last press stored or deleted nothing");
    }
    void expectNoChecksFailed(benchmark::State &state)
    {
        if (!dialogs.messages.isEmpty() && dialogs.messages.last().title == QLatin1String("警告"))
            state.SkipWithError(qPrintable(dialogs.messages.last().text));
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmSite> site;
};

void removeBenchNotes(const QString &dir)
{
    Connection c;
    c.open(dir);
    c.exec(QStringLiteral("DELETE FROM SiteTbl WHERE TNo LIKE 'S%'"));
}

// --- Register: number check and add --------------------------------------------------------

void BM_ScreenRegister(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Screen screen(dir);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen.type(QStringLiteral("S%1").arg(++n));
        state.ResumeTiming();
        screen.press("CmdRecorde");
    }
    screen.expectNoChecksFailed(state);
    screen.expectDone(state);
    removeBenchNotes(dir);
}

void BM_RecordsRegister(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    qint64 n = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("S%1").arg(++n);
        {
            KivoraClass check;
            check.setDirPath(dir);
            check.CntDb();
            benchmark::DoNotOptimize(check.KivoraBangoCheck(no));
        }
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        fillNote(k, no);
        k.SaveRs();
    }
    removeBenchNotes(dir);
}

// --- Call-up: find the note, name its payee ------------------------------------------------

void BM_ScreenCallUp(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Screen screen(dir);
    for (auto _ : state) {
        state.PauseTiming();
        screen.answerCallUp(noteNumber(pick(state)));
        state.ResumeTiming();
        screen.press("CmdCall");
    }
    if (Module1::GFlag != QLatin1String("o"))
        state.SkipWithError("the last call-up found nothing");
}

void BM_RecordsCallUp(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        k.setKivoraNo(noteNumber(pick(state)));
        k.SearchRs();
        SireCliantClass c;
        c.setDirPath(dir);
        c.CntDb();
        benchmark::DoNotOptimize(c.CliantNameDisplay(k.CliantCode()));
    }
}

// --- Correct: rewrite the called-up note ---------------------------------------------------

void BM_ScreenCorrect(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Screen screen(dir);
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = noteNumber(pick(state));
        screen.callUp(no);
        screen.type(no, no);
        state.ResumeTiming();
        screen.press("CmdEdit");
    }
    screen.expectNoChecksFailed(state);
    screen.expectDone(state);
}

void BM_RecordsCorrect(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        const QString no = noteNumber(pick(state));
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        fillNote(k, no);
        k.setKivoraNo2(no);
        benchmark::DoNotOptimize(k.EditRs());
    }
}

// --- Delete: remove the called-up note -----------------------------------------------------

// Numbers S1, S2, ... of notes added for the operation to delete, outside the timing.
struct NotesToDelete
{
    explicit NotesToDelete(const QString &dir) { c.open(dir); }
    QString next()
    {
        const QString no = QStringLiteral("S%1").arg(++n);
        c.exec(QString::fromLatin1(InsertNote), {no});
        return no;
    }
    Connection c;
    qint64 n = 0;
};

void BM_ScreenDelete(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Screen screen(dir);
    NotesToDelete notes(dir);
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = notes.next();
        screen.callUp(no);
        screen.dialogs.answerMessages({MsgAnswer::Ok});
        state.ResumeTiming();
        screen.press("CmdDelete");
    }
    screen.expectDone(state);
    removeBenchNotes(dir);
}

void BM_RecordsDelete(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    NotesToDelete notes(dir);
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = notes.next();
        state.ResumeTiming();
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        k.setKivoraNo2(no);
        benchmark::DoNotOptimize(k.DeleteRs());
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ScreenRegister)->Apply(sizes);
BENCHMARK(BM_RecordsRegister)->Apply(sizes);
BENCHMARK(BM_ScreenCallUp)->Apply(sizes);
BENCHMARK(BM_RecordsCallUp)->Apply(sizes);
BENCHMARK(BM_ScreenCorrect)->Apply(sizes);
BENCHMARK(BM_RecordsCorrect)->Apply(sizes);
BENCHMARK(BM_ScreenDelete)->Apply(sizes);
BENCHMARK(BM_RecordsDelete)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    BenchBooks::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR)); // the date control library
    return BenchBooks::runBenchmarks(argc, argv);
}
