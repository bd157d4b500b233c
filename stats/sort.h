// Sorting for the rank-based procedures: plain single-precision arrays,
// and the comparators over RankItem records handed to qsort.
#pragma once

#include <cstdint>

// One value being ranked.  key: the column index in the one-sample test,
// the item's position before ranking in the correlation.  value: in the
// correlation later replaced by its rank.
struct RankItem {
    int16_t key;
    float value;
};

// Sorts values[first..last] in place into ascending order.
void sort_float_range(float* values, int first, int last);

// -1, 0 or 1 as a's value is below, equal to or above b's; keys play no part.
int compare_items_by_value(const void* a, const void* b);
// a's key minus b's key: brings ranked items back into their earlier order.
int compare_items_by_key(const void* a, const void* b);
