// Samples: twelve named row selections, each defined by up to nine
// conditions on column values.
#pragma once

#include <cstdint>

#include "worksheet/worksheet.h"

constexpr int SAMPLE_COUNT = 12;
constexpr int SAMPLE_CONDITIONS = 9;

enum ConditionOperator : int16_t {
    OP_ALL = 0,
    OP_EQUAL = 1,
    OP_BELOW = 2,
    OP_BELOW_OR_EQUAL = 3,
    OP_ABOVE = 4,
    OP_ABOVE_OR_EQUAL = 5,
    OP_NOT_EQUAL = 6,
};

// "'all'", "= ", "< ", "<=", "> ", ">=", "<>", then null.
extern const char* const condition_operator_texts[8];

// The label of a side that matches every non-empty cell.  Only this label
// does: a cell text that begins with an apostrophe is a label like another.
constexpr char ALL_LABEL[] = "'all'";
bool is_all_label(const char* label);

// One side of a condition: what it matches is its own, so that choosing the
// other side never changes how this one compares.
struct ConditionSide {
    char kind;                       // 'N', 'T', or 0 when the side is not in use
    char label[CELL_TEXT_MAX + 1];   // "'all'", an operator text or a cell text
    int16_t op;                      // ConditionOperator, for kind 'N'
    double value;                    // for kind 'N'
};

struct SampleCondition {
    int16_t column;  // -1 when not in use
    char kind;       // the kind of the side chosen last ('N', 'T'), 0 when none
    ConditionSide include;
    ConditionSide exclude;
};

extern char* sample_names[SAMPLE_COUNT + 1];
extern char sample_name_buffers[SAMPLE_COUNT][12];
extern SampleCondition sample_conditions[SAMPLE_COUNT][SAMPLE_CONDITIONS];
extern unsigned char sample_members[SAMPLE_COUNT][MAX_ROWS];
extern int16_t sample_size[SAMPLE_COUNT];
extern int16_t current_sample;

void evaluate_sample();
void reset_sample_conditions(int16_t sample);
// Whether one side matches one non-empty cell.
bool side_matches(const ConditionSide& side, const Cell& cell);
// Clears the flags and size of one sample.
void clear_sample_members(int16_t sample);
