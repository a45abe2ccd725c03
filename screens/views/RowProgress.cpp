#include "RowProgress.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

RowProgress::RowProgress(QWidget *parent, const QString &label, qint64 total)
    : m_parent(parent), m_label(label), m_total(total)
{
    m_clock.start();
}

RowProgress::~RowProgress() = default;

bool RowProgress::operator()(qint64 rows)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < ShowAfterMs)
            return true;
        m_dialog = std::make_unique<QProgressDialog>(m_parent);
        m_dialog->setWindowTitle(QCoreApplication::applicationName());
        m_dialog->setCancelButtonText(QStringLiteral("中止"));
        // Application-wide: no other screen may write while these rows are read or written.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setRange(0, m_total > 0 ? 1000 : 0);
        m_dialog->show();
    }
    m_dialog->setLabelText(
        QStringLiteral("%1\n%2 件").arg(m_label, QLocale(QLocale::Japanese).toString(rows)));
    if (m_total > 0)
        m_dialog->setValue(int(qMin<qint64>(1000, rows * 1000 / m_total)));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}
