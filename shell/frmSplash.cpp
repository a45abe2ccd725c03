#include "frmSplash.h"

#include "App.h"
#include "Logo.h"
#include "Startup.h"
#include "ui_frmSplash.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmSplash>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(size());
    m_ui->imgLogo->setPixmap(Logo::pixmap(104));
    m_ui->lbversion->setText(App::versionText());
    m_ui->Frame1->installEventFilter(this);
    m_ui->prgStart->hide();
    m_ui->cmdRetry->hide();
    m_ui->cmdEnd->hide();
    connect(m_ui->cmdRetry, &QPushButton::clicked, this, &frmSplash::retryRequested);
    connect(m_ui->cmdEnd, &QPushButton::clicked, this, [this] {
        m_ui->cmdRetry->setEnabled(false);
        m_ui->cmdEnd->setEnabled(false);
        m_ui->lblStatus->setText(QStringLiteral("終了しています…"));
        emit endRequested();
    });
}

void frmSplash::showPhase(const QString &text)
{
    m_ui->lblStatus->setText(text);
    m_ui->prgStart->show();
    m_ui->cmdRetry->hide();
    m_ui->cmdEnd->hide();
}

void frmSplash::showWaiting(const QString &text, const QString &message)
{
    // The message's first line says who holds the book; the rest (try again later) is what
    // the splash does by itself.
    m_ui->lblStatus->setText(message.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') + text);
    m_ui->prgStart->show();
    m_ui->cmdRetry->show();
    m_ui->cmdEnd->show();
    if (!isVisible())
        show();
}

frmSplash::~frmSplash() = default;

bool frmSplash::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn)
        Form_GotFocus();
    return QWidget::event(event);
}

void frmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Like every screen of the program, at the top left corner of the desktop.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().topLeft());
    // Not every desktop hands a frameless window the focus: showing it is enough to start.
    QTimer::singleShot(0, this, &frmSplash::Form_GotFocus);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // While the buttons are up a key is theirs (Enter, Space, the access keys).
    if (m_ui->cmdEnd->isVisible()) {
        QWidget::keyPressEvent(event);
        return;
    }
    closeEarly();
    event->accept();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Frame1 && event->type() == QEvent::MouseButtonRelease) {
        closeEarly();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::Form_GotFocus()
{
    if (m_started || !isVisible())
        return;
    m_started = true;
    // Out of the focus handler: the event loop must be running when the start-up ends the
    // program, and the splash must have been painted.
    QTimer::singleShot(0, this, [] { Startup::run(); });
}

void frmSplash::closeEarly()
{
    // Out of sight at once, but still loaded until the start-up unloads it: unloading now
    // would leave the program without a screen and end it before the main menu opens.
    hide();
}
