#pragma once

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QStatusBar>

#include <functional>

class QLabel;
class QTimer;

// The screens' status bar: panel 1 shows today's date and keeps it current by itself (it
// turns over at midnight); panel 2 shows a one-line hint set by the screen, or the hint of
// the control that has the focus when hints are registered with setHint(control, text).
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    QString dateText() const;
    QString hint() const;
    void setHint(const QString &text);
    // Shows text in panel 2 whenever control (or a child of it) gets the focus; a later call
    // for the same control replaces its text.
    void setHint(QWidget *control, const QString &text);

    QLabel *datePanel() const { return m_date; }
    QLabel *hintPanel() const { return m_hint; }

    // Today as the panel sees it; tests replace it to move the clock.
    static void setToday(std::function<QDate()> today);
    // The same day, for a screen that opens on today.
    static QDate today();

public slots:
    void refreshDate();

private:
    void focusChanged(QWidget *old, QWidget *now);
    void scheduleRefresh();

    QLabel *m_date;
    QLabel *m_hint;
    QTimer *m_timer;
    QHash<QWidget *, QString> m_hints;
};
