// A file replaced step by step, each step checked and undone on failure.
#include "platform/safe_save.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int host_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr FileSystemCalls HOST_CALLS{host_open, ::read, ::write, ::fsync, ::fchmod,
                                     ::link,    ::rename, ::unlink, ::close};

FileSystemCalls calls = HOST_CALLS;

constexpr int LINK_HOPS_MAX = 40;  // as the host's own limit on links in a path
constexpr int NAME_TRIES_MAX = 1000;
constexpr std::size_t COPY_BLOCK = 65536;
constexpr mode_t PERMISSION_BITS = 07777;

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// A hidden name in directory for a file of our own, a new one each call.
std::string name_beside(const std::string& directory) {
    static unsigned serial = 0;
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, ".brivane-%ld-%u.tmp", static_cast<long>(getpid()), ++serial);
    return joined(directory, leaf);
}

// A new file of our own in directory, under a name no other file has; -1
// when none can be created.
int create_beside(const std::string& directory, mode_t mode, std::string* name) {
    for (int tries = 0; tries < NAME_TRIES_MAX; ++tries) {
        *name = name_beside(directory);
        const int fd = calls.open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name->clear();
    return -1;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = calls.write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives a file of our own the permission bits of mode.  A file system that
// keeps no permission bits (vfat) refuses to set them: nothing to keep there.
bool set_permissions(int fd, mode_t mode) {
    return calls.fchmod(fd, mode & PERMISSION_BITS) == 0 || errno == EPERM || errno == EOPNOTSUPP;
}

// Writes, syncs and closes fd; true only when every step succeeded.
bool finish_file(int fd, const void* data, std::size_t size) {
    const bool written = write_all(fd, static_cast<const char*>(data), size) && calls.fsync(fd) == 0;
    return calls.close(fd) == 0 && written;
}

bool copy_contents(int from, int to) {
    char block[COPY_BLOCK];
    for (;;) {
        const ssize_t got = calls.read(from, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!write_all(to, block, static_cast<std::size_t>(got))) return false;
    }
}

// A synced copy of the regular file source, with its permission bits.
bool copy_file(const std::string& source, mode_t mode, const std::string& directory, std::string* copy) {
    const int from = calls.open(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (from < 0) return false;
    const int to = create_beside(directory, S_IRUSR | S_IWUSR, copy);
    bool copied = to >= 0;
    if (copied) {
        copied = set_permissions(to, mode) && copy_contents(from, to) && calls.fsync(to) == 0;
        copied = calls.close(to) == 0 && copied;
        if (!copied) {
            calls.unlink(copy->c_str());
            copy->clear();
        }
    }
    return calls.close(from) == 0 && copied;
}

// The errors of a file system that makes no hard links (or not of this file).
bool links_not_made_here(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS;
}

// A second name for the file existing (its contents kept whatever happens to
// its own name): a hard link, or a copy where links cannot be made.
bool keep_under_new_name(const std::string& existing, const struct stat& info, const std::string& directory,
                         std::string* kept) {
    for (int tries = 0; tries < NAME_TRIES_MAX; ++tries) {
        *kept = name_beside(directory);
        if (calls.link(existing.c_str(), kept->c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        kept->clear();
        if (!links_not_made_here(errno) || !S_ISREG(info.st_mode)) return false;
        return copy_file(existing, info.st_mode, directory, kept);
    }
    kept->clear();
    return false;
}

// A directory opened for reading may not sync on some file systems: there
// is nothing to make durable there.
bool sync_directory(const std::string& directory) {
    const int fd = calls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool synced = calls.fsync(fd) == 0 || errno == EINVAL;
    return calls.close(fd) == 0 && synced;
}

// What is at a name: false when nothing is (or it cannot be looked at, in
// which case error tells).
bool look_at(const std::string& path, struct stat* info, bool* error) {
    *error = false;
    if (lstat(path.c_str(), info) == 0) return true;
    *error = errno != ENOENT;
    return false;
}

// The names of one replacement and the steps taken so far, so that a
// failure undoes exactly those.
class Replacement {
public:
    Replacement(const std::string& target, const std::string& backup)
        : target_(target), backup_(backup), directory_(directory_of(target)) {}

    ReplaceOutcome run(const void* data, std::size_t size) {
        bool error = false;
        had_target_ = look_at(target_, &target_info_, &error);
        if (error || (had_target_ && !S_ISREG(target_info_.st_mode))) return ReplaceOutcome::refused;
        had_backup_ = look_at(backup_, &backup_info_, &error);
        if (error || backup_ == target_ ||
            (had_backup_ && !S_ISREG(backup_info_.st_mode) && !S_ISLNK(backup_info_.st_mode)))
            return ReplaceOutcome::refused;
        const int fd = create_beside(directory_, had_target_ ? S_IRUSR | S_IWUSR : 0666, &fresh_);
        if (fd < 0) return ReplaceOutcome::not_created;
        if (had_target_ && !set_permissions(fd, target_info_.st_mode)) {
            calls.close(fd);
            return give_up();
        }
        if (!finish_file(fd, data, size)) return give_up();
        if (had_target_ && !keep_under_new_name(target_, target_info_, directory_, &kept_target_))
            return give_up();
        if (had_target_ && had_backup_ && !keep_under_new_name(backup_, backup_info_, directory_, &kept_backup_))
            return give_up();
        if (calls.rename(fresh_.c_str(), target_.c_str()) != 0) return give_up();
        fresh_.clear();
        if (had_target_ && calls.rename(kept_target_.c_str(), backup_.c_str()) != 0) {
            // Should even this fail, the old version stays under the hidden
            // name rather than be lost.
            calls.rename(kept_target_.c_str(), target_.c_str());
            kept_target_.clear();
            return give_up();
        }
        kept_target_.clear();
        if (!sync_directory(directory_) || !drop(kept_backup_)) return put_back();
        return ReplaceOutcome::replaced;
    }

private:
    bool drop(std::string& name) {
        if (name.empty()) return true;
        if (calls.unlink(name.c_str()) != 0) return false;
        name.clear();
        return true;
    }

    // Before the new file took the name: only our own files go.
    ReplaceOutcome give_up() {
        drop(fresh_);
        drop(kept_target_);
        drop(kept_backup_);
        return ReplaceOutcome::not_finished;
    }

    // After: the old file goes back under its name, the old backup under its.
    ReplaceOutcome put_back() {
        if (!had_target_) {
            calls.unlink(target_.c_str());
        } else if (calls.rename(backup_.c_str(), target_.c_str()) == 0 && !kept_backup_.empty() &&
                   calls.rename(kept_backup_.c_str(), backup_.c_str()) == 0) {
            kept_backup_.clear();
        }
        sync_directory(directory_);
        return ReplaceOutcome::not_finished;
    }

    std::string target_;
    std::string backup_;
    std::string directory_;
    struct stat target_info_ {};
    struct stat backup_info_ {};
    bool had_target_ = false;
    bool had_backup_ = false;
    std::string fresh_;
    std::string kept_target_;
    std::string kept_backup_;
};

}  // namespace

FileSystemCalls& file_system_calls() { return calls; }

void restore_file_system_calls() { calls = HOST_CALLS; }

std::string final_target(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < LINK_HOPS_MAX; ++hops) {
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
        if (length < 0) return current;
        const std::string to(link, static_cast<std::size_t>(length));
        current = to[0] == '/' ? to : joined(directory_of(current), to);
    }
    return current;
}

ReplaceOutcome replace_file(const std::string& target, const std::string& backup, const void* data,
                            std::size_t size) {
    return Replacement(target, backup).run(data, size);
}
