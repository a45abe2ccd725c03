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

std::unique_ptr<QProgressDialog> RowProgress::stopBox(QWidget *parent)
{
    auto dialog = std::make_unique<QProgressDialog>(parent);
    dialog->setWindowTitle(QCoreApplication::applicationName());
    dialog->setCancelButtonText(QStringLiteral("中止"));
    // Application-wide: no other screen may write while these rows are read or written.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->show();
    return dialog;
}

bool RowProgress::operator()(qint64 rows)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < ShowAfterMs)
            return true;
        m_dialog = stopBox(m_parent);
        m_dialog->setRange(0, m_total > 0 ? 1000 : 0);
    }
    m_dialog->setLabelText(
        QStringLiteral("%1\n%2 件").arg(m_label, QLocale(QLocale::Japanese).toString(rows)));
    if (m_total > 0)
        m_dialog->setValue(int(qMin<qint64>(1000, rows * 1000 / m_total)));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}
