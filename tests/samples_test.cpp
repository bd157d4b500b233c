// Sample conditions: which rows an include and an exclude side select.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"

namespace {

// The quotes are part of the label. It is the label 'all' that makes a side match every filled
// cell, whatever its kind: an exclude side built with CELL_TEXT also removes a row whose cell
// holds 0.0.
ConditionSide all_side(char kind) {
    ConditionSide side{};
    side.kind = kind;
    std::strcpy(side.label, "'all'");
    return side;
}

// The operator indexes condition_operator_texts, so only a value with an entry in that table may
// be passed here.
ConditionSide number_side(ConditionOperator op, double value) {
    ConditionSide side{};
    side.kind = CELL_NUMBER;
    std::strcpy(side.label, condition_operator_texts[op]);
    side.op = op;
    side.value = value;
    return side;
}

ConditionSide text_side(const char* label) {
    ConditionSide side{};
    side.kind = CELL_TEXT;
    std::strcpy(side.label, label);
    return side;
}

class SampleEvaluation : public FreshWorksheet {
protected:
    void SetUp() override {
        FreshWorksheet::SetUp();
        // The helpers below work on the current sample, so what a test plants in another sample,
        // such as 5, must survive the evaluation.
        current_sample = 2;
    }
    // Clears slot i before handing it out, so both sides start unset. A test that changes one side
    // and keeps the other must hold on to the reference, because a second call for the same slot
    // drops what was set.
    SampleCondition& condition(int i, int column) {
        SampleCondition& c = sample_conditions[current_sample][i];
        c = SampleCondition{};
        c.column = static_cast<int16_t>(column);
        return c;
    }
    // Evaluates afresh on each call, then draws the first eight rows as one character each.
    // sample_size is worth reading only after this call, which brings it up to date.
    std::string members() {
        evaluate_sample();
        std::string rows;
        for (int r = 0; r < 8; ++r) rows += sample_members[current_sample][r] ? '*' : '.';
        return rows;
    }
};

TEST_F(SampleEvaluation, NoSideOrNoConditionSelectsNothing) {
    put_number(0, 0, 1.0f);
    EXPECT_EQ(members(), "........");
    condition(0, 0).kind = CELL_NUMBER;  // column chosen, no side yet
    EXPECT_EQ(members(), "........");
    EXPECT_EQ(sample_size[current_sample], 0);
}

TEST_F(SampleEvaluation, IncludeAllOnOneColumnExcludeAllOnAnother) {
    for (int r = 0; r < 5; ++r) put_number(r, 0, static_cast<float>(r));
    put_text(1, 1, "X");
    put_number(3, 1, 0.0f);
    // Including all of column 0 gives rows 0 to 4, since the empty cells below do not match.
    // Column 1 then takes away row 1 with its text and row 3 with its 0.0, which leaves rows 0, 2
    // and 4.
    condition(0, 0).include = all_side(CELL_NUMBER);
    condition(1, 1).exclude = all_side(CELL_TEXT);
    EXPECT_EQ(members(), "*.*.*...");
    EXPECT_EQ(sample_size[current_sample], 3);
}

TEST_F(SampleEvaluation, OperatorsCompareTheCellOnTheLeft) {
    const float values[] = {1.0f, 3.0f, 5.0f, 2.3f, 7.0f};
    for (int r = 0; r < 5; ++r) put_number(r, 0, values[r]);
    put_text(5, 0, "T");
    // Each picture follows from the cell standing left of the operator: below 3.0 picks 1.0 and
    // 2.3, rows 0 and 3. The cell is a float and the value a double, so 2.3 in row 3 is not equal
    // to 2.3 but below it.
    struct Case {
        ConditionOperator op;
        double value;
        const char* rows;
    } cases[] = {
        {OP_EQUAL, 3.0, ".*......"},
        {OP_BELOW, 3.0, "*..*...."},
        {OP_BELOW_OR_EQUAL, 3.0, "**.*...."},
        {OP_ABOVE, 3.0, "..*.*..."},
        {OP_ABOVE_OR_EQUAL, 3.0, ".**.*..."},
        {OP_NOT_EQUAL, 5.0, "**.**..."},  // never the text nor the empty cell
        {OP_EQUAL, 2.3, "........"},      // the float32 2.3 is 2.2999999523
        {OP_BELOW, 2.3, "*..*...."},
    };
    for (const Case& c : cases) {
        condition(0, 0).include = number_side(c.op, c.value);
        EXPECT_EQ(members(), c.rows) << condition_operator_texts[c.op] << c.value;
    }
    condition(0, 0).include = number_side(OP_EQUAL, 3.0);
    condition(0, 0).include.op = 7;  // outside 1..6: matches nothing
    EXPECT_EQ(members(), "........");
}

TEST_F(SampleEvaluation, IncludeAllWithExcludeOnTheSameColumn) {
    const float values[] = {3.0f, 4.0f, 3.0f, 0.5f};
    for (int r = 0; r < 4; ++r) put_number(r, 0, values[r]);
    SampleCondition& c = condition(0, 0);
    c.include = all_side(CELL_NUMBER);
    c.exclude = number_side(OP_EQUAL, 3.0);
    EXPECT_EQ(members(), ".*.*....");
    // Only the exclude side changes, so the include side set above still holds. Unlike 2.3, 0.5
    // has an exact float form, so equality finds row 3 and removes it.
    c.exclude = number_side(OP_EQUAL, 0.5);
    EXPECT_EQ(members(), "***.....");
}

TEST_F(SampleEvaluation, EachSideKeepsItsOwnKind) {
    put_text(0, 0, "A");
    put_number(1, 0, 2.0f);
    put_text(2, 0, "B");
    SampleCondition& c = condition(0, 0);
    c.include = text_side("A");
    c.exclude = number_side(OP_EQUAL, 2.0);
    // The condition's own kind contradicts the include side here. If it decided the match, the
    // text "A" would be looked for among numbers and row 0 would be lost.
    c.kind = CELL_NUMBER;  // chosen last: only the window's letter
    EXPECT_EQ(members(), "*.......");
    c.include = number_side(OP_ABOVE, 0.0);
    c.exclude = text_side("B");
    c.kind = CELL_TEXT;
    EXPECT_EQ(members(), ".*......");
}

TEST_F(SampleEvaluation, TextSidesMatchWholeTextsOnly) {
    put_text(0, 0, "AB");
    // The trailing space counts: "AB " is neither trimmed nor matched by its first two letters.
    put_text(1, 0, "AB ");
    put_text(2, 0, "'X");
    put_number(3, 0, 1.0f);
    condition(0, 0).include = text_side("AB");
    EXPECT_EQ(members(), "*.......");
    // A label from a file that starts with ' is a text like another; only
    // the 'all' label matches every cell.
    condition(0, 0).include = text_side("'X");
    EXPECT_EQ(members(), "..*.....");
    // The side's kind is CELL_TEXT, yet the number in row 3 is selected as well, because this
    // label overrides the kind.
    condition(0, 0).include = text_side("'all'");
    EXPECT_EQ(members(), "****....");
}

TEST_F(SampleEvaluation, TwoMatchingIncludesCountTheRowOnce) {
    put_number(0, 0, 1.0f);
    put_number(0, 1, 1.0f);
    put_number(1, 1, 1.0f);
    condition(0, 0).include = all_side(CELL_NUMBER);
    // Slots 0 and 8 are both read although those between them are unset. Row 0 matches through
    // both columns and row 1 through the second only, so the size is 2 and not 3.
    condition(8, 1).include = number_side(OP_EQUAL, 1.0);
    EXPECT_EQ(members(), "**......");
    EXPECT_EQ(sample_size[current_sample], 2);
    // members() draws any nonzero flag as '*', so the stored character itself is checked here.
    EXPECT_EQ(sample_members[current_sample][0], '*');
}

TEST_F(SampleEvaluation, OnlyTheCurrentSampleIsEvaluatedAndResetKeepsFlags) {
    put_number(0, 0, 1.0f);
    // Sample 5 gets a result by hand and no condition, so evaluating it too would bring its size
    // down to 0.
    sample_members[5][0] = '*';
    sample_size[5] = 1;
    condition(0, 0).include = all_side(CELL_NUMBER);
    EXPECT_EQ(members(), "*.......");
    EXPECT_EQ(sample_size[5], 1);
    reset_sample_conditions(current_sample);
    // A column of -1 marks the slot as unused. The reset touches the conditions alone; the old
    // result goes away with the next evaluation.
    EXPECT_EQ(sample_conditions[current_sample][0].column, -1);
    EXPECT_EQ(sample_size[current_sample], 1) << "flags stay until evaluated again";
    EXPECT_EQ(members(), "........");
    EXPECT_EQ(sample_size[current_sample], 0);
}

}  // namespace
