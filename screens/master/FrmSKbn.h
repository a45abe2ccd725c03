#pragma once

#include "CodeMaintenanceForm.h"

#include <memory>

namespace Ui {
class FrmSKbn;
}

// "区分": the five category-code lists (note kinds, purposes, note states, accounting and
// supplier categories). Combo1 chooses the list; the note states are shown and printed but
// cannot be changed. A note kind can be marked as an electronically recorded claim where the
// book's layout has the mark (chkDensai, shown for the note kinds only).
class FrmSKbn : public CodeMaintenanceForm
{
    Q_OBJECT

public:
    explicit FrmSKbn(QWidget *parent = nullptr);
    ~FrmSKbn() override;

protected:
    KivoraKbns &OpenRecord() override;
    void ReleaseRecord() override;
    QString CallPrompt() const override;
    QString CallTitle() const override;
    CodeUse::Kind UseKind() const override;
    bool CodeAccepted(const QString &code) override;
    QString ReportNumber() const override;
    // The electronic mark of a note kind.
    void LoadExtra(const KivoraKbns &record) override;
    void SaveExtra(KivoraKbns &record) override;
    void ClearExtra() override;
    // The list's CSV is named after the category shown ("経理区分一覧").
    QString ListName() const override;

private:
    void Combo1_Click();
    // Every button but printing and closing off: the note states are fixed.
    void LockMode();

    std::unique_ptr<Ui::FrmSKbn> ui;
    // The category whose list and captions are shown.
    int m_shown = -1;
};
