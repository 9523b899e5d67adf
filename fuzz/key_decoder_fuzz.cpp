// Fuzz target of the key decoder, fed as the terminal device feeds it: bytes
// arrive one at a time and the bytes held are decoded after each; at a pause
// (the short wait for more ran out) and at the end of the stream a key that
// still needs bytes is asked for again with no more bytes to come.
//
// Every answer is a valid key (a Unicode character, not a surrogate, or
// kExtendedKey and a scan code 1-255) or a drop; every answer but kPartial uses 1 or more of the
// bytes held; kPartial never comes once no more bytes will come. Without
// pauses, the keys do not depend on how the bytes arrive: one at a time gives
// what the whole stream at once gives.
#include <cstdint>
#include <vector>

#include "console/device.h"
#include "fuzz/fuzz_support.h"
#include "terminal/key_decoder.h"

namespace {

// A drop of n bytes is written as -n among the keys.
using Decoded = std::vector<int>;

bool IsValidKey(int key) {
    if (key >= kExtendedKey) return key - kExtendedKey >= 1 && key - kExtendedKey <= 255;
    return key >= 1 && (key < 0xD800 || key > 0xDFFF);
}

// Takes the key or drop at the front of `held`; false when it needs more bytes.
bool TakeOne(std::vector<unsigned char>& held, bool noMoreBytes, Decoded& decoded) {
    DecodedKey key = DecodeKey(held.data(), held.size());
    if (key.outcome == KeyDecoding::kPartial) {
        FuzzExpect(key.length == 0, "a key that needs more bytes uses none");
        if (!noMoreBytes) return false;
        key = DecodeKey(held.data(), held.size(), true);
        FuzzExpect(key.outcome != KeyDecoding::kPartial,
                   "once no more bytes will come, the bytes held are decided");
    }
    FuzzExpect(key.length >= 1 && key.length <= held.size(),
               "a key or a drop uses 1 or more of the bytes held");
    if (key.outcome == KeyDecoding::kFound) {
        FuzzExpect(IsValidKey(key.key), "a key is a code 1-255 or an extended key 1-255");
        decoded.push_back(key.key);
    } else {
        decoded.push_back(-int(key.length));
    }
    held.erase(held.begin(), held.begin() + std::ptrdiff_t(key.length));
    return true;
}

void TakeAll(std::vector<unsigned char>& held, bool noMoreBytes, Decoded& decoded) {
    while (!held.empty() && TakeOne(held, noMoreBytes, decoded)) {
    }
}

// Decodes `stream` arriving byte by byte, with a pause after byte i when bit
// i of the `pauseBytes` bytes at `pauses`, repeated as needed, is set.
Decoded DecodeArriving(const std::uint8_t* stream, std::size_t n, const std::uint8_t* pauses,
                       std::size_t pauseBytes) {
    std::vector<unsigned char> held;
    Decoded decoded;
    for (std::size_t i = 0; i < n; i++) {
        held.push_back(stream[i]);
        TakeAll(held, false, decoded);
        bool pause = pauseBytes > 0 && (pauses[(i / 8) % pauseBytes] >> (i % 8)) & 1;
        if (pause) TakeAll(held, true, decoded);
    }
    TakeAll(held, true, decoded);
    return decoded;
}

Decoded DecodeAtOnce(const std::uint8_t* stream, std::size_t n) {
    std::vector<unsigned char> held(stream, stream + n);
    Decoded decoded;
    TakeAll(held, false, decoded);
    TakeAll(held, true, decoded);
    return decoded;
}

} // namespace

// The input: a count of pause bytes, those bytes (bit i: a pause after byte i
// of the stream), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    const std::uint8_t* pauses;
    std::size_t pauseBytes = TakeBytes(input, TakeByte(input) % 16, pauses);
    const std::uint8_t* stream = input.bytes;
    std::size_t n = input.size;

    Decoded whole = DecodeAtOnce(stream, n);
    FuzzExpect(DecodeArriving(stream, n, nullptr, 0) == whole,
               "bytes arriving one at a time give the keys of the whole stream");
    DecodeArriving(stream, n, pauses, pauseBytes);
    return 0;
}
