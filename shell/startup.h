// Program start and the main menu loop.
#pragma once

#include <cstdint>

#include "platform/dos.h"

extern int16_t start_drive;
extern int16_t current_drive;

// Brings the system up, shows the start screen, then runs the menu until
// Exit; ends through terminate_process.
[[noreturn]] void brivane_main();
void critical_error_handler(int error_code, int device_word, int bp, int si);
