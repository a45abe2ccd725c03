#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Work over many rows on the user-interface thread that keeps the program painted: once it
// has run for a moment, a modal box shows how many rows are done and offers "中止". Call it
// with the rows done so far; it answers false once the user has asked to stop.
class RowProgress
{
public:
    // total 0: the number of rows is not known beforehand.
    RowProgress(QWidget *parent, const QString &label, qint64 total = 0);
    ~RowProgress();
    RowProgress(const RowProgress &) = delete;
    RowProgress &operator=(const RowProgress &) = delete;

    bool operator()(qint64 rows);

    // The box itself, shown at once: application-modal, titled with the program's name, with
    // "中止"; it stays up until it is destroyed. Its range is the caller's to set.
    static std::unique_ptr<QProgressDialog> stopBox(QWidget *parent);

    static constexpr int ShowAfterMs = 400;

private:
    QPointer<QWidget> m_parent;
    QString m_label;
    qint64 m_total;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
};
