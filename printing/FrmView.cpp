#include "FrmView.h"
#include "ui_FrmView.h"

#include "App.h"
#include "Hourglass.h"
#include "ProgramValues.h"
#include "ReportCatalogue.h"
#include "ReportError.h"
#include "ReportRenderer.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

FrmView::FrmView(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::FrmView>())
{
    ui->setupUi(this);
    move(0, 0);

    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("lblPage"));
    m_page->setContentsMargins(12, 0, 12, 0);
    ui->ToolBar1->addWidget(m_page);

    auto *viewer = ui->CRViewer1;
    connect(viewer, &QPrintPreviewWidget::paintRequested, this, &FrmView::PaintPreview);
    connect(viewer, &QPrintPreviewWidget::previewChanged, this, &FrmView::UpdatePage);
    connect(ui->ActPrint, &QAction::triggered, this, &FrmView::PrintPrs);
    connect(ui->ActPdf, &QAction::triggered, this, &FrmView::PdfPrs);
    // Moving by the tool bar does not raise previewChanged (scrolling does): refresh by hand.
    auto go = [this, viewer](auto page) {
        return [this, viewer, page] {
            viewer->setCurrentPage(page(viewer));
            UpdatePage();
        };
    };
    connect(ui->ActFirst, &QAction::triggered, this, go([](QPrintPreviewWidget *) { return 1; }));
    connect(ui->ActPrevious, &QAction::triggered, this,
            go([](QPrintPreviewWidget *v) { return v->currentPage() - 1; }));
    connect(ui->ActNext, &QAction::triggered, this,
            go([](QPrintPreviewWidget *v) { return v->currentPage() + 1; }));
    connect(ui->ActLast, &QAction::triggered, this,
            go([](QPrintPreviewWidget *v) { return v->pageCount(); }));
    connect(ui->ActZoomIn, &QAction::triggered, this, [viewer] { viewer->zoomIn(); });
    connect(ui->ActZoomOut, &QAction::triggered, this, [viewer] { viewer->zoomOut(); });
    connect(ui->ActFitWidth, &QAction::triggered, this, [viewer] { viewer->fitToWidth(); });
    connect(ui->ActFitPage, &QAction::triggered, this, [viewer] { viewer->fitInView(); });
    connect(ui->ActClose, &QAction::triggered, this, &QWidget::close);

    m_number = 0;
    if (const auto entry = ReportCatalogue::entry(Module1::GMode)) {
        m_number = entry->number;
        setWindowTitle(entry->caption);
    }
    ShowMessage(QStringLiteral("帳票を作成しています…"));
    // The window comes up first; the report is read and laid out on the next turn of the
    // event loop, under the hourglass.
    QTimer::singleShot(0, this, &FrmView::OpenReport);
}

FrmView::~FrmView() = default;

QString FrmView::message() const
{
    return ui->Stack1->currentWidget() == ui->lblMessage ? ui->lblMessage->text() : QString();
}

void FrmView::OpenReport()
{
    Hourglass hourglass;
    if (m_number == 0) {
        ShowMessage(
            QStringLiteral("帳票番号「%1」の帳票はありません。").arg(Module1::GMode.toString()));
    } else {
        try {
            m_document = ReportCatalogue::build(m_number, App::Path(), Module1::GDirPath,
                                                Module1::GKDate, Module1::GKeiri);
            ui->Stack1->setCurrentWidget(ui->CRViewer1);
            ui->CRViewer1->setOrientation(m_document->landscape ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
            ui->CRViewer1->updatePreview();
            ui->CRViewer1->fitToWidth();
        } catch (const ReportError &error) {
            m_document.reset();
            ShowMessage(error.message());
        }
    }
    const bool shown = m_document.has_value();
    for (QAction *action :
         {ui->ActPrint, ui->ActPdf, ui->ActFirst, ui->ActPrevious, ui->ActNext, ui->ActLast,
          ui->ActZoomIn, ui->ActZoomOut, ui->ActFitWidth, ui->ActFitPage})
        action->setEnabled(shown);
    UpdatePage();
    m_ready = true;
}

void FrmView::ShowMessage(const QString &text)
{
    ui->lblMessage->setText(text);
    ui->Stack1->setCurrentWidget(ui->lblMessage);
}

void FrmView::PaintPreview(QPrinter *printer)
{
    if (!m_document)
        return;
    printer->setFullPage(true);
    ReportRenderer::preparePage(*m_document, printer);
    try {
        ReportRenderer::render(*m_document, printer);
    } catch (const ReportError &error) {
        ShowMessage(error.message());
    }
}

void FrmView::UpdatePage()
{
    // Page moves that lead nowhere are greyed out, as is everything while there is no report.
    const int page = m_document ? ui->CRViewer1->currentPage() : 0;
    const int count = m_document ? ui->CRViewer1->pageCount() : 0;
    ui->ActFirst->setEnabled(page > 1);
    ui->ActPrevious->setEnabled(page > 1);
    ui->ActNext->setEnabled(page < count);
    ui->ActLast->setEnabled(page < count);
    ui->ActPrint->setEnabled(m_document.has_value());
    ui->ActPdf->setEnabled(m_document.has_value());
    if (!m_document) {
        m_page->clear();
        return;
    }
    m_page->setText(QStringLiteral("%1 / %2 ページ").arg(page).arg(count));
}

void FrmView::PrintPrs()
{
    if (!m_document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    ReportRenderer::preparePage(*m_document, &printer);
    printer.setDocName(m_document->title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    dialog.setMinMax(1, m_document->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    Hourglass hourglass;
    try {
        int first = printer.fromPage();
        int last = printer.toPage();
        if (first == 0)
            first = 1;
        if (last == 0)
            last = m_document->pageCount();
        ReportRenderer::render(*m_document, &printer, first, last);
    } catch (const ReportError &error) {
        MsgBox(error.message(), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("警告"));
    }
}

void FrmView::PdfPrs()
{
    if (!m_document)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("PDF保存"),
        QDir(folder).filePath(m_document->title + QStringLiteral(".pdf")),
        QStringLiteral("PDF ファイル (*.pdf)"));
    if (!fileName.isEmpty())
        saveAsPdf(fileName);
}

bool FrmView::saveAsPdf(const QString &fileName)
{
    if (!m_document)
        return false;
    Hourglass hourglass;
    try {
        ReportRenderer::writePdf(*m_document, fileName);
        return true;
    } catch (const ReportError &error) {
        MsgBox(error.message(), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("警告"));
        return false;
    }
}
