// The book on a database server: one-row operations of the record classes beside the same
// statements through the server's Qt driver alone, the start-up settlement beside its bare
// UPDATE, and the note book's first page on the server beside the embedded file. Books of
// 10^3 and 10^6 notes. The server is the one KIVORA_BENCH_PG_URL (or the tests'
// KIVORA_TEST_PG_URL) names; without one the program says so and measures nothing.
#include "BenchBooks.h"
#include "CompanyData.h"
#include "Connection.h"
#include "KivoraClass.h"
#include "ReportCatalogue.h"
#include "ReportControl.h"
#include "ReportDocument.h"
#include "ReportError.h"
#include "engine/PostgresEngine.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace {

QString serverUrl()
{
    const QString bench = qEnvironmentVariable("KIVORA_BENCH_PG_URL");
    return bench.isEmpty() ? qEnvironmentVariable("KIVORA_TEST_PG_URL") : bench;
}

const QDate Today(2026, 6, 1);

// The server book of n notes, made once (a database of its own) and reused while it holds them.
QString serverBook(qint64 n)
{
    static std::map<qint64, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    QUrl url(serverUrl());
    const QString name = QStringLiteral("kivora_bench_%1").arg(n);
    url.setPath(QLatin1Char('/') + name);
    const QString location = url.toString();
    bool usable = false;
    try {
        Connection c;
        c.open(location);
        QSqlQuery q = c.exec(QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TNo LIKE 'G%'"));
        usable = q.next() && q.value(0).toLongLong() == n;
    } catch (const DatabaseError &) {
    }
    if (!usable) {
        std::fprintf(stderr, "bench_server: making a server book of %lld notes\n", n);
        Connection admin;
        admin.open(serverUrl());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        CompanyData::create(location,
                            [n](Connection &c) { CompanyData::fillGenerated(c, n, Today); });
        Connection c;
        c.open(location);
        c.exec(QStringLiteral("ANALYZE SiteTbl, SireCliant, kbn6"));
    }
    made[n] = location;
    return location;
}

qint64 pick(benchmark::State &state)
{
    static std::mt19937_64 rng(7);
    return qint64(rng() % quint64(state.range(0)));
}

// The server's Qt driver alone, on one connection kept open (the program keeps its connections
// to the server open between operations too); its statements prepared, as the driver does.
struct Driver
{
    explicit Driver(const QString &location)
    {
        static int counter = 0;
        name = QStringLiteral("raw-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(PostgresEngine::connectionString(location));
        if (!db.open())
            std::abort();
        // The session as the program sets it, so that only the statements differ.
        QSqlQuery(db).exec(QStringLiteral("SET jit = off"));
    }
    ~Driver()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        q.setForwardOnly(true);
        if (values.isEmpty()) {
            if (!q.exec(sql))
                std::abort();
            return q;
        }
        if (!q.prepare(sql))
            std::abort();
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            std::abort();
        return q;
    }
    QString name;
};

// --- Finding a note by its number -------------------------------------------------------

// What a record object's find sends: opening the table reads its first row, then the note.
QSqlQuery rawFind(Driver &d, const QString &number)
{
    d.run(QStringLiteral("SELECT rowid, * FROM sitetbl ORDER BY rowid LIMIT 1")).next();
    return d.run(QStringLiteral("SELECT rowid, * FROM sitetbl WHERE tno = ? AND "
                                "rowid >= ? ORDER BY rowid LIMIT 1"),
                 {number, 0});
}

void BM_Server_SearchRs(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(url);
        k.CntDb();
        k.setKivoraNo(BenchBooks::generatedNote(pick(state)));
        k.SearchRs();
        benchmark::DoNotOptimize(k.Kingaku());
    }
}

void BM_Server_Raw_Search(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    Driver d(url);
    for (auto _ : state) {
        QSqlQuery q = rawFind(d, BenchBooks::generatedNote(pick(state)));
        if (q.next())
            benchmark::DoNotOptimize(q.value(6));
    }
}

// --- Saving a new note --------------------------------------------------------------------

void BM_Server_SaveRs(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    qint64 n = 0;
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(url);
        k.CntDb();
        BenchBooks::fillNote(k, QStringLiteral("B%1").arg(++n));
        k.SaveRs();
    }
    Connection c;
    c.open(url);
    c.exec(QStringLiteral("DELETE FROM SiteTbl WHERE TNo LIKE 'B%'"));
}

void BM_Server_Raw_Save(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    qint64 n = 0;
    Driver d(url);
    for (auto _ : state) {
        d.run(QStringLiteral("SELECT rowid, * FROM sitetbl ORDER BY rowid LIMIT 1")).next();
        QSqlQuery q =
            d.run(QString::fromLatin1(BenchBooks::InsertNote) + QStringLiteral(" RETURNING rowid"),
                  {QStringLiteral("R%1").arg(++n)});
        q.next();
        d.run(QStringLiteral("SELECT rowid, * FROM sitetbl WHERE rowid = ?"), {q.value(0)}).next();
    }
    d.run(QStringLiteral("DELETE FROM SiteTbl WHERE TNo LIKE 'R%'"));
}

// --- Changing a note's state ---------------------------------------------------------------

void BM_Server_EditRsJ(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    for (auto _ : state) {
        KivoraClass k;
        k.setDirPath(url);
        k.CntDb();
        k.setKivoraNo2(BenchBooks::generatedNote(pick(state)));
        k.setJyotai(QStringLiteral("1"));
        benchmark::DoNotOptimize(k.EditRsJ());
    }
}

void BM_Server_Raw_EditState(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    Driver d(url);
    for (auto _ : state) {
        QSqlQuery q = rawFind(d, BenchBooks::generatedNote(pick(state)));
        if (!q.next())
            continue;
        const QVariant rowid = q.value(0);
        d.run(QStringLiteral("UPDATE sitetbl SET tcond = ? WHERE rowid = ?"),
              {QStringLiteral("1"), rowid});
        d.run(QStringLiteral("SELECT rowid, * FROM sitetbl WHERE rowid = ?"), {rowid}).next();
    }
}

// --- The start-up settlement ------------------------------------------------------------
// Every tenth generated note (numbers ending in 0) is due; each run starts with them open.

void reopenDue(const QString &url)
{
    Driver d(url);
    d.run(QStringLiteral("UPDATE SiteTbl SET TCond = '1' WHERE TNo LIKE 'G%0'"));
}

void BM_Server_Settlement(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        reopenDue(url);
        state.ResumeTiming();
        KivoraClass k;
        k.setDirPath(url);
        k.CntDb();
        k.setKivoraKDate(QStringLiteral("2026/06/01"));
        k.HenkoJ();
    }
}

void BM_Server_Raw_Settlement(benchmark::State &state)
{
    const QString url = serverBook(state.range(0));
    Driver d(url);
    for (auto _ : state) {
        state.PauseTiming();
        reopenDue(url);
        state.ResumeTiming();
        d.run(QStringLiteral("BEGIN"));
        d.run(QStringLiteral("UPDATE SiteTbl SET TCond = '2' WHERE TCond = '1' AND TKDate <= ?"),
              {QStringLiteral("2026-06-01")});
        d.run(QStringLiteral("COMMIT"));
    }
}

// --- The note book's first page: the server beside the embedded file -----------------------

void firstPage(benchmark::State &state, const QString &location)
{
    for (auto _ : state) {
        ReportDocument document;
        ReportControl control;
        std::chrono::duration<double> shown{};
        const auto start = std::chrono::steady_clock::now();
        control.pagesLaidOut = [&](int pages) {
            if (pages == 1) {
                shown = std::chrono::steady_clock::now() - start;
                control.cancelled = true;
            }
        };
        try {
            ReportCatalogue::build(document, 10, QStringLiteral(KIVORA_PROGRAM_DIR), location, {},
                                   {}, &control);
        } catch (const ReportError &error) {
            if (error.kind() != ReportError::Kind::Cancelled) {
                state.SkipWithError(error.message().toStdString().c_str());
                return;
            }
        }
        state.SetIterationTime(shown.count());
    }
}

void BM_Server_FirstPage(benchmark::State &state)
{
    firstPage(state, serverBook(state.range(0)));
}

void BM_Embedded_FirstPage(benchmark::State &state)
{
    firstPage(state, BenchBooks::book(QStringLiteral("server-twin"), state.range(0), Today));
}

} // namespace

BENCHMARK(BM_Server_SearchRs)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_Raw_Search)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_SaveRs)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_Raw_Save)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_EditRsJ)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_Raw_EditState)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_Settlement)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_Raw_Settlement)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Server_FirstPage)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Embedded_FirstPage)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Pages are laid out with fonts: a GUI application, without a display.
    BenchBooks::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    if (serverUrl().isEmpty()) {
        std::printf("bench_server: no server (set KIVORA_BENCH_PG_URL or KIVORA_TEST_PG_URL);"
                    " nothing measured\n");
        return 0;
    }
    return BenchBooks::runBenchmarks(argc, argv);
}
