// Number parsing, ASCII case and code page 865, independent of the host
// locale: the same worksheet text must give the same number everywhere.
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/byte_words.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_digits(const char* p, const char* end) {
    while (p != end && is_digit(*p)) ++p;
    return p;
}

// The power of ten of the first significant digit of a number that
// from_chars found out of range (so it has one): the mantissa is
// [mantissa, mantissa_end), an exponent may follow up to number_end.
long leading_power_of_ten(const char* mantissa, const char* mantissa_end, const char* number_end) {
    const char* point = std::find(mantissa, mantissa_end, '.');
    const char* first = mantissa;
    while (first != mantissa_end && (*first == '0' || *first == '.')) ++first;
    long power = first < point ? point - first - 1 : point - first;
    if (number_end == mantissa_end) return power;
    const char* p = mantissa_end + 1;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long exponent = 0;
    // Far beyond any double's exponent is far enough.
    for (; p != number_end; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000L);
    return negative ? power - exponent : power + exponent;
}

// The digits of a decimal number as it is scanned: their integer value
// (meaningful while there are at most 19 of them) and how many there are
// before and after the point.
struct ScannedDigits {
    std::uint64_t mantissa = 0;
    int count = 0;
    int after_point = 0;
};

constexpr std::uint64_t POWERS_OF_TEN[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The digits from p on, up to the first byte that is none and at most end,
// added to mantissa; bytes before readable_end may be looked at.
// Inlined: the mantissa then stays in a register between the two parts.
[[gnu::always_inline]] inline const char* scan_digits(const char* p, const char* end, const char* readable_end,
                                                      std::uint64_t& mantissa) {
    while (BYTE_WORDS && readable_end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t x = word - '0' * EVERY_BYTE;
        const int count = static_cast<int>(std::min<std::ptrdiff_t>(first_non_digit(x), end - p));
        if (count == 0) return p;
        mantissa = mantissa * POWERS_OF_TEN[count] + value_of_digits(x, count);
        p += count;
        if (count < 8) return p;
    }
    for (; p != end && is_digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether the digits alone give the number exactly: an integer of at most 15
// digits divided by an exact power of ten is one correctly rounded division,
// the same double as from_chars gives.
bool digits_give_exact_value(const ScannedDigits& digits, bool negative, double* value) {
    if (digits.count > 15 || digits.after_point > 22) return false;
    const double magnitude = static_cast<double>(digits.mantissa) / EXACT_POWERS_OF_TEN[digits.after_point];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// A number of at most seven digits, with or without a point, that ends
// within the eight bytes at p (before end, and with no exponent): read
// from one word, the point taken out so that the digits convert at once.
// False for any other text, which the general reading then takes.
bool read_short_decimal(const char* p, const char* end, bool negative, double* value) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t x = word - '0' * EVERY_BYTE;
    const std::ptrdiff_t room = end - p;
    const int integer_digits = first_non_digit(x);
    const bool point = integer_digits < room && p[integer_digits] == '.';
    int digits = static_cast<int>(std::min<std::ptrdiff_t>(integer_digits, room));
    std::uint64_t joined = x;
    if (point) {
        // The fraction moves down over the point; the freed top byte is no digit.
        const std::uint64_t integer_part = integer_digits == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * integer_digits);
        // (Joined before the '0's are taken off: the point would borrow from
        // the digit after it.)
        joined = ((word & integer_part) | ((word >> 8) & ~integer_part) | (std::uint64_t{0xFF} << 56)) -
                 '0' * EVERY_BYTE;
        digits = static_cast<int>(std::min<std::ptrdiff_t>(first_non_digit(joined), room - 1));
    }
    const std::ptrdiff_t length = digits + point;
    if (digits == 0 || digits > 7) return false;
    // The byte after the number must be in the word, or be the end.
    if (length < room && (length == 8 || p[length] == 'e' || p[length] == 'E')) return false;
    const double magnitude = static_cast<double>(value_of_digits(joined, digits)) /
                             EXACT_POWERS_OF_TEN[point ? digits - integer_digits : 0];
    *value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

DecimalRead read_decimal(const char* begin, const char* end, const char* readable_end, double* value) {
    *value = 0.0;
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (BYTE_WORDS && readable_end - p >= 8 && read_short_decimal(p, end, negative, value))
        return DecimalRead::Number;
    const char* mantissa = p;
    ScannedDigits digits;
    p = scan_digits(p, end, readable_end, digits.mantissa);
    digits.count = static_cast<int>(p - mantissa);
    if (p != end && *p == '.') {
        const char* fraction = p + 1;
        p = scan_digits(fraction, end, readable_end, digits.mantissa);
        digits.after_point = static_cast<int>(p - fraction);
        digits.count += digits.after_point;
    }
    if (digits.count == 0) return DecimalRead::NoNumber;
    const char* mantissa_end = p;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        const char* exponent_end = skip_digits(q, end);
        if (exponent_end != q) p = exponent_end;
    }
    if (p == mantissa_end && digits_give_exact_value(digits, negative, value)) return DecimalRead::Number;
    // from_chars takes no leading '+'; the rest of the form it reads as is.
    const char* first = *begin == '+' ? begin + 1 : begin;
    if (std::from_chars(first, p, *value, std::chars_format::general).ec == std::errc())
        return DecimalRead::Number;
    *value = 0.0;
    return leading_power_of_ten(mantissa, mantissa_end, p) > 0 ? DecimalRead::BeyondDouble : DecimalRead::Number;
}

// The longest prefix of the form [sign] digits [. digits] [e [sign] digits]
// with at least one mantissa digit is converted exactly, in place.  A value
// beyond the range of double reads as 0, like a text that holds no number.
double text_to_double(const char* text) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    double value = 0.0;
    const char* end = p + std::strlen(p);
    read_decimal(p, end, end, &value);
    return value;
}

// Out-of-range values are clamped, as the C library does.
long text_to_long(const char* text) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    unsigned long magnitude = 0;
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1UL
                                         : static_cast<unsigned long>(LONG_MAX);
    for (; is_digit(*p); ++p) {
        unsigned long digit = static_cast<unsigned long>(*p - '0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) return magnitude == 0 ? 0 : -static_cast<long>(magnitude - 1) - 1;
    return static_cast<long>(magnitude);
}

char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int compare_text(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

namespace {

// Glyphs of the control bytes, as the PC screen shows them.
constexpr std::array<unsigned short, 32> LOW_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr std::array<unsigned short, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr unsigned short HOUSE = 0x2302;  // byte 0x7F

using ReverseEntry = std::pair<unsigned int, unsigned char>;

// Code points of the non-ASCII glyphs (31 control glyphs, the house, 128
// high bytes), sorted for a binary search.
const std::array<ReverseEntry, 160>& reverse_table() {
    static const std::array<ReverseEntry, 160> table = [] {
        std::array<ReverseEntry, 160> entries{};
        std::size_t n = 0;
        for (int b = 1; b < 32; ++b) entries[n++] = {LOW_GLYPHS[b], static_cast<unsigned char>(b)};
        entries[n++] = {HOUSE, 0x7F};
        for (int b = 0; b < 128; ++b)
            entries[n++] = {HIGH_GLYPHS[b], static_cast<unsigned char>(0x80 + b)};
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    return table;
}

}  // namespace

unsigned int cp865_to_unicode(unsigned char c) {
    if (c < 0x20) return LOW_GLYPHS[c];
    if (c < 0x7F) return c;
    if (c == 0x7F) return HOUSE;
    return HIGH_GLYPHS[c - 0x80];
}

int unicode_to_cp865(unsigned int code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    const auto& table = reverse_table();
    auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{code_point, 0});
    if (it == table.end() || it->first != code_point) return 0;
    return it->second;
}

void append_utf8(std::string& out, unsigned int code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | code_point >> 6);
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code_point >> 12);
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}
