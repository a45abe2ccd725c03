#include "FrmBank.h"

#include "BankClass.h"
#include "ProgramValues.h"
#include "ui_FrmBank.h"

FrmBank::FrmBank(QWidget *parent) : CodeMaintenanceForm(parent), ui(std::make_unique<Ui::FrmBank>())
{
    ui->setupUi(this);
    setControls({ui->txtClKubunKode, ui->lbClKubun, ui->txtClKubunName, ui->ListView1, ui->cmdCsv},
                {ui->CmdRecorde, ui->CmdCall, ui->CmdEdit, ui->CmdDelete, ui->CmdClear,
                 ui->cmdPrint, ui->cmdEnd});
    const std::pair<QWidget *, const char *> hints[] = {
        {ui->txtClKubunKode, "銀行コードを入力してください。"},
        {ui->txtClKubunName, "銀行/支店名称を入力してください。"},
        {ui->ListView1, "すでに登録されている銀行/支店名称の一覧です。"},
        {ui->CmdRecorde, "登録します。未入力、コードの重複に注意！"},
        {ui->CmdCall, "レコードの訂正、削除のためデータを呼び出します。"},
        {ui->CmdEdit, "すでに登録されている銀行/支店名称の訂正をします。"},
        {ui->CmdDelete, "すでに登録されている銀行/支店名称の削除をします。"},
        {ui->CmdClear, "入力、表示されたコード、銀行/支店名称を消去します。"},
        {ui->cmdPrint, "すでに登録されている銀行/支店名称の一覧を印刷します。"},
        {ui->cmdCsv, "一覧を表示の順に CSV ファイルへ書き出します。"},
        {ui->cmdEnd, "銀行/支店名称の処理を終了します。"},
    };
    for (const auto &[control, text] : hints)
        ui->StatusBar1->setHint(control, QString::fromUtf8(text));

    move(0, 0);
    ListDisplay();
    NewMode();
}

FrmBank::~FrmBank() = default;

KivoraKbns &FrmBank::OpenRecord()
{
    Module1::GBank = std::make_unique<BankClass>();
    Module1::GBank->setDirPath(Module1::GDirPath);
    Module1::GBank->CntDb();
    return *Module1::GBank;
}

void FrmBank::ReleaseRecord()
{
    Module1::GBank.reset();
}

QString FrmBank::CallPrompt() const
{
    return QStringLiteral("銀行コードを入力してください。");
}

QString FrmBank::CallTitle() const
{
    return QStringLiteral("銀行メンテ");
}

CodeUse::Kind FrmBank::UseKind() const
{
    return CodeUse::Kind::Bank;
}

void FrmBank::SaveExtra(KivoraKbns &record)
{
    // The hidden balance holds only what the screen puts there: empty, hence 0.
    if (ui->Text1->text().isEmpty())
        ui->Text1->setText(QStringLiteral("0"));
    static_cast<BankClass &>(record).setBZan(ui->Text1->text());
}

void FrmBank::ClearExtra()
{
    ui->Text1->clear();
}

QString FrmBank::ReportNumber() const
{
    return QStringLiteral("2");
}
