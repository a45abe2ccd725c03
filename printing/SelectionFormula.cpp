#include "SelectionFormula.h"

#include "ReportError.h"

#include <QDate>
#include <QRegularExpression>

namespace {

enum class Token
{
    End,
    Field,
    Date,
    Text,
    Number,
    Compare,
    And,
    Or,
    Not,
    Open,
    Close
};

struct Lexeme
{
    Token kind = Token::End;
    QString text; // the field name, the comparison, or the literal's text
    QVariant value;
    qsizetype position = 0;
};

// Deeper nesting than any real selection needs; keeps a hostile formula from exhausting the
// stack of the recursive reader.
constexpr int MaxDepth = 64;

[[noreturn]] void fail(qsizetype position, const QString &what)
{
    throw ReportError(
        QStringLiteral("選択式を読み取れません（%1文字目）：%2").arg(position + 1).arg(what));
}

class Reader
{
public:
    Reader(const QString &formula, const QString &source, const QStringList &columns)
        : m_text(formula), m_source(source), m_columns(columns)
    {
        lex();
    }

    QString parse(QVariantList &values)
    {
        m_values = &values;
        QString sql = orExpression(0);
        if (current().kind != Token::End)
            fail(current().position, QStringLiteral("余分な記述があります。"));
        return sql;
    }

private:
    const Lexeme &current() const { return m_tokens[m_index]; }
    const Lexeme &take() { return m_tokens[m_index++]; }

    void lex()
    {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Lexeme lexeme;
            lexeme.position = i;
            if (c == u'{') {
                const qsizetype end = m_text.indexOf(u'}', i + 1);
                if (end < 0)
                    fail(i, QStringLiteral("項目名の「}」がありません。"));
                lexeme.kind = Token::Field;
                lexeme.text = column(m_text.mid(i + 1, end - i - 1).trimmed(), i);
                i = end + 1;
            } else if (c == u'#') {
                const qsizetype end = m_text.indexOf(u'#', i + 1);
                if (end < 0)
                    fail(i, QStringLiteral("日付の「#」が閉じていません。"));
                lexeme.kind = Token::Date;
                lexeme.value = date(m_text.mid(i + 1, end - i - 1).trimmed(), i);
                i = end + 1;
            } else if (c == u'\'' || c == u'"') {
                QString value;
                qsizetype j = i + 1;
                for (;;) {
                    if (j >= n)
                        fail(i, QStringLiteral("文字列の引用符が閉じていません。"));
                    if (m_text[j] == c) {
                        if (j + 1 < n && m_text[j + 1] == c) {
                            value += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    value += m_text[j++];
                }
                lexeme.kind = Token::Text;
                lexeme.value = value;
                i = j + 1;
            } else if (c.isDigit() || c == u'.' ||
                       (c == u'-' && i + 1 < n &&
                        (m_text[i + 1].isDigit() || m_text[i + 1] == u'.'))) {
                static const QRegularExpression number(
                    QStringLiteral("-?(\\d+(\\.\\d*)?|\\.\\d+)"));
                const auto match = number.match(m_text, i, QRegularExpression::NormalMatch,
                                                QRegularExpression::AnchorAtOffsetMatchOption);
                if (!match.hasMatch())
                    fail(i, QStringLiteral("数値が正しくありません。"));
                const QString digits = match.captured(0);
                bool ok = false;
                const qlonglong whole = digits.toLongLong(&ok);
                lexeme.value = ok ? QVariant(whole) : QVariant(digits.toDouble());
                lexeme.kind = Token::Number;
                i += digits.size();
                if (i < n && (m_text[i].isLetterOrNumber() || m_text[i] == u'_'))
                    fail(i, QStringLiteral("数値が正しくありません。"));
            } else if (c == u'(' || c == u')') {
                lexeme.kind = c == u'(' ? Token::Open : Token::Close;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>') {
                QString op(c);
                if (i + 1 < n && (m_text[i + 1] == u'=' || (c == u'<' && m_text[i + 1] == u'>')) &&
                    c != u'=')
                    op += m_text[i + 1];
                lexeme.kind = Token::Compare;
                lexeme.text = op;
                i += op.size();
            } else if (c.isLetter()) {
                qsizetype j = i;
                while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
                    ++j;
                const QString word = m_text.mid(i, j - i).toUpper();
                if (word == u"AND")
                    lexeme.kind = Token::And;
                else if (word == u"OR")
                    lexeme.kind = Token::Or;
                else if (word == u"NOT")
                    lexeme.kind = Token::Not;
                else
                    fail(i, QStringLiteral("「%1」は使えません。").arg(m_text.mid(i, j - i)));
                i = j;
            } else {
                fail(i, QStringLiteral("「%1」は使えません。").arg(c));
            }
            m_tokens.append(lexeme);
        }
        Lexeme end;
        end.position = n;
        m_tokens.append(end);
    }

    // The column's own name for a reference "Source.Field" or "Field".
    QString column(const QString &reference, qsizetype position) const
    {
        QString name = reference;
        const qsizetype dot = reference.indexOf(u'.');
        if (dot >= 0) {
            const QString table = reference.left(dot).trimmed();
            if (table.compare(m_source, Qt::CaseInsensitive) != 0)
                fail(position, QStringLiteral("項目 {%1} はこの帳票のデータ（%2）にありません。")
                                   .arg(reference, m_source));
            name = reference.mid(dot + 1).trimmed();
        }
        for (const QString &candidate : m_columns) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return candidate;
        }
        fail(position, QStringLiteral("項目 {%1} はデータベースにありません。").arg(reference));
    }

    static QString date(const QString &text, qsizetype position)
    {
        static const QRegularExpression form(
            QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
        const auto match = form.match(text);
        const QDate value = match.hasMatch()
                                ? QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                                        match.captured(3).toInt())
                                : QDate();
        if (!value.isValid())
            fail(position, QStringLiteral("日付 #%1# が正しくありません。").arg(text));
        // Stored dates are ISO text, so the comparison is one of texts.
        return value.toString(Qt::ISODate);
    }

    QString orExpression(int depth)
    {
        QString sql = andExpression(depth);
        while (current().kind == Token::Or) {
            take();
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpression(depth));
        }
        return sql;
    }

    QString andExpression(int depth)
    {
        QString sql = notExpression(depth);
        while (current().kind == Token::And) {
            take();
            sql = QStringLiteral("(%1 AND %2)").arg(sql, notExpression(depth));
        }
        return sql;
    }

    QString notExpression(int depth)
    {
        if (depth > MaxDepth)
            fail(current().position, QStringLiteral("括弧や NOT の入れ子が深すぎます。"));
        if (current().kind == Token::Not) {
            take();
            return QStringLiteral("(NOT %1)").arg(notExpression(depth + 1));
        }
        if (current().kind == Token::Open) {
            take();
            QString sql = orExpression(depth + 1);
            if (current().kind != Token::Close)
                fail(current().position, QStringLiteral("「)」がありません。"));
            take();
            return sql;
        }
        return comparison();
    }

    QString comparison()
    {
        const QString left = operand();
        if (current().kind != Token::Compare)
            fail(current().position, QStringLiteral("比較（=、<>、<、<=、>、>=）がありません。"));
        const QString op = take().text;
        const QString right = operand();
        return QStringLiteral("(%1 %2 %3)").arg(left, op, right);
    }

    QString operand()
    {
        const Lexeme &lexeme = current();
        switch (lexeme.kind) {
        case Token::Field:
            take();
            return QLatin1Char('"') + QString(lexeme.text).replace(u'"', QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        case Token::Date:
        case Token::Text:
        case Token::Number:
            take();
            m_values->append(lexeme.value);
            return QStringLiteral("?");
        case Token::End:
            fail(lexeme.position, QStringLiteral("式が途中で終わっています。"));
        default:
            fail(lexeme.position, QStringLiteral("項目か値がありません。"));
        }
    }

    QString m_text;
    QString m_source;
    QStringList m_columns;
    QVector<Lexeme> m_tokens;
    qsizetype m_index = 0;
    QVariantList *m_values = nullptr;
};

} // namespace

SelectionFormula SelectionFormula::parse(const QString &formula, const QString &source,
                                         const QStringList &columns)
{
    SelectionFormula result;
    if (formula.trimmed().isEmpty())
        return result;
    Reader reader(formula, source, columns);
    result.m_sql = reader.parse(result.m_values);
    return result;
}
