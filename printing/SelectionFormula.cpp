/*
 * Turns a report's selection formula into an SQL condition with ? placeholders and the list of
 * values to bind to them. SelectionFormula::parse() checks length and blankness, then a Reader
 * splits the text into tokens in its constructor, and its own parse() builds a tree of nodes by
 * recursive descent and writes it out as SQL. Literals never enter the SQL text, and column names
 * come from the given list. Values are collected in reading order and the tree is written in the
 * same order, so placeholders and values match by position. Failures leave as ReportError.
 */
#include "SelectionFormula.h"

#include "ReportError.h"

#include <QDate>
#include <QRegularExpression>

#include <vector>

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
    // Integer, double or text, for literals only; a date is held as ISO text.
    QVariant value;
    qsizetype position = 0;
};

// Limits that keep any formula within what the reader's stack and the database engine take:
// the engine parses nested parentheses on a small stack and refuses expression trees deeper
// than 1000, and a statement may bind about 32,000 values on every platform.
constexpr qsizetype MaxLength = 1'000'000;
constexpr int MaxDepth = 64;    // nesting of parentheses and NOT as written
constexpr int MaxSqlDepth = 20; // nesting of parentheses in the condition handed to SQL
constexpr qsizetype MaxValues = 30'000;
// Long runs of AND or OR are written flat in groups of this many, so neither the engine's
// stack nor its expression tree grows with their length.
constexpr qsizetype ChainGroup = 32;

[[noreturn]] void fail(qsizetype position, const QString &what)
{
    // The 0-based position is shown 1-based. The message goes in last, so that a "%1" quoted from
    // the formula is not taken for a placeholder.
    throw ReportError(
        QStringLiteral("選択式を読み取れません（%1文字目）：%2").arg(position + 1).arg(what));
}

// One Reader reads one formula once: m_index only moves forward and m_nodes is not cleared. Nodes
// refer to each other by index, because growing m_nodes may move them.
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
        const int root = orExpression(0);
        // orExpression() stops at the first token it cannot use, so a leftover such as the last
        // ")" in "{A} = 1)" is refused here.
        if (current().kind != Token::End)
            fail(current().position, QStringLiteral("余分な記述があります。"));
        QString sql;
        sql.reserve(m_text.size() * 2);
        const Depth depth = write(root, sql);
        // Checked on the SQL as written, not on the formula, since merged chains drop parentheses
        // and grouped ones add some. 900 stays below the engine's limit of 1000.
        if (depth.parentheses > MaxSqlDepth || depth.tree > 900)
            throw ReportError(QStringLiteral("選択式を読み取れません：AND、OR、NOT と括弧の入れ子が"
                                             "深すぎます（%1 段まで）。")
                                  .arg(MaxSqlDepth));
        return sql;
    }

private:
    // The index stays in range because the parser takes a token only after seeing that it is not
    // End, which closes the list.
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
                        // A doubled quote stands for one, so 'it''s' gives it's. The other kind of
                        // quote is ordinary text inside the literal.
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
                // Takes 12, 12.5, 12. and .5, each with an optional minus sign. The sign is part
                // of the literal, because the formula has no subtraction.
                static const QRegularExpression number(
                    QStringLiteral("-?(\\d+(\\.\\d*)?|\\.\\d+)"));
                const auto match = number.match(m_text, i, QRegularExpression::NormalMatch,
                                                QRegularExpression::AnchorAtOffsetMatchOption);
                if (!match.hasMatch())
                    fail(i, QStringLiteral("数値が正しくありません。"));
                const QString digits = match.captured(0);
                bool ok = false;
                // Digits with a point, or beyond 64 bits, fail as an integer and become a double.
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
                // Joins "<=", ">=" and "<>". A leading "=" stays single, so "=<" becomes two
                // comparisons and operand() refuses the second.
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
        // Without a dot the whole reference is the field name; with one, the part before the first
        // dot must be the source.
        QString name = reference;
        const qsizetype dot = reference.indexOf(u'.');
        if (dot >= 0) {
            const QString table = reference.left(dot).trimmed();
            if (table.compare(m_source, Qt::CaseInsensitive) != 0)
                fail(position, QStringLiteral("項目 {%1} はこの帳票のデータ（%2）にありません。")
                                   .arg(reference, m_source));
            name = reference.mid(dot + 1).trimmed();
        }
        // Case is ignored, but the list's own spelling is returned. An unlisted name fails, so
        // only listed names reach the SQL.
        for (const QString &candidate : m_columns) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return candidate;
        }
        fail(position, QStringLiteral("項目 {%1} はデータベースにありません。").arg(reference));
    }

    // Turns 2024/4/1 or 2024-4-1 into "2024-04-01"; the zero padding makes text order equal to
    // date order.
    static QString date(const QString &text, qsizetype position)
    {
        static const QRegularExpression form(
            QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
        const auto match = form.match(text);
        // QDate checks the calendar: 2023/2/30 matches the form but is refused below.
        const QDate value = match.hasMatch()
                                ? QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                                        match.captured(3).toInt())
                                : QDate();
        if (!value.isValid())
            fail(position, QStringLiteral("日付 #%1# が正しくありません。").arg(text));
        // Stored dates are ISO text, so the comparison is one of texts.
        return value.toString(Qt::ISODate);
    }

    // The formula as a tree: comparisons hold their SQL; runs of AND and of OR are one node
    // each, whatever the parentheses, since both are associative.
    struct Node
    {
        enum class Kind
        {
            Compare,
            And,
            Or,
            Not
        };
        Kind kind = Kind::Compare;
        QString sql;
        // Indexes into m_nodes: one for Not, two or more for And and Or, none for Compare.
        std::vector<int> children;
    };

    int add(Node node)
    {
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size() - 1);
    }

    // Collects a run of one operator into one node. The operand first is already read; with no
    // operator after it, it is returned as it is, so a chain node has at least two children. "{A}
    // = 1 AND ({B} = 2 AND {C} = 3)" gives one And node with three.
    int chain(Node::Kind kind, Token token, int first, int depth)
    {
        if (current().kind != token)
            return first;
        Node node;
        node.kind = kind;
        auto append = [&](int child) {
            if (m_nodes[child].kind == kind) {
                // The absorbed node stays in m_nodes, emptied and unreferenced, so that the other
                // indexes hold.
                const std::vector<int> inner = std::move(m_nodes[child].children);
                node.children.insert(node.children.end(), inner.begin(), inner.end());
            } else {
                node.children.push_back(child);
            }
        };
        append(first);
        while (current().kind == token) {
            take();
            // The operands of OR are AND expressions and those of AND are NOT expressions, which
            // makes AND bind tighter.
            append(kind == Node::Kind::Or ? andExpression(depth) : notExpression(depth));
        }
        return add(std::move(node));
    }

    int orExpression(int depth)
    {
        return chain(Node::Kind::Or, Token::Or, andExpression(depth), depth);
    }

    int andExpression(int depth)
    {
        return chain(Node::Kind::And, Token::And, notExpression(depth), depth);
    }

    int notExpression(int depth)
    {
        // depth grows by one per open parenthesis, so 64 levels pass and the 65th fails. This
        // bounds the recursion back into orExpression().
        if (depth > MaxDepth)
            fail(current().position, QStringLiteral("括弧の入れ子が深すぎます。"));
        // NOT NOT x is x in the database's logic too (unknown stays unknown): a run of NOTs is
        // read without recursion and only its parity kept.
        bool negate = false;
        while (current().kind == Token::Not) {
            take();
            negate = !negate;
        }
        int operand = 0;
        if (current().kind == Token::Open) {
            take();
            operand = orExpression(depth + 1);
            if (current().kind != Token::Close)
                fail(current().position, QStringLiteral("「)」がありません。"));
            take();
        } else {
            operand = comparison();
        }
        if (!negate)
            return operand;
        // A NOT around a parenthesised NOT, as in NOT (NOT {A} = 1), cancels to the inner operand.
        if (m_nodes[operand].kind == Node::Kind::Not)
            return m_nodes[operand].children.front();
        Node node;
        node.kind = Node::Kind::Not;
        node.children = {operand};
        return add(std::move(node));
    }

    int comparison()
    {
        Node node;
        // {A} >= 5 becomes ("A" >= ?) with 5 appended to the values. The left operand is read
        // before the right, which keeps the values in placeholder order.
        node.sql = u'(' + operand();
        if (current().kind != Token::Compare)
            fail(current().position, QStringLiteral("比較（=、<>、<、<=、>、>=）がありません。"));
        node.sql += u' ' + take().text + u' ';
        node.sql += operand() + u')';
        return add(std::move(node));
    }

    QString operand()
    {
        // The reference stays valid after take(), since m_tokens does not change once lex() is
        // done.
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
            if (m_values->size() >= MaxValues)
                fail(lexeme.position,
                     QStringLiteral("値が多すぎます（%1 個までです）。").arg(MaxValues));
            m_values->append(lexeme.value);
            return QStringLiteral("?");
        case Token::End:
            fail(lexeme.position, QStringLiteral("式が途中で終わっています。"));
        default:
            fail(lexeme.position, QStringLiteral("項目か値がありません。"));
        }
    }

    // How deep a written condition nests: parentheses (the engine's parser stack) and
    // operators (its expression tree).
    struct Depth
    {
        int parentheses = 0;
        int tree = 0;
    };

    Depth write(int index, QString &sql) const
    {
        const Node &node = m_nodes[index];
        switch (node.kind) {
        case Node::Kind::Compare:
            sql += node.sql;
            // One pair of parentheses, and a tree of two levels: the operator over its operands.
            return {1, 2};
        case Node::Kind::Not: {
            sql += QStringLiteral("(NOT ");
            const Depth inner = write(node.children.front(), sql);
            sql += u')';
            return {inner.parentheses + 1, inner.tree + 1};
        }
        case Node::Kind::And:
        case Node::Kind::Or:
            break;
        }
        return writeChain(node, 0, qsizetype(node.children.size()), sql);
    }

    // Children [begin, end) of an AND or OR node: flat up to ChainGroup, else as ChainGroup
    // flat groups, each written the same way.
    Depth writeChain(const Node &node, qsizetype begin, qsizetype end, QString &sql) const
    {
        const qsizetype count = end - begin;
        // A last group can hold a single child, which needs no parentheses of its own: 33 children
        // make 16 groups of 2 and one of 1.
        if (count == 1)
            return write(node.children[begin], sql);
        const QString op =
            node.kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        // Rounded up so that there are at most 32 parts. 100 children give a step of (100 + 31) /
        // 32 = 4 and 25 groups of 4; 1000 give a step of 32, with 31 groups of 32 and one of 8.
        const qsizetype step = count <= ChainGroup ? 1 : (count + ChainGroup - 1) / ChainGroup;
        Depth deepest;
        qsizetype parts = 0;
        sql += u'(';
        for (qsizetype i = begin; i < end; i += step, ++parts) {
            if (i > begin)
                sql += op;
            const Depth part = step == 1 ? write(node.children[i], sql)
                                         : writeChain(node, i, std::min(end, i + step), sql);
            deepest.parentheses = std::max(deepest.parentheses, part.parentheses);
            deepest.tree = std::max(deepest.tree, part.tree);
        }
        sql += u')';
        // A flat run of n parts nests as n - 1 operators above its first part. 1000 comparisons in
        // groups thus reach 2 + 31 + 31 = 64 levels, where one flat run would reach 1001.
        return {deepest.parentheses + 1, deepest.tree + int(parts) - 1};
    }

    QString m_text;
    QString m_source;
    QStringList m_columns;
    QVector<Lexeme> m_tokens;
    qsizetype m_index = 0;
    QVariantList *m_values = nullptr;
    std::vector<Node> m_nodes;
};

} // namespace

SelectionFormula SelectionFormula::parse(const QString &formula, const QString &source,
                                         const QStringList &columns)
{
    SelectionFormula result;
    if (formula.size() > MaxLength)
        throw ReportError(QStringLiteral("選択式が長すぎます（%1 文字。%2 文字までです）。")
                              .arg(formula.size())
                              .arg(MaxLength));
    // A blank formula is not an error: the result is returned as constructed.
    if (formula.trimmed().isEmpty())
        return result;
    Reader reader(formula, source, columns);
    result.m_sql = reader.parse(result.m_values);
    return result;
}
