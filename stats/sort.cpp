#include "stats/sort.h"

#include <utility>

namespace {

// One partition step around a copy of the middle element; on return
// values[first..j] <= pivot <= values[i..last].
void partition(float* values, int first, int last, int& i, int& j) {
    const float pivot = values[(first + last) / 2];
    i = first;
    j = last;
    do {
        while (values[i] < pivot && i < last) ++i;
        while (pivot < values[j] && j > first) --j;
        if (i <= j) {
            std::swap(values[i], values[j]);
            ++i;
            --j;
        }
    } while (i <= j);
}

}  // namespace

// Recurses into the smaller part and loops on the larger, so the depth stays
// logarithmic whatever the input.
void sort_float_range(float* values, int first, int last) {
    while (first < last) {
        int i = 0;
        int j = 0;
        partition(values, first, last, i, j);
        if (j - first < last - i) {
            if (first < j) sort_float_range(values, first, j);
            first = i;
        } else {
            if (i < last) sort_float_range(values, i, last);
            last = j;
        }
    }
}

int compare_items_by_value(const void* a, const void* b) {
    const float x = static_cast<const RankItem*>(a)->value;
    const float y = static_cast<const RankItem*>(b)->value;
    if (x < y) return -1;
    if (x > y) return 1;
    return 0;
}

int compare_items_by_key(const void* a, const void* b) {
    return static_cast<const RankItem*>(a)->key - static_cast<const RankItem*>(b)->key;
}
