// Samples: their names, conditions, member flags and sizes, and the
// evaluation of the current sample's conditions.
#include "worksheet/samples.h"

#include <cstring>

#include "platform/text.h"

// Indexed by ConditionOperator value, so the order here must follow the enum.
const char* const condition_operator_texts[8] = {ALL_LABEL, "= ", "< ", "<=", "> ", ">=", "<>", nullptr};

// Points into sample_name_buffers once bind_name_tables has run; the extra last entry is the null
// that ends the list.
char* sample_names[SAMPLE_COUNT + 1];
char sample_name_buffers[SAMPLE_COUNT][12];
SampleCondition sample_conditions[SAMPLE_COUNT][SAMPLE_CONDITIONS];
unsigned char sample_members[SAMPLE_COUNT][MAX_ROWS];
int16_t sample_size[SAMPLE_COUNT];
int16_t current_sample = 0;

constexpr unsigned char MEMBER_FLAG = '*';

static bool compare_values(int16_t op, double cell_value, double side_value) {
    switch (op) {
        case OP_EQUAL: return cell_value == side_value;
        case OP_BELOW: return cell_value < side_value;
        case OP_BELOW_OR_EQUAL: return cell_value <= side_value;
        case OP_ABOVE: return cell_value > side_value;
        case OP_ABOVE_OR_EQUAL: return cell_value >= side_value;
        case OP_NOT_EQUAL: return cell_value != side_value;
        // OP_ALL lands here too: "all" is recognised by its label in side_matches, not by its
        // operator.
        default: return false;
    }
}

bool is_all_label(const char* label) { return std::strcmp(label, ALL_LABEL) == 0; }

bool side_matches(const ConditionSide& side, const Cell& cell) {
    if (side.kind == 0) return false;
    // Tested before the kind, so an "all" side matches number and text cells alike.
    if (is_all_label(side.label)) return true;
    if (side.kind == CELL_TEXT) return cell.kind == CELL_TEXT && compare_text(cell.text, side.label) == 0;
    if (side.kind == CELL_NUMBER)
        return cell.kind == CELL_NUMBER && compare_values(side.op, static_cast<double>(cell.value), side.value);
    return false;
}

static bool condition_in_use(const SampleCondition& condition) {
    return condition.column >= 0 && condition.column < MAX_COLS;
}

// Sets (include) or clears (exclude) the flag of every row whose cell in the
// condition's column the side matches.
static void apply_side(const SampleCondition& condition, const ConditionSide& side,
                       unsigned char* flags, unsigned char flag) {
    // An unused condition has column -1, which must not reach cell_slot.
    if (!condition_in_use(condition) || side.kind == 0) return;
    for (int r = 0; r < MAX_ROWS; ++r) {
        const Cell* cell = cell_slot(r, condition.column);
        // Empty slots never match, even for "all". Rows that don't match keep their flag, so
        // several includes add up.
        if (cell != nullptr && side_matches(side, *cell)) flags[r] = flag;
    }
}

void evaluate_sample() {
    if (current_sample < 0 || current_sample >= SAMPLE_COUNT) return;
    unsigned char* flags = sample_members[current_sample];
    const SampleCondition* conditions = sample_conditions[current_sample];
    std::memset(flags, 0, MAX_ROWS);
    for (int i = 0; i < SAMPLE_CONDITIONS; ++i) apply_side(conditions[i], conditions[i].include, flags, MEMBER_FLAG);
    // Runs after every include, so an exclude wins whatever the order of the conditions. With
    // include "> 5" and exclude "= 7" on one column, cells 6, 7 and 8 leave two members.
    for (int i = 0; i < SAMPLE_CONDITIONS; ++i) apply_side(conditions[i], conditions[i].exclude, flags, 0);
    int16_t size = 0;
    // Counting the final flags counts a row once, however many conditions matched it.
    for (int r = 0; r < MAX_ROWS; ++r)
        if (flags[r] != 0) ++size;
    sample_size[current_sample] = size;
}

void reset_sample_conditions(int16_t sample) {
    // The sides keep their old contents; column -1 alone makes apply_side skip them.
    for (SampleCondition& condition : sample_conditions[sample]) condition.column = -1;
}

void clear_sample_members(int16_t sample) {
    // The conditions stay, so evaluate_sample can rebuild the flags.
    std::memset(sample_members[sample], 0, MAX_ROWS);
    sample_size[sample] = 0;
}
