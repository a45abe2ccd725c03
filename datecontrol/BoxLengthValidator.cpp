#include "BoxLengthValidator.h"

BoxLengthValidator::BoxLengthValidator(QObject *parent) : QValidator(parent) {}

void BoxLengthValidator::setLimit(int limit)
{
    m_limit = limit;
}

QValidator::State BoxLengthValidator::validate(QString &input, int &) const
{
    if (m_limit > 0 && input.size() > m_limit && input.size() > m_previousLength)
        return Invalid;
    return Acceptable;
}
