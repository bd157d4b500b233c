// Host file names shown in code page 865 and typed names made UTF-8.
#include "platform/host_names.h"

#include <cstddef>

#include "platform/text.h"

namespace {

constexpr char ELLIPSIS[] = "...";
constexpr int ELLIPSIS_CELLS = 3;

// Continuation bytes after a UTF-8 lead byte; -1 for a byte that cannot lead.
int utf8_continuations(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC0 && lead < 0xE0) return 1;
    if (lead >= 0xE0 && lead < 0xF0) return 2;
    if (lead >= 0xF0 && lead < 0xF8) return 3;
    return -1;
}

}  // namespace

std::string host_name_to_screen(const std::string& host) {
    std::string shown;
    std::size_t i = 0;
    while (i < host.size()) {
        const auto lead = static_cast<unsigned char>(host[i]);
        const int extra = utf8_continuations(lead);
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < host.size();
        unsigned int code_point = extra == 0 ? lead : lead & (0x7Fu >> (extra + 1));
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(host[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code_point = code_point << 6 | (next & 0x3F);
        }
        const int byte = valid ? unicode_to_cp865(code_point) : 0;
        // Control bytes would show as their symbols: not what the name holds.
        shown += byte >= 0x20 ? static_cast<char>(byte) : '?';
        i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return shown;
}

std::string screen_text_to_host_name(const std::string& typed) {
    std::string host;
    for (char c : typed) append_utf8(host, cp865_to_unicode(static_cast<unsigned char>(c)));
    return host;
}

std::string path_for_screen(const std::string& host_path, int width) {
    const std::string shown = host_name_to_screen(host_path);
    if (width <= 0) return {};
    const auto room = static_cast<std::size_t>(width);
    if (shown.size() <= room) return shown;
    if (width <= ELLIPSIS_CELLS) return shown.substr(shown.size() - room);
    return ELLIPSIS + shown.substr(shown.size() - (room - ELLIPSIS_CELLS));
}
