#pragma once

#include <QWidget>

#include <array>
#include <memory>

class QPushButton;

namespace Ui {
class FrmMain;
}

// The main menu "支払手形管理": ten buttons that open the other screens without making them
// modal, print the note book, open the help file or end the work, and beside the note book
// the list of open paper notes due after the end of clearing (report 14); below them, which
// company's book is open.
class FrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit FrmMain(QWidget *parent = nullptr);
    ~FrmMain() override;

    // Command1 .. Command10 at [0] .. [9].
    QPushButton *command(int number) const;

    // The screen each button opens (empty for the buttons that open none).
    static QString screenOf(int number);

protected:
    // Closing the menu through its window frame ends the work as "終わり(&Q)" does, so the
    // hidden supplier search list cannot keep the program alive with no window shown.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void showCompany();
    void openScreen(int number);
    void Command2_Click();
    void Command6_Click();
    void Command9_Click();
    void cmdKokan_Click();
    void Command10_Click();

    std::unique_ptr<Ui::FrmMain> m_ui;
    std::array<QPushButton *, 10> m_commands{};
};
