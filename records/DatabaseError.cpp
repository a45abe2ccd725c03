#include "DatabaseError.h"

DatabaseError::DatabaseError(const QString &fileName, const QString &cause)
    : std::runtime_error((fileName + QStringLiteral(": ") + cause).toStdString()),
      m_fileName(fileName), m_cause(cause)
{}

QString DatabaseError::message() const
{
    return QStringLiteral("データベース「%1」を使用できません。\n%2").arg(m_fileName, m_cause);
}

QString DatabaseError::detail() const
{
    return QStringLiteral("詳細: ") + m_cause;
}

ConversionError::ConversionError(const QString &what, const QString &text)
    : std::runtime_error((what + QStringLiteral(": ") + text).toStdString()), m_what(what),
      m_text(text)
{}

QString ConversionError::message() const
{
    return QStringLiteral("%1に「%2」は使えません。").arg(m_what, m_text);
}
