/*
 * Checks the eight-byte lane operations of byte_lanes against plain_lanes, which serves as the
 * reference. The first test feeds both the same bytes and compares their masks and result words;
 * the second pins plain_lanes itself to fixed words, so that the two agreeing on a wrong layout
 * would still fail.
 */
#include "platform/byte_lanes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The machine's lanes and the byte-at-a-time ones agree on every class the
// dBASE reader asks of eight bytes, at the bytes around each bound and on
// random ones (with the high bit set too, where signed and unsigned
// comparison differ).
TEST(ByteLanes, MachineLanesAgreeWithByteAtATime) {
    const unsigned char edges[] = {0x00, 0x1F, 0x20, 0x21, 0x2D, 0x2E, 0x2F, 0x30, 0x39, 0x3A, 0x60,
                                   0x61, 0x7A, 0x7B, 0x7E, 0x7F, 0x80, 0x81, 0xA0, 0xE1, 0xFE, 0xFF};
    std::mt19937 random(8);
    // Drawn as int because the standard distribution does not accept character types.
    std::uniform_int_distribution<int> pick(0, 255);
    std::uniform_int_distribution<int> pick_edge(0, sizeof edges - 1);
    for (int round = 0; round < 20000; ++round) {
        unsigned char bytes[8];
        // Even rounds draw all eight bytes from the edges, odd rounds from the full range 0 to
        // 255.
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(round % 2 == 0 ? edges[pick_edge(random)] : pick(random));
        const auto plain = plain_lanes::load(bytes);
        const auto machine = byte_lanes::load(bytes);
        for (unsigned char value : {' ', '.', '-'})
            ASSERT_EQ(byte_lanes::bits(byte_lanes::equal(machine, value)), plain_lanes::bits(plain_lanes::equal(plain, value)));
        // Both bounds are exclusive, hence '0' - 1 and '9' + 1 to take in 0 and 9 themselves.
        const auto digits = plain_lanes::between(plain, '0' - 1, '9' + 1);
        const auto machine_digits = byte_lanes::between(machine, '0' - 1, '9' + 1);
        ASSERT_EQ(byte_lanes::bits(machine_digits), plain_lanes::bits(digits));
        ASSERT_EQ(byte_lanes::digit_values(machine, machine_digits), plain_lanes::digit_values(plain, digits));
        ASSERT_EQ(byte_lanes::bits(byte_lanes::between(machine, ' ', 0x7F)),
                  plain_lanes::bits(plain_lanes::between(plain, ' ', 0x7F)));
        const auto letters = plain_lanes::between(plain, 'a' - 1, 'z' + 1);
        ASSERT_EQ(byte_lanes::flipped_case(machine, byte_lanes::between(machine, 'a' - 1, 'z' + 1)),
                  plain_lanes::flipped_case(plain, letters));
    }
}

TEST(ByteLanes, WordsHoldByteIAtBitsEightI) {
    const unsigned char bytes[8] = {'1', ' ', '9', 'a', 'z', '.', '0', 'Q'};
    const auto lanes = plain_lanes::load(bytes);
    EXPECT_EQ(plain_lanes::bits(plain_lanes::equal(lanes, ' ')), 0x02u);
    const auto digits = plain_lanes::between(lanes, '0' - 1, '9' + 1);
    // Digits stand at bytes 0, 2 and 6: 1 + 4 + 64 = 0x45.
    EXPECT_EQ(plain_lanes::bits(digits), 0x45u);
    // Bytes outside the mask give 0, just as the digit '0' at byte 6 does; only the mask tells
    // them apart.
    EXPECT_EQ(plain_lanes::digit_values(lanes, digits), 0x0000000000090001ULL);
    // Only the masked a and z change, to 0x41 and 0x5A; the capital Q stays 0x51.
    EXPECT_EQ(plain_lanes::flipped_case(lanes, plain_lanes::between(lanes, 'a' - 1, 'z' + 1)),
              0x51302E5A41392031ULL);
}

}  // namespace
