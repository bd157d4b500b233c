// The graphics mode: a 640x480 framebuffer of 16 colours with lines,
// rectangles, circles and 8x8 bitmap text, presented in the terminal while
// the mode is on.
//
// Coordinates are pixels, (0, 0) at the top left.  They are taken as doubles
// and truncated toward zero, so a caller can hand over a computed position
// as it is: every operation clips to the framebuffer, a coordinate that is
// not a finite number draws nothing, and lines with far endpoints are
// clipped in double precision before they are drawn.
#pragma once

#include <string>
#include <vector>

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;

constexpr int LINE_SOLID = 0;
constexpr int LINE_DOTTED = 1;
constexpr int LINE_CENTRE = 2;
constexpr int THIN_LINE = 1;
constexpr int THICK_LINE = 3;

// Starts the graphics mode: a cleared framebuffer, colour 15, solid thin
// lines, the pen at (0, 0).  The driver is built in, so directory (where the
// display driver once lived) needs no file.  On the terminal the picture is
// shown with the best method the terminal answers to, asked anew each time;
// false when there is no terminal to show it on (the text screen is then
// untouched).  The mode is shown through the backend (see backend.h): the
// headless backend of the tests always succeeds and keeps the framebuffer
// for reading back.
bool enter_graphics(const char* directory);
// Back to the text screen, which is repainted.
void leave_graphics();
bool graphics_active();

int get_max_x();  // 639
int get_max_y();  // 479
// In pixels with the 8x8 font.
int measure_text_width(const char* text);
int measure_text_height(const char* text);

// style: LINE_SOLID, LINE_DOTTED or LINE_CENTRE; pattern is unused (no user
// patterns); thickness THIN_LINE or THICK_LINE.  Thick lines are three
// pixels wide across their main direction.
void set_line_style(int style, unsigned pattern, int thickness);
// Colour index 0..15 (the PC palette); others are taken modulo 16.
void set_draw_color(int color);

void draw_line(double x1, double y1, double x2, double y2);
void draw_rectangle(double left, double top, double right, double bottom);
void draw_circle(double x, double y, double radius);
// The pen: move_to sets it, line_to draws from it and moves it.  A position
// that is not finite leaves the pen where it was.
void move_to(double x, double y);
void line_to(double x, double y);
int get_current_x();
int get_current_y();
// Text in the draw colour, its top-left corner at (x, y); bytes are code
// page 865, each drawn as its glyph.
void draw_text_at(double x, double y, const char* text);
// The colour at (x, y); 0 outside the framebuffer.
int read_pixel(double x, double y);

// ---- reading back (tests, presentation) ---------------------------------
// Colour of every pixel, row by row (GRAPHICS_WIDTH x GRAPHICS_HEIGHT).
std::vector<unsigned char> graphics_pixels();
// Whether the pixel belongs to a text rather than to a line or a point.
bool is_text_pixel(int x, int y);
struct GraphicsText {
    int x;
    int y;
    int color;
    std::string text;
};
// The texts drawn since the mode started, in order.
const std::vector<GraphicsText>& graphics_texts();
// Counts the changes to the framebuffer, so that a presentation can tell
// whether it is out of date.
unsigned long graphics_generation();
// The RGB colour of a palette index.
void palette_rgb(int color, unsigned char rgb[3]);

// The framebuffer as a palette PNG image (8-bit indexed, stored deflate
// blocks).  write_framebuffer_png returns false when the file cannot be
// written.
std::string framebuffer_png();
bool write_framebuffer_png(const char* path);

// The 8x8 glyph of a code page 865 byte: eight rows, bit 7 the left pixel.
const unsigned char* font_glyph(unsigned char c);

// ---- presentation (the terminal side of the graphics mode) --------------
// Takes the terminal from the text backend and finds how to show pictures;
// false when there is no terminal.
bool start_graphics_presentation();
void stop_graphics_presentation();
// Where the terminal is opened (default "/dev/tty").
void set_graphics_terminal_path(const char* path);
// The framebuffer as a sixel image of width x height pixels.
std::string encode_sixel(int width, int height);
