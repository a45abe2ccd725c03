#pragma once

#include <QValidator>

// The year box's length limit. QLineEdit's own maximum length would cut a longer text that the
// host writes (a four-digit year in a two-digit box must stay as written), so the limit refuses
// only edits that make the text longer than both the limit and what the box held before.
class BoxLengthValidator : public QValidator
{
    Q_OBJECT
public:
    explicit BoxLengthValidator(QObject *parent = nullptr);

    void setLimit(int limit);
    int limit() const { return m_limit; }
    void setPreviousLength(qsizetype length) { m_previousLength = length; }

    State validate(QString &input, int &pos) const override;

private:
    int m_limit = 0;
    qsizetype m_previousLength = 0;
};
