#include "FrmMain.h"

#include "CompanyName.h"
#include "ErrorPath.h"
#include "Help.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "ui_FrmMain.h"

#include <QCloseEvent>
#include <QLayout>

namespace {
const QString SupplierSearchList = QStringLiteral("FrmCliantU");
const QString MainMenu = QStringLiteral("FrmMain");
} // namespace

FrmMain::FrmMain(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::FrmMain>())
{
    m_ui->setupUi(this);
    m_commands = {m_ui->Command1, m_ui->Command2, m_ui->Command3, m_ui->Command4, m_ui->Command5,
                  m_ui->Command6, m_ui->Command7, m_ui->Command8, m_ui->Command9, m_ui->Command10};
    setFixedSize(sizeHint());

    const ScreenRegistry &screens = ScreenRegistry::instance();
    for (int number = 1; number <= 10; ++number) {
        const QString screen = screenOf(number);
        // A button whose screen is not part of this build cannot be pressed.
        if (!screen.isEmpty())
            command(number)->setEnabled(screens.isRegistered(screen));
    }
    // Behind the error path, so that a box of a screen that fails to load, or of the help,
    // belongs to the menu.
    for (int number : {1, 3, 4, 5, 7, 8})
        connect(command(number), &QPushButton::clicked, this,
                [this, number] { ErrorPath::run(this, [this, number] { openScreen(number); }); });
    connect(m_ui->Command2, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmMain::Command2_Click));
    connect(m_ui->Command6, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmMain::Command6_Click));
    connect(m_ui->Command9, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmMain::Command9_Click));
    connect(m_ui->Command10, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmMain::Command10_Click));
    // Printed through the preview as the note book is; on a book of the older layout the
    // preview says why it cannot be made.
    m_ui->cmdKokan->setEnabled(screens.isRegistered(screenOf(9)));
    connect(m_ui->cmdKokan, &QPushButton::clicked, this,
            ErrorPath::guard(this, &FrmMain::cmdKokan_Click));

    Form_Load();
}

FrmMain::~FrmMain() = default;

QPushButton *FrmMain::command(int number) const
{
    return number >= 1 && number <= 10 ? m_commands[number - 1] : nullptr;
}

QString FrmMain::screenOf(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("FrmSKbn");
    case 2:
        return QStringLiteral("frmCliant");
    case 3:
        return QStringLiteral("FrmSite");
    case 4:
        return QStringLiteral("FrmBank");
    case 5:
        return QStringLiteral("FrmKvView");
    case 7:
        return QStringLiteral("FrmKivora");
    case 8:
        return QStringLiteral("FrmKVKeikaku");
    case 9:
        return QStringLiteral("FrmView");
    default:
        return QString();
    }
}

void FrmMain::Form_Load()
{
    move(0, 0);
    showCompany();
    ScreenRegistry::instance().load(SupplierSearchList);
}

void FrmMain::showCompany()
{
    // Which company's book the screens work on: with two companies, two programs look alike
    // but for this line. A long folder keeps both ends; the whole name is in the tip.
    const QString text = QStringLiteral("会社のデータ：") + CompanyName::of(Module1::GDirPath);
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    m_ui->lblBook->setText(m_ui->lblBook->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    m_ui->lblBook->setToolTip(text);
}

void FrmMain::openScreen(int number)
{
    ScreenRegistry::instance().show(screenOf(number));
}

void FrmMain::Command2_Click()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    if (screens.show(screenOf(2)))
        screens.hide(MainMenu);
}

void FrmMain::Command6_Click()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.unload(SupplierSearchList);
    screens.unload(MainMenu);
}

void FrmMain::Command9_Click()
{
    Module1::GMode = QStringLiteral("10");
    ScreenRegistry::instance().show(screenOf(9));
}

void FrmMain::cmdKokan_Click()
{
    Module1::GMode = QStringLiteral("14");
    ScreenRegistry::instance().show(screenOf(9));
}

void FrmMain::Command10_Click()
{
    Help::showContents();
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    ScreenRegistry::instance().unload(SupplierSearchList);
    QWidget::closeEvent(event);
}
