#include "SqlText.h"

#include "DbQuery.h"
#include "SafeText.h"

#include <QtGlobal>

#include <cmath>

namespace SqlText {

namespace {

TDbConnection::Engine g_engine = TDbConnection::Engine::Embedded;

QString refuse(const char16_t* tmpl, const char* why)
{
    qWarning("statement not built (%s): %s", why, qPrintable(QString::fromUtf16(tmpl)));
    return QString();
}

} // namespace

void SetEngine(TDbConnection::Engine engine) { g_engine = engine; }
TDbConnection::Engine CurrentEngine() { return g_engine; }

QString QuotedText(TDbConnection::Engine engine, const QString& value)
{
    const QString text = RepresentableText(value);
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c == QLatin1Char('\''))
            out += c;
        else if (c == QLatin1Char('\\') && engine == TDbConnection::Engine::SqlServer && i + 1 < text.size()
                 && (text.at(i + 1) == QLatin1Char('\n')
                     || (text.at(i + 1) == QLatin1Char('\r') && i + 2 < text.size() && text.at(i + 2) == QLatin1Char('\n')))) {
            // A continuation of our own between the backslash and the break:
            // T-SQL removes it and keeps the typed backslash and break.
            out += QStringLiteral("\\\n");
        }
    }
    return out;
}

QString Build(const char16_t* tmpl, Slots values)
{
    return Build(g_engine, tmpl, values);
}

QString Build(TDbConnection::Engine engine, const char16_t* tmpl, Slots values)
{
    const QString source = QString::fromUtf16(tmpl);
    std::vector<bool> used(values.size(), false);
    QString out;
    out.reserve(source.size() + 64);
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote toggles twice and stays inside
            out += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype close = source.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0)
            return refuse(tmpl, "unclosed slot");
        QStringView name = QStringView(source).mid(i + 1, close - i - 1);
        Value::Kind kind = Value::Kind::Integer;
        if (name.endsWith(u":number")) {
            kind = Value::Kind::Number;
            name.chop(7);
        }
        if (inLiteral) {
            // A string slot is a whole literal: '{Name}'.
            if (kind != Value::Kind::Integer || source.at(i - 1) != QLatin1Char('\'') || close + 1 >= source.size()
                || source.at(close + 1) != QLatin1Char('\''))
                return refuse(tmpl, "slot inside a literal");
            kind = Value::Kind::String;
        }
        const Value* found = nullptr;
        std::size_t n = 0;
        for (const auto& slot : values) {
            if (name == QStringView(slot.first)) {
                found = &slot.second;
                used[n] = true;
            }
            ++n;
        }
        if (!found)
            return refuse(tmpl, "slot without a value");
        switch (kind) {
        case Value::Kind::String:
            if (found->kind() != Value::Kind::String)
                return refuse(tmpl, "string slot given a number");
            out += QuotedText(engine, found->Text());
            break;
        case Value::Kind::Integer:
            if (found->kind() != Value::Kind::Integer)
                return refuse(tmpl, "integer slot given another type");
            out += QString::number(found->Integer());
            break;
        case Value::Kind::Number:
            if (found->kind() == Value::Kind::Integer)
                out += QString::number(found->Integer());
            else if (found->kind() == Value::Kind::Number && std::isfinite(found->Number()))
                out += FormatNumber(found->Number());
            else
                return refuse(tmpl, "number slot given a string or no finite number");
            break;
        }
        // Values are inserted once; their own braces are never read as slots.
        i = close + 1;
    }
    for (bool u : used) {
        if (!u)
            return refuse(tmpl, "value without a slot");
    }
    return out;
}

} // namespace SqlText
