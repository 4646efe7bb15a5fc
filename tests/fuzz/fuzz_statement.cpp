// The statement builder with any string values, on both engines. Property: a
// filled statement never lets a value leave its slot. Read with the engine's
// own literal rules, the statement has the template's code outside literals
// (each slot filled with a plain value gives the same code), every string slot
// is one literal whose text is the stored form of the value (U+0000 dropped,
// lone surrogates U+FFFD), and the statement holds no unrepresentable unit.

#include "FuzzCheck.h"
#include "SafeText.h"
#include "SqlText.h"

#include <vector>

namespace {

struct Tokens
{
    QString code;              // everything outside literals, each literal as '?'
    std::vector<QString> texts; // each literal's text as the engine stores it
    bool closed = true;
};

// '…' with '' for a quote; on SQL Server a backslash before LF or CRLF goes
// with the break (line continuation).
Tokens tokens(const QString& sql, DbEngine engine)
{
    Tokens t;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql.at(i) != QLatin1Char('\'')) {
            t.code += sql.at(i++);
            continue;
        }
        QString text;
        ++i;
        bool closed = false;
        while (i < sql.size()) {
            const QChar c = sql.at(i);
            if (c == QLatin1Char('\'')) {
                if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\'')) {
                    text += c;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (engine == DbEngine::SqlServer && c == QLatin1Char('\\')) {
                if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\n')) {
                    i += 2;
                    continue;
                }
                if (i + 2 < sql.size() && sql.at(i + 1) == QLatin1Char('\r') && sql.at(i + 2) == QLatin1Char('\n')) {
                    i += 3;
                    continue;
                }
            }
            text += c;
            ++i;
        }
        t.closed = t.closed && closed;
        t.code += QStringLiteral("'?'");
        t.texts.push_back(text);
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SqlText;
    const auto engine = TakeByte(data, size) & 1 ? DbEngine::SqlServer : DbEngine::Embedded;
    const QString all = Utf16Of(data, size);
    const qsizetype half = all.size() / 2;
    const QString a = all.left(half);
    const QString b = all.mid(half);
    const QString plain = QStringLiteral("v");

    struct Case
    {
        QString built, reference;
        std::vector<QString> values;
    };
    const Case cases[] = {
        {Build(engine, UserByTelPwd, {{u"TelNo", a}, {u"Pwd", b}}), Build(engine, UserByTelPwd, {{u"TelNo", plain}, {u"Pwd", plain}}), {a, b}},
        {Build(engine, InsertUser, {{u"TelNo", a}, {u"Pwd", b}}), Build(engine, InsertUser, {{u"TelNo", plain}, {u"Pwd", plain}}), {a, b, a}},
        {Build(engine, UpdatePassword, {{u"NewPwd", b}, {u"TelNo", a}}), Build(engine, UpdatePassword, {{u"NewPwd", plain}, {u"TelNo", plain}}), {b, a}},
        {Build(engine, UserLogin, {{u"UserID", 7}, {u"LoginToken", all}}), Build(engine, UserLogin, {{u"UserID", 7}, {u"LoginToken", plain}}), {all}},
        {Build(engine, UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", all}, {u"AnswerID", 3}}),
         Build(engine, UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", plain}, {u"AnswerID", 3}}), {all}},
        {Build(engine, CorrectInsert, {{u"QuestionID", 1}, {u"Title", a}, {u"Info", b}, {u"UserID", 2}}),
         Build(engine, CorrectInsert, {{u"QuestionID", 1}, {u"Title", plain}, {u"Info", plain}, {u"UserID", 2}}), {a, b}},
    };
    for (const Case& c : cases) {
        FUZZ_CHECK(!c.built.isEmpty());
        FUZZ_CHECK(IsRepresentableText(c.built));
        const Tokens got = tokens(c.built, engine);
        const Tokens want = tokens(c.reference, engine);
        FUZZ_CHECK(got.closed);
        FUZZ_CHECK(got.code == want.code);
        FUZZ_CHECK(got.texts.size() == c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            FUZZ_CHECK(got.texts[i] == RepresentableText(c.values[i]));
    }
    // The embedded engine binds the values: they reach it as given, in slot order.
    const Statement typed = Build(InsertUser, {{u"TelNo", a}, {u"Pwd", b}});
    FUZZ_CHECK(typed.IsValid() && typed.Values().size() == 3);
    FUZZ_CHECK(typed.Values()[0].Text() == a && typed.Values()[1].Text() == b && typed.Values()[2].Text() == a);
    FUZZ_CHECK(typed.Placeholders().count(QLatin1Char('?')) == 3);
    return 0;
}
