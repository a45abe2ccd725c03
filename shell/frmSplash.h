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
