// The inquiry screens on generated books, each beside the raw query that feeds it, read with
// Qt SQL and nothing else: the explorer's list of every note (10^5), the explorer opening its
// tree of settlement days (10^6), paging through the list of a whole book (10^6), the list read
// with its kinds' marks and its でんさい alone (10^6, against the notes view without marks), and
// the payee-by-date cross table over a year of days (10^5).
#include "BenchBooks.h"
#include "Connection.h"
#include "CrossTableModel.h"
#include "FrmKvView.h"
#include "NoteListModel.h"
#include "ProgramValues.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

const QDate Today(2026, 6, 1);

QString book(qint64 n)
{
    return BenchBooks::book(QStringLiteral("views"), n, Today);
}

// A book whose notes all fall due within the year from Today: one cross-table column a day.
QString yearBook(qint64 n)
{
    static QString dir;
    if (dir.isEmpty()) {
        dir = BenchBooks::book(QStringLiteral("views-year"), n, Today);
        Connection c;
        c.open(dir);
        c.exec(
            QStringLiteral("UPDATE SiteTbl SET TKDate = date(?, '+' || (rowid % 365) || ' days')"),
            {Today.toString(Qt::ISODate)});
    }
    return dir;
}

// A book in which every tenth note is an electronic claim (kind 3, marked in the kinds list).
QString kindBook(qint64 n)
{
    static QString dir;
    if (dir.isEmpty()) {
        dir = BenchBooks::book(QStringLiteral("views-kinds"), n, Today);
        Connection c;
        c.open(dir);
        c.exec(QStringLiteral("UPDATE SiteTbl SET Tkubun = '3' WHERE rowid % 10 = 0"));
    }
    return dir;
}

// Reads every row and column of a statement, as any reader of it must.
qint64 readAll(const Connection &c, const QString &sql, const QVariantList &values, int columns)
{
    QSqlQuery q = c.exec(sql, values);
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

void BM_ExplorerList(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    NoteListModel list;
    for (auto _ : state) {
        list.load(c, NoteListModel::selectList(), {});
        benchmark::DoNotOptimize(list.total());
    }
    state.SetItemsProcessed(state.iterations() * list.noteCount());
}

// The whole list sorted by a heading (range 1: the column) in the engine, as a click on a
// heading reads it; its baseline is the list in its own order (BM_ExplorerList).
void BM_ExplorerListSorted(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    const QString sql = NoteListModel::selectList() + NoteListModel::orderBy(int(state.range(1)));
    NoteListModel list;
    for (auto _ : state) {
        std::optional<NoteListModel::Rows> rows = NoteListModel::read(c, sql, {}, true);
        list.setRows(std::move(*rows));
        benchmark::DoNotOptimize(list.total());
    }
    state.SetItemsProcessed(state.iterations() * list.noteCount());
}

// The same, with the list shown and painted in a view as the explorer has it.
void BM_ExplorerListInView(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    NoteListModel list;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&list);
    view.resize(800, 600);
    view.show();
    for (auto _ : state) {
        list.load(c, NoteListModel::selectList(), {});
        view.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * list.noteCount());
}

void BM_Raw_ExplorerList(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state)
        rows =
            readAll(c, NoteListModel::selectList(), {}, int(NoteListModel::StoredColumns.size()));
    state.SetItemsProcessed(state.iterations() * rows);
}

// The explorer's list of a book whose kinds are marked, read with or without the kinds' marks.
void explorerList(benchmark::State &state, bool marks, const QString &where,
                  const QVariantList &values)
{
    Connection c;
    c.open(kindBook(state.range(0)));
    NoteListModel list;
    for (auto _ : state)
        list.load(c, NoteListModel::selectList(marks) + where, values);
    state.counters["notes"] = double(list.noteCount());
}

// With the marks: every note with its kind's mark, and でんさい alone, filtered by the mark in
// the engine ...

void BM_ExplorerKinds(benchmark::State &state)
{
    explorerList(state, true, QString(), {});
}

void BM_ExplorerDensai(benchmark::State &state)
{
    explorerList(state, true, QStringLiteral(" WHERE ") + NoteListModel::kindCondition(true), {});
}

// ... beside the same lists from the notes view, which has no marks: every note, and the same
// notes found by their kind's code, as the category filter could before kinds were marked.

void BM_Raw_ExplorerNotesView(benchmark::State &state)
{
    explorerList(state, false, QString(), {});
}

void BM_Raw_ExplorerKindCode(benchmark::State &state)
{
    explorerList(state, false, QStringLiteral(" WHERE TKubun = ?"), {QStringLiteral("3")});
}

// Paging through the explorer's list of a whole book: each page draws its rows, the 実決済日 of
// each worked out as it is drawn; the baseline is the same view with that column hidden.
void explorerPages(benchmark::State &state, bool paidDate)
{
    Connection c;
    c.open(book(state.range(0)));
    NoteListModel list;
    list.load(c, NoteListModel::selectList(), {});
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&list);
    view.setColumnHidden(NoteListModel::PaidDate, !paidDate);
    view.resize(1000, 700);
    view.show();
    int top = 0;
    for (auto _ : state) {
        top = int((top + 9973) % list.noteCount());
        view.scrollTo(list.index(top, 0), QAbstractItemView::PositionAtTop);
        view.viewport()->repaint();
    }
}

void BM_ExplorerPage(benchmark::State &state)
{
    explorerPages(state, true);
}

void BM_Raw_ExplorerPage(benchmark::State &state)
{
    explorerPages(state, false);
}

// Opening the explorer: its lists of payees and banks and the tree of every settlement day.
void BM_ExplorerOpen(benchmark::State &state)
{
    Module1::GDirPath = book(state.range(0));
    ScriptedDialogs dialogs;
    for (auto _ : state) {
        FrmKvView explorer;
        benchmark::DoNotOptimize(explorer.list().rowCount());
    }
}

// The grouped query of settlement days with their sums, as an engine without a covering index
// on the day would have to run it.
void BM_Raw_TreeGroup(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    qint64 days = 0;
    for (auto _ : state)
        days = readAll(c,
                       QStringLiteral("SELECT TKDate, Sum(TKingaku) AS TKSum FROM SiteTbl "
                                      "GROUP BY TKDate"),
                       {}, 2);
    state.counters["days"] = double(days);
}

// The days alone, straight from the index: what the tree itself asks for.
void BM_Raw_TreeDays(benchmark::State &state)
{
    Connection c;
    c.open(book(state.range(0)));
    qint64 days = 0;
    for (auto _ : state)
        days = readAll(c, QStringLiteral("SELECT TKDate FROM SiteTbl GROUP BY TKDate"), {}, 1);
    state.counters["days"] = double(days);
}

// Second argument: 0 every category, 1 one accounting category.
std::optional<QString> category(const benchmark::State &state)
{
    return state.range(1) ? std::optional<QString>(QStringLiteral("3")) : std::nullopt;
}

void BM_CrossTable(benchmark::State &state)
{
    Connection c;
    c.open(yearBook(state.range(0)));
    CrossTableModel table;
    for (auto _ : state)
        table.load(c, Today, category(state));
    state.counters["payees"] = table.payeeCount();
    state.counters["days"] = table.dayCount();
}

void BM_Raw_CrossGroup(benchmark::State &state)
{
    Connection c;
    c.open(yearBook(state.range(0)));
    qint64 groups = 0;
    for (auto _ : state)
        groups = readAll(c, CrossTableModel::statement(state.range(1) != 0),
                         CrossTableModel::values(Today, category(state)), 3);
    state.counters["groups"] = double(groups);
}

} // namespace

BENCHMARK(BM_ExplorerList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerListSorted)
    ->ArgsProduct({{100000},
                   {NoteListModel::IssueDate, NoteListModel::Number, NoteListModel::Payee,
                    NoteListModel::Amount, NoteListModel::DueDate, NoteListModel::Bank}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerListInView)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ExplorerList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerKinds)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ExplorerNotesView)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerDensai)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ExplorerKindCode)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerPage)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ExplorerPage)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerOpen)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_TreeGroup)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_TreeDays)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossTable)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_CrossGroup)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchBooks::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    return BenchBooks::runBenchmarks(argc, argv);
}
