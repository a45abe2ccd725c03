#pragma once

#include "CodeMaintenanceForm.h"

#include <memory>

namespace Ui {
class FrmBank;
}

// "銀行": the banks the notes are drawn on, a code and a bank/branch name each. The issued
// balance input stays hidden, so every bank stored here gets the balance 0.
class FrmBank : public CodeMaintenanceForm
{
    Q_OBJECT

public:
    explicit FrmBank(QWidget *parent = nullptr);
    ~FrmBank() override;

protected:
    KivoraKbns &OpenRecord() override;
    void ReleaseRecord() override;
    QString CallPrompt() const override;
    QString CallTitle() const override;
    CodeUse::Kind UseKind() const override;
    void SaveExtra(KivoraKbns &record) override;
    void ClearExtra() override;
    QString ReportNumber() const override;

private:
    std::unique_ptr<Ui::FrmBank> ui;
};
