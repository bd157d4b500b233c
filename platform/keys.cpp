// Key reading: the push-back queue, hot keys, the mouse as keys, yes/no.
#include <deque>

#include "platform/dos.h"
#include "platform/kit_internal.h"

namespace {

constexpr std::size_t PUSHED_KEYS_MAX = 64;
constexpr int HOT_KEYS_MAX = 8;

struct HotKey {
    int key = 0;
    KitFunction function = nullptr;
    int pass_key = 0;
};

std::deque<int> pushed_keys;
HotKey hot_keys[HOT_KEYS_MAX];
HotKey suspended_hot_keys[HOT_KEYS_MAX];
// Hot-key functions now running: a hot key is not run again from inside its
// own function, there it is an ordinary key.
std::vector<KitFunction> running_hot_keys;

bool is_running(KitFunction function) {
    for (KitFunction running : running_hot_keys)
        if (running == function) return true;
    return false;
}

// Leaves the running list on every way out, a thrown end of the key script
// or of the process included.
class RunningHotKey {
public:
    explicit RunningHotKey(KitFunction function) { running_hot_keys.push_back(function); }
    ~RunningHotKey() { running_hot_keys.pop_back(); }
    RunningHotKey(const RunningHotKey&) = delete;
    RunningHotKey& operator=(const RunningHotKey&) = delete;
};

const HotKey* hot_key_for(int key) {
    for (const HotKey& hot : hot_keys)
        if (hot.function && hot.key == key) return &hot;
    return nullptr;
}

int next_typed_key() {
    if (!pushed_keys.empty()) {
        const int key = pushed_keys.front();
        pushed_keys.pop_front();
        return key;
    }
    Backend* backend = current_backend();
    // Without a display there is nobody to type: the program cannot go on.
    if (!backend) terminate_process(1);
    // Whatever was drawn since the last key shows before the wait.
    refresh_screen();
    return backend->next_key();
}

// Scan codes of the PC keyboard for the printable ASCII characters from
// blank (0x20) to '~' (0x7E), shifted and unshifted alike.
constexpr unsigned char SCAN_CODES[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,  // blank ! " # $ % & ' ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // A-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,  // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // a-z
    0x1A, 0x2B, 0x1B, 0x29,  // { | } ~
};

}  // namespace

void suspend_hot_keys() {
    for (int i = 0; i < HOT_KEYS_MAX; ++i) suspended_hot_keys[i] = hot_keys[i];
    clear_hot_keys();
}

void resume_hot_keys() {
    for (int i = 0; i < HOT_KEYS_MAX; ++i) hot_keys[i] = suspended_hot_keys[i];
}

void kit_reset_keys() {
    pushed_keys.clear();
    clear_hot_keys();
    for (HotKey& hot : suspended_hot_keys) hot = HotKey{};
    running_hot_keys.clear();
}

int key_for_char(unsigned char c) {
    switch (c) {
    case '\r': return KEY_ENTER;
    case 0x1B: return KEY_ESC;
    case '\b': return KEY_BACKSPACE;
    case '\t': return KEY_TAB;
    case 0x7F: return 0x0E7F;  // Ctrl-Backspace
    default: break;
    }
    if (c >= 0x20 && c <= 0x7E) return SCAN_CODES[c - 0x20] << 8 | c;
    // Ctrl and a letter: the letter's key.
    if (c >= 1 && c <= 26) return SCAN_CODES['a' - 0x20 + c - 1] << 8 | c;
    // Ctrl with \ ] 6 and -.
    if (c >= 0x1C && c <= 0x1F) return SCAN_CODES["\\]^_"[c - 0x1C] - 0x20] << 8 | c;
    return c;
}

int kit_read_raw_key() {
    for (;;) {
        const int key = next_typed_key();
        const HotKey* hot = hot_key_for(key);
        if (!hot || is_running(hot->function)) return key;
        // The function may rebind hot keys: keep what this one said.
        const KitFunction function = hot->function;
        const int pass_key = hot->pass_key;
        {
            RunningHotKey guard(function);
            function();
        }
        if (pass_key) return key;
    }
}

int kit_key_for_event(int raw) {
    if (!is_mouse_event(raw)) return raw;
    switch (mouse_button(raw)) {
    case MOUSE_LEFT: return KEY_ENTER;
    case MOUSE_RIGHT: return KEY_ESC;
    case MOUSE_WHEEL_UP: return KEY_UP;
    case MOUSE_WHEEL_DOWN: return KEY_DOWN;
    default: return 0;
    }
}

int read_key() {
    for (;;) {
        const int key = kit_key_for_event(kit_read_raw_key());
        if (key != 0) return key;
    }
}

int wait_key() {
    if (Backend* backend = current_backend()) backend->flush_type_ahead();
    return read_key();
}

int push_key(int key) {
    if (pushed_keys.size() >= PUSHED_KEYS_MAX) return -1;
    pushed_keys.push_back(key);
    return 0;
}

int set_hot_key(int key, KitFunction function, int pass_key) {
    HotKey* free_slot = nullptr;
    for (HotKey& hot : hot_keys) {
        if (hot.function && hot.key == key) {
            hot = HotKey{key, function, pass_key};
            return 0;
        }
        if (!hot.function && !free_slot) free_slot = &hot;
    }
    if (!function) return 0;
    if (!free_slot) return -1;
    *free_slot = HotKey{key, function, pass_key};
    return 0;
}

void clear_hot_keys() {
    for (HotKey& hot : hot_keys) hot = HotKey{};
}

int get_yes_no(int default_answer) {
    const int on_enter = default_answer == 'Y' || default_answer == 'y' ? 'Y' : 'N';
    for (;;) {
        switch (read_key() & 0xFF) {
        case 'Y':
        case 'y': return 'Y';
        case 'N':
        case 'n': return 'N';
        case '\r': return on_enter;
        case 0x1B: return 0;
        default: break;
        }
    }
}
