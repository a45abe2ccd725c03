#include "OutputJob.h"

#include "PdfFile.h"
#include "ReportDocument.h"
#include "ReportError.h"
#include "ReportRenderer.h"

#include <QPrinter>
#include <QThread>

OutputJob::OutputJob(std::shared_ptr<const ReportDocument> document, const QString &pdfFile,
                     QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_pdfFile(pdfFile)
{}

OutputJob::OutputJob(std::shared_ptr<const ReportDocument> document,
                     std::shared_ptr<QPrinter> printer, int first, int last, QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_printer(std::move(printer)),
      m_first(first), m_last(last)
{}

OutputJob::~OutputJob()
{
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void OutputJob::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("report-output"));
    m_thread->start();
}

void OutputJob::cancel()
{
    m_cancelled = true;
}

void OutputJob::run()
{
    const int pages = m_document->pageCount();
    const int first = std::clamp(m_first, 1, std::max(pages, 1));
    const int last = m_last <= 0 ? pages : std::min(m_last, pages);
    const int total = std::max(0, last - first + 1);
    auto report = [this, total](int done) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
        return !m_cancelled.load();
    };
    bool ok = false;
    QString message;
    try {
        if (m_printer) {
            ReportRenderer::render(*m_document, m_printer.get(), first, last, report);
        } else {
            PdfFile::write(*m_document, m_pdfFile,
                           [&report](int done, int) { return report(done); });
        }
        ok = true;
    } catch (const ReportError &error) {
        if (error.kind() == ReportError::Kind::Cancelled) {
            if (m_printer)
                m_printer->abort();
        } else {
            message = error.message();
        }
    }
    QMetaObject::invokeMethod(
        this, [this, ok, message] { emit finished(ok, message); }, Qt::QueuedConnection);
}
