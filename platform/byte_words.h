// Eight bytes read as one little-endian word and taken apart with plain
// arithmetic: the fast paths of number reading and text cleaning, where a
// branch per byte costs more than the bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

constexpr bool BYTE_WORDS = std::endian::native == std::endian::little;

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

inline std::uint64_t load_word(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first count bytes of x (count 0 to 8), the others cleared: a mask
// from a table, where a shift would need a branch for the whole word.
inline constexpr std::uint64_t FIRST_BYTES_MASKS[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~std::uint64_t{0}};
inline std::uint64_t first_bytes(std::uint64_t x, int count) { return x & FIRST_BYTES_MASKS[count]; }

// The high bit of each byte of word that is not a blank; exact for every
// byte (no borrow crosses from one byte to the next).
inline std::uint64_t non_blank_bytes(std::uint64_t word) {
    const std::uint64_t x = word ^ (' ' * EVERY_BYTE);
    return (((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS;
}

// In x, eight bytes each less '0' (first byte lowest), the place of the
// first that was no digit; 8 when all were.  A borrow or carry only moves to
// later bytes, so the first such byte is told right.
inline int first_non_digit(std::uint64_t x) {
    const std::uint64_t non_digit = (x | (x + 0x76 * EVERY_BYTE)) & HIGH_BITS;
    return non_digit == 0 ? 8 : std::countr_zero(non_digit) / 8;
}

// The value of eight digit values (0 to 9) in x, the first byte the
// highest digit: combined in pairs, fours and the eight.
inline std::uint64_t value_of_eight_digits(std::uint64_t x) {
    x = x * 10 + (x >> 8);
    constexpr std::uint64_t PAIRS = 0x000000FF000000FFULL;
    return (((x & PAIRS) * (100 + (1000000ULL << 32))) + (((x >> 16) & PAIRS) * (1 + (10000ULL << 32)))) >> 32;
}

// The value of the first count (1 to 8) digits in x, as first_non_digit has
// them: moved to the top so that zeros lead.
inline std::uint64_t value_of_digits(std::uint64_t x, int count) { return value_of_eight_digits(x << 8 * (8 - count)); }

// The number of a text that is exactly [-] digits [. digits], one to eight
// bytes with a digit at least, where eight bytes from begin may be looked
// at: an integer below 10^8 divided by an exact power of ten, one correctly
// rounded division, so the same double as any exact reading gives.  False
// for any other text.
inline constexpr double SMALL_POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
[[gnu::always_inline]] inline bool read_plain_decimal(const char* begin, const char* end, double* value) {
    int length = static_cast<int>(end - begin);
    if (!BYTE_WORDS || length < 1 || length > 8) return false;
    std::uint64_t word = load_word(begin);
    const bool negative = (word & 0xFF) == '-';
    if (negative) {
        word >>= 8;  // the freed top byte is no digit
        --length;
    }
    const int integer_digits = first_non_digit(word - '0' * EVERY_BYTE);
    int digits = length;
    if (integer_digits < length) {
        if (((word >> (8 * integer_digits)) & 0xFF) != '.') return false;
        // The fraction moves down over the point.
        const std::uint64_t integer_part = FIRST_BYTES_MASKS[integer_digits];
        word = (word & integer_part) | ((word >> 8) & ~integer_part);
        --digits;
    }
    const std::uint64_t x = word - '0' * EVERY_BYTE;
    if (digits == 0 || first_non_digit(x) < digits) return false;
    const int after_point = digits > integer_digits ? digits - integer_digits : 0;
    const double magnitude = static_cast<double>(value_of_digits(x, digits)) / SMALL_POWERS_OF_TEN[after_point];
    *value = negative ? -magnitude : magnitude;
    return true;
}
