// Printing: the sample listing on the first parallel port and the copy of
// the active window on Alt-P (their handlers are in shell/handlers.h).
#pragma once

#include <cstdint>

constexpr int PRINTER_READY_STATUS = 0x90;

// Nonzero when printing may go on: 0x90 when the printer is ready, 1 when
// the user pressed Enter in the warning box; 0 for any other key or when
// the box cannot be opened.
int16_t confirm_printer_ready();
// Formats into an 80-byte buffer and sends it byte by byte to LPT1; the
// status of each byte is ignored.
void printer_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
