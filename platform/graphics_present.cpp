// Showing the framebuffer in the terminal.  While the graphics mode is on,
// the text backend is suspended and a small backend of our own stands in
// for it: it draws the picture before each key read and reads the keys
// itself.  The terminal is asked at each chart what it can show: the kitty
// graphics protocol, sixel graphics, or else characters (braille dots for
// lines and points, every chart text as real characters at its place).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/kit.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace {

// How long the terminal has to answer the question what it can show.
constexpr int PROBE_TIMEOUT_MS = 400;
// Bytes that follow an Esc this closely belong to the same key.
constexpr int KEY_SEQUENCE_MS = 30;

std::string terminal_path = "/dev/tty";

enum class Method { characters, sixel, kitty };

struct TerminalSize {
    int rows = 25;
    int columns = 80;
    int width_px = 0;  // 0 when the terminal does not tell
    int height_px = 0;
};

// ---- terminal I/O -----------------------------------------------------------

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads what is there within timeout_ms; false when nothing came.
bool read_some(int fd, std::string& into, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[256];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

// ---- what the terminal answers ---------------------------------------------

// The parameters of the primary device attributes answer ("ESC [ ? 62 ; 4 c"),
// or nothing when it has not come.
bool device_attributes(const std::string& answer, std::vector<int>& parameters) {
    size_t start = answer.find("\x1b[?");
    if (start == std::string::npos) return false;
    size_t end = answer.find('c', start);
    if (end == std::string::npos) return false;
    parameters.clear();
    int value = 0;
    for (size_t i = start + 3; i <= end; ++i) {
        char c = answer[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
        } else if (c == ';' || c == 'c') {
            parameters.push_back(value);
            value = 0;
        } else {
            return false;
        }
    }
    return true;
}

// The text area's size in pixels from the answer "ESC [ 4 ; height ; width t".
void window_pixels(const std::string& answer, TerminalSize& size) {
    size_t start = answer.find("\x1b[4;");
    if (start == std::string::npos) return;
    int height = 0;
    int width = 0;
    if (std::sscanf(answer.c_str() + start, "\x1b[4;%d;%dt", &height, &width) == 2 && height > 0 &&
        width > 0) {
        size.height_px = height;
        size.width_px = width;
    }
}

Method probe_terminal(int fd, TerminalSize& size) {
    // The kitty query goes first: a terminal that does not know it answers
    // only the attributes query, whose answer so closes the exchange.
    write_all(fd, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" "\x1b[14t" "\x1b[c");
    std::string answer;
    std::vector<int> attributes;
    while (!device_attributes(answer, attributes)) {
        if (!read_some(fd, answer, PROBE_TIMEOUT_MS)) break;
    }
    if (size.width_px == 0) window_pixels(answer, size);
    if (answer.find("\x1b_Gi=31;OK") != std::string::npos) return Method::kitty;
    if (std::find(attributes.begin(), attributes.end(), 4) != attributes.end()) return Method::sixel;
    return Method::characters;
}

TerminalSize terminal_size(int fd) {
    TerminalSize size;
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        size.rows = ws.ws_row;
        size.columns = ws.ws_col;
        size.width_px = ws.ws_xpixel;
        size.height_px = ws.ws_ypixel;
    }
    return size;
}

// The picture's size in pixels: as large as fits the terminal with one text
// row to spare (so nothing scrolls), keeping the 4:3 shape.
void fitted_size(const TerminalSize& size, int& width, int& height) {
    if (size.width_px <= 0 || size.height_px <= 0) {
        width = GRAPHICS_WIDTH;
        height = GRAPHICS_HEIGHT;
        return;
    }
    int available_height = size.height_px - size.height_px / size.rows;
    double scale = std::min(static_cast<double>(size.width_px) / GRAPHICS_WIDTH,
                            static_cast<double>(available_height) / GRAPHICS_HEIGHT);
    width = std::max(1, static_cast<int>(GRAPHICS_WIDTH * scale));
    height = std::max(1, static_cast<int>(GRAPHICS_HEIGHT * scale));
}

// ---- sixel ------------------------------------------------------------------

// The framebuffer resampled to width x height; where several pixels fall on
// one, a coloured one wins, so that thin lines survive a smaller picture.
std::vector<unsigned char> resampled(const std::vector<unsigned char>& pixels, int width, int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        int y0 = y * GRAPHICS_HEIGHT / height;
        int y1 = std::max(y0 + 1, (y + 1) * GRAPHICS_HEIGHT / height);
        for (int x = 0; x < width; ++x) {
            int x0 = x * GRAPHICS_WIDTH / width;
            int x1 = std::max(x0 + 1, (x + 1) * GRAPHICS_WIDTH / width);
            unsigned char colour = 0;
            for (int sy = y0; sy < y1 && colour == 0; ++sy) {
                for (int sx = x0; sx < x1 && colour == 0; ++sx) {
                    colour = pixels[static_cast<size_t>(sy) * GRAPHICS_WIDTH + sx];
                }
            }
            out[static_cast<size_t>(y) * width + x] = colour;
        }
    }
    return out;
}

void append_sixel_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

}  // namespace

std::string encode_sixel(int width, int height) {
    std::vector<unsigned char> image = resampled(graphics_pixels(), width, height);
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
    for (int c = 0; c < 16; ++c) {
        unsigned char rgb[3];
        palette_rgb(c, rgb);
        char entry[32];
        std::snprintf(entry, sizeof entry, "#%d;2;%d;%d;%d", c, rgb[0] * 100 / 255, rgb[1] * 100 / 255,
                      rgb[2] * 100 / 255);
        out += entry;
    }
    std::vector<unsigned char> bits(static_cast<size_t>(16) * width);
    for (int band = 0; band * 6 < height; ++band) {
        std::fill(bits.begin(), bits.end(), 0);
        bool used[16] = {};
        for (int row = 0; row < 6 && band * 6 + row < height; ++row) {
            const unsigned char* line = &image[static_cast<size_t>(band * 6 + row) * width];
            for (int x = 0; x < width; ++x) {
                bits[static_cast<size_t>(line[x]) * width + x] |= static_cast<unsigned char>(1 << row);
                used[line[x]] = true;
            }
        }
        for (int c = 0; c < 16; ++c) {
            if (!used[c]) continue;
            out += '#';
            out += std::to_string(c);
            const unsigned char* row_bits = &bits[static_cast<size_t>(c) * width];
            int x = 0;
            while (x < width) {
                int run = 1;
                while (x + run < width && row_bits[x + run] == row_bits[x]) ++run;
                append_sixel_run(out, static_cast<char>('?' + row_bits[x]), run);
                x += run;
            }
            out += '$';
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

namespace {

// ---- kitty ------------------------------------------------------------------

std::string base64(const std::string& bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += DIGITS[value >> 18 & 63];
        out += DIGITS[value >> 12 & 63];
        out += i + 1 < bytes.size() ? DIGITS[value >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? DIGITS[value & 63] : '=';
    }
    return out;
}

// The PNG image in chunks, placed over the given cells; the terminal scales.
std::string kitty_picture(const TerminalSize& size) {
    int columns = size.columns;
    int rows = std::max(1, size.rows - 1);
    if (size.width_px > 0 && size.height_px > 0) {
        int width = 0;
        int height = 0;
        fitted_size(size, width, height);
        int cell_width = std::max(1, size.width_px / size.columns);
        int cell_height = std::max(1, size.height_px / size.rows);
        columns = std::min(size.columns, (width + cell_width - 1) / cell_width);
        rows = std::min(rows, (height + cell_height - 1) / cell_height);
    }
    std::string data = base64(framebuffer_png());
    std::string out = "\x1b[H";
    constexpr size_t CHUNK = 4096;
    for (size_t pos = 0; pos < data.size(); pos += CHUNK) {
        bool more = pos + CHUNK < data.size();
        out += "\x1b_G";
        if (pos == 0) {
            out += "a=T,f=100,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, pos, CHUNK);
        out += "\x1b\\";
    }
    return out;
}

// ---- characters -------------------------------------------------------------

struct CharacterCell {
    unsigned code_point = ' ';
    int colour = 7;
};

// Bright colours as the 16-colour codes that terminals commonly take.
std::string colour_code(int colour) {
    int ansi = dos_to_ansi_colour(colour & 7);
    int base = (colour & 8) != 0 ? 90 : 30;
    return "\x1b[0;" + std::to_string(base + ansi) + "m";
}

// Braille dots: the bit of the dot at (column 0..1, row 0..3) of a cell.
constexpr unsigned BRAILLE_DOTS[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::vector<CharacterCell> character_cells(int rows, int columns) {
    std::vector<CharacterCell> cells(static_cast<size_t>(rows) * columns);
    std::vector<unsigned> dots(cells.size());
    std::vector<int> counts(cells.size() * 16);
    std::vector<unsigned char> pixels = graphics_pixels();
    for (int y = 0; y < GRAPHICS_HEIGHT; ++y) {
        int dot_row = y * rows * 4 / GRAPHICS_HEIGHT;
        for (int x = 0; x < GRAPHICS_WIDTH; ++x) {
            unsigned char colour = pixels[static_cast<size_t>(y) * GRAPHICS_WIDTH + x];
            if (colour == 0 || is_text_pixel(x, y)) continue;
            int dot_column = x * columns * 2 / GRAPHICS_WIDTH;
            size_t cell = static_cast<size_t>(dot_row / 4) * columns + dot_column / 2;
            dots[cell] |= BRAILLE_DOTS[dot_row % 4][dot_column % 2];
            ++counts[cell * 16 + colour];
        }
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (dots[i] == 0) continue;
        cells[i].code_point = 0x2800 + dots[i];
        const int* count = &counts[i * 16];
        cells[i].colour = static_cast<int>(std::max_element(count + 1, count + 16) - count);
    }
    for (const GraphicsText& text : graphics_texts()) {
        long row = (static_cast<long>(text.y) + 4) * rows / GRAPHICS_HEIGHT;
        if (row < 0 || row >= rows) continue;
        long column = static_cast<long>(text.x) * columns / GRAPHICS_WIDTH;
        for (unsigned char c : text.text) {
            if (column >= 0 && column < columns) {
                CharacterCell& cell = cells[static_cast<size_t>(row) * columns + column];
                cell.code_point = c == ' ' ? ' ' : cp865_to_unicode(c);
                cell.colour = text.color;
            }
            ++column;
        }
    }
    return cells;
}

std::string character_picture(const TerminalSize& size) {
    int rows = std::max(1, size.rows);
    int columns = std::max(1, size.columns);
    std::vector<CharacterCell> cells = character_cells(rows, columns);
    std::string out;
    for (int row = 0; row < rows; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        int colour = -1;
        // The last cell of the screen stays empty, so that nothing scrolls.
        int last = row == rows - 1 ? columns - 1 : columns;
        for (int column = 0; column < last; ++column) {
            const CharacterCell& cell = cells[static_cast<size_t>(row) * columns + column];
            if (cell.colour != colour) {
                colour = cell.colour;
                out += colour_code(colour);
            }
            append_utf8(out, cell.code_point);
        }
    }
    out += "\x1b[0m";
    return out;
}

// ---- the graphics screen ----------------------------------------------------

class GraphicsScreen;

struct Presentation {
    int fd = -1;
    termios saved{};
    Method method = Method::characters;
    TerminalSize size;
    Backend* text_backend = nullptr;
    GraphicsScreen* screen = nullptr;
    unsigned long shown_generation = 0;
    bool shown = false;
};

Presentation* running = nullptr;

void show_picture() {
    Presentation& p = *running;
    if (p.shown && p.shown_generation == graphics_generation()) return;
    p.shown = true;
    p.shown_generation = graphics_generation();
    switch (p.method) {
        case Method::kitty:
            write_all(p.fd, kitty_picture(p.size));
            break;
        case Method::sixel: {
            int width = 0;
            int height = 0;
            fitted_size(p.size, width, height);
            write_all(p.fd, "\x1b[H" + encode_sixel(width, height));
            break;
        }
        case Method::characters:
            write_all(p.fd, character_picture(p.size));
            break;
    }
}

// One key press as a key word; escape sequences and bytes beyond ASCII
// count as Esc: the graphics screen only waits for some key.
int read_terminal_key(int fd) {
    unsigned char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return KEY_ESC;  // the terminal is gone: end the wait
    }
    if (c == 0x1B || c >= 0x80) {
        std::string rest;
        while (read_some(fd, rest, KEY_SEQUENCE_MS)) {
        }
        return KEY_ESC;
    }
    if (c == '\r' || c == '\n') return KEY_ENTER;
    if (c == 0x7F || c == 0x08) return KEY_BACKSPACE;
    return key_for_char(c);
}

class GraphicsScreen : public Backend {
public:
    void present(const ScreenBuffer&) override { show_picture(); }
    int next_key() override {
        show_picture();
        return read_terminal_key(running->fd);
    }
    void flush_type_ahead() override { ::tcflush(running->fd, TCIFLUSH); }
    void beep() override { write_all(running->fd, "\a"); }
    void suspend() override {}
    void resume() override {}
    void shutdown() override {
        Backend* text = running->text_backend;
        stop_graphics_presentation();
        if (text != nullptr) text->shutdown();
    }
};

}  // namespace

void set_graphics_terminal_path(const char* path) { terminal_path = path; }

bool start_graphics_presentation() {
    if (running != nullptr) return true;
    int fd = ::open(terminal_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* p = new Presentation;
    p->fd = fd;
    if (!::isatty(fd) || ::tcgetattr(fd, &p->saved) != 0) {
        ::close(fd);
        delete p;
        return false;
    }
    p->text_backend = current_backend();
    if (p->text_backend != nullptr) p->text_backend->suspend();
    termios raw = p->saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    // The alternate screen keeps the user's shell screen as it was.
    write_all(fd, "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H");
    p->size = terminal_size(fd);
    p->method = probe_terminal(fd, p->size);
    p->screen = new GraphicsScreen;
    running = p;
    set_backend(p->screen);
    return true;
}

bool Backend::start_graphics() { return start_graphics_presentation(); }

void Backend::stop_graphics() { stop_graphics_presentation(); }

void stop_graphics_presentation() {
    if (running == nullptr) return;
    Presentation* p = running;
    if (p->method == Method::kitty) write_all(p->fd, "\x1b_Ga=d,q=2\x1b\\");
    write_all(p->fd, "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l");
    ::tcsetattr(p->fd, TCSANOW, &p->saved);
    ::close(p->fd);
    running = nullptr;
    set_backend(p->text_backend);
    if (p->text_backend != nullptr) p->text_backend->resume();
    delete p->screen;
    delete p;
}
