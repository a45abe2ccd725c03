#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmSplash;
}

// The start-up screen: shown first, painted before the work begins, and the screen that runs
// the start-up (location file, settlement, main menu). A key press or a click on its frame
// closes it early; the start-up goes on all the same.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // True once the start-up steps have begun (they run once).
    bool startUpBegun() const { return m_started; }

    // What the start-up is doing now, under a moving bar.
    void showPhase(const QString &text);
    // The book is locked by another copy: the message, and the buttons to retry or end.
    // Shown again if the user had closed the splash early.
    void showWaiting(const QString &text, const QString &message);

signals:
    void retryRequested();
    void endRequested();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_GotFocus();
    void closeEarly();

    std::unique_ptr<Ui::frmSplash> m_ui;
    bool m_started = false;
};
