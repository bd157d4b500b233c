// The program's look in one place: the rectangles and attributes that the
// windows, boxes and pick lists share.  Attributes are DOS bytes:
// background * 16 + foreground, 0x80 blink.
#pragma once

// The result window of every procedure: screen rows 4..24, columns 1..78.
constexpr int RESULT_TOP = 4;
constexpr int RESULT_LEFT = 1;
constexpr int RESULT_BOTTOM = 24;
constexpr int RESULT_RIGHT = 78;
// Worksheet procedures: black on grey, the title in blue on grey.
constexpr int WORKSHEET_WINDOW_ATTR = 0x70;
constexpr int WORKSHEET_TITLE_ATTR = 0x71;
// Direct-input procedures and the worksheet dialogs: yellow on blue.
constexpr int DIRECT_WINDOW_ATTR = 0x1E;
constexpr int DIRECT_TITLE_ATTR = 0x1E;
constexpr int RESULT_BORDER_ATTR = 0x00;
// Title position for set_window_title: centred.
constexpr int TITLE_CENTRED = 2;

// The blinking '>' of a pause, at a window position of the result window.
constexpr int PAUSE_MARK_ROW = 18;
constexpr int PAUSE_MARK_COLUMN = 73;
constexpr int PAUSE_MARK_ATTR = 0x9A;

// Message boxes (warnings, "Wait!", "Sample not defined!"): white on red.
constexpr int MESSAGE_BOX_BORDER = 0x44;
constexpr int MESSAGE_BOX_TEXT = 0x4F;
// Input fields: reverse video.
constexpr int FIELD_ATTR = 0x70;
// Sample and column pick lists.
constexpr int PICK_BORDER = 0x1B;
constexpr int PICK_INTERIOR = 0x1A;
constexpr int PICK_BAR = 0x70;
