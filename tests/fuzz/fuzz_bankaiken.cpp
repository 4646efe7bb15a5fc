// The Aiken text reader on any bytes. Properties: it never
// crashes, every problem has a message, and what it reads and the bank would
// take exports as Moodle XML and reads back as the same questions.

#include "BankFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const BankImport::ReadResult read = BankImport::ReadAiken(bytes, BankImport::ReadOptions{QStringLiteral("quiz.txt"), QString(), false});
    for (const BankImport::Problem& p : read.Problems)
        FUZZ_CHECK(!p.Text.isEmpty());
    CheckBankRoundTrip(read);
    return 0;
}
