#pragma once

#include <QLineEdit>

class BoxLengthValidator;
class DateTextBox;

// One of the control's three boxes. It filters what is typed, passes special keys on to the
// host through its control, selects its text on focus and asks its control before Tab or
// Shift+Tab moves the focus away, so that a failing check can keep the focus where it is.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    DateBox(DateTextBox *owner, const QString &name);

    // Puts a text into the box as it stands, even beyond the length limit.
    void setTextUnchecked(const QString &text);
    void setLengthLimit(int limit);

    quint32 foreColorValue() const { return m_foreColor; }
    quint32 backColorValue() const { return m_backColor; }
    void setForeColorValue(quint32 value);
    void setBackColorValue(quint32 value);

    // The widget that Tab (next) or Shift+Tab would give the focus to, or nullptr.
    QWidget *tabTarget(bool next) const;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void typeCharacter(QChar ch);
    void applyColors();

    DateTextBox *m_owner;
    BoxLengthValidator *m_validator;
    quint32 m_foreColor;
    quint32 m_backColor;
    bool m_afterDoubleClick = false;
};
