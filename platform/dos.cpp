// DOS services on a Linux host: one drive (C:, the host file system), the
// process's working directory, commands through the shell, the print
// spooler as the printer port, and process end.
#include "platform/dos.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/kit.h"

char start_directory[PATH_MAX_BYTES + 1] = "";

namespace {

// A, B and C: the " Drive " list shows the host drive and the two letters a
// DOS user expects before it.
constexpr int LOGICAL_DRIVES = 3;
constexpr int COMMAND_LINE_MAX = 123;
constexpr unsigned long MEMORY_FIGURE_MAX = 9999999UL;
constexpr int PRINTER_READY = 0x90;
constexpr int PRINTER_NOT_READY = 0x08;  // I/O error: nothing to print on

// The working directory when the program started: where a print job goes
// that the spooler cannot take.
const std::string start_working_directory = [] {
    char buffer[4096];
    return std::string(getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".");
}();

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool has_drive_prefix(const char* path) { return is_ascii_letter(path[0]) && path[1] == ':'; }

// The host part of a path that may start with a drive; false when it names
// a drive other than C:.
bool host_part(const char* path, const char** rest) {
    if (has_drive_prefix(path)) {
        if (path[0] != 'C' && path[0] != 'c') return false;
        path += 2;
    }
    *rest = path;
    return true;
}

void copy_out(char* out, const char* begin, const char* end) {
    if (out == nullptr) return;
    std::memcpy(out, begin, static_cast<std::size_t>(end - begin));
    out[end - begin] = '\0';
}

// ---- child processes ---------------------------------------------------------

struct ChildStreams {
    int stdin_fd = -1;   // -1: inherit
    int stdout_fd = -1;
    int stderr_fd = -1;
};

// Starts argv[0] (searched on PATH) and returns its pid, or -1.  A program
// that cannot be executed ends with status 127, as the shell reports it.
pid_t start_child(const std::vector<std::string>& args, const ChildStreams& streams) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    if (streams.stdin_fd >= 0) dup2(streams.stdin_fd, 0);
    if (streams.stdout_fd >= 0) dup2(streams.stdout_fd, 1);
    if (streams.stderr_fd >= 0) dup2(streams.stderr_fd, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The child's exit status, or -1 when it did not exit normally.
int wait_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a helper program quietly (no terminal I/O) and returns its exit
// status, -1 when it could not run; its standard output is collected.
int run_quietly(const std::vector<std::string>& args, const std::string& input,
                std::string* output) {
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    bool piped = pipe2(in_pipe, O_CLOEXEC) == 0 && pipe2(out_pipe, O_CLOEXEC) == 0;
    pid_t pid = -1;
    if (piped && null_fd >= 0) pid = start_child(args, {in_pipe[0], out_pipe[1], null_fd});
    for (int fd : {in_pipe[0], out_pipe[1], null_fd})
        if (fd >= 0) close(fd);
    int result = -1;
    if (pid > 0) {
        // The child ignores a pipe it does not read; keep SIGPIPE from ending us.
        auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
        std::size_t written = 0;
        while (written < input.size()) {
            ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        close(in_pipe[1]);
        in_pipe[1] = -1;
        char buffer[512];
        ssize_t n;
        while ((n = read(out_pipe[0], buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (output != nullptr) output->append(buffer, static_cast<std::size_t>(n));
        }
        result = wait_child(pid);
        std::signal(SIGPIPE, old_pipe);
        if (written < input.size()) result = -1;
    }
    for (int fd : {in_pipe[1], out_pipe[0]})
        if (fd >= 0) close(fd);
    return result;
}

// "type FILE|more" (any case, blanks around the bar allowed) shows FILE in
// the user's pager; the file name is passed as one argument, not re-parsed
// by a shell.  Returns false for any other command line.
bool pager_command(const std::string& line, std::vector<std::string>* args) {
    std::size_t bar = line.find('|');
    if (bar == std::string::npos) return false;
    auto trim = [](std::string s) {
        std::size_t b = s.find_first_not_of(" \t");
        std::size_t e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::string left = trim(line.substr(0, bar));
    if (lower(trim(line.substr(bar + 1))) != "more") return false;
    if (left.size() < 6 || lower(left.substr(0, 4)) != "type" ||
        (left[4] != ' ' && left[4] != '\t'))
        return false;
    std::string file = trim(left.substr(5));
    if (file.empty() || file.find_first_of(" \t") != std::string::npos) return false;
    // PAGER may carry options ("less -R"): split it into words.
    const char* pager = std::getenv("PAGER");
    std::string words = pager != nullptr && *pager != '\0' ? pager : "more";
    args->clear();
    std::size_t i = 0;
    while ((i = words.find_first_not_of(" \t", i)) != std::string::npos) {
        std::size_t j = words.find_first_of(" \t", i);
        args->push_back(words.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j;
    }
    args->push_back(file);
    return true;
}

std::vector<std::string> command_args(const std::string& line) {
    std::vector<std::string> args;
    if (pager_command(line, &args)) return args;
    const char* comspec = std::getenv("COMSPEC");
    return {comspec != nullptr && *comspec != '\0' ? comspec : "/bin/sh", "-c", line};
}

// Runs the command with the terminal of backend (when there is one) handed
// back; true when it was started and found.
bool run_in_terminal(Backend* backend, const std::vector<std::string>& args) {
    if (backend != nullptr) backend->suspend();
    // Ctrl-C while the command runs belongs to the command, as with system().
    auto old_int = std::signal(SIGINT, SIG_IGN);
    auto old_quit = std::signal(SIGQUIT, SIG_IGN);
    pid_t pid = start_child(args, {});
    int status = pid > 0 ? wait_child(pid) : -1;
    std::signal(SIGINT, old_int);
    std::signal(SIGQUIT, old_quit);
    if (backend != nullptr) {
        backend->resume();
        refresh_screen();
    }
    // 127: not found; 126: found but not executable.  Both mean the
    // command could not be started.
    return pid > 0 && status != 127 && status != 126;
}

// ---- printer -----------------------------------------------------------------

std::string printer_job;
int printer_status = PRINTER_NOT_READY;

bool spooler_has_destination() {
    std::string output;
    if (run_quietly({"lpstat", "-d"}, "", &output) != 0) return false;
    return output.find("system default destination:") != std::string::npos;
}

// Where a job goes that the spooler cannot take: a new file in the start
// directory.  Empty when no file could be written.
std::string write_job_file(const std::string& job) {
    for (int n = 1; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/printer-job-%03d.txt", n);
        std::string path = start_working_directory + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::size_t written = 0;
        while (written < job.size()) {
            ssize_t k = write(fd, job.data() + written, job.size() - written);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;
            written += static_cast<std::size_t>(k);
        }
        bool ok = close(fd) == 0 && written == job.size();
        if (!ok) {
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

// The status is asked of the spooler each time it is asked for (command
// 2); printing a byte answers the status last found, without a new check.
int spooler_port(int command, int byte) {
    if (command == 2) {
        printer_status = spooler_has_destination() ? PRINTER_READY : PRINTER_NOT_READY;
    } else if (command == 0) {
        printer_job += static_cast<char>(byte);
    }
    return printer_status;
}

const char* spool_printer_job() {
    static std::string file_name;
    if (printer_job.empty()) return nullptr;
    std::string job;
    job.swap(printer_job);
    if (spooler_has_destination() && run_quietly({"lp", "-s"}, job, nullptr) == 0) return nullptr;
    file_name = write_job_file(job);
    return file_name.c_str();
}

[[noreturn]] void end_host_process(Backend* backend, int status) {
    end_printer_job();
    if (backend != nullptr) backend->shutdown();
    std::exit(status);
}

CriticalErrorHandler critical_handler = nullptr;
int break_checking_state = 1;

}  // namespace

// ---- drives and directories ------------------------------------------------

int get_current_drive() { return HOST_DRIVE; }

// Only C: exists; choosing another drive of the list reports it as not
// ready, the way a DOS drive without a disk would, and changes nothing.
int set_current_drive(int drive) {
    if (drive != HOST_DRIVE && drive >= 0 && drive < LOGICAL_DRIVES) report_device_error(drive);
    return LOGICAL_DRIVES;
}

int get_drive_directory(int drive, char* buffer) {
    if (drive != 0 && drive != HOST_DRIVE + 1) return -1;
    char path[4096];
    if (getcwd(path, sizeof path) == nullptr) return -1;
    const char* relative = path[0] == '/' ? path + 1 : path;
    if (std::strlen(relative) >= static_cast<std::size_t>(PATH_MAX_BYTES)) return -1;
    std::strcpy(buffer, relative);
    return 0;
}

// A drive alone ("C:") or nothing at all names the current directory: no
// change, success.
int change_directory(const char* path) {
    const char* host = nullptr;
    if (path == nullptr || !host_part(path, &host)) return -1;
    if (*host == '\0') return 0;
    return chdir(host) == 0 ? 0 : -1;
}

char* get_working_directory(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    return getcwd(buffer, static_cast<std::size_t>(size));
}

// Parts: [drive] [directory ending in '/'] [name] [extension from the last
// '.' of the last component].  An absolute host path names the host drive,
// so it sets SPLIT_DRIVE with an empty drive text.  A path longer than
// PATH_MAX_BYTES gives no parts.
int split_path(const char* path, char* drive, char* directory, char* name, char* extension) {
    for (char* out : {drive, directory, name, extension})
        if (out != nullptr) *out = '\0';
    if (path == nullptr || std::strlen(path) > static_cast<std::size_t>(PATH_MAX_BYTES)) return 0;
    int flags = 0;
    const char* p = path;
    if (has_drive_prefix(p)) {
        copy_out(drive, p, p + 2);
        p += 2;
        flags |= SPLIT_DRIVE;
    } else if (*p == '/') {
        flags |= SPLIT_DRIVE;
    }
    const char* end = p + std::strlen(p);
    const char* slash = std::strrchr(p, '/');
    const char* base = slash != nullptr ? slash + 1 : p;
    // "." and ".." are directories, not a name with an extension.
    if (std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0) base = end;
    copy_out(directory, p, base);
    if (base != p) flags |= SPLIT_DIRECTORY;
    const char* dot = std::strrchr(base, '.');
    const char* name_end = dot != nullptr ? dot : end;
    copy_out(name, base, name_end);
    if (name_end != base) flags |= SPLIT_NAME;
    copy_out(extension, name_end, end);
    if (name_end != end) flags |= SPLIT_EXTENSION;
    if (std::strpbrk(base, "*?") != nullptr) flags |= SPLIT_WILDCARDS;
    return flags;
}

bool directory_exists(const char* path) {
    const char* host = nullptr;
    if (path == nullptr || !host_part(path, &host)) return false;
    struct stat info {};
    return stat(*host == '\0' ? "." : host, &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- commands --------------------------------------------------------------

int run_command(const char* command_line) {
    if (command_line == nullptr || std::strlen(command_line) > COMMAND_LINE_MAX) return 1;
    Backend* backend = current_backend();
    if (backend != nullptr) return backend->run_command(command_line);
    return run_in_terminal(nullptr, command_args(command_line)) ? 0 : 1;
}

int Backend::run_command(const std::string& command_line) {
    return run_in_terminal(this, command_args(command_line)) ? 0 : 1;
}

// ---- critical errors and Ctrl-Break ------------------------------------------

void install_critical_error_handler(CriticalErrorHandler handler) { critical_handler = handler; }

// The call that met the device error fails on this platform in any case, so
// the handler's answer needs no keeping.
void return_from_critical_error(int) {}

// Error code 2 is DOS's "drive not ready"; a negative drive stands for a
// device that is not a disk (bit 15 of the device word).
void report_device_error(int drive) {
    if (critical_handler == nullptr) return;
    int device_word = drive < 0 ? -0x8000 : (drive & 0xFF);
    critical_handler(2, device_word, 0, 0);
}

void set_break_checking(int on) { break_checking_state = on != 0 ? 1 : 0; }

int break_checking() { return break_checking_state; }

void print_dollar_string(const char* text) {
    const char* end = std::strchr(text, '$');
    std::string shown = end != nullptr ? std::string(text, end) : std::string(text);
    write_console_text(shown.c_str());
}

// ---- memory ----------------------------------------------------------------

void* alloc_zeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }

void* alloc_far_memory(std::size_t size) { return std::malloc(size); }

void free_far_memory(void* block) { std::free(block); }

// The smaller of the free physical memory and what the address-space limit
// still allows.
unsigned long free_memory_left() {
    unsigned long long available = MEMORY_FIGURE_MAX;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        unsigned long long free_ram =
            (static_cast<unsigned long long>(info.freeram) + info.bufferram) * info.mem_unit;
        if (free_ram < available) available = free_ram;
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        unsigned long long used = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long long pages = 0;
            if (std::fscanf(statm, "%llu", &pages) == 1)
                used = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
            std::fclose(statm);
        }
        unsigned long long room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        if (room < available) available = room;
    }
    return static_cast<unsigned long>(available);
}

// ---- date ------------------------------------------------------------------

void get_system_date(int* year, int* month, int* day) {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
}

// ---- printer port ------------------------------------------------------------

int printer_port_io(int command, int byte, int port) {
    if (port != 0) return PRINTER_NOT_READY;
    Backend* backend = current_backend();
    return backend != nullptr ? backend->printer_port(command, byte) : spooler_port(command, byte);
}

int Backend::printer_port(int command, int byte) { return spooler_port(command, byte); }

const char* end_printer_job() {
    Backend* backend = current_backend();
    return backend != nullptr ? backend->end_printer_job() : spool_printer_job();
}

const char* Backend::end_printer_job() { return spool_printer_job(); }

// ---- process end -----------------------------------------------------------

void terminate_process(int status) {
    Backend* backend = current_backend();
    if (backend != nullptr) backend->end_process(status);
    end_host_process(nullptr, status);
}

void Backend::end_process(int status) { end_host_process(this, status); }
