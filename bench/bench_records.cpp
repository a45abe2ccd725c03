// One-row operations of the record classes, each on a fresh object as the screens use them,
// beside a baseline that does the same SQL work through SQLite's own prepared statements.
// Books of 10^3, 10^5 and 10^6 notes come from BenchBooks.
#include "BankClass.h"
#include "BenchBooks.h"
#include "CompanyData.h"
#include "Connection.h"
#include "KivoraClass.h"
#include "SireCliantClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <random>

namespace {

const auto book = BenchBooks::notesBook;
const auto noteNumber = BenchBooks::generatedNote;

struct Raw
{
    explicit Raw(const QString &dir)
    {
        const QByteArray file = Connection::databaseFileName(dir).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db, 5000);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            std::abort();
        return s;
    }
    static void bind(sqlite3_stmt *s, int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3 *db = nullptr;
};

qint64 pick(benchmark::State &state)
{
    static std::mt19937_64 rng(7);
    return qint64(rng() % quint64(state.range(0)));
}

using BenchBooks::fillNote;
const char *const RawInsert = BenchBooks::InsertNote;

// --- KivoraBangoCheck ---------------------------------------------------------------------

void BM_KivoraBangoCheck(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        benchmark::DoNotOptimize(k.KivoraBangoCheck(noteNumber(pick(state))));
    }
}

void BM_Raw_BangoCheck(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        Raw r(dir);
        sqlite3_stmt *s =
            r.prepare("SELECT rowid FROM SiteTbl WHERE TNo = ? ORDER BY rowid LIMIT 1");
        Raw::bind(s, 1, noteNumber(pick(state)));
        benchmark::DoNotOptimize(sqlite3_step(s));
        sqlite3_finalize(s);
    }
}

// --- SearchRs -----------------------------------------------------------------------------

void BM_SearchRs(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        k.setKivoraNo(noteNumber(pick(state)));
        k.SearchRs();
        benchmark::DoNotOptimize(k.Kingaku());
    }
}

void BM_Raw_Search(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        Raw r(dir);
        sqlite3_stmt *s = r.prepare("SELECT * FROM SiteTbl WHERE TNo = ? ORDER BY rowid LIMIT 1");
        Raw::bind(s, 1, noteNumber(pick(state)));
        if (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < 11; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(s, i));
        }
        sqlite3_finalize(s);
    }
}

// --- SaveRs, EditRs, DeleteRs -------------------------------------------------------------

void BM_SaveRs(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    qint64 n = 0;
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        fillNote(k, QStringLiteral("B%1").arg(++n));
        k.SaveRs();
    }
    Connection c;
    c.open(dir);
    c.exec(QStringLiteral("DELETE FROM SiteTbl WHERE TNo LIKE 'B%'"));
}

void BM_Raw_Save(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    qint64 n = 0;
    for (auto _ : state) {
        Raw r(dir);
        sqlite3_stmt *s = r.prepare(RawInsert);
        Raw::bind(s, 1, QStringLiteral("B%1").arg(++n));
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
    Raw(dir).exec("DELETE FROM SiteTbl WHERE TNo LIKE 'B%'");
}

void BM_EditRs(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        const QString no = noteNumber(pick(state));
        fillNote(k, no);
        k.setKivoraNo2(no);
        benchmark::DoNotOptimize(k.EditRs());
    }
}

void BM_Raw_Edit(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        Raw r(dir);
        sqlite3_stmt *s =
            r.prepare("UPDATE SiteTbl SET TNo = ?1, TFDate = '2026-03-01', TKDate = '2026-06-30', "
                      "TBank = '01', TTo = '2001', TKingaku = 250000, Tkubun = '1', TYoto = '1', "
                      "TCond = '1', TRemarks = '', TKeiri = '1' WHERE rowid = "
                      "(SELECT rowid FROM SiteTbl WHERE TNo = ?1 ORDER BY rowid LIMIT 1)");
        Raw::bind(s, 1, noteNumber(pick(state)));
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
}

void BM_DeleteRs(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Connection c;
    c.open(dir);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = QStringLiteral("B%1").arg(++n);
        c.exec(QString::fromLatin1(RawInsert), {no});
        state.ResumeTiming();
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        k.setKivoraNo2(no);
        benchmark::DoNotOptimize(k.DeleteRs());
    }
}

void BM_Raw_Delete(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    Connection c;
    c.open(dir);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = QStringLiteral("B%1").arg(++n);
        c.exec(QString::fromLatin1(RawInsert), {no});
        state.ResumeTiming();
        Raw r(dir);
        sqlite3_stmt *s = r.prepare("DELETE FROM SiteTbl WHERE rowid = "
                                    "(SELECT rowid FROM SiteTbl WHERE TNo = ? ORDER BY rowid "
                                    "LIMIT 1)");
        Raw::bind(s, 1, no);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
}

// --- HenkoJ: every tenth note is open and due --------------------------------------------

void reopenDueNotes(const QString &dir)
{
    Raw r(dir);
    r.exec("UPDATE SiteTbl SET TCond = '1' WHERE TNo LIKE 'G%0' AND TCond = '2' AND "
           "TKDate <= '2026-06-01'");
}

void BM_HenkoJ(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        reopenDueNotes(dir);
        state.ResumeTiming();
        KivoraClass k;
        k.setDirPath(dir);
        k.CntDb();
        k.setKivoraKDate(QStringLiteral("2026/06/01"));
        k.HenkoJ();
    }
    state.counters["due"] = double(state.range(0) / 10);
}

void BM_Raw_SettleUpdate(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        reopenDueNotes(dir);
        state.ResumeTiming();
        Raw r(dir);
        sqlite3_stmt *s = r.prepare(
            "UPDATE SiteTbl SET TCond = '2' WHERE TCond = '1' AND TKDate <= '2026-06-01'");
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
    state.counters["due"] = double(state.range(0) / 10);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_KivoraBangoCheck)->Apply(sizes);
BENCHMARK(BM_Raw_BangoCheck)->Apply(sizes);
BENCHMARK(BM_SearchRs)->Apply(sizes);
BENCHMARK(BM_Raw_Search)->Apply(sizes);
BENCHMARK(BM_SaveRs)->Apply(sizes);
BENCHMARK(BM_Raw_Save)->Apply(sizes);
BENCHMARK(BM_EditRs)->Apply(sizes);
BENCHMARK(BM_Raw_Edit)->Apply(sizes);
BENCHMARK(BM_DeleteRs)->Apply(sizes);
BENCHMARK(BM_Raw_Delete)->Apply(sizes);
BENCHMARK(BM_HenkoJ)->Apply(sizes)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_SettleUpdate)->Apply(sizes)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchBooks::runBenchmarks(argc, argv);
}
