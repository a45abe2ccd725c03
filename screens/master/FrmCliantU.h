#pragma once

#include "BookWatch.h"

#include <QWidget>

#include <memory>

class QAbstractTableModel;
class QTreeView;

namespace Ui {
class FrmCliantU;
}

// The supplier search list "得意先検索": every supplier's code and name, filled when the
// window loads (hidden, with the main menu) and read again whenever it is shown or brought
// back after the book has changed, so that it always offers today's suppliers. Taking a line
// (Enter, a typed character, a double-click or "選択(&S)") writes the payee into the note entry
// screen, moves the focus to its issue date and hides the list again. A click on a heading
// sorts the list; "CSV出力(&C)" writes it as shown.
class FrmCliantU : public QWidget
{
    Q_OBJECT

public:
    explicit FrmCliantU(QWidget *parent = nullptr);
    ~FrmCliantU() override;

    QTreeView *listView() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ListDisplay();
    // Reads the list again when the book changed since it was read. After a failed reading
    // only when retryFailed (the list is shown anew), so that the message of the failure,
    // closing, does not bring on the next one.
    void Refresh(bool retryFailed);
    // A character typed in the list (Enter for the select button) takes the selected line.
    void ListView1_KeyPress(int KeyAscii);
    void Command1_Click();
    void Command2_Click();
    // 「CSV出力」: the list as shown.
    void cmdCsv_Click();

    std::unique_ptr<Ui::FrmCliantU> ui;
    QAbstractTableModel *m_suppliers = nullptr;
    BookWatch m_book;
    // The last reading failed: the list is older than the book.
    bool m_stale = false;
};
