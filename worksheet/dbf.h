// dBASE III table files: one field per worksheet column, one record per row.
#pragma once

#include <cstdio>
#include <string>

// Loading stops when no more than this much memory is left.
constexpr unsigned long LOW_MEMORY_LIMIT = 12288;

// Status texts of the reader and the writer, shown by the File commands.
inline constexpr char DBF_FILE_LOADED[] = "File is loaded";
inline constexpr char DBF_TOO_MANY_ROWS[] = "Too many rows";
inline constexpr char DBF_TOO_MANY_COLUMNS[] = "Too many colums";
inline constexpr char DBF_OUT_OF_MEMORY[] = "Out of memory !";
inline constexpr char DBF_CANNOT_OPEN[] = "Cannot open file !";
inline constexpr char DBF_CANNOT_CLOSE_READ[] = "Cannot close file";
inline constexpr char DBF_FILE_SAVED[] = "FILE IS SAVED";
inline constexpr char DBF_CANNOT_CLOSE_WRITE[] = "Cannot close file !";

// Fills the freshly cleared worksheet from the file named by
// current_file_path.  A file refused for its size, or only partly loaded for
// lack of memory, leaves the default file name.
const char* read_dbf_file();

// Writes the worksheet up to its extent (update_extent has just run) to
// current_file_path, through a symbolic link to the file it names.  The new
// file is written and synced beside the old one and takes its place only
// when every byte is on disk; the old file becomes the ".BAK".  Any failure
// leaves the old file, the old ".BAK" and worksheet_modified as they were
// (see platform/safe_save.h); a directory under either name is refused.
const char* write_dbf_file();

// The day number of a date text YYYYMMDD (1 January 1900 is day 1); a
// shorter text reads its missing parts as 0.
void dbf_date_to_day_number(const char* text, double* result);

// The path with the extension of its file name (not of a directory)
// replaced by extension, or extension added when the name has none.
std::string path_with_extension(const char* path, const char* extension);

// How the reader opens its file; tests put in a stream that fails.  nullptr
// restores std::fopen.  (The writer's calls are those of platform/safe_save.h.)
using DbfStreamOpener = std::FILE* (*)(const char* path, const char* mode);
void set_dbf_stream_opener(DbfStreamOpener opener);

// Whether the reader takes the short ways for fields as most files have
// them (true, unless a test compares them with the general way it has
// for every field).
void set_dbf_short_ways(bool on);

// How the reader asks how much memory is left; tests put in one that runs
// low.  nullptr restores free_memory_left.
using DbfMemoryProbe = unsigned long (*)();
void set_dbf_memory_probe(DbfMemoryProbe probe);
