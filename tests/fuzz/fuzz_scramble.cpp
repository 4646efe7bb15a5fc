// Scrambling of the remembered login. Properties: a text the scrambling can
// carry comes back unchanged for every start value, written as upper-case hex
// pairs, one pair per GBK byte and one for the start; bytes 1..254 come back
// from the byte form; unscrambling any text never fails badly.

#include "FuzzCheck.h"
#include "Gbk.h"
#include "Scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int start = TakeByte(data, size);
    const bool telKey = TakeByte(data, size) & 1;
    const QString& key = telKey ? TelNoKey : PasswordKey;
    const QString text = Utf16Of(data, size);

    // Anything at all, as a stored value: no crash, and a text back or nothing.
    (void)UnscrambleText(text, key);
    (void)UnscrambleText(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)), key);

    if (CanScramble(text)) {
        const QString stored = ScrambleTextFrom(text, key, start);
        FUZZ_CHECK(stored.size() == 2 * (ToGbk(text).size() + 1));
        for (const QChar c : stored)
            FUZZ_CHECK((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        const auto back = UnscrambleText(stored, key);
        // An empty text is the start pair alone, which reads as nothing (the
        // same as an empty value: the login fields are never empty).
        FUZZ_CHECK(text.isEmpty() ? !back : back && *back == text);
    }

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (char& b : bytes)
        b = char(1 + static_cast<unsigned char>(b) % 254);
    const auto raw = UnscrambleBytes(ScrambleBytes(bytes, ToGbk(key), start), ToGbk(key));
    FUZZ_CHECK(bytes.isEmpty() ? !raw : raw && *raw == bytes);
    return 0;
}
