#pragma once

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class CrossTableModel;

namespace Ui {
class FrmKVKeikaku;
}

// The payee-by-date list "振出先別一覧": a cross table of the notes due from a day on, one
// row per payee and one column per settlement day, with each payee's subtotal. It opens on
// the first accounting category from today (every category when none is registered);
// "表示(&V)" shows one accounting category from the chosen day; "印刷(&P)" prints that choice
// as report 12; "CSV出力(&C)" writes the table as shown. A click on a heading sorts the payees by
// that column (names as a reader counts, amounts as numbers), a second click reverses. It opens
// again on the category and day it was closed with on the same company.
class FrmKVKeikaku : public QWidget
{
    Q_OBJECT

public:
    explicit FrmKVKeikaku(QWidget *parent = nullptr);
    ~FrmKVKeikaku() override;

    const CrossTableModel &table() const { return *m_table; }

protected:
    // Remembers the category and day for the next opening on this company's book.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void cmdCsv_Click();

    void SetComboKeiri();
    void restoreChoice();
    void CrossAllDisplay();
    void CrossKeiriDisplay();
    void CrossGridSettings();
    void display(const QDate &start, const std::optional<QString> &keiri);
    // The chosen category's code; a message and nullopt when none can be chosen.
    std::optional<QString> chosenKeiri();

    std::unique_ptr<Ui::FrmKVKeikaku> ui;
    CrossTableModel *m_table;
};
