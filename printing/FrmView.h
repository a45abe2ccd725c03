#pragma once

#include "ReportDocument.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QLabel;
class QPrinter;

namespace Ui {
class FrmView;
}

// The one report preview of the program ("印刷プレビュー"). Loading it reads the report
// number from Module1::GMode (and GKDate, GKeiri for reports 11 and 12), opens that layout from
// the program folder over GDirPath + "dbKivora.mdb" and shows it; a further print request while
// it is open only brings it forward (the screen registry keeps one instance). A layout, formula
// or database that cannot be read is shown as a Japanese message in the window.
class FrmView : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrmView(QWidget *parent = nullptr);
    ~FrmView() override;

    // The report this window loaded with (1..12), or 0 for none.
    int reportNumber() const { return m_number; }
    // True once the report has been opened (or has failed to open).
    bool isReady() const { return m_ready; }
    // The message shown instead of a report; empty when a report is shown.
    QString message() const;
    const ReportDocument *document() const { return m_document ? &*m_document : nullptr; }

    // Writes the shown report as PDF; a failure is reported in a message box. False then.
    bool saveAsPdf(const QString &fileName);

private:
    void OpenReport();
    void ShowMessage(const QString &text);
    void PaintPreview(QPrinter *printer);
    void PrintPrs();
    void PdfPrs();
    void UpdatePage();

    std::unique_ptr<Ui::FrmView> ui;
    QLabel *m_page = nullptr;
    int m_number = 0;
    bool m_ready = false;
    std::optional<ReportDocument> m_document;
};
