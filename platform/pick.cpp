// Pick lists: a window of entries with a highlight bar that scrolls, and the
// file picker built on it, which browses the host's directories.
#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/kit_internal.h"
#include "platform/text.h"

namespace {

struct PickFrame {
    int top;
    int left;
    int bottom;
    int right;
    int box_type;
    int border_attr;
    int window_attr;
    int bar_attr;
};

// Entries stand one to a row with a blank on either side; the bar covers
// the whole row.
constexpr int ENTRY_MARGIN = 1;

struct PickState {
    const std::vector<const char*>& entries;
    int rows;     // visible rows
    int width;    // interior columns
    int current;  // highlighted entry
    int first;    // entry on the top row
};

void draw_entry_row(const PickFrame& frame, const PickState& state, int row) {
    const int index = state.first + row;
    const bool highlighted = index == state.current;
    const int attr = highlighted ? frame.bar_attr : frame.window_attr;
    const char* text = index < static_cast<int>(state.entries.size())
                           ? state.entries[static_cast<std::size_t>(index)]
                           : "";
    const int length = static_cast<int>(std::strlen(text));
    for (int column = 0; column < state.width; ++column) {
        const int t = column - ENTRY_MARGIN;
        write_char_at(row, column, attr, t >= 0 && t < length ? text[t] : ' ');
    }
}

void draw_entries(const PickFrame& frame, const PickState& state) {
    for (int row = 0; row < state.rows; ++row) draw_entry_row(frame, state, row);
}

// Moves the bar to entry next (clamped), scrolling just enough to show it.
void move_bar(const PickFrame& frame, PickState& state, int next) {
    const int last = static_cast<int>(state.entries.size()) - 1;
    next = std::clamp(next, 0, last);
    state.current = next;
    state.first = std::clamp(state.first, std::max(0, next - state.rows + 1), next);
    draw_entries(frame, state);
}

// The next entry after the current one (wrapping) that begins with c in
// either case; the current one when none does.
int entry_with_letter(const PickState& state, char c) {
    const int n = static_cast<int>(state.entries.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (state.current + k) % n;
        if (to_upper(state.entries[static_cast<std::size_t>(i)][0]) == to_upper(c)) return i;
    }
    return state.current;
}

// The window rectangle: right -1 fits the longest entry, a list shorter than
// the window shrinks it, and a window wider than the screen's right part is
// moved left.  False when nothing is left to show.
bool fit_frame(PickFrame& frame, const std::vector<const char*>& entries) {
    const int border = frame.box_type == BOX_NONE ? 0 : 1;
    if (frame.right == -1) {
        std::size_t longest = 0;
        for (const char* entry : entries) longest = std::max(longest, std::strlen(entry));
        const int width = static_cast<int>(std::min<std::size_t>(longest, SCREEN_COLS)) +
                          2 * ENTRY_MARGIN + 2 * border;
        frame.right = frame.left + width - 1;
        if (frame.right > SCREEN_COLS - 1) {
            frame.left = std::max(0, SCREEN_COLS - width);
            frame.right = SCREEN_COLS - 1;
        }
    }
    frame.bottom = std::min(frame.bottom, SCREEN_ROWS - 1);
    const int rows = frame.bottom - frame.top + 1 - 2 * border;
    const int count = static_cast<int>(entries.size());
    if (count < rows) frame.bottom = frame.top + count - 1 + 2 * border;
    return count > 0 && rows > 0;
}

// Shows the list and returns the index chosen, or -1 for Esc or a window
// that cannot be opened.
int run_pick_list(PickFrame frame, const std::vector<const char*>& entries, int initial,
                  const char* title, KitFunction open_function) {
    set_kit_error_code(0);
    if (entries.empty()) return -1;
    if (!fit_frame(frame, entries) ||
        open_window(frame.top, frame.left, frame.bottom, frame.right, frame.box_type,
                    frame.border_attr, frame.window_attr) == 0) {
        set_kit_error_code(3);
        return -1;
    }
    const KitRect interior = kit_active_window()->interior;
    if (title != nullptr) set_window_title(title, 2, frame.border_attr);
    if (open_function) open_function();
    const int last = static_cast<int>(entries.size()) - 1;
    PickState state{entries, interior.height(), interior.width(), std::clamp(initial, 0, last), 0};
    move_bar(frame, state, state.current);
    for (;;) {
        const int raw = kit_read_raw_key();
        if (is_mouse_event(raw) && mouse_button(raw) == MOUSE_LEFT) {
            const int row = mouse_row(raw) - interior.top;
            const int index = state.first + row;
            if (interior.contains(mouse_row(raw), mouse_column(raw)) && index <= last) {
                close_window();
                return index;
            }
            continue;
        }
        const int key = kit_key_for_event(raw);
        const int ch = key & 0xFF;
        if (ch == '\r') {
            close_window();
            return state.current;
        }
        if (ch == 0x1B) {
            close_window();
            return -1;
        }
        if (ch >= 0x20 && ch != 0xE0) {
            move_bar(frame, state, entry_with_letter(state, static_cast<char>(ch)));
            continue;
        }
        if (ch != 0 && ch != 0xE0) continue;
        switch (key >> 8 & 0xFF) {
        case KEY_UP >> 8: move_bar(frame, state, state.current - 1); break;
        case KEY_DOWN >> 8: move_bar(frame, state, state.current + 1); break;
        case KEY_HOME >> 8: move_bar(frame, state, 0); break;
        case KEY_END >> 8: move_bar(frame, state, last); break;
        case KEY_PGUP >> 8:
            state.first = std::max(0, state.first - state.rows);
            move_bar(frame, state, state.current - state.rows);
            break;
        case KEY_PGDN >> 8:
            state.first = std::max(0, std::min(state.first + state.rows, last - state.rows + 1));
            move_bar(frame, state, state.current + state.rows);
            break;
        default: break;
        }
    }
}

// ---- the file picker ---------------------------------------------------------

struct DirectoryEntry {
    std::string host_name;
    std::string shown;
    bool is_directory;
};

bool shown_before(const DirectoryEntry& a, const DirectoryEntry& b) {
    if (a.is_directory != b.is_directory) return a.is_directory;
    const int folded = strcasecmp(a.host_name.c_str(), b.host_name.c_str());
    return folded != 0 ? folded < 0 : a.host_name < b.host_name;
}

// A name as its entry shows it in room cells: a directory with its '/',
// a name too long for the entry by its end.
std::string entry_text(const std::string& name, bool is_directory, int room) {
    return is_directory ? path_for_screen(name, room - 1) + "/" : path_for_screen(name, room);
}

// "..", then the subdirectories, then the files matching the mask without
// regard to case; names beginning with '.' are hidden, as ls does.  False
// when the directory cannot be read.
bool list_directory(const std::string& directory, const char* mask, int room,
                    std::vector<DirectoryEntry>* entries) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return false;
    entries->clear();
    while (const dirent* found = readdir(dir)) {
        const std::string name = found->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat info {};
        if (stat((directory + "/" + name).c_str(), &info) != 0) continue;
        const bool is_directory = S_ISDIR(info.st_mode);
        if (!is_directory && fnmatch(mask, name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
        entries->push_back({name, entry_text(name, is_directory, room), is_directory});
    }
    closedir(dir);
    std::sort(entries->begin(), entries->end(), shown_before);
    if (directory != "/") entries->insert(entries->begin(), {"..", "..", true});
    return true;
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string parent_of(const std::string& directory) {
    const std::size_t slash = directory.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// The title: the directory between blanks, its end when it is wider than
// the border.
std::string title_for(const std::string& directory, int frame_width) {
    return " " + path_for_screen(directory, std::max(frame_width - 4, 4)) + " ";
}

}  // namespace

int pick_string(int top, int left, int bottom, int right, int box_type, int border_attr,
                int window_attr, int bar_attr, const char* const* list, int initial,
                KitFunction open_function) {
    std::vector<const char*> entries;
    for (const char* const* entry = list; entry != nullptr && *entry != nullptr; ++entry)
        entries.push_back(*entry);
    return run_pick_list({top, left, bottom, right, box_type, border_attr, window_attr, bar_attr},
                         entries, initial, nullptr, open_function);
}

// Directories are entered by choosing them; a file's absolute host path is
// returned, by its exact host name whatever the list shows.  A path longer
// than the host takes (PATH_MAX_BYTES) cannot be opened: the bell sounds and
// the list stays.
const char* pick_file(int top, int left, int bottom, int right, int box_type, int border_attr,
                      int window_attr, int bar_attr, int title_flag, const char* mask,
                      KitFunction open_function) {
    static std::string chosen;
    char start[PATH_MAX];
    if (getcwd(start, sizeof start) == nullptr) return nullptr;
    std::string directory = start;
    const PickFrame frame{top, left, bottom, right, box_type, border_attr, window_attr, bar_attr};
    const int border = box_type == BOX_NONE ? 0 : 1;
    const int room = (right == -1 ? SCREEN_COLS : right - left + 1) - 2 * (border + ENTRY_MARGIN);
    std::vector<DirectoryEntry> entries;
    if (!list_directory(directory, mask, room, &entries)) return nullptr;
    for (;;) {
        std::vector<const char*> shown;
        int initial = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            shown.push_back(entries[i].shown.c_str());
            if (initial < 0 && !entries[i].is_directory) initial = static_cast<int>(i);
        }
        const std::string title = title_for(directory, right - left + 1);
        const int index = run_pick_list(frame, shown, std::max(initial, 0),
                                        title_flag ? title.c_str() : nullptr, open_function);
        if (index < 0) return nullptr;
        const DirectoryEntry& entry = entries[static_cast<std::size_t>(index)];
        if (!entry.is_directory) {
            const std::string path = joined(directory, entry.host_name);
            if (path.size() <= static_cast<std::size_t>(PATH_MAX_BYTES)) {
                chosen = path;
                return chosen.c_str();
            }
            beep();
            continue;
        }
        const std::string next =
            entry.host_name == ".." ? parent_of(directory) : joined(directory, entry.host_name);
        std::vector<DirectoryEntry> next_entries;
        if (list_directory(next, mask, room, &next_entries)) {
            directory = next;
            entries.swap(next_entries);
        } else {
            beep();
        }
    }
}
