// Line stops are rare in the bytes scanned (the rest of a long line is passed
// over in full), so the scan compares whole blocks against "at most 26", the
// codes of all three stops and of a few other controls, and looks at the
// bytes one by one only in a block where one of those stands.
#include "runtime/line_scan.h"

#include <cstdint>
#include <cstring>

#include "text/cp437.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr unsigned char kEndOfText = 26;

bool IsLineStop(unsigned char b) {
    return b == '\r' || b == '\n' || b == kEndOfText;
}

const unsigned char* FindLineStopOneByOne(const unsigned char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; i++)
        if (IsLineStop(bytes[i])) return bytes + i;
    return nullptr;
}

// With memchr, whose scans are fast everywhere: three of them, the later
// ones only up to the stop found so far.
const unsigned char* FindLineStopWithMemchr(const unsigned char* bytes, std::size_t n) {
    const void* stop = std::memchr(bytes, '\r', n);
    std::size_t before = stop ? std::size_t(static_cast<const unsigned char*>(stop) - bytes) : n;
    if (const void* lf = std::memchr(bytes, '\n', before)) {
        stop = lf;
        before = std::size_t(static_cast<const unsigned char*>(lf) - bytes);
    }
    if (const void* mark = std::memchr(bytes, kEndOfText, before)) stop = mark;
    return static_cast<const unsigned char*>(stop);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const unsigned char* FindLineStopAvx2(const unsigned char* bytes,
                                                                      std::size_t n) {
    const __m256i highest = _mm256_set1_epi8(char(kEndOfText));
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        // A byte is at most 26 where the smaller of it and 26 is itself.
        __m256i lowA = _mm256_cmpeq_epi8(_mm256_min_epu8(a, highest), a);
        __m256i lowB = _mm256_cmpeq_epi8(_mm256_min_epu8(b, highest), b);
        __m256i low = _mm256_or_si256(lowA, lowB);
        if (!_mm256_testz_si256(low, low)) {
            if (const unsigned char* stop = FindLineStopOneByOne(bytes + i, 64)) return stop;
        }
    }
    return FindLineStopOneByOne(bytes + i, n - i);
}

#endif

// Whether the 8 bytes at `bytes` are all ASCII.
bool EightAscii(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return (word & 0x8080808080808080ULL) == 0;
}

} // namespace

const unsigned char* FindLineStop(const unsigned char* bytes, std::size_t n) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return FindLineStopAvx2(bytes, n);
#endif
    return FindLineStopWithMemchr(bytes, n);
}

bool IsUtf8Text(const unsigned char* bytes, std::size_t n, bool mayGoOn) {
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && EightAscii(bytes + i)) {
            i += 8;
        } else if (bytes[i] < 0x80) {
            i++;
        } else {
            char32_t c;
            bool incomplete;
            int length = DecodeUtf8(bytes + i, n - i, c, incomplete);
            if (length == 0) return incomplete && mayGoOn;
            i += std::size_t(length);
        }
    }
    return true;
}
