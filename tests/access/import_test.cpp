/*
 * Tests the import of two foreign file formats, Dornivox and Halvrin, from the bottom up: code
 * tables, message and key conversion, infrared signals, the record readers, and last whole files
 * stored into user areas. The helpers build record lines as text, and a Source object feeds them
 * to the readers in place of the transfer input. A reader leaves its result in qvt_rec, from where
 * the import step converts and stores it. The importers keep state such as version and section
 * between runs, so most store tests call the reset function first and then may feed a file in
 * several pieces.
 */
#include "access/import.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/learnir_codec.h"
#include "access/learnir_fn.h"
#include "access/qvt_rec.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "tests/support.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

// The readers take their bytes from the transfer's input (wrapped, see CMakeLists.txt): a
// test's lines while a source is set, else the file as the transfer module reads it.
namespace {
// Text the wrapped input functions read from, or null to let them call the transfer module. Source
// sets and clears it, and owns the string.
std::string *g_src = nullptr;
size_t g_pos = 0;
// Gives the next byte of the source, or END_OF_TX once it is used up. The uint8_t cast keeps bytes
// from 0x80 up positive, so they can't be taken for the negative end code.
int next_byte() {
    return g_pos < g_src->size() ? uint8_t((*g_src)[g_pos++]) : END_OF_TX;
}
// Knows upper-case digits only, as line() writes them. Other characters count as 0 and are not
// reported.
int hex_digit(int c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}
}  // namespace

extern "C" {
// The linker's wrap option sends calls of a symbol to __wrap_ plus its name and keeps the real
// function under __real_. The names here carry the mangled forms of qvt_get_reply(int) and
// qvt_get_hexv(), and extern "C" stops them from being mangled again. A change to either signature
// changes the mangled name, so these four names and the link options must follow.
int __real__Z13qvt_get_replyi(int ticks);
int __real__Z11qvt_get_hexv();
int __wrap__Z13qvt_get_replyi(int ticks) {
    // ticks has a meaning only for the real input; a source answers at once.
    if (!g_src) return __real__Z13qvt_get_replyi(ticks);
    return next_byte();
}
int __wrap__Z11qvt_get_hexv() {
    if (!g_src) return __real__Z11qvt_get_hexv();
    // Two characters make one byte, high digit first: "9B" gives 9 << 4 | 11 = 155. The end of the
    // text in either place is passed on as the negative code, which lets a reader see a record
    // that breaks off in the middle.
    int hi = next_byte();
    if (hi < 0) return hi;
    int lo = next_byte();
    if (lo < 0) return lo;
    return hex_digit(hi) << 4 | hex_digit(lo);
}
}

namespace {

using B = std::vector<uint8_t>;

// One record line: letter, upper-case hex pairs, the check byte, CR LF.
std::string line(char letter, const B &data, int check_delta = 0) {
    static const char *hex = "0123456789ABCDEF";
    std::string s(1, letter);
    unsigned sum = 0;
    for (uint8_t b : data) {
        s += hex[b >> 4];
        s += hex[b & 15];
        sum += b;
    }
    // The check byte is 255 minus the low byte of the sum. For kd({1}, {'a'}) the bytes 1, 1, 1
    // and 97 add up to 100, so the check is 155 and a 'P' line reads P010101619B. A check_delta
    // other than 0 makes a line that must be refused.
    uint8_t check = uint8_t(255 - (sum & 255) + check_delta);
    s += hex[check >> 4];
    s += hex[check & 15];
    return s + "\r\n";
}

// key length, key, data length, data
B kd(const B &key, const B &data) {
    // Both lengths are written as one byte, so key and data can have at most 255 bytes each.
    B out{uint8_t(key.size())};
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

B text(const char *s) {
    // The closing 0 of the literal is left out, since the records carry lengths.
    return B(s, s + strlen(s));
}

struct Source {
    std::string bytes;
    // The wrapped functions read from the Source built last, starting at its first byte. They hold
    // a pointer to its member string, so the object has to stay in place while a reader runs.
    explicit Source(std::string s) : bytes(std::move(s)) {
        g_src = &bytes;
        g_pos = 0;
    }
    // Clears the pointer whichever Source it was set by, so after this the wrapped functions go to
    // the transfer module again.
    ~Source() { g_src = nullptr; }
};

B be16(int v) {
    return {uint8_t(v >> 8), uint8_t(v)};
}
B be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
B cat(std::initializer_list<B> parts) {
    B out;
    for (const B &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
uint32_t scaled(uint32_t t) {
    // Expected value of a time after conversion. The division drops the remainder: 100 gives 88705
    // / 1000 = 88, and 2400 gives 2128. The product is 32 bits wide and holds for times up to
    // about 4.8 million.
    return (t * 887 + 5) / 1000;
}

// ---- tables ----

TEST(ImportTables, CharacterTableChangesOnlyItsRows) {
    struct Row {
        int from, to;
    } rows[] = {{128, 199}, {130, 249}, {151, 249}, {152, 255}, {176, 32}, {225, 223},
                {250, 170}, {'a', 'a'}, {0, 0},     {169, 169}, {255, 255}};
    for (const Row &r : rows) {
        // A 0 in the table means that the character stays as it is, so the test falls back to the
        // source code the way a user of the table has to.
        int got = import_char_tab[r.from] ? import_char_tab[r.from] : r.from;
        EXPECT_EQ(got, r.to) << r.from;
    }
}

// 190 as a result marks a code with no counterpart here. It is special only on the result side:
// Halvrin's own code 190 is an ordinary one that maps to 67. The two Halvrin tables differ in rows
// such as 69, which is dropped before version 200 and becomes 127 from then on.
TEST(ImportTables, FunctionCodesKeptMappedOrRemovedByTableAndVersion) {
    const uint8_t *dv = import_dornivox_fn_tab, *h = import_halvrin_fn_tab,
                  *h2 = import_halvrin200_fn_tab;
    struct Row {
        const uint8_t *tab;
        int from, to;
    } rows[] = {
        // Dornivox
        {dv, 5, 5},
        {dv, 6, 190},
        {dv, 2, 10},
        {dv, 20, 15},
        {dv, 1, 19},
        {dv, 17, 19},
        {dv, 78, 19},
        {dv, 40, 129},
        {dv, 252, 164},
        {dv, 254, 165},
        {dv, 255, 166},
        {dv, 149, 149},
        {dv, 150, 190},
        {dv, 190, 190},
        {dv, 0, 190},
        // Halvrin before 200
        {h, 6, 6},
        {h, 8, 7},
        {h, 13, 15},
        {h, 69, 190},
        {h, 96, 190},
        {h, 147, 190},
        {h, 160, 163},
        {h, 164, 163},
        {h, 166, 190},
        {h, 219, 190},
        {h, 190, 67},
        {h, 192, 69},
        {h, 254, 254},
        {h, 177, 148},
        {h, 0, 190},
        {h, 59, 127},
        {h, 141, 140},
        {h, 226, 149},
        // Halvrin 200 and later
        {h2, 69, 127},
        {h2, 96, 11},
        {h2, 147, 11},
        {h2, 160, 160},
        {h2, 162, 162},
        {h2, 164, 163},
        {h2, 166, 163},
        {h2, 168, 163},
        {h2, 219, 5},
        {h2, 8, 7},
        {h2, 190, 67},
        {h2, 0, 190},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.tab[r.from], r.to) << (r.tab == dv  ? "Dornivox "
                                           : r.tab == h ? "Halvrin "
                                                        : "Halvrin 200 ")
                                       << r.from;
    // The replacements for the lead bytes 0xFC, 0xFD and 0xFE, which announce zero, one and two
    // parameters.
    EXPECT_EQ(import_lead_tab[0], 0xA4);
    EXPECT_EQ(import_lead_tab[1], 0xA5);
    EXPECT_EQ(import_lead_tab[2], 0xA6);
}

TEST(ImportTables, BigEndianReaders) {
    const uint8_t b[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(import_be16(b), 0x1234);
    EXPECT_EQ(import_be32(b), 0x12345678u);
}

// ---- messages ----

TEST(ImportMessages, DornivoxItemsAndCharacters) {
    // Lead byte, function code and plain characters are translated, but parameters are copied
    // untouched: 130 becomes 249 as text and stays 130 after code 20. An item with lead 0xFF or
    // one that breaks off at the end disappears, while the text around it remains.
    struct Case {
        const char *what;
        B in, out;
    } cases[] = {
        {"characters", {'a', 128, 130}, {'a', 199, 249}},
        {"a 0 byte becomes a blank", {'a', 0, 'b'}, {'a', ' ', 'b'}},
        {"no parameter", {0xFC, 2, 'x'}, {0xA4, 10, 'x'}},
        {"one parameter unchanged", {0xFD, 20, 130}, {0xA5, 15, 130}},
        {"two parameters", {0xFE, 33, 1, 2}, {0xA6, 33, 1, 2}},
        {"unknown code stays with its parameters", {0xFE, 6, 'a', 'b'}, {0xA6, 190, 'a', 'b'}},
        {"three parameters: removed", {'k', 0xFF, 50, 1, 2, 3, 'm'}, {'k', 'm'}},
        {"item cut off at the end", {'k', 0xFE, 50, 1}, {'k'}},
    };
    for (const Case &c : cases) {
        // The translation works in place and reports the new length through the pointer, so each
        // case runs on a copy that is cut to that length before the comparison.
        B m = c.in;
        int len = int(m.size());
        import_translate_msg(m.data(), &len);
        m.resize(size_t(len));
        EXPECT_EQ(m, c.out) << c.what;
    }
}

TEST(ImportMessages, HalvrinConversionByCodeAndVersion) {
    // v200 tells whether the file is of version 200 or later, and letter is the record type, which
    // matters for 'M' only in these cases. The lead byte written follows the parameters that are
    // left, not those read: source code 177 becomes 148, loses both parameters and so gets 0xA4
    // instead of 0xA6. Several adjustments work on the parameter: source code 86 with parameter 1
    // becomes code 49 with 1 + 0x40 = 0x41. After a menu code the rest of the message is cut,
    // which is why {0xFE, 2, 'x', 'y', 'q'} ends up as just {0xA4, 10}.
    struct Case {
        const char *what;
        int v200;
        char letter;
        B in, out;
    } cases[] = {
        {"characters and a 0 byte", 0, 'P', {'a', 128, 0}, {'a', 199, ' '}},
        {"no parameter", 0, 'P', {0xFC, 50, 'x'}, {0xA4, 50, 'x'}},
        {"one parameter", 0, 'P', {0xFD, 50, 'q'}, {0xA5, 50, 'q'}},
        {"two parameters", 0, 'P', {0xFE, 50, 'a', 'b'}, {0xA6, 50, 'a', 'b'}},
        {"zero parameter becomes a blank", 0, 'P', {0xFD, 50, 0}, {0xA5, 50, ' '}},
        {"20 plus 1", 0, 'P', {0xFD, 20, 5}, {0xA5, 20, 6}},
        {"20 at 128 or more before 200", 0, 'P', {0xFD, 20, 200}, {0xA5, 20, 200}},
        {"20 at 128 or more from 200", 1, 'P', {0xFD, 20, 200}, {0xA5, 20, 201}},
        {"139 plus 1", 0, 'P', {0xFD, 139, 9, 'z'}, {0xA5, 139, 10, 'z'}},
        {"86 is 49, plus 0x40", 0, 'P', {0xFD, 86, 1}, {0xA5, 49, 0x41}},
        {"142 plus 0x40 each", 0, 'P', {0xFE, 142, 1, 2}, {0xA6, 142, 0x41, 0x42}},
        {"143 plus 0x40", 1, 'P', {0xFD, 143, 3}, {0xA5, 143, 0x43}},
        {"190 removed with its parameters", 0, 'P', {'a', 0xFE, 0, 'z', 'y', 'b'}, {'a', 'b'}},
        {"148 loses its parameters", 0, 'P', {0xFE, 177, 1, 2, 'c'}, {0xA4, 148, 'c'}},
        {"menu code ends the message", 0, 'P', {'h', 0xFC, 6, 'r', 'e'}, {'h', 0xA4, 6}},
        {"menu item keeps its parameter", 0, 'P', {0xFD, 144, 7, 'x'}, {0xA5, 144, 7}},
        {"2 is 10: no parameters, then the cut", 0, 'P', {0xFE, 2, 'x', 'y', 'q'}, {0xA4, 10}},
        {"69 at version 205: EDIT MENU", 1, 'P', {0xFC, 69, 'z'}, {0xA4, 127}},
        {"69 at version 150: removed", 0, 'P', {0xFC, 69, 'z'}, {'z'}},
        {"219 from 200 is 5", 1, 'P', {0xFD, 219, 3, 'k'}, {0xA4, 5}},
        {"163 from 200 has no parameters", 1, 'P', {0xFD, 163, 'p', 'q'}, {0xA4, 163}},
        {"163 before 200 keeps them", 0, 'P', {0xFD, 163, 'p', 'q'}, {0xA5, 163, 'p'}},
        {"'M' from 200 skips two bytes", 1, 'M', {1, 2, 'h', 'i'}, {'h', 'i'}},
        {"'M' before 200 skips none", 0, 'M', {'o', 'k'}, {'o', 'k'}},
        {"0xFF item from 200 skipped by its length",
         1,
         'P',
         {'a', 0xFF, 2, 'x', 'y', 'b'},
         {'a', 'b'}},
        {"item cut off at the end", 0, 'P', {'a', 0xFE, 50, 'x'}, {'a'}},
    };
    for (const Case &c : cases) {
        B m = c.in;
        int len = int(m.size());
        import_convert_msg(m.data(), &len, c.v200, c.letter);
        m.resize(size_t(len));
        EXPECT_EQ(m, c.out) << c.what;
    }
}

TEST(ImportMessages, CutAfterEachMenuCode) {
    // These codes end a message, so whatever follows them is dropped: of the five bytes only 'a',
    // the lead byte and the code remain. The function expects lead bytes that are already
    // converted, 0xA4 and not 0xFC.
    for (int code : {5, 6, 7, 10, 11, 12, 14, 15, 19, 21, 24, 25, 42, 64, 66, 115, 127, 144, 163}) {
        B m{'a', 0xA4, uint8_t(code), 'b', 'c'};
        int len = int(m.size());
        import_cut_after_menu(m.data(), &len);
        EXPECT_EQ(len, 3) << code;
    }
    // Neither 50 nor 13 is a menu code, so all seven bytes stay.
    B m{'a', 0xA4, 50, 0xA5, 13, 1, 'b'};
    int len = int(m.size());
    import_cut_after_menu(m.data(), &len);
    EXPECT_EQ(len, 7);
}

TEST(ImportMessages, TakeIconItem) {
    // Here the lead bytes are still those of the file, so the icon has to be taken before the
    // message is converted. The first item with code 139 gives its parameter, 7, and its three
    // bytes are closed up. The second one stays in the message.
    B m{'a', 0xFD, 50, 1, 0xFD, 139, 7, 'b', 0xFD, 139, 9};
    int len = int(m.size());
    EXPECT_EQ(import_take_icon_item(m.data(), &len), 7);
    m.resize(size_t(len));
    EXPECT_EQ(m, (B{'a', 0xFD, 50, 1, 'b', 0xFD, 139, 9}));
    // Code 139 behind 0xFC has no parameter and is no icon item: the answer is -1 and the length
    // stays.
    B none{'a', 0xFC, 139};
    len = int(none.size());
    EXPECT_EQ(import_take_icon_item(none.data(), &len), -1);
    EXPECT_EQ(len, 3);
}

// ---- key tables ----

struct KeyCase {
    const char *what;
    // src is the four bytes of a key in the file, entry the five of our key table: icon,
    // icon-layer code, spelling code, flags, computer-layer code. In the flags 0x80 marks the
    // spelling code as a function and 0x40 the computer-layer one.
    B src, entry;
};

// Runs each case as key 9 of an otherwise empty table. The strides differ, 4 bytes in the source
// and 5 in the result, so key 9 is read from byte 36 and written to byte 45; key 0 would not show
// a mistaken stride.
void check_keys(const KeyCase *cases, size_t n, bool halvrin, int v200) {
    for (size_t i = 0; i < n; i++) {
        // The 0xEE filling reveals a byte of the entry that the conversion fails to write.
        B src(256, 0), dst(64 * KEY_REC_SIZE, 0xEE);
        std::copy(cases[i].src.begin(), cases[i].src.end(), src.begin() + 4 * 9);
        if (halvrin)
            import_halvrin_keys(src.data(), dst.data(), v200);
        else
            import_dornivox_keys(src.data(), dst.data());
        B got(dst.begin() + 9 * KEY_REC_SIZE, dst.begin() + 10 * KEY_REC_SIZE);
        EXPECT_EQ(got, cases[i].entry) << cases[i].what;
        // The entry passes the table check of a loaded key table.
        B image(KEYTAB_SIZE, 0);
        // The entry goes in as key 0 of a table of zeros, so the check judges it together with
        // empty keys.
        std::copy(got.begin(), got.end(), image.begin());
        EXPECT_TRUE(keytab_image_valid(image.data())) << cases[i].what;
    }
}

TEST(ImportKeys, DornivoxBytesCopiedAndCheckedIntoEntries) {
    // Function codes keep their number here: 20 stays 20, although the message table turns 20 into
    // 15. Only codes we lack are cleared. A spelling function also fills the computer layer, which
    // adds 0x40 to the flag 0x80 and gives 0xC0.
    const KeyCase cases[] = {
        {"plain key", {5, 0, 'a', 0}, {5, 0, 'a', 0, 'a'}},
        {"icon 128 or more is none", {200, 0, 'a', 0}, {255, 0, 'a', 0, 'a'}},
        {"icon-layer code we lack is cleared", {5, 200, 'a', 0}, {5, 0, 'a', 0, 'a'}},
        {"icon-layer long function stays", {5, 254, 'a', 0}, {5, 254, 'a', 0, 'a'}},
        {"spelling function copied to the computer layer", {5, 0, 20, 0x80}, {5, 0, 20, 0xC0, 20}},
        {"spelling code we lack is cleared with its flag", {5, 0, 200, 0x80}, {5, 0, 0, 0, 0}},
        {"spelling character 200 is no code", {5, 0, 200, 0}, {5, 0, 200, 0, 200}},
    };
    check_keys(cases, std::size(cases), false, 0);
}

TEST(ImportKeys, HalvrinSourceBytesToEntries) {
    // The third source byte says how to read the first two. With 0x80 the first byte is a function
    // for the icon layer and the key gets no icon: 2 becomes 10, icon 255. With 0x40 the second
    // byte is a spelling function, so 8 becomes 7. Unlike the Dornivox keys, these codes do go
    // through the function table, and a result of 190 is stored as 0.
    const KeyCase cases[] = {
        {"icon and character", {5, 'a', 0, 0}, {5, 0, 'a', 0, 'a'}},
        {"character translated", {5, 130, 0, 0}, {5, 0, 249, 0, 249}},
        {"icon 128 or more is none", {200, 'a', 0, 0}, {255, 0, 'a', 0, 'a'}},
        {"icon-layer function", {2, 'a', 0x80, 0}, {255, 10, 'a', 0, 'a'}},
        {"icon-layer function we lack", {0, 'a', 0x80, 0}, {255, 0, 'a', 0, 'a'}},
        {"spelling function", {5, 8, 0x40, 0}, {5, 0, 7, 0xC0, 7}},
        {"spelling function we lack", {5, 0, 0x40, 0}, {5, 0, 0, 0, 0}},
        {"spelling 255 is nothing", {5, 255, 0, 0}, {5, 0, 0, 0, 0}},
        {"long function: no computer layer", {5, 254, 0x40, 0}, {5, 0, 254, 0x80, 0}},
    };
    check_keys(cases, std::size(cases), true, 0);
}

// ---- infrared signals ----

struct NxSig : ::testing::Test {
    void SetUp() override { buf_init_guards(); }
    // A converted signal lies in a buffer that its receiver must free. One kept by a test, or left
    // behind by the conversion, fails here.
    void TearDown() override { EXPECT_EQ(buf_used_count(BUF8K), 0); }
    std::vector<uint32_t> convert(const B &nx) {
        uint32_t *sig = import_nxsig(nx.data(), int(nx.size()));
        if (!sig) return {};
        // Word 1 of a signal is its whole length in words, header included, so it also bounds the
        // copy. A refused signal comes back as an empty vector.
        std::vector<uint32_t> out(sig, sig + sig[1]);
        buf_free(&sig);
        return out;
    }
    ReportCatcher reports;
};

TEST_F(NxSig, CarrierEntriesUpToTheRepeatMarker) {
    // unit 100, period 1000, first time stamp 0
    B nx = cat({be16(1), be16(0), be16(100), be16(1000), be16(0), be32(5),
                be16(2000),                                // space worked out: 2400
                be32(0xFF000003), be32(5000), be16(3000),  // space given
                be32(0xAA000004), be32(7), be16(1)});
    // The missing space is worked out from the time stamps: 1000 - 100 - (5 * 100 + 0) + 2000 =
    // 2400, that is period minus unit, minus the end of the burst's count from the last stamp,
    // plus the new stamp. A bare count of 5 is written as 0xFF000005. The marker with the top byte
    // 0xAA is kept and ends the signal, so the entry behind it is not read. That leaves nine
    // words, the 9 in the header.
    std::vector<uint32_t> want = {
        1,         9, scaled(100), scaled(1000), 0xFF000005, scaled(2400), 0xFF000003, scaled(5000),
        0xAA000004};
    EXPECT_EQ(convert(nx), want);
}

// Time stamps have 16 bits. The new one, 100, is below the previous 60000, so the counter has run
// over once and 65536 is added; the space becomes 6036.
TEST_F(NxSig, CarrierTimeStampAcrossTheCounterWrap) {
    B nx = cat({be16(1), be16(0), be16(100), be16(1000), be16(60000), be32(5), be16(100),
                be32(0xAA000001)});
    // 1000 - 100 - (500 + 60000) + (100 + 0x10000)
    std::vector<uint32_t> want = {1,         7, scaled(100), scaled(1000), 0xFF000005, scaled(6036),
                                  0xAA000001};
    EXPECT_EQ(convert(nx), want);
}

TEST_F(NxSig, CarrierWithoutSpaceDroppedAndCutAtTheDataEnd) {
    // period = unit: a burst that ends exactly at its time stamp leaves no space
    B nx = cat({be16(1), be16(0), be16(100), be16(100), be16(0), be32(5), be16(500),
                be32(0xFF000002), be32(300), be16(900), be32(0xAA00)});
    // The first space is 100 - 100 - 500 + 500 = 0, and its burst is left out along with it. The
    // last four bytes are too short for a count with its time stamp, so the signal ends without a
    // repeat marker after six words.
    std::vector<uint32_t> want = {1, 6, scaled(100), scaled(100), 0xFF000002, scaled(300)};
    EXPECT_EQ(convert(nx), want);
}

TEST_F(NxSig, RawDurationsWithWrapAndTheLastSpace) {
    B counts =
        cat({be16(1000), be16(1500), be16(2200), be16(2200), be16(2500), be16(65000), be16(500)});
    // The length field counts the four bytes that follow it as well as the counter values: 14 + 4
    // = 18.
    B nx = cat({be16(0), be16(int(counts.size()) + 4), be32(0), counts});
    // Durations are differences of neighbouring counter values. The repeated 2200 adds nothing,
    // and from 65000 to 500 the counter wraps: 500 + 65536 - 65000 = 1036. The last space has no
    // end and is written as 0xFFFFFFFF.
    std::vector<uint32_t> want = {
        0, 8, scaled(500), scaled(700), scaled(300), scaled(62500), scaled(1036), 0xFFFFFFFF};
    EXPECT_EQ(convert(nx), want);
}

TEST_F(NxSig, RawEdgeNotFoundWithin32StepsEndsTheSignal) {
    B counts = cat({be16(1000), be16(1400)});
    // The 33 repeats put the next change, 3000, beyond the 32 steps that are searched. Only the
    // 400 between the first two values is left, closed by the endless space.
    for (int i = 0; i < 33; i++) counts = cat({counts, be16(1400)});
    counts = cat({counts, be16(3000)});
    // A length past the data is cut to it.
    B nx = cat({be16(0), be16(4000), be32(0), counts});
    std::vector<uint32_t> want = {0, 4, scaled(400), 0xFFFFFFFF};
    EXPECT_EQ(convert(nx), want);
}

// ---- readers ----

TEST(ImportReaders, DornivoxRecordsGoodAndBad) {
    // Each record sits at a limit of its type. The first byte counts what follows, so a block of
    // 32 bytes with the 0 before it has the count 33, and a group key of 64 has 66: the 0, the key
    // length and the key. A text that stops inside a record gives a result of its own, apart from
    // the regular end.
    struct Case {
        const char *what;
        std::string lines;
        int result;
    } cases[] = {
        {"32-byte block", line('n', cat({B{33, 0}, B(32, 7)})), QVT_GOOD},
        {"31-byte block", line('n', cat({B{32, 0}, B(31, 7)})), QVT_BAD},
        {"icon 127", line('C', cat({B{127}, B(11, 'a')})), QVT_GOOD},
        {"icon 128", line('C', cat({B{128}, B(11, 'a')})), QVT_BAD},
        {"group key of 64", line('N', cat({B{66, 0, 64}, B(64, 0x81)})), QVT_GOOD},
        {"group key of 65", line('N', cat({B{67, 0, 65}, B(65, 0x81)})), QVT_BAD},
        {"wrong check byte", line('P', kd({1}, {'a'}), 1), QVT_BAD},
        {"noise before a record", "\r\nzz" + line('P', kd({1}, {'a'})), QVT_GOOD},
        {"end", "END", END_OF_TX},
        {"end in lower case", "end", END_OF_TX},
        {"file ends inside a record", "P0201", QVT_ENDED_IN_RECORD},
    };
    for (const Case &c : cases) {
        Source src(c.lines);
        EXPECT_EQ(dornivox_read(), c.result) << c.what;
    }
    // A version is plain decimal digits after the letter, with neither hex pairs nor a check byte.
    Source src("V123");
    EXPECT_EQ(dornivox_read(), QVT_GOOD);
    EXPECT_EQ(qvt_rec.version, 123);
}

TEST(ImportReaders, HalvrinRecords) {
    {
        Source src(line('n', {3, 'a', 0, 128}));
        ASSERT_EQ(halvrin_read(), QVT_GOOD);
        // The text is already translated when the reader returns, 0 to a blank and 128 to 199, and
        // the count byte is not part of qvt_rec.data.
        EXPECT_EQ(B(qvt_rec.data, qvt_rec.data + qvt_rec.data_len), (B{'a', ' ', 199}));
    }
    struct Case {
        const char *what;
        std::string lines;
        int result;
    } cases[] = {
        {"block of 33", line('n', cat({B{33}, B(33, 'a')})), QVT_BAD},
        {"section name of 36", line('A', cat({B{36}, B(36, 'a')})), QVT_GOOD},
        {"section name of 37", line('A', cat({B{37}, B(37, 'a')})), QVT_BAD},
        {"short notebook header", line('N', cat({B{21}, B(21, 0)})), QVT_BAD},
        {"end", "end", END_OF_TX},
        {"other letters skipped", "xX" + line('P', kd({1}, {'a'})), QVT_GOOD},
    };
    for (const Case &c : cases) {
        Source src(c.lines);
        EXPECT_EQ(halvrin_read(), c.result) << c.what;
    }
}

// ---- stores ----

struct ImportStore : UserAreas {
    void SetUp() override {
        // The override replaces the base SetUp, so the user areas must be prepared by this
        // explicit call.
        UserAreas::SetUp();
        buf_init_guards();
        qvt_option = 1;
    }
    static B keys_record(std::initializer_list<std::pair<int, B>> keys) {
        // 64 keys of four bytes; a key that is not named stays all zeros, which means icon 0 and
        // not "no icon".
        B data(256, 0);
        for (const auto &k : keys)
            std::copy(k.second.begin(), k.second.end(), data.begin() + 4 * k.first);
        return data;
    }
    static std::string name_of(int area) {
        char n[AREA_NAME_LEN + 1];
        area_get_name(area, n);
        return n;
    }
    static int run_dornivox(const std::string &lines) {
        // The source lasts for one run, but the importer's state does not end with it. Several
        // runs without a reset in between act like one longer file.
        Source src(lines);
        return dornivox_record_loop();
    }
    // The Halvrin loop of the load: 0 after a store failure, else the last read result.
    static int run_halvrin(const std::string &lines) {
        Source src(lines);
        int r;
        // Negative results end the loop. A bad record is neither negative nor QVT_GOOD, so it is
        // passed over and reading goes on with the next one.
        while ((r = halvrin_read()) >= 0)
            if (r == QVT_GOOD && !halvrin_import()) return 0;
        return r;
    }
    static std::string group(int kind, int dev, int fn, const B &data) {
        // The header counts seven bytes: a 0, the key length 5 and the key 0x81, kind, 0, device,
        // function. As the tests use it, kind 0 carries a device name, 1 a function name and 2 a
        // signal.
        std::string s = line('N', {7, 0, 5, 0x81, uint8_t(kind), 0, uint8_t(dev), uint8_t(fn)});
        for (size_t at = 0; at < data.size(); at += 32) {
            // Blocks must have exactly 32 bytes, so the last one is filled with zeros. "Lamp"
            // takes one block with 28 of them, and they do not show in the stored name.
            B block(32, 0);
            std::copy(data.begin() + long(at), data.begin() + long(std::min(at + 32, data.size())),
                      block.begin());
            s += line('n', cat({B{33, 0}, block}));
        }
        return s;
    }
    static bool has(int area, const B &key) { return (find(area, key) & 2) != 0; }
};

TEST_F(ImportStore, Dornivox32FileLandsInUserArea2WithItsSizeAndConvertedRecords) {
    std::string f = line('A', {0, 2}) +
                    line('m', cat({B{0}, kd({10, 11}, {'c', 'a', 'f', 130, 0xFD, 20, 'x'})})) +
                    line('C', {5, 'c', 'a', 'f', 130, 0, 0, 0, 0, 9, 0, 2}) +
                    line('K', keys_record({{0, {200, 0, 'a', 0}}, {1, {7, 0, 200, 0x80}}})) +
                    line('P', kd({0, 7}, {'h', 'i'})) + line('U', cat({B{48}, B(48, 1)})) +
                    line('B', {2, 1, 2}) + "END";
    dornivox_reset();
    ASSERT_EQ(run_dornivox(f), END_OF_TX);
    EXPECT_EQ(globals.Area.value, 2);
    EXPECT_EQ(name_of(2), "Dornivox 32");
    EXPECT_EQ(status.get(9, 0, 2), 3u);
    // 130 becomes 0xF9, the lead byte 0xFD becomes 0xA5 and code 20 becomes 15; its parameter 'x'
    // is copied.
    EXPECT_EQ(read(COMM_AREA, {10, 11}),
              "caf\xF9\xA5\x0F"
              "x");
    EXPECT_STREQ(reinterpret_cast<char *>(icontab[5]), "caf\xF9");
    EXPECT_EQ(icontab[5][ICONREC_KEY], 9);
    EXPECT_EQ(read(SPELL_AREA, {0, 7}), "hi");
    // The converted key table is saved with the area and loads again.
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(B(keytab[0], keytab[0] + 5), (B{255, 0, 'a', 0, 'a'}));
    EXPECT_EQ(B(keytab[1], keytab[1] + 5), (B{7, 0, 0, 0, 0}));
    EXPECT_EQ(status.get(9, 0, 2), 3u);
}

TEST_F(ImportStore, DornivoxDependentIconsOnlyWithIconNumbers) {
    // In a key that begins with 128 the second byte is the dependent icon and the third its base.
    // 200 is no icon number, so icon 6 gets no flag, yet its message is stored under the key as
    // given.
    std::string f = line('A', {0, 2}) + line('M', kd({128, 5, 7}, {'a'})) +
                    line('M', kd({128, 6, 200}, {'b'})) + "END";
    dornivox_reset();
    ASSERT_EQ(run_dornivox(f), END_OF_TX);
    EXPECT_EQ(icontab[5][ICONREC_FLAGS] & ICONF_DEP_ICON, ICONF_DEP_ICON);
    EXPECT_EQ(icontab[5][ICONREC_BASE], 7);
    EXPECT_EQ(icontab[7][ICONREC_FLAGS] & ICONF_DEP_TARGET, ICONF_DEP_TARGET);
    EXPECT_EQ(icontab[6][ICONREC_FLAGS] & ICONF_DEP_ICON, 0);
    EXPECT_EQ(read(COMM_AREA, {128, 6, 200}), "b");
}

TEST_F(ImportStore, DornivoxGroupsClearDevicesOnceAndConvertSignals) {
    dornivox_reset();
    ASSERT_EQ(run_dornivox(line('A', {0, 1}) + "END"), END_OF_TX);
    EXPECT_EQ(name_of(1), "Dornivox 128");
    // Old device and function entries, put in after the area was opened and before the first
    // group, to show that the first group removes them.
    ASSERT_EQ(store(IR_AREA, {0xFE, 7}, "TV"), DB_OK);
    ASSERT_EQ(store(IR_AREA, {7, 0}, "On"), DB_OK);
    ASSERT_EQ(run_dornivox(group(0, 4, 0, text("Lamp")) + "END"), END_OF_TX);
    EXPECT_FALSE(has(IR_AREA, {0xFE, 7}));
    EXPECT_FALSE(has(IR_AREA, {7, 0}));
    EXPECT_EQ(read(IR_AREA, {0xFE, 4}), "Lamp");
    // Later groups clear nothing.
    ASSERT_EQ(store(IR_AREA, {0xFE, 9}, "Fan"), DB_OK);
    B nx = cat(
        {be16(1), be16(0), be16(100), be16(1000), be16(0), be32(5), be16(2000), be32(0xAA000004)});
    // The signal comes before the name here, and both must end up in the same record of device 4,
    // function 1, without disturbing the device name stored by the earlier run.
    ASSERT_EQ(run_dornivox(group(2, 4, 1, nx) + group(1, 4, 1, text("Power")) + "END"), END_OF_TX);
    EXPECT_EQ(read(IR_AREA, {0xFE, 9}), "Fan");
    EXPECT_EQ(read(IR_AREA, {0xFE, 4}), "Lamp");
    IrFnRecord rec;
    ASSERT_TRUE(learnir_read_function(4, 1, &rec));
    EXPECT_EQ(rec.name, "Power");
    ASSERT_EQ(rec.signal.size(), 7u * 4);
    std::vector<uint32_t> words(7);
    // The signal is stored as bytes and has to be turned back into words before it can be
    // compared.
    ir_sig_from_bytes(rec.signal.data(), 7, words.data());
    EXPECT_EQ(words, (std::vector<uint32_t>{1, 7, scaled(100), scaled(1000), 0xFF000005,
                                            scaled(2400), 0xAA000004}));
}

TEST_F(ImportStore, DornivoxGroupAfterVersionIsNotTaken) {
    dornivox_reset();
    ASSERT_EQ(run_dornivox(line('A', {0, 2}) + group(0, 4, 0, text("Lamp")) + "V100" +
                           group(0, 5, 0, text("Fan")) + "END"),
              END_OF_TX);
    // The version record stands between the two groups: the one before it is stored, the one after
    // it leaves no trace.
    EXPECT_EQ(read(IR_AREA, {0xFE, 4}), "Lamp");
    EXPECT_FALSE(has(IR_AREA, {0xFE, 5}));
}

// A Halvrin notebook header: the big-endian positions at 10, 14 and 18 (22 bytes before
// version 200).
B notebook_header(uint32_t top, uint32_t caret, uint32_t len) {
    return cat({B(10, 0), be32(top), be32(caret), be32(len)});
}

TEST_F(ImportStore, HalvrinSectionsGoToTheirAreasWithTheirRecords) {
    // Positions in the file count from the start of the header, so its 22 bytes are added here and
    // have to be gone from the stored record, which holds 1, 2 and 3.
    const B nb = notebook_header(22 + 1, 22 + 2, 22 + 3);
    std::string f =
        std::string("V150") +
        // section 1
        line('A', cat({B{4}, text("Home")})) + line('U', {6, 1 << 2, 0, 0, 0, 0, 0}) +
        line('K', keys_record({{0, {5, 'a', 0, 0}},
                               {1, {200, 'b', 0, 0}},
                               {2, {0xFF, 0, 0, 0}},
                               {4, {201, 'c', 0, 0}}})) +
        line('C', {5, 'c', 'u', 'p', 0, 0, 0, 0, 0, 0xF0, 0, 2}) +
        line('C', {7, 'c', 'a', 'r', 0, 0, 0, 0, 0, 7, 0, 0}) +
        line('C', {9, 'f', 'l', 'y', 0, 0, 0, 0, 0, 60, 0, 0}) +
        line('M', kd({244, 5}, {0xFD, 139, 7, 'h', 'i'})) + line('M', kd({3, 4}, {'o', 'k'})) +
        line('M', kd({3, 200}, {'n', 'o'})) + line('P', kd({0, 3}, {'p', '1'})) +
        line('P', kd({1, 8}, {'x'})) + line('D', kd({'c', 'a', 't'}, {'k', 'a', 't'})) +
        line('D', kd({228, 1}, {'z'})) + line('N', cat({B{22}, nb})) +
        line('n', {3, 'a', 'b', 'c'}) + line('n', {0}) +
        // section 2
        line('A', cat({B{4}, text("Work")})) + line('N', cat({B{22}, nb})) + line('n', {0}) +
        // section 3
        line('A', cat({B{4}, text("Play")})) + line('P', kd({2, 4}, {'p', '3'})) +
        line('P', kd({0, 5}, {'x'})) + line('P', kd({152 | 2, 6}, {'c'})) +
        line('P', kd({228 | 2, 6}, {'s'})) + line('N', cat({B{22}, nb})) +
        line('N', cat({B{22}, nb})) + "end";
    halvrin_reset();
    ASSERT_EQ(run_halvrin(f), END_OF_TX);
    EXPECT_EQ(name_of(1), "Home");
    EXPECT_EQ(name_of(2), "Work");
    EXPECT_EQ(name_of(3), "Play");

    // Section 3: only its own 'P' records.
    EXPECT_EQ(globals.Area.value, 3);
    // The low bits of the first key byte choose the section, counted from 0, so 2 belongs to
    // section 3 and is stored with a 0 in its place. The record with {0, 5} belongs to section 1
    // and is dropped here, just as {1, 8} is dropped in section 1. The two larger first bytes, 154
    // and 230, lead to keys that begin with a comma and a blank.
    EXPECT_EQ(read(SPELL_AREA, {0, 4}), "p3");
    EXPECT_FALSE(has(SPELL_AREA, {0, 5}));
    EXPECT_EQ(read(SPELL_AREA, {',', 0, 6}), "c");
    EXPECT_EQ(read(SPELL_AREA, {' ', 4, 6}), "s");
    // The notebook numbers start again in each section: this one has two notebooks, while section
    // 2 has its own 0001 and no 0002. The second header follows the first without a closing empty
    // 'n' record and still opens a notebook of its own.
    EXPECT_GT(nb_find_by_name("HvnNote0001"), 1);
    EXPECT_GT(nb_find_by_name("HvnNote0002"), 1);

    ASSERT_EQ(area_switch(2, 0, 0), 1);
    nb_build_index(0);
    EXPECT_GT(nb_find_by_name("HvnNote0001"), 1);
    EXPECT_LT(nb_find_by_name("HvnNote0002"), 0);

    // Section 1, its tables saved and loaded again.
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    // The index belongs to the area that was current before, so it is built again before a
    // notebook is looked up by name.
    nb_build_index(0);
    int id = nb_find_by_name("HvnNote0001");
    ASSERT_GT(id, 1);
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(nbrec::i32(rec, nbrec::TOP), 1);
    EXPECT_EQ(nbrec::i32(rec, nbrec::CARET), 2);
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), 3);
    EXPECT_EQ(nbrec::u16(rec, nbrec::AREA), 1);
    EXPECT_EQ(rec[nbrec::TYPE], NB_TYPE_NOTEBOOK);
    EXPECT_EQ(status.get(9, 0, 2), 3u);
    // Key 1 came with icon 200, which is no icon, and was free. Icon 7 names key 7, but that key
    // carries icon 0, so it moves to the first free key, which is 1.
    EXPECT_EQ(B(keytab[1], keytab[1] + 5), (B{7, 0, 'b', 0, 'b'}));
    // The searched-for icon found its key; the key without an icon took the floating one.
    EXPECT_EQ(icontab[5][ICONREC_KEY], 0);
    EXPECT_EQ(icontab[7][ICONREC_KEY], 1);
    EXPECT_EQ(keytab[1][KEYREC_ICON], 7);
    // Icon 9 names key 60, which carries icon 0 as well. Key 1 is taken by now, so it gets key 2,
    // and key 4 stays free.
    EXPECT_EQ(icontab[9][ICONREC_KEY], 2);
    EXPECT_EQ(keytab[2][KEYREC_ICON], 9);
    EXPECT_EQ(keytab[4][KEYREC_ICON], KEY_NO_ICON);
    EXPECT_STREQ(reinterpret_cast<char *>(icontab[5]), "cup");
    EXPECT_EQ(icontab[5][ICONREC_FLAGS], ICONF_DEP_ICON);
    EXPECT_EQ(icontab[5][ICONREC_BASE], 7);
    EXPECT_EQ(icontab[7][ICONREC_FLAGS], ICONF_DEP_TARGET);
    // The file has the key {244, 5} and the icon 7 as an item inside the text. The item is taken
    // out and becomes the third key byte, and icon 5 gets 7 as its base.
    EXPECT_EQ(read(COMM_AREA, {128, 5, 7}), "hi");
    EXPECT_EQ(read(COMM_AREA, {3, 4}), "ok");
    // 200 is not a valid icon, so the whole message is left out.
    EXPECT_FALSE(has(COMM_AREA, {3, 200}));
    EXPECT_EQ(read(SPELL_AREA, {0, 3}), "p1");
    EXPECT_FALSE(has(SPELL_AREA, {0, 8}));
    EXPECT_EQ(read(DICT_AREA, {'c', 'a', 't'}), "kat");
    EXPECT_FALSE(has(DICT_AREA, {228, 1}));
}

TEST_F(ImportStore, HalvrinVersion205RecordsTakeTheirNewerFields) {
    // From version 200 on the header has 30 bytes, the 22 of before plus two more positions. The
    // amount to subtract grows with it, from 22 to 30.
    const B nb = cat({notebook_header(30 + 1, 30 + 2, 30 + 3), be32(30 + 4), be32(30 + 5)});
    std::string f = std::string("V205") + line('A', cat({B{4}, text("Home")})) +
                    line('C', {5, 'c', 'u', 'p', 0, 0, 0, 0, 0, 5, 0, 2}) +
                    line('M', kd({244, 5}, {1, 2, 'h', 0xFD, 139, 7, 'i'})) +
                    line('P', kd({0, 3}, {'e', 0xFC, 69, 'z'})) +
                    line('P', kd({0, 4}, {'a', 0xFF, 1, 'q', 'b'})) + line('N', cat({B{30}, nb})) +
                    "end";
    halvrin_reset();
    ASSERT_EQ(run_halvrin(f), END_OF_TX);
    // The first two bytes of the 'M' data are skipped and the icon item is removed, which leaves
    // "hi".
    EXPECT_EQ(read(COMM_AREA, {128, 5, 7}), "hi");
    EXPECT_EQ(icontab[5][ICONREC_BASE], 7);
    EXPECT_EQ(read(SPELL_AREA, {0, 3}), "e\xA4\x7F");
    EXPECT_EQ(read(SPELL_AREA, {0, 4}), "ab");
    nb_build_index(0);
    int id = nb_find_by_name("HvnNote0001");
    ASSERT_GT(id, 1);
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(nbrec::i32(rec, nbrec::TOP), 1);
    EXPECT_EQ(nbrec::i32(rec, nbrec::CARET), 2);
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), 3);
    EXPECT_EQ(nbrec::i32(rec, nbrec::ANCHOR), 4);
    EXPECT_EQ(nbrec::i32(rec, nbrec::SELEND), 5);
}

TEST_F(ImportStore, HalvrinKeyboardSizeFromTheSettingsRecord) {
    halvrin_reset();
    // Opens a section first; the settings records below are then read by further runs that
    // continue in it.
    ASSERT_EQ(run_halvrin(line('A', cat({B{1}, text("H")}))), END_OF_TX);
    struct Case {
        uint8_t b0, b5;
        unsigned size;
    } cases[] = {{1 << 2, 0, 3}, {2 << 2, 0, 1}, {3 << 2, 0, 5}, {0, 2 << 5, 3},
                 {0, 4 << 5, 5}, {0, 1 << 5, 1}, {0xFC, 0, 5}};
    for (const Case &c : cases) {
        ASSERT_EQ(run_halvrin(line('U', {6, c.b0, 0, 0, 0, 0, c.b5})), END_OF_TX);
        EXPECT_EQ(status.get(9, 0, 2), c.size) << int(c.b0) << " " << int(c.b5);
        // The size must reach the saved copies of the settings too, not only the current ones.
        for (const DeviceSettings &s : saved_settings) EXPECT_EQ(s.get(9, 0, 2), c.size);
    }
}

TEST_F(ImportStore, HalvrinSeventhSectionIsSkippedWhole) {
    std::string f = "V150";
    for (int n = 1; n <= 7; n++)
        f += line('A', cat({B{1}, B{uint8_t('0' + n)}})) +
             line('M', kd({uint8_t(n)}, {uint8_t('0' + n)}));
    halvrin_reset();
    ASSERT_EQ(run_halvrin(f + "end"), END_OF_TX);
    // Six sections fill the six areas. The seventh neither changes the current area nor puts its
    // message into area 6.
    EXPECT_EQ(globals.Area.value, 6);
    EXPECT_EQ(name_of(6), "6");
    EXPECT_EQ(read(COMM_AREA, {6}), "6");
    EXPECT_FALSE(has(COMM_AREA, {7}));
}

TEST_F(ImportStore, HalvrinTextWithoutAnOpenNotebookIsAStoreFailure) {
    halvrin_reset();
    EXPECT_EQ(run_halvrin(line('A', cat({B{1}, text("H")})) + line('n', {2, 'h', 'i'}) + "end"), 0);
    // This run goes on in the state the first one left, and there is still no open notebook.
    EXPECT_EQ(run_halvrin(line('n', {2, 'h', 'i'})), 0);
}

TEST_F(ImportStore, HalvrinShortNotebookHeaderIsBadByVersion) {
    Source a(line('N', cat({B{22}, B(22, 0)})));
    halvrin_reset();
    EXPECT_EQ(halvrin_read(), QVT_GOOD);
    // Takes over as the input while a still exists. The version record passes through
    // halvrin_import before the header is read, the same order as in run_halvrin; from then on 22
    // bytes are too few.
    Source b("V200" + line('N', cat({B{22}, B(22, 0)})));
    ASSERT_EQ(halvrin_read(), QVT_GOOD);
    ASSERT_EQ(halvrin_import(), 1);
    EXPECT_EQ(halvrin_read(), QVT_BAD);
}

TEST_F(ImportStore, FloatingIconGetsAKey) {
    // Key k carries icon k; keys 20 and 21 carry none.
    struct Case {
        const char *what;
        // key_byte is the key the icon names, with 0xF0 asking for a search. second_carrier is
        // another key that is given icon 5, or -1, and free_keys is how many keys from 20 on lose
        // their icon.
        int key_byte, second_carrier, free_keys;
        int want_key;
    } cases[] = {
        {"search finds the carrying key", 0xF0, -1, 1, 5},
        {"search keeps the first carrier", 0xF0, 3, 1, 3},
        {"a key that carries it stays", 5, -1, 1, 5},
        {"a key that carries another icon: the first free key", 6, -1, 2, 20},
        {"128 or more points at no key", 200, -1, 1, 20},
        {"no free key: no key", 6, -1, 0, 0xFF},
    };
    for (const Case &c : cases) {
        // Rebuilt for each case, because the function writes the icon into the key it chooses.
        for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t(k);
        for (int k = 20; k < 20 + c.free_keys; k++) keytab[k][KEYREC_ICON] = KEY_NO_ICON;
        // Key 3 then carries icon 5 as well as key 5, and the search has to stop at the lower one.
        if (c.second_carrier >= 0) keytab[c.second_carrier][KEYREC_ICON] = 5;
        icontab[5][ICONREC_KEY] = uint8_t(c.key_byte);
        import_fix_floating_icon(5);
        EXPECT_EQ(icontab[5][ICONREC_KEY], c.want_key) << c.what;
        // With no key left the icon holds 0xFF, which must not be used as an index into the key
        // table.
        if (c.want_key < N_KEYS) EXPECT_EQ(keytab[c.want_key][KEYREC_ICON], 5) << c.what;
    }
}

}  // namespace
