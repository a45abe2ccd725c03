#include "CodeMaintenanceForm.h"

#include "CodeListModel.h"
#include "CsvExport.h"
#include "ErrorPath.h"
#include "KivoraKbns.h"
#include "OneLineText.h"
#include "ProgramValues.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

namespace {
const QString Warning = QStringLiteral("警告");
const QString DeleteTitle = QStringLiteral("入金区分");
} // namespace

CodeMaintenanceForm::CodeMaintenanceForm(QWidget *parent)
    : MaintenanceForm(parent), m_list(new CodeListModel(this))
{}

void CodeMaintenanceForm::setControls(const Controls &controls, const Buttons &buttons)
{
    m_controls = controls;
    setButtons(buttons);
    OneLineText::guard(this);

    QTreeView *list = m_controls.ListView1;
    list->setModel(m_list);
    // Every line is one text high: the view never measures ten thousand rows.
    list->setUniformRowHeights(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // The name takes the room; a mark column, where there is one, only what it needs.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(CodeListModel::Name, QHeaderView::Stretch);
    SortableModel::sortByHeadings(list);

    connect(buttons.CmdRecorde, &QPushButton::clicked, this,
            ErrorPath::guard(this, &CodeMaintenanceForm::CmdRecorde_Click));
    connect(buttons.CmdCall, &QPushButton::clicked, this,
            ErrorPath::guard(this, &CodeMaintenanceForm::CmdCall_Click));
    connect(buttons.CmdEdit, &QPushButton::clicked, this,
            ErrorPath::guard(this, &CodeMaintenanceForm::CmdEdit_Click));
    connect(buttons.CmdDelete, &QPushButton::clicked, this,
            ErrorPath::guard(this, &CodeMaintenanceForm::CmdDelete_Click));
    connect(buttons.CmdClear, &QPushButton::clicked, this,
            ErrorPath::guard(this, &CodeMaintenanceForm::CmdClear_Click));
    if (m_controls.cmdCsv)
        connect(m_controls.cmdCsv, &QPushButton::clicked, this,
                ErrorPath::guard(this, &CodeMaintenanceForm::cmdCsv_Click));
}

bool CodeMaintenanceForm::CodeAccepted(const QString &)
{
    return true;
}

void CodeMaintenanceForm::LoadExtra(const KivoraKbns &) {}

void CodeMaintenanceForm::SaveExtra(KivoraKbns &) {}

void CodeMaintenanceForm::ClearExtra() {}

QString CodeMaintenanceForm::ListName() const
{
    return windowTitle();
}

void CodeMaintenanceForm::cmdCsv_Click()
{
    CsvExport::writeView(this, *m_controls.ListView1, ListName());
}

void CodeMaintenanceForm::ListDisplay()
{
    // The new rows replace the old ones only once all are read: a failed read keeps the list.
    const auto release = qScopeGuard([this] { ReleaseRecord(); });
    KivoraKbns &record = OpenRecord();
    RecordSet *rs = record.RsEd();
    QVector<CodeListModel::Row> rows;
    const bool marks = rs && rs->isOpen() && record.HasDensai();
    if (rs && rs->isOpen() && !(rs->bof() && rs->eof())) {
        rs->moveFirst();
        while (!rs->eof()) {
            rows.append({rs->value(QStringLiteral("KbnCode")).toString(),
                         rs->value(QStringLiteral("KbnName")).toString(),
                         marks && rs->value(QStringLiteral("KbnDensai")).toInt() == 1});
            rs->moveNext();
        }
    }
    m_list->setRows(std::move(rows), marks ? QStringLiteral("でんさい") : QString());
}

void CodeMaintenanceForm::CmdCall_Click()
{
    InCode = InputBox(CallPrompt(), CallTitle());
    if (InCode.isEmpty())
        return;
    bool found = false;
    {
        const auto release = qScopeGuard([this] { ReleaseRecord(); });
        KivoraKbns &record = OpenRecord();
        CheckResult = record.DispName(InCode);
        // The record set tells a missing code from a row whose name is "X".
        found = !record.RsEd()->eof();
    }
    if (!found) {
        MsgBox(QStringLiteral("見つかりません。"), MsgButtons::Ok, MsgIcon::Critical, Warning);
        return;
    }
    if (CallPrs())
        EditMode();
}

bool CodeMaintenanceForm::CallPrs()
{
    const auto release = qScopeGuard([this] { ReleaseRecord(); });
    KivoraKbns &record = OpenRecord();
    record.setKCode(InCode);
    record.McEDsearch();
    if (record.RsEd()->eof()) {
        // Deleted between the look-up and the call-up.
        MsgBox(QStringLiteral("見つかりません。"), MsgButtons::Ok, MsgIcon::Critical, Warning);
        return false;
    }
    m_controls.txtClKubunKode->setText(record.KCode());
    m_controls.lbClKubun->setText(record.KCode());
    m_controls.txtClKubunName->setText(record.KName());
    LoadExtra(record);
    return true;
}

void CodeMaintenanceForm::RunInputCheck(bool correcting)
{
    const QString code = m_controls.txtClKubunKode->text();
    const bool filled = !code.isEmpty() && !m_controls.txtClKubunName->text().isEmpty();
    CheckFlag = InputCheck(filled, correcting, code, m_controls.lbClKubun->text(),
                           [this](const QString &c) {
                               const auto release = qScopeGuard([this] { ReleaseRecord(); });
                               CheckResult = OpenRecord().DuplicateCodeCheck(c);
                               return CheckResult;
                           });
}

void CodeMaintenanceForm::CmdRecorde_Click()
{
    RunInputCheck(false);
    if (!CheckPassed(CheckFlag) || !CodeAccepted(m_controls.txtClKubunKode->text()))
        return;
    Module1::GMode = QStringLiteral("R");
    SavePrs();
    ListDisplay();
    ClearPrs();
}

void CodeMaintenanceForm::CmdEdit_Click()
{
    if (!CalledUp(m_controls.lbClKubun->text(), QStringLiteral("コード")))
        return;
    CheckFlag.clear();
    RunInputCheck(true);
    if (!CheckPassed(CheckFlag) || !CodeAccepted(m_controls.txtClKubunKode->text()))
        return;
    Module1::GMode = QStringLiteral("E");
    if (!SavePrs())
        return;
    ListDisplay();
    ClearPrs();
    NewMode();
}

bool CodeMaintenanceForm::SavePrs()
{
    const auto release = qScopeGuard([this] { ReleaseRecord(); });
    KivoraKbns &record = OpenRecord();
    const QString mode = Module1::GMode.toString();
    if (mode == QLatin1String("R")) {
        record.setKCode(m_controls.txtClKubunKode->text());
        record.setKName(m_controls.txtClKubunName->text());
        SaveExtra(record);
        record.Mcsave();
    } else if (mode == QLatin1String("E")) {
        record.setKCode2(m_controls.lbClKubun->text());
        record.setKCode(m_controls.txtClKubunKode->text());
        record.setKName(m_controls.txtClKubunName->text());
        SaveExtra(record);
        if (!record.Mcedit()) {
            ReportRowGone();
            return false;
        }
    }
    return true;
}

void CodeMaintenanceForm::CmdDelete_Click()
{
    const QString code = m_controls.lbClKubun->text();
    if (code.isEmpty()) {
        MsgBox(QStringLiteral("削除する得意先区分を呼び出してください。"), MsgButtons::Ok,
               MsgIcon::Critical, DeleteTitle);
        return;
    }
    Answer = AskDelete(code, UseKind(), DeleteTitle);
    if (Answer != MsgAnswer::Ok)
        return;
    DeletePrs();
    ListDisplay();
    ClearPrs();
    NewMode();
}

void CodeMaintenanceForm::DeletePrs()
{
    const auto release = qScopeGuard([this] { ReleaseRecord(); });
    KivoraKbns &record = OpenRecord();
    record.setKCode2(m_controls.lbClKubun->text());
    if (!record.Mcdelete())
        ReportRowGone();
}

void CodeMaintenanceForm::CmdClear_Click()
{
    Answer = MsgBox(QStringLiteral("画面のデータを消去しますか？"), MsgButtons::OkCancel,
                    MsgIcon::None, Warning);
    if (Answer == MsgAnswer::Ok)
        ClearPrs();
    NewMode();
}

void CodeMaintenanceForm::ClearPrs()
{
    m_controls.txtClKubunKode->clear();
    m_controls.txtClKubunName->clear();
    m_controls.lbClKubun->clear();
    ClearExtra();
}
