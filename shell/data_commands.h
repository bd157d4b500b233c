// Comparators of the Data sort, over int16 row indexes: they order the rows
// by their cells in current_column.
#pragma once

// Text cells by unsigned byte order; rows without a text cell there come
// after every text, equal among themselves.
int compare_rows_by_text(const void* a, const void* b);
// Numeric cells by value; rows without a number there come last, and a value
// that is not a number comes after every number.
int compare_rows_by_value(const void* a, const void* b);
