/*
 * Reads two counts through the text-field prompt, left field first, and turns each text into an
 * absolute value.
 */
#include "shell/count_entry.h"

#include <cstdlib>

#include "platform/kit.h"
#include "platform/text.h"
#include "shell/look.h"
#include "shell/prompts.h"

namespace {

constexpr int16_t FIELD_WIDTH = 7;
constexpr int16_t SECOND_FIELD_OFFSET = 12;

int32_t read_count(int16_t row, int16_t column) {
    char text[FIELD_WIDTH + 1];
    read_text_field(text, row, column, FIELD_WIDTH);
    // Seven characters hold at most "-999999": no overflow on the way.
    return static_cast<int32_t>(std::labs(text_to_long(text)));
}

}  // namespace

void read_count_pair(int16_t row, int16_t column, int32_t& first, int32_t& second) {
    const auto second_column = static_cast<int16_t>(column + SECOND_FIELD_OFFSET);
    // Painted before the first read, so it shows meanwhile. The bounds are inclusive: 0 to 7 makes
    // eight cells, one more than can be typed.
    fill_window_area(row, second_column, row, second_column + FIELD_WIDTH, ' ', FIELD_ATTR);
    first = read_count(row, column);
    second = read_count(row, second_column);
}
