// The menu engine: a horizontal bar whose items may own a vertical pull-down.
// The tree is defined item by item before each run_menu and released when it
// returns.  Keys and clicks move the highlight, hooks run as an item receives
// it, and chosen items run their functions inside the run.
#include <new>
#include <string>
#include <vector>

#include "platform/kit_internal.h"
#include "platform/text.h"

namespace {

constexpr int FLAG_OWNS_PULLDOWN = 0x01;
constexpr int FLAG_RUN_SHOWN = 0x04;
constexpr int FLAG_CLOSE_FIRST = 0x10;
constexpr int TYPE_BAR = 0x01;
constexpr int TYPE_PULLDOWN = 0x08;
constexpr int TYPE_REOPEN_LAST = 0x20;

constexpr int ERROR_NONE = 0;
constexpr int ERROR_ESC_AT_BAR = 1;
constexpr int ERROR_NO_MEMORY = 2;
constexpr int ERROR_WINDOW = 3;
constexpr int ERROR_DEFINITION = 4;

struct MenuItem {
    int row = 0;
    int column = 0;
    std::string text;
    char select_char = 0;
    int tag = 0;
    int flags = 0;
    KitFunction function = nullptr;
    KitFunction on_highlight = nullptr;
    int pulldown = -1;  // index into MenuTree::menus
};

struct Menu {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int box_type = BOX_NONE;
    int border_attr = 0;
    int window_attr = 0;
    KitFunction open_function = nullptr;
    std::vector<MenuItem> items;
    bool ended = false;
    int initial_tag = 0;
    int type = 0;
    int bar_width = 0;
    int text_offset = 0;
    int text_attr = 0;
    int select_attr = 0;
    int bar_attr = 0;
    int last_highlighted = -1;  // kept for the run; a TYPE_REOPEN_LAST pull-down opens on it
};

// menus[0] is the bar; pull-downs follow in the order they were begun.
struct MenuTree {
    std::vector<Menu> menus;
    std::vector<int> open;  // begun and not yet ended, innermost last
    int fault = ERROR_NONE;
};

MenuTree tree;
int error_code = ERROR_NONE;

void reset_menus() {
    tree = MenuTree{};
    error_code = ERROR_NONE;
}

int record_fault(int code) {
    if (tree.fault == ERROR_NONE) tree.fault = code;
    return code;
}

// ---- drawing -----------------------------------------------------------------

int item_width(const Menu& menu, const MenuItem& item) {
    return menu.bar_width > 0 ? menu.bar_width
                              : menu.text_offset + static_cast<int>(item.text.size());
}

// In the active window: the text with its first selection letter marked, or
// the whole bar in the highlight attribute.
void draw_item(const Menu& menu, int index, bool highlighted) {
    const MenuItem& item = menu.items[static_cast<std::size_t>(index)];
    const int width = item_width(menu, item);
    const int length = static_cast<int>(item.text.size());
    bool letter_marked = false;
    for (int i = 0; i < width; ++i) {
        const int t = i - menu.text_offset;
        const char c = t >= 0 && t < length ? item.text[static_cast<std::size_t>(t)] : ' ';
        int attr = highlighted ? menu.bar_attr : menu.text_attr;
        if (!highlighted && !letter_marked && t >= 0 && t < length && c == item.select_char) {
            attr = menu.select_attr;
            letter_marked = true;
        }
        write_char_at(item.row, item.column + i, attr, c);
    }
}

void draw_menu(const Menu& menu, int current) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) draw_item(menu, i, i == current);
}

// The item under a screen cell, -1 for none.
int item_at(const Menu& menu, const KitRect& interior, int row, int column) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
        const int left = interior.left + item.column;
        if (row == interior.top + item.row && column >= left &&
            column < left + item_width(menu, item))
            return i;
    }
    return -1;
}

int initial_index(const Menu& menu) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i)
        if (menu.items[static_cast<std::size_t>(i)].tag == menu.initial_tag) return i;
    return 0;
}

// The next item after current (wrapping, current itself last) whose
// selection letter is c in either case; -1 for none.
int item_with_letter(const Menu& menu, int current, char c) {
    const int n = static_cast<int>(menu.items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (current + k) % n;
        if (to_upper(menu.items[static_cast<std::size_t>(i)].select_char) == to_upper(c)) return i;
    }
    return -1;
}

// Gives item next the highlight in the active menu window.  Its hook runs
// before anything else happens, also when the item held the highlight
// already: a letter or a click on the highlighted item runs it again.
void move_highlight(Menu& menu, int& current, int next) {
    if (next != current) {
        draw_item(menu, current, false);
        draw_item(menu, next, true);
        current = next;
        menu.last_highlighted = next;
    }
    if (KitFunction hook = menu.items[static_cast<std::size_t>(next)].on_highlight) hook();
}

// ---- keys --------------------------------------------------------------------

enum class Input { None, Up, Down, Left, Right, Home, End, Enter, Esc, Letter, Click };

struct MenuKey {
    Input input = Input::None;
    char letter = 0;
    int row = 0;  // screen cell of a click
    int column = 0;
};

MenuKey read_menu_key() {
    const int raw = kit_read_raw_key();
    if (is_mouse_event(raw) && mouse_button(raw) == MOUSE_LEFT)
        return {Input::Click, 0, mouse_row(raw), mouse_column(raw)};
    const int key = kit_key_for_event(raw);
    const int ch = key & 0xFF;
    if (ch == 0 || ch == 0xE0) {
        switch (key >> 8 & 0xFF) {
        case KEY_UP >> 8: return {Input::Up};
        case KEY_DOWN >> 8: return {Input::Down};
        case KEY_LEFT >> 8: return {Input::Left};
        case KEY_RIGHT >> 8: return {Input::Right};
        case KEY_HOME >> 8: return {Input::Home};
        case KEY_END >> 8: return {Input::End};
        default: return {Input::None};
        }
    }
    if (ch == '\r') return {Input::Enter};
    if (ch == 0x1B) return {Input::Esc};
    if (ch < 0x20) return {Input::None};
    return {Input::Letter, static_cast<char>(ch)};
}

// ---- running -----------------------------------------------------------------

enum class PulldownEnd { Closed, Done, Left, Right, Tag, ClickOnBar, Failed };

struct PulldownResult {
    PulldownEnd end = PulldownEnd::Closed;
    int value = 0;  // the tag, or the bar item clicked
};

struct OpenMenu {
    Menu& menu;
    int current;
};

bool open_menu_window(const Menu& menu, KitRect* interior) {
    if (open_window(menu.top, menu.left, menu.bottom, menu.right, menu.box_type,
                    menu.border_attr, menu.window_attr) == 0) {
        error_code = ERROR_WINDOW;
        return false;
    }
    *interior = kit_active_window()->interior;
    if (menu.open_function) menu.open_function();
    return true;
}

// The pull-down's item was chosen.  Returns true with the result when the
// pull-down has ended; false when it stays open (a function that runs with
// the pull-down shown and asks for no closing).
bool choose_in_pulldown(OpenMenu& open, PulldownResult* result) {
    const MenuItem& item = open.menu.items[static_cast<std::size_t>(open.current)];
    if (!item.function) {
        close_window();
        *result = {PulldownEnd::Tag, item.tag};
        return true;
    }
    if (item.flags & FLAG_CLOSE_FIRST) {
        close_window();
        item.function();
        *result = {PulldownEnd::Done};
        return true;
    }
    item.function();
    if (item.flags & FLAG_RUN_SHOWN) {
        close_window();
        *result = {PulldownEnd::Done};
        return true;
    }
    draw_menu(open.menu, open.current);
    return false;
}

PulldownResult run_pulldown(Menu& menu, const Menu& bar, const KitRect& bar_interior) {
    KitRect interior;
    if (!open_menu_window(menu, &interior)) return {PulldownEnd::Failed};
    const int first = (menu.type & TYPE_REOPEN_LAST) && menu.last_highlighted >= 0
                          ? menu.last_highlighted
                          : initial_index(menu);
    menu.last_highlighted = first;
    OpenMenu open{menu, first};
    draw_menu(menu, first);
    const int last = static_cast<int>(menu.items.size()) - 1;
    for (;;) {
        const MenuKey key = read_menu_key();
        int target = -1;  // an item to highlight and choose at once
        bool chosen = false;
        switch (key.input) {
        case Input::Up:
            move_highlight(menu, open.current, open.current == 0 ? last : open.current - 1);
            break;
        case Input::Down:
            move_highlight(menu, open.current, open.current == last ? 0 : open.current + 1);
            break;
        case Input::Home: move_highlight(menu, open.current, 0); break;
        case Input::End: move_highlight(menu, open.current, last); break;
        case Input::Left: close_window(); return {PulldownEnd::Left};
        case Input::Right: close_window(); return {PulldownEnd::Right};
        case Input::Esc: close_window(); return {PulldownEnd::Closed};
        case Input::Enter: chosen = true; break;
        case Input::Letter: target = item_with_letter(menu, open.current, key.letter); break;
        case Input::Click: {
            target = item_at(menu, interior, key.row, key.column);
            const int on_bar = target < 0 ? item_at(bar, bar_interior, key.row, key.column) : -1;
            if (on_bar >= 0) {
                close_window();
                return {PulldownEnd::ClickOnBar, on_bar};
            }
            break;
        }
        case Input::None: break;
        }
        if (target >= 0) {
            move_highlight(menu, open.current, target);
            chosen = true;
        }
        if (!chosen) continue;
        PulldownResult result;
        if (choose_in_pulldown(open, &result)) return result;
    }
}

bool has_pulldown(const Menu& bar, int index) {
    return bar.items[static_cast<std::size_t>(index)].pulldown >= 0;
}

// Runs the bar until Esc, a chosen item without function or pull-down, or
// a failure.  Its window is open on entry and closed on return.
int run_bar(Menu& bar, const KitRect& interior) {
    int current = initial_index(bar);
    draw_menu(bar, current);
    const int last = static_cast<int>(bar.items.size()) - 1;
    auto neighbour = [&](int step) { return (current + step + last + 1) % (last + 1); };
    // Once a pull-down is open, moving along the bar opens each neighbour's
    // pull-down directly, until one of them ends by Esc or a choice.
    bool pulled_down = false;
    for (;;) {
        int target = -1;  // a bar item to highlight and choose
        bool chosen = false;
        if (pulled_down && has_pulldown(bar, current)) {
            const int owned = bar.items[static_cast<std::size_t>(current)].pulldown;
            Menu& pulldown = tree.menus[static_cast<std::size_t>(owned)];
            const PulldownResult result = run_pulldown(pulldown, bar, interior);
            switch (result.end) {
            case PulldownEnd::Failed: close_window(); return -1;
            case PulldownEnd::Tag: close_window(); return result.value;
            case PulldownEnd::Closed: pulled_down = false; break;
            case PulldownEnd::Done: pulled_down = false; draw_menu(bar, current); break;
            case PulldownEnd::Left: move_highlight(bar, current, neighbour(-1)); break;
            case PulldownEnd::Right: move_highlight(bar, current, neighbour(1)); break;
            case PulldownEnd::ClickOnBar: target = result.value; break;
            }
        } else {
            const MenuKey key = read_menu_key();
            switch (key.input) {
            case Input::Left: move_highlight(bar, current, neighbour(-1)); break;
            case Input::Right: move_highlight(bar, current, neighbour(1)); break;
            case Input::Home: move_highlight(bar, current, 0); break;
            case Input::End: move_highlight(bar, current, last); break;
            case Input::Down: pulled_down = pulled_down || has_pulldown(bar, current); break;
            case Input::Enter: chosen = true; break;
            case Input::Letter: target = item_with_letter(bar, current, key.letter); break;
            case Input::Click: target = item_at(bar, interior, key.row, key.column); break;
            case Input::Esc:
                close_window();
                error_code = ERROR_ESC_AT_BAR;
                return -1;
            case Input::Up:
            case Input::None: break;
            }
        }
        if (target >= 0) {
            move_highlight(bar, current, target);
            chosen = true;
        }
        if (!chosen) continue;
        const MenuItem& item = bar.items[static_cast<std::size_t>(current)];
        if (item.pulldown >= 0) {
            pulled_down = true;
        } else if (item.function) {
            pulled_down = false;
            item.function();
            draw_menu(bar, current);
        } else {
            close_window();
            return item.tag;
        }
    }
}

// A tree run_menu can show: one horizontal bar, every pull-down vertical
// and owned by exactly the flag-1 item before it, no menu empty.
bool tree_is_sound() {
    if (tree.menus.empty() || !tree.open.empty()) return false;
    for (std::size_t m = 0; m < tree.menus.size(); ++m) {
        const Menu& menu = tree.menus[m];
        if (!menu.ended || menu.items.empty()) return false;
        if (m == 0 ? (menu.type & TYPE_BAR) == 0 : (menu.type & TYPE_PULLDOWN) == 0) return false;
        for (const MenuItem& item : menu.items)
            if (((item.flags & FLAG_OWNS_PULLDOWN) != 0) != (item.pulldown >= 0)) return false;
    }
    return true;
}

// Releases the tree on every way out of run_menu, a thrown end included.
class TreeRelease {
public:
    TreeRelease() = default;
    ~TreeRelease() {
        tree = MenuTree{};
    }
    TreeRelease(const TreeRelease&) = delete;
    TreeRelease& operator=(const TreeRelease&) = delete;
};

}  // namespace

int begin_menu(int top, int left, int bottom, int right, int box_type, int border_attr,
               int window_attr, KitFunction open_function) {
    static bool reset_registered = false;
    if (!reset_registered) {
        kit_on_reset(reset_menus);
        reset_registered = true;
    }
    // A complete tree that was never run gives way to the new one.
    if (tree.open.empty() && !tree.menus.empty()) tree = MenuTree{};
    Menu menu;
    menu.top = top;
    menu.left = left;
    menu.bottom = bottom;
    menu.right = right;
    menu.box_type = box_type;
    menu.border_attr = border_attr;
    menu.window_attr = window_attr;
    menu.open_function = open_function;
    const int index = static_cast<int>(tree.menus.size());
    if (!tree.open.empty()) {
        // Pull-downs hang from the bar only, below its flag-1 item added last.
        Menu& parent = tree.menus[static_cast<std::size_t>(tree.open.back())];
        if (tree.open.size() > 1 || parent.items.empty() ||
            !(parent.items.back().flags & FLAG_OWNS_PULLDOWN) || parent.items.back().pulldown >= 0)
            return record_fault(ERROR_DEFINITION);
        parent.items.back().pulldown = index;
    }
    try {
        tree.menus.push_back(std::move(menu));
        tree.open.push_back(index);
    } catch (const std::bad_alloc&) {
        return record_fault(ERROR_NO_MEMORY);
    }
    return 0;
}

// The hot key and help category are not used: no item of the system's
// menus has one.
int add_menu_item(int row, int column, const char* text, char select_char, int tag, int flags,
                  KitFunction function, int, int) {
    if (tree.open.empty() || text == nullptr) return record_fault(ERROR_DEFINITION);
    MenuItem item;
    item.row = row;
    item.column = column;
    item.select_char = select_char;
    item.tag = tag;
    item.flags = flags;
    item.function = function;
    try {
        item.text = text;
        tree.menus[static_cast<std::size_t>(tree.open.back())].items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return record_fault(ERROR_NO_MEMORY);
    }
    return 0;
}

int set_item_hooks(KitFunction on_highlight) {
    if (tree.open.empty()) return record_fault(ERROR_DEFINITION);
    Menu& menu = tree.menus[static_cast<std::size_t>(tree.open.back())];
    if (menu.items.empty()) return record_fault(ERROR_DEFINITION);
    menu.items.back().on_highlight = on_highlight;
    return 0;
}

// The unselectable attribute is not used: no item can be made unselectable.
int end_menu(int initial_tag, int type, int bar_width, int text_offset, int text_attr,
             int select_attr, int, int bar_attr) {
    if (tree.open.empty()) return record_fault(ERROR_DEFINITION);
    Menu& menu = tree.menus[static_cast<std::size_t>(tree.open.back())];
    menu.initial_tag = initial_tag;
    menu.type = type;
    menu.bar_width = bar_width;
    menu.text_offset = text_offset;
    menu.text_attr = text_attr;
    menu.select_attr = select_attr;
    menu.bar_attr = bar_attr;
    menu.ended = true;
    tree.open.pop_back();
    return 0;
}

int run_menu() {
    TreeRelease release;
    error_code = ERROR_NONE;
    if (tree.fault != ERROR_NONE) {
        error_code = tree.fault;
        return -1;
    }
    if (!tree_is_sound()) {
        error_code = ERROR_DEFINITION;
        return -1;
    }
    Menu& bar = tree.menus.front();
    KitRect interior;
    if (!open_menu_window(bar, &interior)) return -1;
    try {
        return run_bar(bar, interior);
    } catch (const std::bad_alloc&) {
        error_code = ERROR_NO_MEMORY;
        return -1;
    }
}

int kit_error_code() { return error_code; }

void set_kit_error_code(int code) { error_code = code; }
