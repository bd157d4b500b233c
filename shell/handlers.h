// Every function the menu tree binds: item handlers, highlight hooks and hot
// keys.  Each takes no arguments and returns nothing.
#pragma once

// Program (start-up, help, exit)
void show_help();
void exit_program();
void show_exit_hint();
// File commands
void load_worksheet();
void save_worksheet();
void select_drive();
void new_worksheet();
// Printing
void print_sample_listing();
void print_window_hot_key();
// Editor
void edit_worksheet();
// Data commands
void delete_column();
void insert_column();
void swap_columns();
void delete_sample_rows();
void keep_sample_rows();
void sort_on_column();
void erase_missing_cells();
// Sample definition window (highlight hook of " Sample ")
void define_sample();
// Proportions and rates
#include "stats/cross_table_window.h"
#include "stats/binomial_distribution_window.h"
#include "stats/single_proportion_window.h"
#include "stats/unpaired_two_by_two_window.h"
#include "stats/paired_two_by_two_window.h"
#include "stats/rxk_table_window.h"
#include "stats/mantel_haenszel_window.h"
#include "stats/life_table_window.h"
// Quantitative variables
#include "stats/median_window.h"
#include "stats/correlation_window.h"
#include "stats/n_sample_window.h"
#include "stats/one_sample_window.h"
