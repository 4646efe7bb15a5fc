#pragma once
// The property every reader of a teacher's file shares: whatever it reads and
// passes the bank's checks, exported as Moodle XML and read again, is the same
// questions (a tab in a stem with a picture comes back as a space).

#include "BankExport.h"
#include "BankFormats.h"
#include "DbQuery.h"
#include "FuzzCheck.h"

inline void CheckBankRoundTrip(const BankImport::ReadResult& read)
{
    using namespace BankImport;
    QList<Question> valid;
    for (const Question& q : read.Questions) {
        if (Validate(q).isEmpty())
            valid << q;
    }
    AssignTopics(&valid, QString(), QStringLiteral("topic"));
    QList<Question> kept;
    for (const Question& q : valid) {
        if (CheckQuestions({q}).isEmpty())
            kept << q;
    }
    const QByteArray xml = MoodleXmlOf(kept);
    const ReadResult again = ReadMoodleXml(xml, ReadOptions{QStringLiteral("export.xml"), QString(), false});
    FUZZ_CHECK(!again.HasErrors());
    FUZZ_CHECK(again.Questions.size() == kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Question& a = kept.at(i);
        const Question& b = again.Questions.at(i);
        FUZZ_CHECK(a.Type == b.Type);
        FUZZ_CHECK((a.Image.IsEmpty() ? a.Stem : QString(a.Stem).replace(QLatin1Char('\t'), QLatin1Char(' '))) == b.Stem);
        FUZZ_CHECK(a.Options == b.Options);
        FUZZ_CHECK(a.Answer == b.Answer);
        FUZZ_CHECK(a.Explanation == b.Explanation);
        FUZZ_CHECK(a.Topic == b.Topic);
        FUZZ_CHECK(FormatNumber(a.Score > 0 ? a.Score : DefaultScore(a.Type)) == FormatNumber(b.Score));
        FUZZ_CHECK(a.Image.Data == b.Image.Data);
        FUZZ_CHECK(Validate(b).isEmpty());
    }
}
