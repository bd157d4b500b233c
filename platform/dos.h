// Operating-system services: drives and directories, commands, memory,
// the printer port, the critical-error hook and process end.
//
// The host file system is drive C: (drive number 2); the other letters do
// not exist.  Paths are absolute host paths with '/'.
#pragma once

#include <climits>
#include <cstddef>

// The longest path the host takes; buffers that hold one have a byte more.
constexpr int PATH_MAX_BYTES = PATH_MAX;
constexpr int HOST_DRIVE = 2;  // C:

// ---- drives and directories ------------------------------------------------
int get_current_drive();  // 0 = A:
// Makes drive current when it exists (only C: does: any other leaves the
// current drive as it was); returns the number of logical drives, 3 (A: to C:).
int set_current_drive(int drive);
// The current directory of drive (0 = current, 1 = A:, ...) without the
// leading '/', into buffer (PATH_MAX_BYTES bytes).  0 on success, -1 when the
// drive does not exist or the path does not fit.
int get_drive_directory(int drive, char* buffer);
// 0 or -1.  A leading "C:" is dropped; another drive letter fails.  A drive
// alone or an empty path changes nothing and succeeds.
int change_directory(const char* path);
// The working directory into buffer, or nullptr on failure (or when it does
// not fit in size bytes).
char* get_working_directory(char* buffer, int size);
// The working directory at start-up (empty when it could not be read).
extern char start_directory[PATH_MAX_BYTES + 1];

// Splits path into its parts; each output may be null and needs
// PATH_MAX_BYTES + 1 bytes.  Returns flags of the parts found: 1 wildcards,
// 2 extension, 4 name, 8 directory, 16 drive.  The drive is a typed "X:"; an
// absolute host path ("/...") also counts as naming the drive (flag 16, empty
// drive text).  The directory keeps its trailing '/', the extension its '.'.
// A path longer than PATH_MAX_BYTES gives 0 and empty parts.
constexpr int SPLIT_WILDCARDS = 1;
constexpr int SPLIT_EXTENSION = 2;
constexpr int SPLIT_NAME = 4;
constexpr int SPLIT_DIRECTORY = 8;
constexpr int SPLIT_DRIVE = 16;
int split_path(const char* path, char* drive, char* directory, char* name, char* extension);

bool directory_exists(const char* path);

// ---- commands --------------------------------------------------------------
// Runs a command line through the shell ("COMSPEC" when set, else /bin/sh),
// with the terminal in its normal mode meanwhile and the screen repainted
// afterwards.  Nonzero only when the command could not be started (shell
// missing, command not found, line longer than 123 characters).
int run_command(const char* command_line);

// ---- critical errors and Ctrl-Break ------------------------------------------
using CriticalErrorHandler = void (*)(int error_code, int device_word, int bp, int si);
void install_critical_error_handler(CriticalErrorHandler handler);
// Called by the handler; -1 makes the failing call report an error.
void return_from_critical_error(int code);
// Called by the layer where a file operation fails on a device (an I/O error,
// a drive that does not exist): runs the installed handler with error code 2
// (drive not ready) and the drive (0 = A:) as device word; a negative drive
// stands for a device that is not a disk (negative device word).
void report_device_error(int drive);
void set_break_checking(int on);
// The last setting (1 until changed), for the terminal backend's raw mode.
int break_checking();
// Prints a "$"-terminated text at the console cursor, without the "$".
void print_dollar_string(const char* text);

// ---- memory ----------------------------------------------------------------
void* alloc_zeroed(std::size_t count, std::size_t size);
void* alloc_far_memory(std::size_t size);
void free_far_memory(void* block);
// What the process can still use, capped at 9999999.
unsigned long free_memory_left();

// ---- date ------------------------------------------------------------------
void get_system_date(int* year, int* month, int* day);

// ---- printer port ------------------------------------------------------------
// command 2: status byte of the port (0x90 = ready); command 0: print one
// byte, returns the status.  port 0 = LPT1.
// Bytes printed are gathered into one job until end_printer_job.  Both go
// through the backend (see backend.h), so a test backend can capture them.
int printer_port_io(int command, int byte, int port);
// Hands the gathered job to the print spooler (`lp`).  Returns nullptr when
// it was spooled or there was nothing to print; otherwise the absolute path
// of the file in the start directory the job was written to instead (the
// user must be told), or "" when even that failed.
const char* end_printer_job();

// ---- process end -----------------------------------------------------------
// Restores the terminal, shows the cursor and ends with status, through the
// backend (a test backend may end the session instead of the process).
[[noreturn]] void terminate_process(int status);
