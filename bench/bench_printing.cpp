// The note book (report 10) of generated books of 10^3 and 10^4 notes: read and laid out,
// drawn to PDF, and shown in the preview, beside a baseline that draws the same number of
// text lines straight onto a PDF writer. Linear growth shows as a 10^4 / 10^3 ratio near 10.
// Books come from BenchBooks.
#include "BenchBooks.h"
#include "Connection.h"
#include "ReportBuilder.h"
#include "ReportCatalogue.h"
#include "ReportRenderer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QDate Today(2026, 6, 1);

QString book(qint64 n)
{
    return BenchBooks::book(QStringLiteral("print-book"), n, Today);
}

// The layouts lie in the build's program folder beside bench/.
QString programDir()
{
    return qEnvironmentVariable("KIVORA_PROGRAM_DIR",
                                QCoreApplication::applicationDirPath() + "/../program");
}

QString pdfFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

void BM_NoteBookBuild(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument document = ReportCatalogue::build(10, programDir(), dir);
        pages = document.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NoteBookPdf(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    const ReportDocument document = ReportCatalogue::build(10, programDir(), dir);
    for (auto _ : state)
        ReportRenderer::writePdf(document, pdfFile());
    state.counters["pages"] = document.pageCount();
    state.counters["pdf_bytes"] = double(QFileInfo(pdfFile()).size());
    state.counters["bytes_per_page"] =
        double(QFileInfo(pdfFile()).size()) / std::max(1, document.pageCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What the preview does when it opens: every page recorded for the viewer.
void BM_NoteBookPreview(benchmark::State &state)
{
    const QString dir = book(state.range(0));
    const ReportDocument document = ReportCatalogue::build(10, programDir(), dir);
    for (auto _ : state) {
        QPrintPreviewWidget preview;
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *printer) {
            printer->setFullPage(true);
            ReportRenderer::preparePage(document, printer);
            ReportRenderer::render(document, printer);
        });
        preview.updatePreview();
        benchmark::DoNotOptimize(preview.pageCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: the same pages of the same number of lines drawn directly, nine short texts a
// line, with no database, layout or formatting.
void BM_Raw_PdfLines(benchmark::State &state)
{
    const ReportDocument document = ReportCatalogue::build(10, programDir(), book(state.range(0)));
    const int perPage = document.linesPerPage();
    const qint64 lines = qint64(document.pageCount()) * perPage;
    const QFont font = ReportRenderer::font(9);
    for (auto _ : state) {
        QPdfWriter writer(pdfFile());
        writer.setResolution(600);
        ReportRenderer::preparePage(document, &writer);
        QPainter painter(&writer);
        painter.setFont(font);
        const double mm = writer.logicalDpiX() / 25.4;
        for (qint64 i = 0; i < lines; ++i) {
            if (i > 0 && i % perPage == 0)
                writer.newPage();
            const double y = (40 + (i % perPage) * 5.7) * mm;
            for (int c = 0; c < 9; ++c)
                painter.drawText(QPointF((12 + c * 30) * mm, y),
                                 QStringLiteral("支払手形 %1").arg(i % 1000 + c));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_NoteBookBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBookPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteBookPreview)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_PdfLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
