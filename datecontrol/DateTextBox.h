#pragma once

#include <QEvent>
#include <QFont>
#include <QVariantMap>
#include <QWidget>

#include <array>

class DateBox;
class QLabel;
class QMouseEvent;
namespace DateRules {
struct Failure;
}

// The date entry control "Pelucan.DateTextBox": year, month and day boxes, each followed by its
// unit. A host creates it through the plugin, talks to it through the properties, invokable
// methods and signals below, and reads the three texts to build a date itself: the control
// filters and checks what is typed, and never composes a date.
class DateTextBox : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ClassName", "Pelucan.DateTextBox")
    Q_CLASSINFO("Interface", "_DateTextBox")
    Q_CLASSINFO("EventInterface", "__DateTextBox")
    // The enumerations' member names as the interface publishes them (C++ cannot spell them).
    Q_CLASSINFO("IMEModeConst", "0=なし;1=オン;2=オフ;3=オフ固定;4=全角ひらがな;5=全角カタカナ;"
                                "6=半角カタカナ;7=全角英数;8=半角英数")
    Q_CLASSINFO("YearModeConst", "0=YYYY_4桁;1=YY_2桁")
    Q_CLASSINFO("Description.BackColor", "コントロールのBackColorを設定します。")
    Q_CLASSINFO("Description.Font",
                "表示されている「年」、「月」、「日」のラベルのFontを設定します。")
    Q_CLASSINFO("Description.TextForeColor",
                "年、月、日を入力するボックスのForeColorを設定します。")
    Q_CLASSINFO("Description.TextBackColor",
                "年、月、日を入力するボックスのBackColorを設定します。")
    Q_CLASSINFO("Description.YearMode", "4桁か2桁かの選択をします。")
    Q_CLASSINFO("Description.DateValue", "日付けのデータをDate型で、出力します。値の設定も可。")
    Q_CLASSINFO("Description.DayText", "「日」の値")

    Q_PROPERTY(IMEModeConst IMEMode READ IMEMode WRITE setIMEMode)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledFlag)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QFont Font READ Font WRITE setFontObject)
    Q_PROPERTY(uint TextForeColor READ TextForeColor WRITE setTextForeColor)
    Q_PROPERTY(uint TextBackColor READ TextBackColor WRITE setTextBackColor)
    Q_PROPERTY(bool SelTextOnFocus READ SelTextOnFocus WRITE setSelTextOnFocus)
    Q_PROPERTY(YearModeConst YearMode READ YearMode WRITE setYearMode)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(bool IsValidate READ IsValidate)
    Q_PROPERTY(bool MoveFocus READ MoveFocus WRITE setMoveFocus)
    Q_PROPERTY(bool ExitFocusOnFull READ ExitFocusOnFull WRITE setExitFocusOnFull)
    Q_PROPERTY(QString DateValue READ DateValue WRITE setDateValue)
    Q_PROPERTY(QString YearText READ YearText WRITE setYearText)
    Q_PROPERTY(QString MonthText READ MonthText WRITE setMonthText)
    Q_PROPERTY(QString DayText READ DayText WRITE setDayText)
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    enum IMEModeConst
    {
        IMENoControl = 0,
        IMEOn = 1,
        IMEOff = 2,
        IMEOffFixed = 3,
        IMEHiragana = 4,
        IMEKatakana = 5,
        IMEKatakanaHalf = 6,
        IMEAlphaFull = 7,
        IMEAlpha = 8,
    };
    Q_ENUM(IMEModeConst)

    enum YearModeConst
    {
        YearFourDigits = 0,
        YearTwoDigits = 1,
    };
    Q_ENUM(YearModeConst)

    static constexpr int TwipsPerPixel = 15;
    static constexpr int NewWidthTwips = 2400;
    static constexpr int NewHeightTwips = 500;

    explicit DateTextBox(QWidget *parent = nullptr);

    // The values of a control placed for the first time.
    Q_INVOKABLE void initProperties();
    // Loads a stored screen's settings; each key on its own, a missing or unusable one skipped.
    Q_INVOKABLE void readProperties(const QVariantMap &bag);
    // The sixteen stored settings; their order is the one of storedKeys().
    Q_INVOKABLE QVariantMap writeProperties() const;
    Q_INVOKABLE QStringList storedKeys() const;
    Q_INVOKABLE QString dispatchName(int dispId) const;
    Q_INVOKABLE int dispatchId(const QString &name) const;

    IMEModeConst IMEMode() const { return IMEModeConst(m_imeMode); }
    void setIMEMode(IMEModeConst mode);
    bool Enabled() const { return m_enabled; }
    void setEnabledFlag(bool enabled);
    uint BackColor() const { return m_backColor; }
    void setBackColor(uint color);
    uint ForeColor() const { return m_foreColor; }
    void setForeColor(uint color);
    QFont Font() const { return font(); }
    void setFontObject(const QFont &font);
    uint TextForeColor() const;
    void setTextForeColor(uint color);
    uint TextBackColor() const;
    void setTextBackColor(uint color);
    bool SelTextOnFocus() const { return m_selTextOnFocus; }
    void setSelTextOnFocus(bool select);
    YearModeConst YearMode() const { return YearModeConst(m_yearMode); }
    void setYearMode(YearModeConst mode);
    bool Locked() const { return m_locked; }
    void setLocked(bool locked);
    bool IsValidate() const { return m_isValidate; }
    bool MoveFocus() const { return m_moveFocus; }
    void setMoveFocus(bool move);
    bool ExitFocusOnFull() const { return m_exitFocusOnFull; }
    void setExitFocusOnFull(bool exit);
    QString DateValue() const { return m_dateText; }
    void setDateValue(const QString &text);
    QString YearText() const;
    void setYearText(const QString &text);
    QString MonthText() const;
    void setMonthText(const QString &text);
    QString DayText() const;
    void setDayText(const QString &text);
    bool IsEmpty() const { return m_isEmpty; }

    QSize sizeHint() const override;

    // Input-method hints for an IMEMode value (Qt has no switch that turns an input method on).
    static Qt::InputMethodHints inputMethodHints(int imeMode);

signals:
    void propertyChanged(const QString &name);

    void Click();
    void DblClick();
    void Change();
    void KeyPress(short &keyascii);
    void KeyUp(short &KeyCode, short &Shift);
    void KeyDown(short &KeyCode, short &Shift);
    void MouseDown(short &Button, short &Shift, float &X, float &Y);
    void MouseMove(short &Button, short &Shift, float &X, float &Y);
    void MouseUp(short &Button, short &Shift, float &X, float &Y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class DateBox;

    void notify(const char *name);
    void layoutParts();
    void applySurfaceColors();
    void raiseMouse(QEvent::Type type, const QMouseEvent *event);

    DateBox *focusedBox() const;
    bool isOwnBox(const QWidget *widget) const;
    // Asked before the focus leaves a box for target; false keeps the focus in the box.
    bool allowFocusLeave(DateBox *from, QWidget *target);
    bool interceptMouseFocus(QWindow *window, const QMouseEvent *event, Qt::FocusPolicy policy);
    bool interceptShortcutFocus(QWidget *receiver);
    void showCheckMessage(const DateRules::Failure &failure);

    DateBox *m_textYear;
    DateBox *m_textMonth;
    DateBox *m_textDay;
    QLabel *m_labelY;
    QLabel *m_labelM;
    QLabel *m_labelD;
    std::array<DateBox *, 3> m_boxes;

    // Before the host applies settings every flag is false, every number 0, every text empty.
    int m_imeMode = 0;
    bool m_enabled = false;
    quint32 m_backColor;
    quint32 m_foreColor;
    int m_fontCharset = 128;
    bool m_selTextOnFocus = false;
    int m_yearMode = 0;
    bool m_locked = false;
    bool m_moveFocus = false;
    bool m_exitFocusOnFull = false;
    QString m_dateText;
    bool m_specialKeyDown = false;
    const bool m_isValidate = false;
    const bool m_isEmpty = true;

    bool m_checking = false;
    Qt::MouseButton m_surfacePressed = Qt::NoButton;
    bool m_surfaceAfterDoubleClick = false;
};
