/*
 * Turns the statement templates into typed statements and their texts. A template is parsed once
 * into text pieces, typed slots, a '?' form for the embedded engine and any procedure name, and
 * the result is cached by the template's address. Build matches named values to slots and checks
 * their types, while BuildInOrder checks values that already come in slot order. Statement::Text
 * joins the pieces with quoted or formatted values for each engine. FromText wraps typed text and
 * reads a literal EXEC call into typed arguments.
 */
#include "SqlText.h"

#include "DbQuery.h"
#include "EmbeddedDialect.h"
#include "SafeText.h"

#include <QHash>
#include <QMutex>
#include <QtGlobal>

#include <cmath>
#include <memory>

namespace SqlText {

namespace {

// "EXEC NAME …" or "EXECUTE dbo.NAME …": the name, else empty; *rest is the
// text after it.
QString ProcedureName(const QString& sql, qsizetype* rest = nullptr)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && sql.at(i).isSpace())
        ++i;
    qsizetype word = i;
    while (i < n && sql.at(i).isLetter())
        ++i;
    const QStringView verb = QStringView(sql).mid(word, i - word);
    // The verb must be a whole word followed by whitespace, so "EXECUTED x" or "EXEC(" give no
    // name.
    if ((verb.compare(u"EXEC", Qt::CaseInsensitive) != 0 && verb.compare(u"EXECUTE", Qt::CaseInsensitive) != 0)
        || i >= n || !sql.at(i).isSpace())
        return QString();
    while (i < n && sql.at(i).isSpace())
        ++i;
    // An optional dbo. prefix is dropped. For example, "execute dbo.P_X 1" yields "P_X", with
    // *rest just after the X.
    if (QStringView(sql).mid(i, 4).compare(u"dbo.", Qt::CaseInsensitive) == 0)
        i += 4;
    word = i;
    while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
        ++i;
    if (rest)
        *rest = i;
    return sql.mid(word, i - word);
}

// The literal arguments of a procedure call typed as text: integers,
// decimal numbers and quoted texts (N'…' too, quotes doubled inside).
bool ParseCall(const QString& sql, QString* name, std::vector<Value>* args)
{
    qsizetype i = 0;
    *name = ProcedureName(sql, &i);
    if (name->isEmpty())
        return false;
    const qsizetype n = sql.size();
    auto skipSpace = [&] {
        while (i < n && sql.at(i).isSpace())
            ++i;
    };
    skipSpace();
    // For example, "EXEC P_X'a'" is refused here because the argument touches the name. "EXEC
    // P_X;" goes on to the end check.
    if (i < n && !sql.at(i - 1).isSpace() && sql.at(i) != QLatin1Char(';'))
        return false; // the name runs into something else
    while (i < n && sql.at(i) != QLatin1Char(';')) {
        if (!args->empty()) {
            if (sql.at(i) != QLatin1Char(','))
                return false;
            ++i;
            skipSpace();
        }
        if (i < n && (sql.at(i) == QLatin1Char('N') || sql.at(i) == QLatin1Char('n')) && i + 1 < n
            && sql.at(i + 1) == QLatin1Char('\''))
            ++i;
        if (i < n && sql.at(i) == QLatin1Char('\'')) {
            QString text;
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                // A doubled quote adds one quote and continues, and a single quote ends the text.
                // Reaching the end first refuses the whole call. For example, 'a''b' gives a'b.
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql.at(i);
            }
            args->push_back(Value(text));
        } else {
            // Anything that is not quoted must be an optional sign followed by digits and dots. A
            // variable such as @x leaves an empty number, which fails to convert. In 1e5 the scan
            // stops at e, which then fails the comma check.
            const qsizetype start = i;
            if (i < n && (sql.at(i) == QLatin1Char('-') || sql.at(i) == QLatin1Char('+')))
                ++i;
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            const QString number = sql.mid(start, i - start);
            bool ok = false;
            // A dot makes a double, otherwise an int. A value beyond int range fails toInt, so the
            // statement stays plain text.
            if (number.contains(QLatin1Char('.'))) {
                const double v = number.toDouble(&ok);
                if (!ok)
                    return false;
                args->push_back(Value(v));
            } else {
                const int v = number.toInt(&ok);
                if (!ok)
                    return false;
                args->push_back(Value(v));
            }
        }
        skipSpace();
    }
    // Only one closing ';' is allowed, and only whitespace may follow it, so "EXEC P 1; SELECT 1"
    // fails.
    if (i < n) { // a closing ';' and nothing after it
        ++i;
        skipSpace();
    }
    return i == n;
}

// A template read once: its text pieces and slots in order.
struct Slot
{
    QString Name;
    Value::Kind Kind = Value::Kind::Integer;
};
struct Parsed
{
    QStringList Pieces; // Pieces[i] stands before Slots[i]; one more piece ends the text
    QVector<Slot> Slots;
    QString Placeholders; // the embedded form: '?' for every slot, in the embedded dialect
    QString Procedure;
    const char* Error = nullptr; // why the template itself is refused
};

Parsed parse(const char16_t* tmpl)
{
    Parsed p;
    const QString source = QString::fromUtf16(tmpl);
    QString piece;
    // inLiteral tracks the quotes seen so far. A brace outside a literal opens a slot, and inside
    // a literal it is allowed only as the whole literal.
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote toggles twice and stays inside
            piece += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            piece += c;
            ++i;
            continue;
        }
        // The slot name is everything up to the next '}' and is not checked further. A '{' with no
        // '}' after it refuses the whole template.
        const qsizetype close = source.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            p.Error = "unclosed slot";
            return p;
        }
        QString name = source.mid(i + 1, close - i - 1);
        Value::Kind kind = Value::Kind::Integer;
        if (name.endsWith(u":number")) {
            kind = Value::Kind::Number;
            name.chop(7);
        }
        // Both quotes stay in the neighbouring pieces: the one before is already in piece, and the
        // one after is read next as a toggle. Text relies on that opening quote to insert N on SQL
        // Server.
        if (inLiteral) {
            // A string slot is a whole literal: '{Name}'.
            if (kind != Value::Kind::Integer || source.at(i - 1) != QLatin1Char('\'') || close + 1 >= source.size()
                || source.at(close + 1) != QLatin1Char('\'')) {
                p.Error = "slot inside a literal";
                return p;
            }
            kind = Value::Kind::String;
        }
        p.Pieces << piece;
        piece.clear();
        p.Slots.append(Slot{name, kind});
        i = close + 1;
    }
    p.Pieces << piece;
    // The embedded form: a string slot takes its quotes with it.
    QString bound;
    // For example, the pieces "…F_TEL_NO='" and "'" around a string slot become "…F_TEL_NO=?".
    // Pieces next to integer and number slots stay whole.
    for (qsizetype n = 0; n <= p.Slots.size(); ++n) {
        QString before = p.Pieces.at(n);
        if (n > 0 && p.Slots.at(n - 1).Kind == Value::Kind::String)
            before.remove(0, 1);
        if (n < p.Slots.size() && p.Slots.at(n).Kind == Value::Kind::String)
            before.chop(1);
        bound += before;
        if (n < p.Slots.size())
            bound += QLatin1Char('?');
    }
    p.Placeholders = TranslateEmbeddedDialect(bound);
    // The name is read from the template text: "EXEC P_CREATE_EXAM {PaperID},{UserID}" gives
    // P_CREATE_EXAM, and any non-EXEC template gives an empty name.
    p.Procedure = ProcedureName(source);
    return p;
}

// Templates are constants: each is read once per run.
const Parsed& parsed(const char16_t* tmpl)
{
    static QMutex lock;
    // The cache is keyed by address, not text, so an equal text at another address is parsed
    // again. Entries are never removed and each sits behind a shared_ptr, so the returned
    // reference survives later rehashing and the release of the lock. Templates with errors are
    // cached as well and are refused again on each call.
    static QHash<const char16_t*, std::shared_ptr<const Parsed>> cache;
    const QMutexLocker locker(&lock);
    auto it = cache.find(tmpl);
    if (it == cache.end())
        it = cache.insert(tmpl, std::make_shared<const Parsed>(parse(tmpl)));
    return **it;
}

// Returns false so callers can warn and return in one expression with the comma operator.
bool refuse(const char16_t* tmpl, const char* why)
{
    qWarning("statement not built (%s): %s", why, qPrintable(QString::fromUtf16(tmpl)));
    return false;
}

QString numberText(const Value& v)
{
    // An integer value in a number slot is written as an integer. Only Number values go through
    // FormatNumber.
    return v.kind() == Value::Kind::Integer ? QString::number(v.Integer()) : FormatNumber(v.Number());
}

} // namespace

QString QuotedText(DbEngine engine, const QString& value)
{
    const QString text = RepresentableText(value);
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        // On SQL Server, the sequence a, backslash, LF, b becomes a, backslash, backslash, LF, LF,
        // b. T-SQL drops the inserted backslash and LF, which leaves a, backslash, LF, b. A CR LF
        // break is handled the same way.
        if (c == QLatin1Char('\''))
            out += c;
        else if (c == QLatin1Char('\\') && engine == DbEngine::SqlServer && i + 1 < text.size()
                 && (text.at(i + 1) == QLatin1Char('\n')
                     || (text.at(i + 1) == QLatin1Char('\r') && i + 2 < text.size() && text.at(i + 2) == QLatin1Char('\n')))) {
            // A continuation of our own between the backslash and the break:
            // T-SQL removes it and keeps the typed backslash and break.
            out += QStringLiteral("\\\n");
        }
    }
    return out;
}

Statement Build(const char16_t* tmpl, Slots values)
{
    Statement st;
    const Parsed& p = parsed(tmpl);
    if (p.Error) {
        refuse(tmpl, p.Error);
        return st;
    }
    // used records which given values some slot matched, so a value whose name is in no slot is
    // caught after the loop.
    std::vector<bool> used(values.size(), false);
    st.m_values.reserve(std::size_t(p.Slots.size()));
    for (const Slot& slot : p.Slots) {
        const Value* found = nullptr;
        std::size_t n = 0;
        // Every given value is scanned. A name given twice marks both entries used, and the later
        // one wins. A slot that stands twice, like InsertUser's TelNo, gets the same value twice.
        for (const auto& given : values) {
            if (slot.Name == QStringView(given.first)) {
                found = &given.second;
                used[n] = true;
            }
            ++n;
        }
        if (!found) {
            refuse(tmpl, "slot without a value");
            return st;
        }
        switch (slot.Kind) {
        case Value::Kind::String:
            if (found->kind() != Value::Kind::String)
                return refuse(tmpl, "string slot given a number"), Statement();
            break;
        case Value::Kind::Integer:
            if (found->kind() != Value::Kind::Integer)
                return refuse(tmpl, "integer slot given another type"), Statement();
            break;
        // A number slot also accepts an integer value. NaN and infinities are refused.
        case Value::Kind::Number:
            if (found->kind() == Value::Kind::String
                || (found->kind() == Value::Kind::Number && !std::isfinite(found->Number())))
                return refuse(tmpl, "number slot given a string or no finite number"), Statement();
            break;
        }
        st.m_values.push_back(*found);
    }
    for (bool u : used) {
        if (!u)
            return refuse(tmpl, "value without a slot"), Statement();
    }
    st.m_template = tmpl;
    st.m_procedure = p.Procedure;
    st.m_valid = true;
    return st;
}

Statement BuildInOrder(const char16_t* tmpl, const std::vector<Value>& values)
{
    const Parsed& p = parsed(tmpl);
    if (p.Error)
        return refuse(tmpl, p.Error), Statement();
    // Matching is by position, so the count includes repeated slots. InsertUser needs three
    // values, for TelNo, Pwd and TelNo.
    if (values.size() != std::size_t(p.Slots.size()))
        return refuse(tmpl, "values do not match the slots"), Statement();
    for (qsizetype n = 0; n < p.Slots.size(); ++n) {
        const Value& v = values.at(std::size_t(n));
        const Value::Kind want = p.Slots.at(n).Kind;
        const bool fits = want == Value::Kind::Number
            ? (v.kind() == Value::Kind::Integer || (v.kind() == Value::Kind::Number && std::isfinite(v.Number())))
            : v.kind() == want;
        if (!fits)
            return refuse(tmpl, "value of another type"), Statement();
        // A slot named twice takes one value.
        for (qsizetype m = 0; m < n; ++m) {
            if (p.Slots.at(m).Name != p.Slots.at(n).Name)
                continue;
            const Value& first = values.at(std::size_t(m));
            // All four fields are compared, and the unused ones are zero or empty. An integer 5
            // and a number 5.0 given for the same slot therefore count as two values.
            if (first.kind() != v.kind() || first.Integer() != v.Integer() || first.Number() != v.Number()
                || first.Text() != v.Text())
                return refuse(tmpl, "one slot given two values"), Statement();
        }
    }
    Statement st;
    st.m_values = values;
    st.m_template = tmpl;
    st.m_procedure = p.Procedure;
    st.m_valid = true;
    return st;
}

QString Build(DbEngine engine, const char16_t* tmpl, Slots values)
{
    return Build(tmpl, values).Text(engine);
}

QString Statement::Text(DbEngine engine) const
{
    if (!m_valid)
        return QString();
    if (!m_template)
        return m_raw;
    const Parsed& p = parsed(m_template);
    QString out;
    out.reserve(p.Pieces.first().size() * 2 + 64);
    for (qsizetype n = 0; n < p.Slots.size(); ++n) {
        out += p.Pieces.at(n);
        const Value& v = m_values.at(std::size_t(n));
        // SQL Server takes a text as Unicode only as N'…': without it every
        // character outside the server's code page would become "?".
        if (engine == DbEngine::SqlServer && v.kind() == Value::Kind::String && !out.endsWith(u"N'")) {
            // parse guarantees that the piece before a string slot ends in its opening quote, so
            // that quote becomes N'. Templates that already write N'{Name}' are left as they are.
            out.chop(1);
            out += u"N'";
        }
        // Values are inserted once; their own braces are never read as slots.
        out += v.kind() == Value::Kind::String ? QuotedText(engine, v.Text()) : numberText(v);
    }
    out += p.Pieces.last();
    return out;
}

QString Statement::Placeholders() const
{
    return m_valid && m_template ? parsed(m_template).Placeholders : QString();
}

Statement Statement::FromText(const QString& sql)
{
    Statement st;
    st.m_raw = sql;
    st.m_valid = !sql.trimmed().isEmpty();
    std::vector<Value> args;
    // ParseCall may set the name before it fails on an argument, so the name is cleared in that
    // case and the values stay empty. For example, "EXEC P_CREATE_EXAM 12,N'a''b';" gives
    // P_CREATE_EXAM with the values 12 and a'b.
    if (st.m_valid && ParseCall(sql, &st.m_procedure, &args))
        st.m_values = std::move(args);
    else
        st.m_procedure.clear();
    return st;
}

} // namespace SqlText
