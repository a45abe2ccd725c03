#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <memory>

class Connection;
class NoteListModel;
class QTreeWidgetItem;

namespace Ui {
class FrmKvView;
}

// The note explorer "手形エクスプローラー": a tree of every settlement day beside a list of
// notes with a total row. A day node lists that day's notes, the root every note; "実行(&G)"
// lists the notes of a payee, a bank, a span of settlement days, one category item and, on a
// book whose kinds carry the electronic mark, paper notes or でんさい alone;
// "印刷(&P)" copies the list into the print table TMPTbl and prints it as report 9;
// "CSV出力(&C)" writes the listed notes to a CSV file. A click on a heading of the list sorts
// it by that column, a second click reverses; the engine sorts (a whole book is never read
// twice), behind a box with 中止, and the sort holds for the next listings and the CSV. The
// filters come back as they were left the last time the screen closed on the same company's
// book.
//
// Codes travel as their text and are matched exactly; every value reaches the engine bound.
class FrmKvView : public QWidget
{
    Q_OBJECT

public:
    explicit FrmKvView(QWidget *parent = nullptr);
    ~FrmKvView() override;

    // The list as shown (notes, then the total row).
    const NoteListModel &list() const { return *m_list; }
    // The column the list is sorted by (-1: its own order) and the direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The three flags (payee, bank, span) of the last "実行(&G)", and its statement.
    QString pattern() const { return m_pattern; }
    QString statement() const { return m_statement; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Remembers the filters for the next opening on this company's book.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Combo2_Click();
    void DTStart_Change();
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void cmdGo_Click();
    void cmdPrint_Click();
    void cmdCsv_Click();
    void cmdKokan_Click();
    void cmdEnd_Click();
    void rememberFilters() const;
    void restoreFilters();

    void SetComboFridasi();
    void SetComboBank();
    void SetComboKbnItem();
    void KbnJyokenAdd(QString &statement, QVariantList &values) const;
    void KindJyokenAdd(QString &statement) const;
    void AllListDisplay();
    void DateListDisplay(const QVariant &storedDay);
    // False when the user stopped the reading.
    bool ListDisplay(const QString &statement, const QVariantList &values);
    bool ListDisplay(const QString &statement, const QVariantList &values, int column,
                     Qt::SortOrder order);
    // A click on a heading: the list read again in that order; stopped or failed, the list
    // and the heading's mark stay as they were.
    void sortList(int column, Qt::SortOrder order);
    // Marks a day node whose date is a bank holiday.
    static void markBankHoliday(QTreeWidgetItem *node, const QDate &day);
    void PrintTblClear(Connection &connection);
    bool PrintTblSet(Connection &connection);
    void fitColumns();

    std::unique_ptr<Ui::FrmKvView> ui;
    NoteListModel *m_list;
    QString m_pattern;
    QString m_statement;
    // The statement and values of the listing shown, for its CSV.
    QString m_listStatement;
    QVariantList m_listValues;
    // The book's kinds carry the electronic mark (layout version 2 on).
    bool m_kinds = false;
    QString m_startText;
    QString m_endText;
    QDate m_nodeDate;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
