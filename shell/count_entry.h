// Two whole counts typed side by side on one row of a procedure's window,
// as the direct-input procedures on proportions read them.
#pragma once

#include <cstdint>

// The first count in a field of 7 at (row, column), the second at
// (row, column + 12); both fields show before the first is typed.  A text
// without a leading number, an empty field and Esc give 0; a negative count
// is taken as its absolute value.  The callers check the counts themselves.
void read_count_pair(int16_t row, int16_t column, int32_t& first, int32_t& second);
