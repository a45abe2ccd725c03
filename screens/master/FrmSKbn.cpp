#include "FrmSKbn.h"

#include "CodeListModel.h"
#include "ErrorPath.h"
#include "ProgramValues.h"
#include "SupplierCategory.h"
#include "ui_FrmSKbn.h"

#include <QSignalBlocker>

namespace {

// Captions and report of each category list, by the position in Combo1.
struct Category
{
    const char *caption;
    const char *codeLabel;
    const char *nameLabel;
    const char *frame;
    const char *report;
};

const Category Categories[] = {
    {"手形の種類メンテ", "手形種類コード", "手形種類名", "手形種類一覧", "3"},
    {"手形目的メンテ", "手形目的コード", "手形目的名", "手形目的一覧", "4"},
    {"手形の状態メンテ", "手形状態コード", "手形状態名", "手形状態一覧", "5"},
    {"経理区分メンテ", "経理区分コード", "経理区分名", "経理区分一覧", "6"},
    {"仕入先区分メンテ", "仕入先区分コード", "仕入先区分名", "仕入先区分一覧", "7"},
};

constexpr int NoteStates = 2;
constexpr int SupplierCategories = 4;

} // namespace

FrmSKbn::FrmSKbn(QWidget *parent) : CodeMaintenanceForm(parent), ui(std::make_unique<Ui::FrmSKbn>())
{
    ui->setupUi(this);
    setControls({ui->txtClKubunKode, ui->lbClKubun, ui->txtClKubunName, ui->ListView1, ui->cmdCsv},
                {ui->CmdRecorde, ui->CmdCall, ui->CmdEdit, ui->CmdDelete, ui->CmdClear,
                 ui->cmdPrint, ui->cmdEnd});
    ui->StatusBar1->setHint(ui->Combo1, QStringLiteral("処理をする区分を選択してください。"
                                                       "3:手形の状態は変更不可。"));
    ui->StatusBar1->setHint(ui->txtClKubunKode,
                            QStringLiteral("処理をする区分コードを入力してください。"));
    ui->StatusBar1->setHint(ui->txtClKubunName,
                            QStringLiteral("処理をする区分名を入力してください。"));
    ui->StatusBar1->setHint(
        ui->chkDensai, QStringLiteral("電子記録債権（でんさい）の種類ならチェックしてください。"));
    ui->StatusBar1->setHint(ui->cmdCsv,
                            QStringLiteral("一覧を表示の順に CSV ファイルへ書き出します。"));
    ui->chkDensai->hide();
    connect(ui->Combo1, &DropDownList::Click, this, ErrorPath::guard(this, &FrmSKbn::Combo1_Click));

    // Loading: top left, the first category chosen, which fills the list and sets the buttons.
    // Run here rather than through the guarded click, so that a database that cannot be read
    // leaves the screen unloaded.
    move(0, 0);
    {
        const QSignalBlocker quiet(ui->Combo1);
        ui->Combo1->setListIndex(0);
    }
    Combo1_Click();
}

FrmSKbn::~FrmSKbn() = default;

KivoraKbns &FrmSKbn::OpenRecord()
{
    Module1::GKbn = std::make_unique<KivoraKbns>();
    Module1::GKbn->setDirPath(Module1::GDirPath);
    Module1::GKbn->setKbnTblNo(qint16(ui->Combo1->ListIndex()));
    Module1::GKbn->CntDb();
    return *Module1::GKbn;
}

void FrmSKbn::ReleaseRecord()
{
    Module1::GKbn.reset();
}

QString FrmSKbn::CallPrompt() const
{
    return QStringLiteral("各区分コードを入力してください。");
}

QString FrmSKbn::CallTitle() const
{
    return QStringLiteral("手形の各区分");
}

CodeUse::Kind FrmSKbn::UseKind() const
{
    return CodeUse::categoryKind(ui->Combo1->ListIndex());
}

bool FrmSKbn::CodeAccepted(const QString &code)
{
    // Suppliers keep their category as a 16-bit number: a code that is no such number, or
    // that writes one differently ("01" beside "1"), could not be told apart there.
    if (ui->Combo1->ListIndex() != SupplierCategories || SupplierCategory::isStorable(code))
        return true;
    MsgBox(SupplierCategory::refusal(), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("警告"));
    return false;
}

QString FrmSKbn::ReportNumber() const
{
    const int index = ui->Combo1->ListIndex();
    return index >= 0 && index < int(std::size(Categories))
               ? QString::fromLatin1(Categories[index].report)
               : QString();
}

void FrmSKbn::LoadExtra(const KivoraKbns &record)
{
    ui->chkDensai->setChecked(record.HasDensai() && record.Densai());
}

void FrmSKbn::SaveExtra(KivoraKbns &record)
{
    // Stored only into the note kinds of a book that has the mark (the class checks).
    record.setDensai(ui->chkDensai->isChecked());
}

void FrmSKbn::ClearExtra()
{
    ui->chkDensai->setChecked(false);
}

void FrmSKbn::Combo1_Click()
{
    const int index = ui->Combo1->ListIndex();
    if (index < 0 || index >= int(std::size(Categories)))
        return;
    try {
        ListDisplay();
    } catch (...) {
        // The chosen list cannot be read: stay on the one the screen shows, so that nothing
        // is stored into a list other than the one in sight.
        const QSignalBlocker quiet(ui->Combo1);
        ui->Combo1->setListIndex(m_shown);
        throw;
    }
    m_shown = index;
    // The list of note kinds of a book that has the mark shows it and can set it.
    ui->chkDensai->setVisible(listModel()->hasMarks());
    const Category &c = Categories[index];
    setWindowTitle(QString::fromUtf8(c.caption));
    ui->Label2->setText(QString::fromUtf8(c.codeLabel));
    ui->Label3->setText(QString::fromUtf8(c.nameLabel));
    ui->Frame1->setTitle(QString::fromUtf8(c.frame));
    if (index == NoteStates)
        LockMode();
    else
        NewMode();
}

QString FrmSKbn::ListName() const
{
    return ui->Frame1->title();
}

void FrmSKbn::LockMode()
{
    for (QPushButton *b : {buttons().CmdRecorde, buttons().CmdCall, buttons().CmdEdit,
                           buttons().CmdDelete, buttons().CmdClear})
        b->setEnabled(false);
}
