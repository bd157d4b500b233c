// Replacing a file so that no version is ever lost: the new contents are
// written and synced beside the file, the old file is kept as the backup by
// a hard link (or a copy where links cannot be made), the new file is
// renamed over the name and the directory is synced.  A failure at any step
// undoes the steps before it; a process killed at any point leaves the old
// or the new file under the name.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// The system calls a save makes.  Tests replace entries to make any of them
// fail; restore_file_system_calls puts the host's calls back.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* buffer, std::size_t size);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*close)(int fd);
};
FileSystemCalls& file_system_calls();
void restore_file_system_calls();

// The file a path finally names: symbolic links followed (also one whose
// target does not exist yet), so that a save writes through a link and the
// link stays.
std::string final_target(const std::string& path);

enum class ReplaceOutcome {
    replaced,
    refused,        // the name or the backup's is a directory (or no file), or its directory cannot be read
    not_created,    // the new file could not be created beside the old one
    not_finished,   // a later step failed; everything is as it was
};

// Puts size bytes of data under target (not a symbolic link: see
// final_target), with target's permission bits when it exists; the old
// target becomes backup (replacing it) only when the new file is in place.
ReplaceOutcome replace_file(const std::string& target, const std::string& backup, const void* data,
                            std::size_t size);
