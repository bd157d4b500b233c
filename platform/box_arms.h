// Every box-drawing byte of the code page as the weight of its four arms
// (0 none, 1 single, 2 double): window lines join by adding arms, and the
// font draws each glyph from them.
#pragma once

struct BoxArms {
    unsigned char code;
    unsigned char up, down, left, right;
};

extern const BoxArms BOX_ARMS[40];

// nullptr when byte is not a box-drawing byte.
const BoxArms* box_arms_of(unsigned char byte);
