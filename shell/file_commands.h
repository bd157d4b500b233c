// The file header at the top of the screen, redrawn by the File commands and
// after a window print.
#pragma once

void show_file_header();
