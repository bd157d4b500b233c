// Saving under faults: every system call of a save fails in turn, or the
// process is killed there, and the files on disk are checked after each; a
// directory under the name, symbolic links, a file system without hard
// links and a disk that fills up.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/safe_save.h"
#include "shell/handlers.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/dbf.h"

namespace {

// ---- the calls of a save, counted and failed ------------------------------------

struct Injection {
    // A name's position here is the index that fail_at refers to, so the list from a run without
    // faults tells which calls the failing runs can aim at.
    std::vector<std::string> calls;  // names of the calls made, in order
    // Indexes start at 0, so -1 matches no call and nothing fails.
    int fail_at = -1;                // index of the call that fails
    int error = 0;                   // its errno
    bool kill = false;               // the process ends there instead
    bool links_unsupported = false;  // every link fails with EPERM
    // SIZE_MAX means no limit and is not counted down by writes.
    std::size_t disk_room = SIZE_MAX;  // bytes the disk still takes
};

// The replacement calls are plain functions with no context argument, so their state has to be
// global. The host table keeps the real calls they pass on to.
Injection injection;
FileSystemCalls host;

// Counts the call; true when it is to fail (errno set).
bool fails(const char* name) {
    // The index is taken before the name is added, so the first call is number 0. A call that is
    // made to fail is recorded too.
    const int index = static_cast<int>(injection.calls.size());
    injection.calls.push_back(name);
    if (index != injection.fail_at) return false;
    // Ends the process before the host call is made, without destructors or exit handlers, so no
    // cleanup code can tidy the disk. Status 0 tells the parent that the chosen call was reached.
    if (injection.kill) _exit(0);
    errno = injection.error;
    return true;
}

int open_call(const char* path, int flags, mode_t mode) {
    return fails("open") ? -1 : host.open(path, flags, mode);
}
ssize_t read_call(int fd, void* buffer, std::size_t size) {
    return fails("read") ? -1 : host.read(fd, buffer, size);
}
ssize_t write_call(int fd, const void* buffer, std::size_t size) {
    if (fails("write")) return -1;
    if (injection.disk_room == 0) {
        errno = ENOSPC;
        return -1;
    }
    // A write that crosses the limit is cut short rather than refused, as on a real disk. With 100
    // bytes of room, a write of 300 reports 100 and the next one fails with ENOSPC, so the code
    // under test has to notice short counts.
    const std::size_t taken = std::min(size, injection.disk_room);
    if (injection.disk_room != SIZE_MAX) injection.disk_room -= taken;
    return host.write(fd, buffer, taken);
}
int fsync_call(int fd) { return fails("fsync") ? -1 : host.fsync(fd); }
int fchmod_call(int fd, mode_t mode) { return fails("fchmod") ? -1 : host.fchmod(fd, mode); }
int link_call(const char* from, const char* to) {
    if (fails("link")) return -1;
    // The call has been counted by now, so a link keeps its place in the call list even where
    // links are unsupported.
    if (injection.links_unsupported) {
        errno = EPERM;
        return -1;
    }
    return host.link(from, to);
}
int rename_call(const char* from, const char* to) { return fails("rename") ? -1 : host.rename(from, to); }
int unlink_call(const char* path) { return fails("unlink") ? -1 : host.unlink(path); }
int close_call(int fd) {
    if (fails("close")) {
        host.close(fd);  // as the host's close does: the descriptor is gone all the same
        return -1;
    }
    return host.close(fd);
}

void install_injection() {
    // Restoring comes first because the table may still hold the replacements. Copying those into
    // host would make open_call call itself without end.
    restore_file_system_calls();
    host = file_system_calls();
    file_system_calls() = FileSystemCalls{open_call, read_call,   write_call,  fsync_call, fchmod_call,
                                          link_call, rename_call, unlink_call, close_call};
    injection = Injection{};
}

// ---- files on disk --------------------------------------------------------------

std::string read_bytes(const std::string& path) {
    // A file that is missing or cannot be opened reads as an empty string, so comparing with a
    // known text also checks that the file is there.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes, mode_t mode) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the mode changes. The chmod also makes the mode exact, whatever the umask took away at
    // creation.
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
}

mode_t permissions(const std::string& path) {
    struct stat info {};
    // The mask drops the file type bits and keeps the permission bits. A missing file gives 0,
    // which differs from the modes the tests expect.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every name in a directory with what it holds ("<dir>" for a directory),
// hidden names included.
std::map<std::string, std::string> directory_contents(const std::string& directory) {
    std::map<std::string, std::string> contents;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            // lstat describes a symbolic link itself, so a link is not reported as a directory;
            // its entry holds what is read through it.
            lstat((directory + "/" + name).c_str(), &info);
            contents[name] = S_ISDIR(info.st_mode) ? "<dir>" : read_bytes(directory + "/" + name);
        }
        closedir(dir);
    }
    return contents;
}

// The two old texts differ from each other and from a saved worksheet, so the contents alone tell
// which file ended up under which name.
const std::string OLD_FILE = "previous file";
const std::string OLD_BACKUP = "older backup";
constexpr mode_t OLD_MODE = 0640;

// What stands in the directory before a save.
struct Layout {
    const char* name;
    bool file;
    bool backup;
};
// The order matters: several tests take LAYOUTS[0] as the case where both a file and a backup
// exist.
const Layout LAYOUTS[] = {{"file and backup", true, true}, {"file only", true, false}, {"nothing", false, false}};

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        start_empty_worksheet();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array, and
        // it is the real directory name only after the call.
        char pattern[] = "/tmp/brivane-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        for (int r = 0; r < 30; ++r) put_number(r, 0, static_cast<float>(r) * 0.5f);
        put_text(3, 1, "OSLO");
        // Comes last, so each test starts with an empty call list and with no fault set.
        install_injection();
    }
    void TearDown() override {
        restore_file_system_calls();
        std::system(("rm -rf '" + directory_ + "'").c_str());
    }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    // Empties the directory and puts the layout's files in it.
    void lay_out(const Layout& layout) {
        // Two patterns are needed because * skips names that start with a dot. The second takes
        // those but leaves out . and .., so hidden files left by an earlier save cannot leak into
        // the next round.
        std::system(("rm -rf '" + directory_ + "'/* '" + directory_ + "'/.[!.]*").c_str());
        if (layout.file) write_file(path("X.DBF"), OLD_FILE, OLD_MODE);
        if (layout.backup) write_file(path("X.BAK"), OLD_BACKUP, 0600);
    }
    // Mirrors lay_out and must change with it, since the fault tests compare the directory against
    // this map.
    std::map<std::string, std::string> layout_contents(const Layout& layout) const {
        std::map<std::string, std::string> contents;
        if (layout.file) contents["X.DBF"] = OLD_FILE;
        if (layout.backup) contents["X.BAK"] = OLD_BACKUP;
        return contents;
    }
    const char* save(const std::string& name) {
        std::snprintf(current_file_path, sizeof current_file_path, "%s", path(name).c_str());
        update_extent();
        // The flag is raised before every save, so finding it at 0 afterwards means that this save
        // cleared it, and finding it at 1 means that it was left alone.
        worksheet_modified = 1;
        return write_dbf_file();
    }
    // The calls of a save that succeeds, and the file it writes.
    std::vector<std::string> calls_of_a_save(const Layout& layout, bool links_unsupported, std::string* saved) {
        lay_out(layout);
        // Starts the numbering again at 0. Without it, the list would also hold the calls of
        // earlier saves, and the indexes would no longer fit a single save.
        injection = Injection{};
        injection.links_unsupported = links_unsupported;
        EXPECT_STREQ(save("X.DBF"), "FILE IS SAVED");
        *saved = read_bytes(path("X.DBF"));
        // The result was read with an ifstream, which does not go through the replaced calls, so
        // the list holds the save's calls alone.
        return injection.calls;
    }
    // Fails each call of the save in turn with each error, and checks that
    // the directory is as it was and the worksheet still modified.
    void fail_each_call(const Layout& layout, bool links_unsupported) {
        std::string saved;
        const std::vector<std::string> calls = calls_of_a_save(layout, links_unsupported, &saved);
        // The last call is included, so even a failure at the very end must bring the old state
        // back. A save of n calls is repeated 2n times for each layout, each time from freshly
        // laid out files.
        for (std::size_t i = 0; i < calls.size(); ++i)
            for (int error : {ENOSPC, EIO}) {
                lay_out(layout);
                injection = Injection{};
                injection.links_unsupported = links_unsupported;
                injection.fail_at = static_cast<int>(i);
                injection.error = error;
                const std::string status = save("X.DBF");
                const std::string where = std::string(layout.name) + (links_unsupported ? ", no links" : "") +
                                          ": call " + std::to_string(i) + " (" + calls[i] + ") fails with " +
                                          std::strerror(error);
                // Which of the two messages appears depends on how far the save got, so either is
                // accepted, but success is not.
                EXPECT_TRUE(status == "Cannot close file !" || status == "Cannot open file !") << where << ": " << status;
                EXPECT_EQ(worksheet_modified, 1) << where;
                // Comparing the whole directory also catches a temporary file left behind, a
                // backup that was already replaced, or a new X.DBF in the layout that began with
                // nothing.
                EXPECT_EQ(directory_contents(directory_), layout_contents(layout)) << where;
                if (layout.file) {
                    EXPECT_EQ(permissions(path("X.DBF")), OLD_MODE) << where;
                }
            }
    }
    // Ends the process at each call of the save in turn, in a child.
    void kill_at_each_call(bool links_unsupported) {
        std::string saved;
        // This first run gives both the number of calls to stop at and the bytes of a complete new
        // file, which the killed saves are compared with.
        const std::size_t count = calls_of_a_save(LAYOUTS[0], links_unsupported, &saved).size();
        for (std::size_t i = 0; i < count; ++i) {
            lay_out(LAYOUTS[0]);
            injection = Injection{};
            injection.links_unsupported = links_unsupported;
            injection.fail_at = static_cast<int>(i);
            injection.kill = true;
            // The child works on its own copy of the worksheet and of the injection, so the
            // parent's state stays as it was and only the files on disk carry over.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                save("X.DBF");
                _exit(1);  // the save ended without reaching call i
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // Status 0 comes from the kill in fails(), while 1 would mean that the save finished
            // before call i. A child ended by a signal fails the check too.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << i;
            const std::string under_name = read_bytes(path("X.DBF"));
            // A missing, empty or half-written file equals neither text, so there must be a
            // complete file under the name at each point.
            EXPECT_TRUE(under_name == OLD_FILE || under_name == saved) << "killed at call " << i;
            const std::string backup = read_bytes(path("X.BAK"));
            // The backup may be the older one or already the previous file, but not absent or
            // partial. Other names are not checked here, because a killed process has no chance to
            // remove its temporary files.
            EXPECT_TRUE(backup == OLD_BACKUP || backup == OLD_FILE) << "killed at call " << i;
        }
    }
    std::string directory_;
};

TEST_F(SaveFaults, ASaveKeepsTheOldFileAsTheBackupWithItsPermissions) {
    for (const Layout& layout : LAYOUTS) {
        std::string saved;
        calls_of_a_save(layout, false, &saved);
        EXPECT_EQ(worksheet_modified, 0) << layout.name;
        EXPECT_EQ(saved.substr(0, 1), "\x03") << layout.name;
        // The older backup must have given way to the previous file. With no file before the save,
        // X.BAK must not appear, nor may any temporary name remain.
        std::map<std::string, std::string> expected{{"X.DBF", saved}};
        if (layout.file) expected["X.BAK"] = OLD_FILE;
        EXPECT_EQ(directory_contents(directory_), expected) << layout.name;
        if (layout.file) {
            EXPECT_EQ(permissions(path("X.DBF")), OLD_MODE) << layout.name;
        }
    }
}

TEST_F(SaveFaults, ASaveMakesEveryKindOfCall) {
    std::string saved;
    std::vector<std::string> calls = calls_of_a_save(LAYOUTS[0], false, &saved);
    // The fault loops reach only calls that go through the replaced table. If one of these kinds
    // bypassed it, those loops would still pass while leaving it untested.
    for (const char* kind : {"open", "write", "fsync", "link", "rename", "close"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), kind), calls.end()) << kind;
    calls = calls_of_a_save(LAYOUTS[0], true, &saved);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "read"), calls.end()) << "the copy in place of a link";
}

TEST_F(SaveFaults, EveryCallThatFailsLeavesTheFilesAsTheyWere) {
    for (const Layout& layout : LAYOUTS) fail_each_call(layout, false);
}

TEST_F(SaveFaults, WithoutHardLinksTheOldFileIsCopiedAndEveryFaultStillLosesNothing) {
    std::string saved;
    calls_of_a_save(LAYOUTS[0], true, &saved);
    EXPECT_EQ(directory_contents(directory_), (std::map<std::string, std::string>{{"X.BAK", OLD_FILE}, {"X.DBF", saved}}));
    // The layout creates X.BAK with mode 0600, so finding 0640 here shows that the copy took over
    // the permissions of the old file.
    EXPECT_EQ(permissions(path("X.BAK")), OLD_MODE);
    for (const Layout& layout : LAYOUTS) fail_each_call(layout, true);
}

TEST_F(SaveFaults, AProcessKilledAtAnyCallLeavesTheOldOrTheNewFileUnderTheName) {
    for (bool links_unsupported : {false, true}) kill_at_each_call(links_unsupported);
}

TEST_F(SaveFaults, TheSaveWindowTellsOfTheFailureAndTheNextSaveSucceeds) {
    lay_out(LAYOUTS[0]);
    std::snprintf(current_file_path, sizeof current_file_path, "%s", path("X.DBF").c_str());
    worksheet_modified = 1;
    // Counted from 0, this is the eleventh call since SetUp. The number depends on the order of
    // calls in a save over LAYOUTS[0] and has to be chosen anew if that order changes.
    injection.fail_at = 10;  // a call after the new file is written
    injection.error = EIO;
    EXPECT_FALSE(run_handler(save_worksheet, {key_for_char('Y')}));
    EXPECT_TRUE(screen_row(14).find("Cannot close file !") != std::string::npos) << screen_text();
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_EQ(directory_contents(directory_), layout_contents(LAYOUTS[0]));
    headless_start();
    injection = Injection{};
    EXPECT_TRUE(run_handler(save_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_EQ(worksheet_modified, 0);
    // The files were not laid out again in between: the failed save left them in place, so the
    // second save still finds the old file to turn into the backup.
    EXPECT_EQ(read_bytes(path("X.BAK")), OLD_FILE);
}

TEST_F(SaveFaults, ADiskThatFillsUpPartWay) {
    lay_out(LAYOUTS[0]);
    // The worksheet's file is larger than this, so part of it is written before the disk is full.
    // The save must then remove that part and leave both old files alone.
    injection.disk_room = 100;
    EXPECT_STREQ(save("X.DBF"), "Cannot close file !");
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_EQ(directory_contents(directory_), layout_contents(LAYOUTS[0]));
}

TEST_F(SaveFaults, ADirectoryUnderTheNameOrTheBackupNameIsRefused) {
    ASSERT_EQ(mkdir(path("D.DBF").c_str(), 0755), 0);
    write_file(path("D.BAK"), OLD_BACKUP, 0600);
    EXPECT_STREQ(save("D.DBF"), "Cannot open file !");
    // The second case is the reverse of the first: the file itself is ordinary, but a directory
    // stands where its backup would go.
    ASSERT_EQ(mkdir(path("E.BAK").c_str(), 0755), 0);
    write_file(path("E.DBF"), OLD_FILE, OLD_MODE);
    EXPECT_STREQ(save("E.DBF"), "Cannot open file !");
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_EQ(directory_contents(directory_),
              (std::map<std::string, std::string>{
                  {"D.BAK", OLD_BACKUP}, {"D.DBF", "<dir>"}, {"E.BAK", "<dir>"}, {"E.DBF", OLD_FILE}}));
    // The refusal comes before the first replaced call, so not even a temporary file was opened
    // for either name.
    EXPECT_TRUE(injection.calls.empty()) << "nothing was even tried";
}

TEST_F(SaveFaults, DirectoriesThatTakeNoFile) {
    write_file(path("plain"), "a file, not a directory", 0644);
    // A regular file stands where the path needs a directory, so nothing can be created below it.
    EXPECT_STREQ(save("plain/NEW.DBF"), "Cannot open file !");
    // The path is set directly because save() would put the test directory in front of it. The
    // modified flag is still 1 from the save above.
    std::strcpy(current_file_path, "/proc/BRIVANE.DBF");
    EXPECT_STREQ(write_dbf_file(), "Cannot open file !");
    EXPECT_EQ(worksheet_modified, 1);
    // Permissions hold only for a user who is not root.
    if (geteuid() == 0) return;
    write_file(path("X.DBF"), OLD_FILE, OLD_MODE);
    // Without write permission on the directory no new name can be made in it, although its owner
    // could still write to X.DBF itself. The refusal shows that the save does not fall back to
    // overwriting the old file in place.
    ASSERT_EQ(chmod(directory_.c_str(), 0555), 0);
    EXPECT_STREQ(save("X.DBF"), "Cannot open file !");
    // Write permission has to come back before TearDown, or rm could not delete the files inside.
    ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
    EXPECT_EQ(directory_contents(directory_),
              (std::map<std::string, std::string>{{"X.DBF", OLD_FILE}, {"plain", "a file, not a directory"}}));
}

TEST_F(SaveFaults, ASymbolicLinkIsSavedThroughAndStays) {
    ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
    write_file(path("real/data.dbf"), OLD_FILE, 0604);
    // A relative target is resolved from the directory that holds the link, not from the working
    // directory of the test.
    ASSERT_EQ(symlink("real/data.dbf", path("L.DBF").c_str()), 0);
    ASSERT_EQ(symlink("real/new.dbf", path("N.DBF").c_str()), 0);  // its file is not there yet
    EXPECT_STREQ(save("L.DBF"), "FILE IS SAVED");
    EXPECT_STREQ(save("N.DBF"), "FILE IS SAVED");
    for (const char* link : {"L.DBF", "N.DBF"}) {
        struct stat info {};
        // lstat is needed here because stat would follow the link. Renaming a new file onto the
        // link's own name would leave a regular file there, and this check would fail.
        ASSERT_EQ(lstat(path(link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }
    const std::string saved = read_bytes(path("real/new.dbf"));
    EXPECT_EQ(saved.substr(0, 1), "\x03");
    // The backup stands beside the real file and takes its name, data.BAK, not that of the link.
    // new.dbf had no earlier contents, so it gets no backup. Both saves wrote the same worksheet,
    // hence the same bytes.
    EXPECT_EQ(directory_contents(path("real")),
              (std::map<std::string, std::string>{{"data.BAK", OLD_FILE}, {"data.dbf", saved}, {"new.dbf", saved}}));
    EXPECT_EQ(permissions(path("real/data.dbf")), 0604u);
}

}  // namespace
