// A terminal emulator for the tests: what is written to a pseudo-terminal's
// master side is fed to libvterm, and the screen is read back as text,
// colours and modes.
#pragma once

#include <vterm.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

// Bytes travel from a pseudo-terminal to readable screen state in two stages: a background thread
// in MasterReader collects them in a locked buffer, and the test thread takes them out and feeds
// them to VtermScreen, which keeps the emulated screen in libvterm. wait_until joins the two,
// feeding and testing a condition in turn. VtermScreen has no lock of its own, so feeding and
// querying belong on one thread; what the two threads share is the buffer and two atomic flags.
class VtermScreen {
public:
    VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        // libvterm ignores a program's switch to the alternate screen unless this is enabled, and
        // alternate_screen() would then stay false.
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = &VtermScreen::on_property;
        callbacks_.bell = &VtermScreen::on_bell;
        // libvterm keeps both pointers, to the callback table and to this object, which is why the
        // table is a member and copying is deleted.
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vterm_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // The parser keeps its state between calls, so an escape sequence or UTF-8 character may be
    // split across two feeds.
    void feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
    // Resizes only the emulator, not the pseudo-terminal; columns_ must follow because row_text()
    // uses it as its bound.
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        vterm_set_size(vterm_, rows, columns);
    }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }
    std::uint32_t code_point(int row, int column) const {
        std::uint32_t c = cell(row, column).chars[0];
        // A cell never written or erased holds 0 and reads as a space; combining characters after
        // the first code point are dropped.
        return c == 0 ? U' ' : c;
    }
    // A row as UTF-8 text, blanks kept.
    std::string row_text(int row) const {
        std::string text;
        for (int column = 0; column < columns_; ++column) append_utf8(text, code_point(row, column));
        return text;
    }
    // The palette index of a cell's colours, -1 for the terminal's default.
    int foreground(int row, int column) const { return colour_index(cell(row, column).fg); }
    int background(int row, int column) const { return colour_index(cell(row, column).bg); }

    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }
    int bells() const { return bells_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Appends one code point in one to four bytes: U+00B2 becomes C2 B2, U+2588 becomes E2 96 88.
    // Surrogates and values above U+10FFFF are not checked for.
    static void append_utf8(std::string& text, std::uint32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | c >> 12);
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | c >> 18);
            text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

private:
    static int colour_index(const VTermColor& colour) {
        // The default flags are tested first because a default colour also carries an ordinary
        // colour value; a direct RGB colour, which has no index, gives -2.
        if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
        return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
    }
    static int on_property(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
        if (property == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean;
        // libvterm stores a property's new value only if the callback returns non-zero, so
        // properties not recorded here are accepted too.
        return 1;
    }
    static int on_bell(void* user) {
        ++static_cast<VtermScreen*>(user)->bells_;
        return 1;
    }

    int rows_;
    int columns_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    int bells_ = 0;
};

// Drains a pseudo-terminal's master side on a thread of its own, so that a
// writer on the other side never blocks on a full buffer; the test thread
// takes what arrived and counts it.
class MasterReader {
public:
    explicit MasterReader(int master_fd) : fd_(master_fd), thread_([this] { run(); }) {}
    // Joins but does not close the descriptor, which stays the caller's and should be closed only
    // after this.
    ~MasterReader() {
        stop_ = true;
        thread_.join();
    }
    MasterReader(const MasterReader&) = delete;
    MasterReader& operator=(const MasterReader&) = delete;

    // Never waits for input: the result is empty when nothing has arrived since the last call.
    std::string take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string bytes;
        bytes.swap(buffer_);
        return bytes;
    }
    // Waits until nothing more has arrived for quiet, then takes it all.
    std::string take_when_quiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) {
        std::string bytes;
        auto last = std::chrono::steady_clock::now();
        // Each arrival restarts the wait: with 150 ms of quiet, a last byte at 100 ms means a
        // return at about 250 ms. A writer that never pauses keeps this from returning.
        while (std::chrono::steady_clock::now() - last < quiet) {
            std::string more = take();
            if (!more.empty()) {
                bytes += more;
                last = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return bytes;
    }
    bool closed() const { return closed_; }

private:
    void run() {
        char chunk[4096];
        while (!stop_) {
            pollfd ready{fd_, POLLIN, 0};
            // The 20 ms timeout bounds how long a stop request goes unnoticed; a timeout and a
            // poll error both just go round again.
            if (poll(&ready, 1, 20) <= 0) continue;
            ssize_t n = read(fd_, chunk, sizeof chunk);
            // End of file or a read error, which Linux gives once the other side is fully closed,
            // ends the thread; bytes already buffered can still be taken.
            if (n <= 0) {
                closed_ = true;
                return;
            }
            // Locked only after the read, so take() is never held up by input.
            std::lock_guard<std::mutex> lock(mutex_);
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int fd_;
    std::mutex mutex_;
    std::string buffer_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    // Declared last so that the mutex, buffer and flags exist before the thread starts using them.
    std::thread thread_;
};

// Feeds what arrives into the screen until the condition holds or the time
// runs out; true when it held.
inline bool wait_until(MasterReader& reader, VtermScreen& screen, const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Feeding and testing come before the deadline check, so the condition is tried at least
        // once even with a limit of zero.
        screen.feed(reader.take());
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
