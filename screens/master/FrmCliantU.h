#pragma once

#include <QWidget>

#include <memory>

class QAbstractTableModel;
class QTreeView;

namespace Ui {
class FrmCliantU;
}

// The supplier search list "得意先検索": every supplier's code and name, filled once when the
// window loads (hidden, with the main menu). Taking a line writes the payee into the note entry
// screen, moves the focus to its issue date and hides the list again.
class FrmCliantU : public QWidget
{
    Q_OBJECT

public:
    explicit FrmCliantU(QWidget *parent = nullptr);
    ~FrmCliantU() override;

    QTreeView *listView() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListDisplay();
    // A character typed in the list (Enter for the select button) takes the selected line.
    void ListView1_KeyPress(int KeyAscii);
    void Command1_Click();
    void Command2_Click();

    std::unique_ptr<Ui::FrmCliantU> ui;
    QAbstractTableModel *m_suppliers = nullptr;
};
