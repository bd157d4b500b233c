// dBASE III reader and writer.
#include "worksheet/dbf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_lanes.h"
#include "platform/byte_words.h"
#include "platform/dos.h"
#include "platform/safe_save.h"
#include "platform/text.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int HEADER_SIZE = 32;
constexpr int DESCRIPTOR_SIZE = 32;
constexpr unsigned char DESCRIPTOR_END = 0x0D;
constexpr unsigned char FILE_END = 0x1A;
constexpr int STREAM_BUFFER_SIZE = 8192;
constexpr int DBF_DATE_LENGTH = 8;  // YYYYMMDD

unsigned read_u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

std::uint32_t read_u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// ---- reading ------------------------------------------------------------------

struct Field {
    char type;
    int begin;  // within the record, after the deletion byte
    int end;
};

// What the cleaning makes of each byte: ASCII letters upper-cased, the three
// small letters of code page 865 their capitals, those capitals kept, every
// other byte outside printable ASCII a blank.
constexpr std::array<unsigned char, 256> CLEANED_BYTE = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 'a' && c <= 'z') table[c] = static_cast<unsigned char>(c - 'a' + 'A');
        else if (c == 0x86) table[c] = 0x8F;
        else if (c == 0x91) table[c] = 0x92;
        else if (c == 0x9B) table[c] = 0x9D;
        else if ((c < 0x20 || c > 0x7E) && c != 0x8F && c != 0x92 && c != 0x9D) table[c] = ' ';
        else table[c] = static_cast<unsigned char>(c);
    }
    return table;
}();

// The first byte that does not clean to a blank; the blanks that lead most
// number fields are passed eight at a time where the buffer allows.
[[gnu::always_inline]] inline const unsigned char* skip_cleaned_blanks(const unsigned char* p,
                                                                       const unsigned char* end,
                                                                       const unsigned char* readable_end) {
    if (p != end && CLEANED_BYTE[*p] != ' ') return p;
    while (BYTE_WORDS && p < end && readable_end - p >= 8) {
        const std::uint64_t not_blank = non_blank_bytes(load_word(p));
        if (not_blank != 0) {
            p += std::countr_zero(not_blank) / 8;
            break;
        }
        p += 8;
    }
    if (p > end) p = end;
    while (p != end && CLEANED_BYTE[*p] == ' ') ++p;
    return p;
}

// The first `keep` characters of the cleaned field into out (keep + 1
// bytes): bytes cleaned, runs of blanks reduced to one, one leading blank
// dropped.  Only the bytes that give those characters are looked at; a run
// of blanks is passed at once.  Returns the length of the text.
int clean_field_text(const unsigned char* bytes, const unsigned char* end, const unsigned char* readable_end,
                     char* out, int keep) {
    std::memset(out, 0, static_cast<std::size_t>(keep) + 1);
    int n = 0;
    bool after_blank = true;  // so that a leading blank folds away too
    while (bytes != end && n < keep) {
        const unsigned char c = CLEANED_BYTE[*bytes];
        if (c != ' ') {
            out[n++] = static_cast<char>(c);
            after_blank = false;
            ++bytes;
            continue;
        }
        if (!after_blank) out[n++] = ' ';
        after_blank = true;
        bytes = skip_cleaned_blanks(bytes + 1, end, readable_end);
    }
    return n;
}

// The first six characters of text (the first byte the first) and the NUL
// into a cell's text, stored from the register in parts: a copy of seven
// bytes would go through memory and stall the next load.
void store_cell_text(std::uint64_t text, char* out) {
    static_assert(CELL_TEXT_MAX == 6);
    const auto first_four = static_cast<std::uint32_t>(text);
    const auto next_two = static_cast<std::uint16_t>(text >> 32);
    std::memcpy(out, &first_four, sizeof first_four);
    std::memcpy(out + 4, &next_two, sizeof next_two);
    out[6] = '\0';
}

// A text field as most files have it, padded: within eight bytes from
// `first`, printable ASCII without a blank, then only blanks.  Its cleaned
// text then comes from one word (letters upper-cased, the blanks one blank)
// into the cell's zero-filled text; false for any other field.
// (Inlined: the short way of whole records takes it in its loop.)
[[gnu::always_inline]] inline bool clean_padded_text(const unsigned char* first, const unsigned char* end,
                                                     const unsigned char* readable_end, char* out) {
    const int length = static_cast<int>(end - first);
    if (!BYTE_WORDS || length > 8 || readable_end - first < 8) return false;
    const std::uint64_t word = load_word(first);
    const std::uint64_t low = word & ~HIGH_BITS;
    // The high bit of each byte whose low seven bits are at least n.
    const auto at_least = [low](unsigned n) { return (low + (0x80 - n) * EVERY_BYTE) & HIGH_BITS; };
    const std::uint64_t not_graphic = first_bytes(word | ~at_least(0x21) | at_least(0x7F), length) & HIGH_BITS;
    const int printable = not_graphic == 0 ? length : std::countr_zero(not_graphic) / 8;
    if ((non_blank_bytes(word) & FIRST_BYTES_MASKS[length] & ~FIRST_BYTES_MASKS[printable]) != 0) return false;
    // (Bytes from `printable` on are dropped, so their high bits need no care.)
    const std::uint64_t lower_case = at_least('a') & ~at_least('z' + 1);
    std::uint64_t text = first_bytes(word ^ (lower_case >> 2), printable);
    if (printable < length) text |= std::uint64_t{' '} << (8 * printable);
    store_cell_text(text, out);
    return true;
}

// At most CELL_TEXT_MAX characters of text into a cell's zero-filled text.
void set_cell_text(char* cell_text, const char* text) {
    std::memset(cell_text, 0, CELL_TEXT_MAX + 1);
    std::size_t length = std::strlen(text);
    std::memcpy(cell_text, text, length < CELL_TEXT_MAX ? length : CELL_TEXT_MAX);
}

// What one field gives: nothing (the slot stays empty), a number, or a text
// that is cleaned into the cell from its first byte that is no blank.
struct FieldValue {
    enum Kind { Empty, Number, Text };
    Kind kind = Empty;
    float number = 0.0f;
    const unsigned char* text = nullptr;
};

FieldValue text_value(const unsigned char* bytes, const unsigned char* end, const unsigned char* readable_end) {
    const unsigned char* first = skip_cleaned_blanks(bytes, end, readable_end);
    if (first == end) return {};
    return {FieldValue::Text, 0.0f, first};
}

// Whether a field that holds no decimal number holds infinity or "not a
// number" as other programs write them (a sign, "inf", "infinity" or "nan"
// in any case, then blanks); those load as their text.
bool names_non_finite(const unsigned char* p, const unsigned char* end) {
    if (p != end && (*p == '+' || *p == '-')) ++p;
    char word[9] = {};
    int length = 0;
    for (; p != end && length < 8 && CLEANED_BYTE[*p] >= 'A' && CLEANED_BYTE[*p] <= 'Z'; ++p)
        word[length++] = static_cast<char>(CLEANED_BYTE[*p]);
    if (skip_cleaned_blanks(p, end, end) != end) return false;
    return std::strcmp(word, "INF") == 0 || std::strcmp(word, "INFINITY") == 0 || std::strcmp(word, "NAN") == 0;
}

// A number field, read in place up to the first byte that is not part of
// the number.  No number leaves the slot empty; a number no float32 holds
// (3e200, 1e400, inf) keeps its text.
FieldValue number_value(const unsigned char* bytes, const unsigned char* end, const unsigned char* readable_end) {
    const unsigned char* first = skip_cleaned_blanks(bytes, end, readable_end);
    double value = 0.0;
    if (readable_end - first >= 8 &&
        read_plain_decimal(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(end), &value))
        return {FieldValue::Number, static_cast<float>(value), nullptr};
    const DecimalRead read = read_decimal(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(end),
                                          reinterpret_cast<const char*>(readable_end), &value);
    const float stored = static_cast<float>(value);
    if (read == DecimalRead::Number && std::isfinite(stored)) return {FieldValue::Number, stored, nullptr};
    if (read == DecimalRead::NoNumber && !names_non_finite(first, end)) return {};
    return {FieldValue::Text, 0.0f, first};
}

// A date field: the day number of its first eight cleaned characters.
FieldValue date_value(const unsigned char* bytes, const unsigned char* end, const unsigned char* readable_end) {
    char text[DBF_DATE_LENGTH + 1];
    if (clean_field_text(bytes, end, readable_end, text, DBF_DATE_LENGTH) == 0) return {};
    double day = 0.0;
    dbf_date_to_day_number(text, &day);
    return {FieldValue::Number, static_cast<float>(day), nullptr};
}

// The record buffer goes on past the end of every field to readable_end.
FieldValue field_value(char type, const unsigned char* bytes, const unsigned char* end,
                       const unsigned char* readable_end) {
    switch (type) {
        case 'C':
        case 'L':
            return text_value(bytes, end, readable_end);
        case 'N':
            return number_value(bytes, end, readable_end);
        case 'D':
            return date_value(bytes, end, readable_end);
        default:
            return {};
    }
}

// Written straight into the cell: a text looks only at the bytes it needs.
void fill_cell(Cell* cell, const FieldValue& value, const unsigned char* field_end,
               const unsigned char* readable_end) {
    if (value.kind == FieldValue::Number) {
        cell->kind = CELL_NUMBER;
        cell->value = value.number;
        return;
    }
    cell->kind = CELL_TEXT;
    if (!clean_padded_text(value.text, field_end, readable_end, cell->text))
        clean_field_text(value.text, field_end, readable_end, cell->text, CELL_TEXT_MAX);
}

// Reads the field descriptors that lie within the header, up to MAX_COLS and
// the 0x0D end mark.  Names go to the column name buffers.
std::vector<Field> read_descriptors(std::FILE* stream, unsigned header_length) {
    std::vector<Field> fields;
    unsigned in_header = (header_length - HEADER_SIZE) / DESCRIPTOR_SIZE;
    int offset = 1;
    for (unsigned i = 0; i < in_header && i < static_cast<unsigned>(MAX_COLS); ++i) {
        unsigned char descriptor[DESCRIPTOR_SIZE];
        if (std::fread(descriptor, 1, sizeof descriptor, stream) != sizeof descriptor) break;
        if (descriptor[0] == DESCRIPTOR_END) break;
        char* name = column_names[i];
        std::memset(name, 0, COLUMN_NAME_MAX + 1);
        std::memcpy(name, descriptor, COLUMN_NAME_MAX);
        char type = static_cast<char>(descriptor[11]);
        if (type == 'N' || type == 'D')
            for (char* p = name; *p != '\0'; ++p) *p = to_lower(*p);
        int length = descriptor[16];
        fields.push_back(Field{type, offset, offset + length});
        offset += length;
    }
    return fields;
}

// What one cell takes from the heap, record and bookkeeping.
constexpr unsigned long CELL_MEMORY_COST = 32;

DbfMemoryProbe memory_probe = nullptr;

// Tells when memory is low without asking the system for every cell: after
// each look it counts down the cells that surely still fit above the limit.
struct MemoryWatch {
    unsigned long cells_before_next_look = 0;
    bool low() {
        if (cells_before_next_look == 0) {
            unsigned long left = memory_probe != nullptr ? memory_probe() : free_memory_left();
            if (left <= LOW_MEMORY_LIMIT + CELL_MEMORY_COST) return true;
            cells_before_next_look = (left - LOW_MEMORY_LIMIT) / CELL_MEMORY_COST;
        }
        --cells_before_next_look;
        return false;
    }
};

// Records are read many at a time, whole ones, with one read: at least a
// block of RECORD_BLOCK_BYTES.  Eight bytes after the block may be looked at
// by number reading, and eight before it: the last word of a short field
// at the start of a record.
constexpr std::size_t RECORD_BLOCK_BYTES = 32768;
constexpr std::size_t READ_AHEAD = 8;
constexpr std::size_t READ_BEHIND = 8;

std::size_t records_per_block(unsigned record_length) {
    return record_length >= RECORD_BLOCK_BYTES ? 1 : RECORD_BLOCK_BYTES / (record_length + (record_length == 0));
}

std::size_t record_buffer_size(unsigned record_length) {
    return records_per_block(record_length) * record_length + READ_AHEAD;
}

// ---- whole records, the common case, without a call per cell ----------------

// The first byte from p on that is no blank (0x20), looked at eight at a
// time; end or beyond when there is none before end.  p is before end, so
// the eight bytes at it are in the record buffer, and so on.
const unsigned char* first_non_space(const unsigned char* p, const unsigned char* end) {
    for (;;) {
        const std::uint64_t not_blank = non_blank_bytes(load_word(p));
        if (not_blank != 0) return p + std::countr_zero(not_blank) / 8;
        p += 8;
        if (p >= end) return p;
    }
}

// What a short way makes of a field: a cell, surely none, or no decision
// (the general reading then takes the field from its start).
enum class Quick { Cell, NoCell, Undecided };

constexpr std::uint64_t BLANKS = ' ' * EVERY_BYTE;

// Where a number field of at most sixteen bytes lies around its last eight
// bytes: the bits of the bytes of that word before the field (a shorter
// field), the bytes of the field before that word (a longer one).
struct NumberShape {
    std::uint64_t outside_bits;
    std::uint64_t outside_bytes;
    std::uint64_t head_bytes;
};

// A number field as files mostly have it: blanks, then [-]digits[.digits]
// of at most eight bytes up to the end of the field, so all in its last
// eight bytes; the bytes of the word before the field count as blanks.
// The bytes are sorted into blanks, digits, points and signs at once, and
// the digits convert at once, the point taken out, into the integer and
// power of ten that read_plain_decimal finds (which the general reading
// would take after the same blanks): the same double.
// (Inlined, as all the short ways and the callables that take them: in
// the loop of a column each is a few dozen instructions, of which a call
// would be a good part.)
[[gnu::always_inline]] inline Quick read_short_number(const unsigned char* begin, const unsigned char* end,
                                                      const NumberShape& shape, Cell* cell) {
    if ((load_word(begin) & shape.head_bytes) != (BLANKS & shape.head_bytes)) return Quick::Undecided;
    const byte_lanes::Lanes bytes = byte_lanes::load(end - 8);
    const std::uint64_t blank = byte_lanes::bits(byte_lanes::equal(bytes, ' ')) | shape.outside_bits;
    if (blank == 0xFF) return Quick::NoCell;
    const byte_lanes::Lanes is_digit = byte_lanes::between(bytes, '0' - 1, '9' + 1);
    const std::uint64_t inside = ~shape.outside_bits;
    const std::uint64_t digit = byte_lanes::bits(is_digit) & inside;
    const std::uint64_t point = byte_lanes::bits(byte_lanes::equal(bytes, '.')) & inside;
    const std::uint64_t minus = byte_lanes::bits(byte_lanes::equal(bytes, '-')) & inside;
    // Blanks first, the sign only right after them, one point at most, a
    // digit at least, and nothing else.
    const std::uint64_t after_blanks = blank + 1;
    const std::uint64_t misplaced = (blank & after_blanks) | (minus & ~after_blanks) | (point & (point - 1)) |
                                    ((blank | digit | point | minus) ^ 0xFF);
    if (misplaced != 0 || digit == 0) return Quick::Undecided;
    std::uint64_t digits = byte_lanes::digit_values(bytes, is_digit) & ~shape.outside_bytes;
    // The integer part moves up over the point (none: nothing moves).
    const std::uint64_t integer_part = FIRST_BYTES_MASKS[std::countr_zero(point) & 7];
    digits = (digits & ~integer_part) | ((digits & integer_part) << 8);
    const int after_point = std::countl_zero(static_cast<std::uint8_t>(point)) & 7;
    const double magnitude = static_cast<double>(value_of_eight_digits(digits)) / SMALL_POWERS_OF_TEN[after_point];
    cell->kind = CELL_NUMBER;
    cell->value = static_cast<float>(minus != 0 ? -magnitude : magnitude);
    return Quick::Cell;
}

// A text field of at most eight bytes as most files have it: printable
// ASCII without a blank from its first byte, then only blanks.  Its cleaned
// text is the same as clean_padded_text gives, which the general reading
// takes for it, as the first byte cleans to no blank.
[[gnu::always_inline]] inline Quick read_short_text(const unsigned char* begin, std::uint64_t field_bits,
                                                    Cell* cell) {
    const byte_lanes::Lanes bytes = byte_lanes::load(begin);
    const std::uint64_t graphic = byte_lanes::bits(byte_lanes::between(bytes, ' ', 0x7F));
    const std::uint64_t blank = byte_lanes::bits(byte_lanes::equal(bytes, ' '));
    const int printable = std::countr_zero((~graphic & field_bits) | (field_bits + 1));
    if (printable == 0 || (field_bits & ~blank) >> printable != 0) return Quick::Undecided;
    const byte_lanes::Lanes lower_case = byte_lanes::between(bytes, 'a' - 1, 'z' + 1);
    std::uint64_t text = byte_lanes::flipped_case(bytes, lower_case) & FIRST_BYTES_MASKS[printable];
    if ((field_bits >> printable) != 0) text |= std::uint64_t{' '} << (8 * printable);
    store_cell_text(text, cell->text);
    cell->kind = CELL_TEXT;
    return Quick::Cell;
}

// A text field padded as most files have it: the cleaned text of the
// bytes from the first that is no blank (0x20); that byte cleans to no
// blank when clean_padded_text takes the field, so the general reading
// would find the same first byte and take the same short way.
[[gnu::always_inline]] inline Quick read_padded_text(const unsigned char* begin, const unsigned char* end,
                                                     const unsigned char* readable_end, Cell* cell) {
    const unsigned char* first = first_non_space(begin, end);
    if (first >= end) return Quick::NoCell;
    if (!clean_padded_text(first, end, readable_end, cell->text)) return Quick::Undecided;
    cell->kind = CELL_TEXT;
    return Quick::Cell;
}

// A field of a whole record that can give a cell, with its column and the
// short way it may take.
struct ColumnField {
    enum Way { ShortNumber, ShortText, Text, General };
    Field field;
    int column;
    Way way;
    NumberShape number_shape;
    std::uint64_t field_bits;  // of a short text
};

// A field the general way, from its start.
Quick read_field_generally(char type, const unsigned char* bytes, const unsigned char* end,
                           const unsigned char* readable_end, Cell* cell) {
    const FieldValue value = field_value(type, bytes, end, readable_end);
    if (value.kind == FieldValue::Empty) return Quick::NoCell;
    fill_cell(cell, value, end, readable_end);
    return Quick::Cell;
}

constexpr int SHORT_NUMBER_MAX = 16;

bool short_ways = true;

ColumnField column_field(const Field& field, int column) {
    const int width = field.end - field.begin;
    ColumnField kept{field, column, ColumnField::General, {}, 0};
    if (!short_ways || !BYTE_WORDS || !MACHINE_BYTE_LANES) return kept;
    if (field.type == 'C' || field.type == 'L') {
        kept.way = width <= 8 ? ColumnField::ShortText : ColumnField::Text;
        kept.field_bits = (1U << std::min(width, 8)) - 1;
    }
    if (field.type == 'N' && width <= SHORT_NUMBER_MAX) {
        kept.way = ColumnField::ShortNumber;
        const int outside = std::max(8 - width, 0);
        kept.number_shape.outside_bits = (1U << outside) - 1;
        kept.number_shape.outside_bytes = FIRST_BYTES_MASKS[outside];
        kept.number_shape.head_bytes = FIRST_BYTES_MASKS[std::max(width - 8, 0)];
    }
    return kept;
}

std::vector<ColumnField> fields_of_whole_records(const std::vector<Field>& fields, unsigned record_length) {
    std::vector<ColumnField> kept;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        const int end = std::min(field.end, static_cast<int>(record_length));
        const bool gives_cells = field.type == 'C' || field.type == 'L' || field.type == 'N' || field.type == 'D';
        if (gives_cells && end > field.begin)
            kept.push_back(column_field(Field{field.type, field.begin, end}, static_cast<int>(i)));
    }
    return kept;
}

// Whole records one after the other in the block, the first as row.
struct RecordRun {
    const unsigned char* first;
    std::size_t record_length;
    int row;
    int count;
    const unsigned char* readable_end;
};

// Calls use with the column's short way: a callable that makes a Quick of
// a field's bytes and end and a cell to fill.  The way's parameters are
// copied in, as the bytes written into cells might alias them.
template <typename Use>
auto with_short_way(const ColumnField& column, const unsigned char* readable_end, Use use) {
    switch (column.way) {
        case ColumnField::ShortNumber:
            return use([shape = column.number_shape](const unsigned char* bytes, const unsigned char* end,
                                                     Cell* cell) __attribute__((always_inline)) {
                return read_short_number(bytes, end, shape, cell);
            });
        case ColumnField::ShortText:
            return use([field_bits = column.field_bits, readable_end](const unsigned char* bytes,
                                                                      const unsigned char* end,
                                                                      Cell* cell) __attribute__((always_inline)) {
                // A text with leading blanks goes the way of longer texts.
                if (*bytes != ' ') return read_short_text(bytes, field_bits, cell);
                return read_padded_text(bytes, end, readable_end, cell);
            });
        case ColumnField::Text:
            return use([readable_end](const unsigned char* bytes, const unsigned char* end,
                                      Cell* cell) __attribute__((always_inline)) {
                return read_padded_text(bytes, end, readable_end, cell);
            });
        case ColumnField::General:
            break;
    }
    return use([](const unsigned char*, const unsigned char*, Cell*) { return Quick::Undecided; });
}

// One field of a whole record into cell, by the short way or else the
// general one: a cell or none.
template <typename ShortWay>
[[gnu::always_inline]] inline Quick read_field_by(ShortWay short_way, const Field& field, const unsigned char* record,
                    const unsigned char* readable_end, Cell* cell) {
    const unsigned char* bytes = record + field.begin;
    const unsigned char* end = record + field.end;
    const Quick quick = short_way(bytes, end, cell);
    if (quick != Quick::Undecided) return quick;
    return read_field_generally(field.type, bytes, end, readable_end, cell);
}

// The cells of one column down the run, taken in order from next; returns
// the next fresh record, and widens last_row to the last row given a cell.
// What the loop needs is copied in, as with_short_way tells why.
template <typename ShortWay>
Cell* load_column_by(ShortWay short_way, const Field field, int column, const RecordRun run, Cell* next,
                     int& last_row) {
    const unsigned char* record = run.first;
    Cell** slot = &cell_slot(run.row, column);
    int last = -1;
    for (int r = 0; r < run.count; ++r, record += run.record_length, slot += MAX_COLS) {
        if (read_field_by(short_way, field, record, run.readable_end, next) != Quick::Cell) continue;
        *slot = next++;
        last = r;
    }
    if (last >= 0) last_row = std::max(last_row, run.row + last);
    return next;
}

Cell* load_column(const ColumnField& column, const RecordRun& run, Cell* next, int& last_row) {
    return with_short_way(column, run.readable_end, [&](auto short_way) {
        return load_column_by(short_way, column.field, column.column, run, next, last_row);
    });
}

// Loads a run of whole records column by column, taking the cells from the
// fresh records; false, with nothing done, unless there is room for a cell
// from every field of every record both in memory (so the watch would not
// look during the run) and among the fresh records.  Which records hold the
// cells makes no difference to the worksheet.
bool load_whole_records(const RecordRun& run, const std::vector<ColumnField>& fields, MemoryWatch& memory) {
    const std::size_t most = fields.size() * static_cast<std::size_t>(run.count);
    if (memory.cells_before_next_look < most) return false;
    const FreshCells fresh = fresh_cells();
    if (static_cast<std::size_t>(fresh.end - fresh.next) < most) return false;
    Cell* next = fresh.next;
    int last_row = -1;
    int last_column = -1;
    for (const ColumnField& column : fields) {
        Cell* const before = next;
        next = load_column(column, run, next, last_row);
        if (next != before) last_column = column.column;
    }
    const int taken = static_cast<int>(next - fresh.next);
    memory.cells_before_next_look -= static_cast<unsigned long>(taken);
    if (taken > 0) take_fresh_cells(taken, last_row, last_column);
    return true;
}

// Loads one whole record as row, a cell at a time as memory allows; returns
// nullptr, or the status when memory ran low.  Each field is read first
// and its cell made only then, as the general reading does.
const char* load_record_alone(const unsigned char* record, int row, const std::vector<ColumnField>& fields,
                              const unsigned char* readable_end, MemoryWatch& memory) {
    for (const ColumnField& column : fields) {
        Cell read;
        const Quick quick = with_short_way(column, readable_end, [&](auto short_way) {
            return read_field_by(short_way, column.field, record, readable_end, &read);
        });
        if (quick != Quick::Cell) continue;
        if (memory.low()) return DBF_OUT_OF_MEMORY;
        Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column.column));
        if (cell == nullptr) return DBF_OUT_OF_MEMORY;
        *cell = read;
    }
    return nullptr;
}

// Loads the last record of a file that ends within it, the first `got`
// bytes of it, as row; returns nullptr, or the status when memory ran low.
const char* load_cut_record(const unsigned char* record, int got, int row, const std::vector<Field>& fields,
                            const unsigned char* readable_end, MemoryWatch& memory) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        const int end = std::min(field.end, got);
        if (end <= field.begin) continue;
        const FieldValue value = field_value(field.type, record + field.begin, record + end, readable_end);
        if (value.kind == FieldValue::Empty) continue;
        if (memory.low()) return DBF_OUT_OF_MEMORY;
        Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(i));
        if (cell == nullptr) return DBF_OUT_OF_MEMORY;
        fill_cell(cell, value, record + end, readable_end);
    }
    return nullptr;
}

// Loads the records; returns nullptr, or the status when memory ran low.
const char* read_records(std::FILE* stream, unsigned header_length, unsigned record_length,
                         std::uint32_t record_count, const std::vector<Field>& fields,
                         unsigned char* block) {
    MemoryWatch memory;
    const unsigned char* readable_end = block + record_buffer_size(record_length);
    const std::size_t per_block = records_per_block(record_length);
    const std::uint32_t rows = std::min(record_count, static_cast<std::uint32_t>(MAX_ROWS));
    if (std::fseek(stream, static_cast<long>(header_length), SEEK_SET) != 0) return nullptr;
    std::size_t block_got = 0;
    const std::vector<ColumnField> whole_record_fields = fields_of_whole_records(fields, record_length);
    for (std::uint32_t j = 0; j < rows; ++j) {
        const std::size_t start = j % per_block * record_length;
        if (start == 0) block_got = std::fread(block, 1, std::min<std::size_t>(per_block, rows - j) * record_length, stream);
        // A file that ends early ends the records; its last may be cut short.
        if (block_got <= start) break;
        const unsigned char* record = block + start;
        // The whole records left in the block at once, where there is room;
        // else this one alone.
        const RecordRun run{record, record_length, static_cast<int>(j),
                            static_cast<int>((block_got - start) / record_length), readable_end};
        if (run.count > 0 && load_whole_records(run, whole_record_fields, memory)) {
            j += static_cast<std::uint32_t>(run.count) - 1;
            continue;
        }
        const char* status =
            run.count > 0 ? load_record_alone(record, run.row, whole_record_fields, readable_end, memory)
                          : load_cut_record(record, static_cast<int>(block_got - start), run.row, fields, readable_end,
                                            memory);
        if (status != nullptr) return status;
    }
    return nullptr;
}

// ---- writing ------------------------------------------------------------------

struct FieldPlan {
    char type;
    int width;
    int decimals;
};

constexpr int NUMBER_WIDTH = 10;
constexpr int NUMBER_DECIMALS = 3;
constexpr int MAX_DECIMALS = 60;  // beyond what the smallest float32 needs
constexpr FieldPlan STANDARD_NUMBER{'N', NUMBER_WIDTH, NUMBER_DECIMALS};

constexpr int FIXED_TEXT_MAX = 127;  // a float32 with MAX_DECIMALS takes at most 101

// The fixed-point text of a value, exactly as "%.*f" gives it, into text
// (at least FIXED_TEXT_MAX + 1 bytes); returns its length.
int format_fixed(float value, int decimals, char* text) {
    std::to_chars_result result =
        std::to_chars(text, text + FIXED_TEXT_MAX, value, std::chars_format::fixed, decimals);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - text);
}

// What a number field of the plan holds for a value: its fixed-point text,
// of which a longer one keeps its first width characters.
std::string number_field_text(float value, const FieldPlan& plan) {
    char text[FIXED_TEXT_MAX + 1];
    int length = format_fixed(value, plan.decimals, text);
    return std::string(text, static_cast<std::size_t>(length < plan.width ? length : plan.width));
}

// Whether the field gives the value back as the same float32 when it is
// read, as the reader reads it.
bool reloads(float value, const FieldPlan& plan) {
    return static_cast<float>(text_to_double(number_field_text(value, plan).c_str())) == value;
}

// The fewest decimals whose fixed-point text reads back as the value.  More
// decimals read back as well: the nearer text can only come closer.
int decimals_to_reload(float value) {
    for (int d = 0; d < MAX_DECIMALS; ++d)
        if (reloads(value, FieldPlan{'N', FIXED_TEXT_MAX, d})) return d;
    return MAX_DECIMALS;
}

// A number column is N, 10, 3 when every value comes back from that;
// otherwise it takes the narrowest field with the fewest decimals that gives
// every value back.  A value that is no finite number has no digits to keep.
FieldPlan plan_number_field(int column) {
    std::vector<float> values;
    for (int r = 0; r <= max_row_used; ++r)
        if (const Cell* cell = cell_slot(r, column)) values.push_back(cell->value);
    bool standard = true;
    for (float value : values) standard = standard && (!std::isfinite(value) || reloads(value, STANDARD_NUMBER));
    if (standard) return STANDARD_NUMBER;
    FieldPlan plan{'N', 1, 0};
    for (float value : values)
        if (std::isfinite(value)) plan.decimals = std::max(plan.decimals, decimals_to_reload(value));
    char text[FIXED_TEXT_MAX + 1];
    for (float value : values) plan.width = std::max(plan.width, format_fixed(value, plan.decimals, text));
    return plan;
}

// The "%g" form of a number, with fewer digits until it fits in a text cell,
// so that it keeps its magnitude.
void number_to_cell_text(float value, char* text) {
    for (int precision = 6; precision >= 1; --precision) {
        char form[32];
        std::snprintf(form, sizeof form, "%.*g", precision, static_cast<double>(value));
        if (std::strlen(form) <= static_cast<std::size_t>(CELL_TEXT_MAX) || precision == 1) {
            set_cell_text(text, form);
            return;
        }
    }
}

// A text column: its numbers become texts in the worksheet itself.
FieldPlan plan_text_field(int column) {
    FieldPlan plan{'C', 1, 0};
    for (int r = 0; r <= max_row_used; ++r) {
        Cell* cell = cell_slot(r, column);
        if (cell == nullptr) continue;
        if (cell->kind == CELL_NUMBER) {
            float value = cell->value;
            cell->kind = CELL_TEXT;
            number_to_cell_text(value, cell->text);
        }
        int width = static_cast<int>(std::strlen(cell->text));
        if (width > plan.width) plan.width = width;
    }
    return plan;
}

std::vector<FieldPlan> plan_fields() {
    std::vector<FieldPlan> plans;
    for (int c = 0; c <= max_col_used; ++c)
        plans.push_back(classify_column(static_cast<int16_t>(c)) > 0 ? plan_number_field(c) : plan_text_field(c));
    return plans;
}

void put_u16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// The header byte that tells other readers the code page of names and texts:
// 0x66 is code page 865, "Nordic MS-DOS".
constexpr int LANGUAGE_DRIVER_OFFSET = 29;
constexpr unsigned char LANGUAGE_DRIVER_CP865 = 0x66;

void put_header(std::vector<unsigned char>& out, const std::vector<FieldPlan>& plans) {
    int year = 0, month = 0, day = 0;
    get_system_date(&year, &month, &day);
    unsigned record_length = 1;
    for (const FieldPlan& plan : plans) record_length += static_cast<unsigned>(plan.width);
    out.push_back(3);
    out.push_back(static_cast<unsigned char>((year - 1900) & 0xFF));
    out.push_back(static_cast<unsigned char>(month));
    out.push_back(static_cast<unsigned char>(day));
    put_u32(out, static_cast<std::uint32_t>(max_row_used) + 1);
    put_u16(out, static_cast<unsigned>(HEADER_SIZE * (plans.size() + 1) + 1));
    put_u16(out, record_length);
    out.insert(out.end(), 20, 0);
    out[LANGUAGE_DRIVER_OFFSET] = LANGUAGE_DRIVER_CP865;
    for (std::size_t c = 0; c < plans.size(); ++c) {
        unsigned char descriptor[DESCRIPTOR_SIZE] = {};
        std::strncpy(reinterpret_cast<char*>(descriptor), column_names[c], COLUMN_NAME_MAX);
        descriptor[11] = static_cast<unsigned char>(plans[c].type);
        descriptor[16] = static_cast<unsigned char>(plans[c].width);
        descriptor[17] = static_cast<unsigned char>(plans[c].decimals);
        out.insert(out.end(), descriptor, descriptor + DESCRIPTOR_SIZE);
    }
    out.push_back(DESCRIPTOR_END);
}

void put_field(std::vector<unsigned char>& out, const FieldPlan& plan, const Cell* cell) {
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(plan.width), ' ');
    unsigned char* field = out.data() + start;
    if (cell == nullptr) return;
    if (cell->kind != CELL_NUMBER) {
        std::size_t length = std::strlen(cell->text);
        std::memcpy(field, cell->text, length < static_cast<std::size_t>(plan.width) ? length : plan.width);
        return;
    }
    std::string text = number_field_text(cell->value, plan);
    std::memcpy(field + (static_cast<std::size_t>(plan.width) - text.size()), text.data(), text.size());  // right-aligned
}

std::vector<unsigned char> file_image(const std::vector<FieldPlan>& plans) {
    std::vector<unsigned char> out;
    put_header(out, plans);
    for (int r = 0; r <= max_row_used; ++r) {
        out.push_back(' ');
        for (std::size_t c = 0; c < plans.size(); ++c) put_field(out, plans[c], cell_slot(r, static_cast<int>(c)));
    }
    out.push_back(FILE_END);
    return out;
}

DbfStreamOpener stream_opener = nullptr;

std::FILE* open_stream(const char* path, const char* mode) {
    return stream_opener != nullptr ? stream_opener(path, mode) : std::fopen(path, mode);
}

}  // namespace

std::string path_with_extension(const char* path, const char* extension) {
    std::string name(path);
    std::size_t slash = name.rfind('/');
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + extension;
}

void set_dbf_stream_opener(DbfStreamOpener opener) { stream_opener = opener; }

void set_dbf_memory_probe(DbfMemoryProbe probe) { memory_probe = probe; }

void set_dbf_short_ways(bool on) { short_ways = on; }

void dbf_date_to_day_number(const char* text, double* result) {
    char date[9] = {};
    std::strncpy(date, text, 8);
    auto day = static_cast<int16_t>(text_to_long(date + 6));
    date[6] = '\0';
    auto month = static_cast<int16_t>(text_to_long(date + 4));
    date[4] = '\0';
    auto year = static_cast<int16_t>(text_to_long(date));
    if (month <= 2) {
        year = static_cast<int16_t>(year - 1);
        month = static_cast<int16_t>(month + 12);
    }
    *result = std::floor(365.25 * year) + std::floor(30.6001 * (month + 1)) + day - 694037.0;
}

const char* read_dbf_file() {
    std::FILE* stream = open_stream(current_file_path, "rb");
    if (stream == nullptr) return DBF_CANNOT_OPEN;
    static char stream_buffer[STREAM_BUFFER_SIZE];
    std::setvbuf(stream, stream_buffer, _IOFBF, sizeof stream_buffer);
    notify_busy(true);
    unsigned char header[HEADER_SIZE];
    const char* status = nullptr;
    unsigned char* buffer = nullptr;
    if (std::fread(header, 1, sizeof header, stream) != sizeof header) {
        status = DBF_CANNOT_OPEN;
    } else {
        std::uint32_t record_count = read_u32(header + 4);
        unsigned header_length = read_u16(header + 8);
        unsigned record_length = read_u16(header + 10);
        // Zeroed, and with room around the records, where numbers are read ahead and behind.
        buffer = static_cast<unsigned char*>(std::calloc(READ_BEHIND + record_buffer_size(record_length), 1));
        if (buffer == nullptr)
            status = DBF_OUT_OF_MEMORY;
        else if (record_count > static_cast<std::uint32_t>(MAX_ROWS))
            status = DBF_TOO_MANY_ROWS;
        else if (static_cast<std::uint16_t>(header_length - HEADER_SIZE) / DESCRIPTOR_SIZE > MAX_COLS)
            status = DBF_TOO_MANY_COLUMNS;
        else
            status = read_records(stream, header_length, record_length, record_count,
                                  read_descriptors(stream, header_length), buffer + READ_BEHIND);
    }
    notify_busy(false);
    std::free(buffer);
    // A file refused or loaded only in part keeps no name, whatever the close
    // reports: a save must not put part of it in place of the whole.
    if (status == DBF_OUT_OF_MEMORY) worksheet_modified = 0;
    if (status != nullptr) set_default_file_name();
    if (std::fclose(stream) != 0) return DBF_CANNOT_CLOSE_READ;
    return status != nullptr ? status : DBF_FILE_LOADED;
}

const char* write_dbf_file() {
    std::vector<FieldPlan> plans = plan_fields();
    std::vector<unsigned char> image = file_image(plans);
    const std::string target = final_target(current_file_path);
    notify_busy(true);
    ReplaceOutcome outcome =
        replace_file(target, path_with_extension(target.c_str(), ".BAK"), image.data(), image.size());
    notify_busy(false);
    switch (outcome) {
        case ReplaceOutcome::replaced:
            worksheet_modified = 0;
            return DBF_FILE_SAVED;
        case ReplaceOutcome::refused:
        case ReplaceOutcome::not_created:
            return DBF_CANNOT_OPEN;
        case ReplaceOutcome::not_finished:
            break;
    }
    return DBF_CANNOT_CLOSE_WRITE;
}
