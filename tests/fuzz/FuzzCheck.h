#pragma once
// What every fuzz target shares: a property check that stops at the first
// failure (libFuzzer then keeps the input, the replay test fails on it) and
// the ways the targets read their input.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

// The bytes as UTF-16 code units just as they come: lone surrogates and U+0000 included.
inline QString Utf16Of(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

// Takes one byte off the front of the input (0 when there is none).
inline uint8_t TakeByte(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
