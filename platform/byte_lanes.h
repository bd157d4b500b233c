// Eight bytes classified at once: which are a given byte, which lie between
// two bounds, and the words made of them, byte i of the eight at bits 8i to
// 8i + 7.  SSE2 where the machine has it (every x86-64); the byte-at-a-time
// form says what each gives, and stands in elsewhere, where it is slower
// than the word arithmetic of byte_words.h (MACHINE_BYTE_LANES is false
// there, and the fast paths built on these lanes are not taken).  The
// bounds stay below 0x80, where SSE2's signed comparison of bytes orders
// them as unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plain_lanes {

// A lane of 0xFF marks a byte of a class.
using Lanes = std::array<unsigned char, 8>;

inline Lanes load(const unsigned char* p) {
    Lanes lanes;
    std::memcpy(lanes.data(), p, lanes.size());
    return lanes;
}

inline Lanes equal(const Lanes& bytes, unsigned char value) {
    Lanes mask{};
    for (size_t i = 0; i < bytes.size(); ++i) mask[i] = bytes[i] == value ? 0xFF : 0;
    return mask;
}

// above < byte < below.
inline Lanes between(const Lanes& bytes, unsigned char above, unsigned char below) {
    Lanes mask{};
    for (size_t i = 0; i < bytes.size(); ++i) mask[i] = bytes[i] > above && bytes[i] < below ? 0xFF : 0;
    return mask;
}

// Bit i for lane i of a mask.
inline std::uint64_t bits(const Lanes& mask) {
    std::uint64_t result = 0;
    for (size_t i = 0; i < mask.size(); ++i) result |= std::uint64_t{mask[i] != 0} << i;
    return result;
}

inline std::uint64_t word_of(const Lanes& bytes) {
    std::uint64_t word = 0;
    for (size_t i = 0; i < bytes.size(); ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
    return word;
}

// Each byte less '0' where the mask is set, 0 elsewhere.
inline std::uint64_t digit_values(const Lanes& bytes, const Lanes& digits) {
    Lanes values{};
    for (size_t i = 0; i < bytes.size(); ++i) values[i] = static_cast<unsigned char>((bytes[i] - '0') & digits[i]);
    return word_of(values);
}

// The bytes with 0x20 flipped where the mask is set: a-z made A-Z.
inline std::uint64_t flipped_case(const Lanes& bytes, const Lanes& letters) {
    Lanes flipped{};
    for (size_t i = 0; i < bytes.size(); ++i) flipped[i] = static_cast<unsigned char>(bytes[i] ^ (letters[i] & 0x20));
    return word_of(flipped);
}

}  // namespace plain_lanes

#if defined(__SSE2__)

namespace sse2_lanes {

// The eight bytes in the low half of a register.
using Lanes = __m128i;

inline Lanes load(const unsigned char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

inline Lanes equal(Lanes bytes, unsigned char value) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)));
}

inline Lanes between(Lanes bytes, unsigned char above, unsigned char below) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(above))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(below))));
}

inline std::uint64_t bits(Lanes mask) { return static_cast<std::uint64_t>(_mm_movemask_epi8(mask)) & 0xFF; }

inline std::uint64_t word_of(Lanes bytes) {
    std::uint64_t word;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&word), bytes);
    return word;
}

inline std::uint64_t digit_values(Lanes bytes, Lanes digits) {
    return word_of(_mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), digits));
}

inline std::uint64_t flipped_case(Lanes bytes, Lanes letters) {
    return word_of(_mm_xor_si128(bytes, _mm_and_si128(letters, _mm_set1_epi8(0x20))));
}

}  // namespace sse2_lanes

namespace byte_lanes = sse2_lanes;
constexpr bool MACHINE_BYTE_LANES = true;

#else

namespace byte_lanes = plain_lanes;
constexpr bool MACHINE_BYTE_LANES = false;

#endif
