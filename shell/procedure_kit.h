// What every procedure handler shares: its result window, the pauses, the
// column and sample choices, the member values of a sample, blocks that
// free themselves, and the printing of a probability after "p <".
//
// A handler reads like its procedure: gather inputs through these prompts,
// call the pure computation, print its result record, offer the chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

// The two looks of a result window (both at screen rows 4..24, columns
// 1..78, single line, black border): grey for the procedures that read the
// worksheet, blue for those that read typed counts.
enum class WindowStyle { Worksheet, DirectInput };

// The window of one procedure run, closed on every path out of the handler.
class ResultWindow {
public:
    ResultWindow(const char* title, WindowStyle style);
    ~ResultWindow();
    ResultWindow(const ResultWindow&) = delete;
    ResultWindow& operator=(const ResultWindow&) = delete;

    // false when the window could not be opened: the handler returns at once.
    explicit operator bool() const { return handle_ != 0; }
    // The blinking '>' and one key (type-ahead discarded).
    void pause() const;
    // Pauses, then closes: how every result window ends.
    void finish();

private:
    int handle_ = 0;
};

// The pause of a paged listing: after every page_lines lines the '>' mark
// and a key, then the listing goes on below without clearing.
class PagedListing {
public:
    explicit PagedListing(int page_lines) : page_lines_(page_lines) {}
    // Call after each line written.
    void line_written();

private:
    int page_lines_;
    int written_ = 0;
};

// A numeric column chosen from the column list at (row, column), the warning
// shown for a column of mixed entries; a column without numbers is asked
// again.  Sets current_column.  -1 for Esc.
int16_t pick_numeric_column(int16_t row, int16_t column);
// A sample from the sample list at (row, column) that is not among chosen;
// -1 for Esc or for a sample chosen before (which ends a list of samples).
int16_t pick_new_sample(int16_t row, int16_t column, const std::vector<int16_t>& chosen);

// The numbers of sample's member rows in column, in row order (text and
// empty cells skipped).
std::vector<float> sample_column_values(int16_t sample, int16_t column);
// The member rows of sample whose cells in every one of columns hold
// numbers, in row order.
std::vector<int> complete_member_rows(int16_t sample, const std::vector<int16_t>& columns);
// The number in a cell known to hold one.
float cell_number(int row, int16_t column);

// A block from the far heap, freed when it goes out of scope.  Empty (false)
// when memory is short: the Parts skip what needed it.
template <typename T>
class FarArray {
public:
    explicit FarArray(std::size_t count)
        : data_(static_cast<T*>(alloc_zeroed(count == 0 ? 1 : count, sizeof(T)))), size_(count) {}
    ~FarArray() {
        if (data_ != nullptr) free_far_memory(data_);
    }
    FarArray(const FarArray&) = delete;
    FarArray& operator=(const FarArray&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_;
    std::size_t size_;
};

// The smallest number with `decimals` decimals that is not below p (as
// float32, so a p of 0.05f stays 0.05): printed with that many decimals it
// is a true upper bound.  Use for every probability written after "p <".
// A p of 0 (a tail beyond an approximation's cut) gives the smallest bound
// the format holds, never "p < 0".
double p_upper_bound(double p, int decimals);
// The same for a "%.Ng" format: the smallest number of `digits` significant
// digits that is not below p.  Also below the float32 range, where a tiny p
// is kept in double.
double p_upper_bound_significant(double p, int digits);
// value, or 0 where it prints as zero with `decimals` decimals: a signed
// figure ("%+6.3f") then shows "+0.000", never "-0.000".
double without_negative_zero(double value, int decimals);
// value as "%.*g" with `digits` significant digits, fewer until the text is
// at most width characters, so that a figure keeps its field and its
// magnitude (one digit at the least, even when that does not fit).  Zero is
// "0", never "-0".  Print it with "%*s" of that width where it is padded.
std::string fit_g(double value, int width, int digits = 6);
// The bell when p is below threshold (the usual threshold is 0.05).
void beep_if_below(double p, double threshold);

