// Text helpers that the system relies on for exact behaviour whatever the
// host locale: number parsing, upper-casing of code-page bytes.
#pragma once

#include <string>

// Optional blanks, sign, digits, '.' and exponent; stops at the first byte
// that does not fit; 0 when there is no number.  Only finite decimal numbers
// are read ("inf", "nan" and hexadecimal give 0 or stop early).
double text_to_double(const char* text);
// How the number at the start of a text reads.
enum class DecimalRead { NoNumber, Number, BeyondDouble };
// The number that text_to_double reads after its blanks, taken in place at
// the very start of [begin, end) into *value: sign, digits, '.' and
// exponent, with a mantissa digit at least.  A number beyond the range of
// double is BeyondDouble, one too small for it a Number 0; *value is 0
// unless a number was read.  Bytes from end up to readable_end (at least
// end) may be looked at but are never part of the number: a caller whose
// buffer goes on lets the digits be read eight at a time.
DecimalRead read_decimal(const char* begin, const char* end, const char* readable_end, double* value);
// Optional blanks, sign and digits; 0 when there are none.
long text_to_long(const char* text);
// ASCII letters only.
char to_upper(char c);
char to_lower(char c);
// Unsigned byte order; <0, 0, >0.
int compare_text(const char* a, const char* b);

// Code page 865 <-> Unicode, for the terminal edge and file names.
unsigned int cp865_to_unicode(unsigned char c);
// 0 when the code point has no byte in code page 865.
int unicode_to_cp865(unsigned int code_point);
// Appends a code point (below U+10000) as UTF-8.
void append_utf8(std::string& out, unsigned int code_point);
