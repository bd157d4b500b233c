// The survival curves: after the life table, each group's Kaplan-Meier
// step curve, survival in percent against time.
#pragma once

#include "stats/life_table.h"

// Draws nothing, and asks nothing, unless the range of times is at least
// 1e-10 and finite; otherwise asks " Show graph " itself.  Only reads its
// argument.
void plot_survival_curves(const SurvivalCurves& curves);
