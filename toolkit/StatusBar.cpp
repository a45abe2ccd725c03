#include "StatusBar.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

namespace {
std::function<QDate()> g_today;
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent), m_date(new QLabel(this)), m_hint(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setSizeGripEnabled(false);
    m_date->setObjectName(QStringLiteral("Panel1"));
    m_hint->setObjectName(QStringLiteral("Panel2"));
    m_date->setFrameShape(QFrame::Panel);
    m_date->setFrameShadow(QFrame::Sunken);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 16);
    m_hint->setFrameShape(QFrame::Panel);
    m_hint->setFrameShadow(QFrame::Sunken);
    addWidget(m_date);
    addWidget(m_hint, 1);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StatusBar::refreshDate);
    connect(qApp, &QApplication::focusChanged, this, &StatusBar::focusChanged);
    refreshDate();
}

QString StatusBar::dateText() const
{
    return m_date->text();
}

QString StatusBar::hint() const
{
    return m_hint->text();
}

void StatusBar::setHint(const QString &text)
{
    m_hint->setText(text);
}

void StatusBar::setHint(QWidget *control, const QString &text)
{
    if (!control)
        return;
    // A control's hint may change with what it takes; it is forgotten once, when it goes.
    if (!m_hints.contains(control))
        connect(control, &QObject::destroyed, this, [this, control] { m_hints.remove(control); });
    m_hints.insert(control, text);
}

void StatusBar::setToday(std::function<QDate()> todayFunction)
{
    g_today = std::move(todayFunction);
}

QDate StatusBar::today()
{
    return g_today ? g_today() : QDate::currentDate();
}

void StatusBar::refreshDate()
{
    m_date->setText(today().toString(QStringLiteral("yyyy/MM/dd")));
    scheduleRefresh();
}

void StatusBar::scheduleRefresh()
{
    // Wake at the next midnight, but at least once a minute: the clock may be set or the
    // machine may sleep across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    m_timer->start(static_cast<int>(qBound(qint64(1000), toMidnight + 500, qint64(60000))));
}

void StatusBar::focusChanged(QWidget *, QWidget *now)
{
    for (QWidget *w = now; w; w = w->parentWidget()) {
        const auto it = m_hints.constFind(w);
        if (it != m_hints.constEnd()) {
            m_hint->setText(*it);
            return;
        }
        if (w->isWindow())
            return;
    }
}
