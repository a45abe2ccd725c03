#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QPrinter;
class QThread;
class ReportDocument;

// Draws a laid-out report to a PDF file (PdfFile: whole or not at all) or to a printer, on a
// thread of its own so that the window stays painted and its progress dialog can cancel.
// Deleting the job cancels it and waits for its thread.
class OutputJob : public QObject
{
    Q_OBJECT

public:
    OutputJob(std::shared_ptr<const ReportDocument> document, const QString &pdfFile,
              QObject *parent = nullptr);
    // Pages first..last (1-based) to the printer; only the job uses it while it runs.
    OutputJob(std::shared_ptr<const ReportDocument> document, std::shared_ptr<QPrinter> printer,
              int first, int last, QObject *parent = nullptr);
    ~OutputJob() override;

    void start();
    void cancel();

signals:
    void progress(int done, int total);
    // ok: written (or sent to the printer); otherwise message says why, empty when cancelled.
    void finished(bool ok, const QString &message);

private:
    void run();

    std::shared_ptr<const ReportDocument> m_document;
    QString m_pdfFile;
    std::shared_ptr<QPrinter> m_printer;
    int m_first = 1;
    int m_last = 0;
    std::atomic<bool> m_cancelled{false};
    QThread *m_thread = nullptr;
};
