/*
 * Checks the life of a device settings record: factory defaults, repair of bad fields, restoring a
 * saved record and upgrading one from an older version. The tests build records from a uniform
 * fill or from the factory values, change chosen bits, run one operation and compare bytes, often
 * the whole record, so that a stray write shows up too. Defaults and restoring work on the global
 * status, which the fixture clears before each test together with saved_settings and
 * RandomKeysMarker.
 */
#include "runtime/settings.h"

#include <cstring>

#include <gtest/gtest.h>

#include "ui/debug.h"
#include "vocabulary/activity_list.h"

namespace {

DeviceSettings filled(uint8_t v) {
    DeviceSettings r;
    memset(r.b, v, sizeof r.b);
    return r;
}

// Works through the global status and leaves the factory values there as well as in the saved
// slots, so a test must make its own changes to status after this call.
DeviceSettings factory_record() {
    status = filled(0);
    settings_factory_defaults(0);
    return status;
}

// The literal is split because a hex escape takes every hex digit that follows: the B, A and C of
// the word would otherwise become part of \x1B.
const char kBackspace[] =
    "\x1B"
    "BACKSPACE.";

// Bits of byte n under mask m.
struct Bits {
    int n;
    // The value is compared in place, not shifted down, so it may only have bits that lie inside
    // the mask.
    uint8_t mask, value;
};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        status = filled(0);
        for (DeviceSettings &s : saved_settings) s = filled(0);
        RandomKeysMarker = 0;
    }
    void TearDown() override { RandomKeysMarker = 0; }
};

// The factory values of the record's table; bits not listed here are either kept or
// belong to the voice settings.
const Bits kFactory[] = {
    {0, 0xFF, 165},    {4, 0x7F, 0x10},   {6, 0xFF, 10},     {7, 0xFF, 10},     {8, 0xFF, 10},
    {9, 0xDF, 0xC1},   {10, 0xFF, 0x84},  {11, 0xFF, 0x81},  {28, 0xFF, 0xB7},  {29, 0xEF, 0x28},
    {30, 0xF0, 0xE0},  {31, 0xE7, 0xE3},  {32, 0xFF, 0xA9},  {33, 0xFF, 0x04},  {34, 0xFF, 0x02},
    {35, 0xFF, 0x01},  {36, 0xFF, 0x05},  {37, 0xFF, 0x30},  {38, 0xFB, 0x10},  {39, 0xFF, 0x0A},
    {40, 0xFF, 0x40},  {41, 0xFF, 0x21},  {42, 0xF8, 0x28},  {43, 0x7F, 0x05},  {44, 0xFF, 0x80},
    {45, 0xFF, 0x00},  {46, 0xFF, 0x4A},  {133, 0xFF, 0x01}, {134, 0x3F, 0x01}, {135, 0xFF, 0x28},
    {136, 0x0F, 0x07}, {137, 0xFF, 0x8A}, {138, 0x07, 0x01}, {139, 0xFF, 6},    {160, 0xFF, 0xFF},
    {165, 0xFF, 0xFF}, {166, 0xFF, 2},    {167, 0xFF, 0},    {168, 0xFF, 0},    {169, 0xFF, 0},
    {170, 0xFF, 0},    {171, 0x20, 0},    {173, 0xFF, 0},    {174, 0xFF, 0xA4}, {175, 0xFF, 119},
    {176, 0xFF, 0},    {177, 0xFF, 0},    {178, 0xFF, 0},    {187, 0xFF, 0},    {188, 0xFF, 0x05},
};

// Bits the defaults leave as they were.
const Bits kKept[] = {
    {1, 0xFF, 0},   {2, 0xFF, 0},   {3, 0xFF, 0},   {4, 0x80, 0},   {5, 0xFF, 0},   {9, 0x20, 0},
    {29, 0x10, 0},  {30, 0x0F, 0},  {31, 0x18, 0},  {38, 0x04, 0},  {42, 0x07, 0},  {43, 0x80, 0},
    {131, 0xFF, 0}, {132, 0xFF, 0}, {134, 0xC0, 0}, {136, 0xF0, 0}, {138, 0xF8, 0}, {171, 0xDF, 0},
    {172, 0xFF, 0}, {179, 0xFF, 0}, {186, 0xFF, 0}, {189, 0xFF, 0}, {193, 0xFF, 0},
};

TEST_F(SettingsTest, FactoryDefaultsWriteTheTableAndKeepTheRest) {
    // Two opposite fills are needed to tell a written bit from a kept one: a bit the defaults set
    // to 0 looks untouched after a 0x00 fill, but not after 0xFF.
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
        status = filled(fill);
        act_first_shown = 5;
        settings_factory_defaults(0);
        for (const Bits &f : kFactory)
            EXPECT_EQ(status.b[f.n] & f.mask, f.value) << "byte " << f.n << " fill " << int(fill);
        for (const Bits &k : kKept)
            EXPECT_EQ(status.b[k.n] & k.mask, fill & k.mask) << "byte " << k.n;
        for (int n = 12; n <= 27; n++) EXPECT_EQ(status.b[n], 0xFF) << n;
        for (int n = 47; n <= 126; n++) EXPECT_EQ(status.b[n], 0xFF) << n;
        // sizeof counts the terminating zero, so 12 bytes are compared, 140 to 151.
        EXPECT_EQ(memcmp(&status.b[140], kBackspace, sizeof kBackspace), 0);
        EXPECT_EQ(act_first_shown, -1);
        // The saved slots must match in full, including the bits that the defaults left alone in
        // status.
        for (const DeviceSettings &s : saved_settings)
            EXPECT_EQ(memcmp(s.b, status.b, SETTINGS_SIZE), 0);
    }
}

TEST_F(SettingsTest, ValidationRepairsOnlyTheBadField) {
    struct Case {
        int n, lo, hi;
        // Values are those of the bit field, not of the whole byte. In the colour bytes each
        // nibble is repaired separately, falling back to its factory value: 0xBB in byte 32
        // becomes 0xA9, while 0x4F in byte 33 keeps its 4 and becomes 0x44.
        unsigned in, out;
    } cases[] = {
        {30, 4, 5, 3, 2},       {30, 4, 5, 2, 2},                           // Scan LED Intensity
        {134, 2, 3, 3, 3},      {134, 2, 3, 2, 2},      {134, 2, 3, 1, 1},  // host type
        {134, 4, 5, 3, 0},      {134, 4, 5, 2, 2},  // Output Method: IrDA becomes RS232
        {187, 0, 3, 9, 0},      {187, 0, 3, 8, 0},      {187, 0, 3, 7, 7},  // language
        {39, 0, 5, 36, 35},     {39, 0, 5, 35, 35},     {40, 0, 5, 50, 35},
        {44, 0, 5, 40, 35},     {46, 0, 5, 62, 35},     {173, 0, 5, 36, 35},  // time indexes
        {32, 0, 7, 0xBB, 0xA9}, {33, 0, 7, 0x4F, 0x44}, {188, 0, 7, 0xC5, 0x05},
        {36, 0, 7, 0xAA, 0xAA},                                            // colour nibbles
        {29, 1, 2, 3, 2},       {29, 1, 2, 2, 2},                          // Text Size
        {37, 0, 3, 5, 0},       {37, 0, 3, 15, 0},      {37, 0, 3, 4, 4},  // Selection Technique
        {9, 0, 2, 0, 1},        {9, 0, 2, 7, 7},                           // keyboard-size code
        {159, 0, 7, 'X', 0},  // end of the backspace command
    };
    const DeviceSettings base = factory_record();
    for (const Case &c : cases) {
        DeviceSettings r = base;
        r.set(c.n, c.lo, c.hi, c.in);
        // The expected record is the damaged one with just this field replaced, so the full
        // comparison also fails if validation alters a neighbouring bit.
        DeviceSettings want = r;
        want.set(c.n, c.lo, c.hi, c.out);
        settings_validate(&r);
        EXPECT_EQ(memcmp(r.b, want.b, SETTINGS_SIZE), 0)
            << "byte " << c.n << " bits " << c.lo << "-" << c.hi << " value " << c.in;
    }
    DeviceSettings r = base;
    settings_validate(&r);
    EXPECT_EQ(memcmp(r.b, base.b, SETTINGS_SIZE), 0) << "a factory record needs no repair";
}

TEST_F(SettingsTest, OlderLayoutIsConvertedOnceThenClamped) {
    DeviceSettings r = factory_record();
    r.b[46] = 0xFF;  // bits 0-5 all ones: the older scanning layout
    r.b[38] = 0x0C;  // bit 2 and bit 3 set, bit 4 clear
    r.b[39] = 0x2A;  // bit 5 moves to byte 38 bit 3
    r.b[40] = 0x61;  // bit 5 moves to byte 38 bit 4
    r.b[44] = 0x3F;
    r.b[173] = 0xE5;
    r.b[134] = 0x13;  // bits 1 and 4 are cleared
    r.set(29, 1, 2, 3);

    settings_validate(&r);
    // Byte 46 keeps its top bits 0xC0, gains 0x01 from bit 2 of byte 38 and 0x08 from its bit 3,
    // which makes 0xC9. Those old bits must be read before bit 5 of bytes 39 and 40 moves into
    // bits 3 and 4 of byte 38, giving 0x18; in the other order byte 46 would end as 0xD9.
    EXPECT_EQ(r.b[46], 0xC9);  // bit 0 from byte 38 bit 2, bits 3-4 from its bits 3-4
    EXPECT_EQ(r.b[38], 0x18);
    EXPECT_EQ(r.b[39], 0x0A);
    EXPECT_EQ(r.b[40], 0x41);
    // Bit 5 is dropped by the conversion, leaving 31, which is under the limit of 35 and so is not
    // clamped.
    EXPECT_EQ(r.b[44], 0x1F);
    EXPECT_EQ(r.b[173], 0xC0);
    EXPECT_EQ(r.b[134], 0x01);
    EXPECT_EQ(r.get(29, 1, 2), 2u);

    // Bits 0-5 of byte 46 are now 0x09 and no longer all ones, so a second pass must not take the
    // record for the old layout and move the bits again.
    DeviceSettings once = r;
    settings_validate(&r);
    EXPECT_EQ(memcmp(r.b, once.b, SETTINGS_SIZE), 0);
}

// The bits a saved record brings back, byte by byte (bytes not listed: none).
uint8_t expected_mask(int n) {
    struct Range {
        int first, last;
        uint8_t mask;
    } ranges[] = {
        {4, 4, 0x7F},     {6, 7, 0xFF},     {9, 9, 0x80},     {10, 10, 0xE0},   {11, 11, 0xFF},
        {28, 28, 0xFF},   {29, 29, 0xEF},   {30, 30, 0xF0},   {31, 31, 0xE7},   {37, 37, 0xFF},
        {38, 38, 0xFB},   {39, 41, 0xFF},   {42, 42, 0xF8},   {43, 43, 0x7F},   {44, 133, 0xFF},
        {134, 134, 0x3F}, {135, 135, 0xB0}, {137, 137, 0xFF}, {138, 138, 0x07}, {139, 165, 0xFF},
        {168, 170, 0xFF}, {171, 171, 0x20}, {173, 178, 0xFF}, {187, 187, 0xF0},
    };
    for (const Range &r : ranges)
        if (n >= r.first && n <= r.last) return r.mask;
    // Bytes outside the ranges are not restored, for example the colours in bytes 32 to 36.
    return 0;
}

TEST_F(SettingsTest, SavedFieldsAreExactlyTheMask) {
    // Ones copied over zeros show which bits are taken from the source; zeros copied over ones
    // show that the remaining destination bits survive.
    DeviceSettings ones = filled(0xFF), zeros = filled(0);
    DeviceSettings dst = zeros;
    settings_copy_saved_fields(&dst, &ones);
    for (int n = 0; n < SETTINGS_SIZE; n++) EXPECT_EQ(dst.b[n], expected_mask(n)) << "byte " << n;
    dst = ones;
    settings_copy_saved_fields(&dst, &zeros);
    // The complement is computed as an int, so it is cut back to a byte before comparing: mask
    // 0x7F gives 0x80.
    for (int n = 0; n < SETTINGS_SIZE; n++)
        EXPECT_EQ(dst.b[n], uint8_t(~expected_mask(n))) << "byte " << n;
}

TEST_F(SettingsTest, UseSavedWithoutMagicChangesNothing) {
    status = factory_record();
    DeviceSettings saved = filled(0xFF);
    // The rest of the record is all ones, so anything copied despite the missing magic would show
    // in status.
    saved.b[0] = 0;
    const DeviceSettings before = status, saved_before = saved;
    settings_use_saved(&saved);
    EXPECT_EQ(memcmp(status.b, before.b, SETTINGS_SIZE), 0);
    EXPECT_EQ(memcmp(saved.b, saved_before.b, SETTINGS_SIZE), 0);
}

TEST_F(SettingsTest, UseSavedBringsBackSettingsAndKeepsDeviceState) {
    DeviceSettings saved = factory_record();
    saved.b[7] = 17;          // Speaker Volume
    saved.set(134, 4, 5, 3);  // IrDA: comes back as RS232
    saved.set(37, 4, 7, 7);   // Number of Rescans
    saved.b[32] = 0x12;       // colours stay
    saved.set(187, 0, 3, 5);  // language stays
    status.b[32] = 0x34;
    status.set(187, 0, 3, 2);
    status.set(9, 0, 2, 3);         // keyboard size
    // The value 5 sets bits 1 and 3 of byte 10 and clears bit 2. The saved mask for this byte is
    // 0xE0, so all three must outlast the restore.
    status.set(10, 1, 3, 0x4 | 1);  // toolbox open, spelling one word
    status.set_u16(166, 0x0011);    // notebook 4 shown
    status.set(42, 0, 2, 6);        // Pointer Color
    const DeviceSettings before = status;

    settings_use_saved(&saved);
    EXPECT_EQ(status.b[7], 17);
    EXPECT_EQ(status.get(134, 4, 5), 0u);
    EXPECT_EQ(status.get(37, 4, 7), 7u);
    EXPECT_EQ(status.b[32], 0x34);
    EXPECT_EQ(status.get(187, 0, 3), 2u);
    EXPECT_EQ(status.get(9, 0, 2), 3u);
    EXPECT_EQ(status.get(10, 1, 3), before.get(10, 1, 3));
    EXPECT_EQ(status.u16(166), 0x0011);
    EXPECT_EQ(status.get(42, 0, 2), 6u);
    EXPECT_EQ(status.b[0], SETTINGS_MAGIC);
}

TEST_F(SettingsTest, UseSavedKeepsTheRandomKeysBit) {
    DeviceSettings saved = factory_record();
    status.set_bit(10, 0, false);
    // Bit 0 of byte 10 is clear in both records, the factory value being 0x84, so the set bit
    // expected below comes from this marker.
    RandomKeysMarker = 0x5372766F;
    settings_use_saved(&saved);
    EXPECT_TRUE(status.bit(10, 0));
}

TEST_F(SettingsTest, UpgradeFromCurrentVersionChangesNothing) {
    DeviceSettings r;
    // The factor 37 is odd, so values repeat only after 256 bytes and a moved or overwritten byte
    // is unlikely to go unnoticed.
    for (int n = 0; n < SETTINGS_SIZE; n++) r.b[n] = uint8_t(n * 37 + 11);
    const DeviceSettings before = r;
    settings_upgrade(&r, 112);
    EXPECT_EQ(memcmp(r.b, before.b, SETTINGS_SIZE), 0);
    settings_upgrade(&r, 200);
    EXPECT_EQ(memcmp(r.b, before.b, SETTINGS_SIZE), 0);
}

TEST_F(SettingsTest, UpgradeFrom90AppliesEveryStep) {
    DeviceSettings r = filled(0xFF);
    r.b[28] = 0x03;  // old beep bits
    r.b[29] = 0x00;
    r.b[31] = 0x06;
    const DeviceSettings before = r;
    settings_upgrade(&r, 90);
    const Bits want[] = {
        {4, 0xFF, 0x7F},   {5, 0xFF, 0x00},   {28, 0xFF, 0xB7},  {29, 0xFF, 0x08},
        {31, 0xFF, 0x02},  {38, 0xFF, 0xFB},  {45, 0xFF, 0xFE},  {134, 0xFF, 0x3F},
        {135, 0xFF, 0x3F}, {136, 0xFF, 0x0F}, {167, 0xFF, 0x3F}, {171, 0xFF, 0x1F},
        {172, 0xFF, 0x1F}, {173, 0xFF, 0x3F}, {174, 0xFF, 0xA4}, {175, 0xFF, 119},
        {176, 0xFF, 0},    {177, 0xFF, 0},    {178, 0xFF, 0},    {187, 0xFF, 0x00},
        {188, 0xFF, 0x05}, {191, 0xFF, 0},    {192, 0xFF, 0},    {193, 0xFF, 0},
    };
    // Bytes missing from the table above must come through unchanged, so a new upgrade step that
    // writes another byte needs a row there.
    bool touched[SETTINGS_SIZE] = {};
    for (const Bits &w : want) {
        EXPECT_EQ(r.b[w.n], w.value) << "byte " << w.n;
        touched[w.n] = true;
    }
    for (int n = 0; n < SETTINGS_SIZE; n++) {
        if (!touched[n]) {
            EXPECT_EQ(r.b[n], before.b[n]) << "byte " << n;
        }
    }
}

TEST_F(SettingsTest, UpgradeStepsStartAtTheirVersion) {
    struct Case {
        // Most rows come in pairs around a boundary: version 100 still gets the step that clears
        // byte 5, version 101 does not. Steps add up, so byte 135 loses bits 6 and 7 from version
        // 90 but only bit 7 from version 91.
        int version, n;
        uint8_t out;  // from an all-ones record
    } cases[] = {
        {90, 135, 0x3F},  {91, 135, 0x7F},  {100, 5, 0x00},   {101, 5, 0xFF},
        {101, 188, 0x05}, {102, 188, 0xFF}, {102, 45, 0xFE},  {103, 45, 0xFF},
        {103, 187, 0x0F}, {104, 187, 0xFF}, {104, 28, 0xB7},  {105, 28, 0xFF},
        {110, 173, 0x3F}, {111, 173, 0xFF}, {111, 171, 0xDF}, {112, 171, 0xFF},
    };
    for (const Case &c : cases) {
        DeviceSettings r = filled(0xFF);
        settings_upgrade(&r, c.version);
        EXPECT_EQ(r.b[c.n], c.out) << "version " << c.version << " byte " << c.n;
    }
}

TEST_F(SettingsTest, UpgradeRebuildsTheBeepLayout) {
    struct Case {
        // Bit 2 of the old byte 28 ends up as bit 2 of byte 31, as the second row shows. The new
        // byte 28 has 0xB4 set in each row, bit 2 included, so the old value must be read before
        // it is overwritten. In byte 29 only bit 3 changes: 0x00 becomes 0x08 and 0xFF becomes
        // 0xF7.
        uint8_t b28, b29, b31;
        uint8_t want28, want29, want31;
    } cases[] = {
        {0x03, 0x00, 0x06, 0xB7, 0x08, 0x02},
        {0x04, 0xFF, 0x02, 0xB6, 0xF7, 0x04},
        {0x00, 0x00, 0x00, 0xB4, 0x00, 0x00},
    };
    for (const Case &c : cases) {
        DeviceSettings r = filled(0);
        r.b[28] = c.b28;
        r.b[29] = c.b29;
        r.b[31] = c.b31;
        // A value other than zero shows that the upgrade replaces byte 174 whatever it held.
        r.b[174] = 0x41;
        settings_upgrade(&r, 104);
        EXPECT_EQ(r.b[28], c.want28);
        EXPECT_EQ(r.b[29], c.want29);
        EXPECT_EQ(r.b[31], c.want31);
        EXPECT_EQ(r.b[174], 0xA4);
        EXPECT_EQ(r.b[175], 119);
    }
}

}  // namespace
