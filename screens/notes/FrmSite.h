#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>

class DropDownList;
class QLineEdit;
class QPushButton;
class StatusBar;

namespace Ui {
class FrmSite;
}

// The note entry screen "手形帳": registers a newly drawn note, calls a note up by its number to
// correct, renumber or delete it, and prints the note list. New mode and called-up mode differ
// only in which buttons are enabled. Every database operation uses a record object of its own,
// held in the program-wide holder for that one operation.
//
// On a book of the newer layout a kind may be electronic (でんさい): its number is the 記録番号,
// and number, amount and 支払期日 are checked against the rules of electronic claims. A paper
// note shows its stamp duty as the amount is typed and may be marked flat-rate; notes to a
// supplier covered by the subcontracting act are stored only after the user has been asked.
class FrmSite : public QWidget
{
    Q_OBJECT

public:
    explicit FrmSite(QWidget *parent = nullptr);
    ~FrmSite() override;

    // The screen for the registry: nullptr, after telling the user why, when the date control
    // library cannot be found or loaded, so that the screen never opens without its dates.
    static QWidget *create();
    // Why the screen could not be built (empty when it could).
    QString loadError() const { return m_loadError; }

    // The call-up: asks for a number and fills the screen from that note. GFlag tells the
    // outcome: "o" found, "x" abandoned or not found.
    void ClEdPrs();

    // The controls other screens write into: TxtKivora[0..5], the two date controls, the lists.
    QLineEdit *textBox(int index) const;
    QWidget *dateControl(int index) const;
    DropDownList *list(int index) const;

protected:
    // The unload handler: the supplier search list is hidden, not unloaded.
    void closeEvent(QCloseEvent *event) override;

private:
    bool createDateControls();
    void Form_Load();

    void CmdRecorde_Click();
    void CmdEdit_Click();
    void CmdCall_Click();
    void CmdDelete_Click();
    void CmdClear_Click();
    void CmdCKensaku_Click();
    void cmdPrint_Click();
    void cmdInshi_Click();
    void cmdEnd_Click();
    void Combo1_0_Click();

    void SetComboKbn();
    void SetComboBank();
    void InputCheck();
    void DateCheck();
    void DupNoCheck();
    void KirokuNoCheck();
    void SavePrs();
    void DeletePrs();
    void ClearPrs();
    void CutCode();
    void SelCombo();
    void EditMode();
    void NewMode();

    void runChecks();
    void afterSave();
    // True when the settlement date is not before the issue date, or the user stores anyway;
    // action is what the question names ("登録", "訂正").
    bool datesInOrder(const QString &action);
    // True when the supplier is not covered by the subcontracting act, the note breaks none of
    // its rules, or the user stores anyway; action as above.
    bool actAllows(const QString &action);
    // True when the chosen kind is an electronic claim.
    bool isDensai() const;
    // The stamp duty of the amount typed, beside the amount.
    void InshiDisplay();
    // The date of one control, or false after its message.
    bool buildDate(int index, QDate &value);
    void fillDate(int index, const QVariant &date);
    QString selectedCode(int index);
    void failCheck(const QString &text);
    // Tells on the status bar which day the bank pays a settlement date on a bank holiday.
    void KDateNotice();

    std::unique_ptr<Ui::FrmSite> ui;
    std::array<QLineEdit *, 6> TxtKivora{};
    std::array<DropDownList *, 5> Combo1{};
    std::array<QWidget *, 2> DateTextBox1{};
    StatusBar *StatusBar1 = nullptr;
    QString m_loadError;
    QString m_kDateNotice;
    // The codes of the electronic kinds; whether the book has the marks and the flat rate.
    QSet<QString> m_densaiKinds;
    bool m_newLayout = false;

    QDate FDateValue;
    QDate KDateValue;
    QString CheckResult;
    QString WorkCode;
    QString FindCode;
    QVariant Answer;
};
