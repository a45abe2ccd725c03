#pragma once

#include "BankDays.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class QLabel;
class QModelIndex;
class QShortcut;
class SettlementModel;

namespace Ui {
class FrmKivora;
}

// Today's settlement "本日の手形決済": the notes the bank pays on one day, for every bank or one
// (on a business day those due on the bank holidays just before it too, each with its own
// settlement date; on a bank holiday its own, with the day the bank pays them), the settled
// ones in light green, the open and settled totals, and a frame to set one note's state by hand
// (one write; the list and totals are read again at once; Esc gives it up). "印刷(&P)" prints the
// day last shown as report 11; "CSV出力(&S)" writes the list as shown. A click on a title above
// the list sorts it by that column, a second click reverses; the title carries the mark.
class FrmKivora : public QWidget
{
    Q_OBJECT

public:
    explicit FrmKivora(QWidget *parent = nullptr);
    ~FrmKivora() override;

    const SettlementModel &list() const { return *m_list; }

    // Sets the five column widths; the titles above the list follow them.
    void FlexGSettings();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Command1_Click();
    void HFGrid1_DblClick(const QModelIndex &index);
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command2_Click();
    void cmdCsv_Click();
    // A click on a title: that column ascending, or the other way when it is sorted so already.
    void headingClicked(int column);
    // The sort mark on the title of the sorted column.
    void markHeadings();

    void SetComboBank();
    void SetComboJyotai();
    void KesaiDisplay();
    // The settlement dates listed for a day, and what the list tells of them.
    static std::pair<BankDays::Span, QString> paidOn(const QDate &day);
    double KesaiZumiCheck() const;
    void closeEntry();
    void tick();

    std::unique_ptr<Ui::FrmKivora> ui;
    SettlementModel *m_list;
    std::array<QLabel *, 5> Label5{};
    // The titles above the list, one a column of the model.
    std::array<QLabel *, 6> m_headings{};
    QLabel *m_clock = nullptr;
    QShortcut *m_escape = nullptr;
    // The number of the note in the entry frame, exactly as listed.
    QString m_entryNumber;
    // The day the list shows, as report 11 prints it: the program-wide report date is shared
    // with the other print buttons, so it is set from this only when "印刷(&P)" is pressed.
    QString m_shownDay;
};
