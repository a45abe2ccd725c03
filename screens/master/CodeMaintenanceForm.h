#pragma once

#include "CodeUse.h"
#include "MaintenanceForm.h"

class CodeListModel;
class KivoraKbns;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The maintenance screens of a code list (a category list, the banks): a code and a name
// input, the hidden called-up code, and the whole table listed beside them. The category and
// bank screens differ only in which table a step opens, the call-up prompt, the extra balance
// of a bank and the report they print.
class CodeMaintenanceForm : public MaintenanceForm
{
    Q_OBJECT

public:
    // Refills the list from the table, in the order the table yields its rows (or the order
    // a click on a heading chose).
    void ListDisplay();
    const CodeListModel *listModel() const { return m_list; }

protected:
    struct Controls
    {
        QLineEdit *txtClKubunKode = nullptr;
        QLabel *lbClKubun = nullptr;
        QLineEdit *txtClKubunName = nullptr;
        QTreeView *ListView1 = nullptr;
        QPushButton *cmdCsv = nullptr;
    };

    explicit CodeMaintenanceForm(QWidget *parent = nullptr);

    // Keeps the controls and connects the data buttons behind the error path.
    void setControls(const Controls &controls, const Buttons &buttons);
    const Controls &controls() const { return m_controls; }

    // A new record object for one step, put into its program-wide holder, given the
    // database folder and opened. ReleaseRecord empties the holder.
    virtual KivoraKbns &OpenRecord() = 0;
    virtual void ReleaseRecord() = 0;
    // The call-up prompt's text and title.
    virtual QString CallPrompt() const = 0;
    virtual QString CallTitle() const = 0;
    // What the notes (or suppliers) that use a code hold it as.
    virtual CodeUse::Kind UseKind() const = 0;
    // A screen's own rule on a code about to be stored; reports a refusal itself.
    virtual bool CodeAccepted(const QString &code);
    // Fields beyond code and name: shown when a row is called up, set before the row is
    // stored, cleared with the inputs.
    virtual void LoadExtra(const KivoraKbns &record);
    virtual void SaveExtra(KivoraKbns &record);
    virtual void ClearExtra();
    // The name a CSV of the list is offered under.
    virtual QString ListName() const;

    void ClearPrs();

private:
    void CmdRecorde_Click();
    void CmdCall_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void CmdClear_Click();
    // 「CSV出力」: the list as shown.
    void cmdCsv_Click();
    // False when the row went between the look-up and the call-up (said so; nothing shown).
    bool CallPrs();
    void RunInputCheck(bool correcting);
    // False when the called-up row is gone (nothing stored).
    bool SavePrs();
    void DeletePrs();

    Controls m_controls;
    CodeListModel *m_list;

    // The screen's state between its handlers.
    QString CheckFlag;
    QString InCode;
    QString CheckResult;
    MsgAnswer Answer = MsgAnswer::Cancel;
};
