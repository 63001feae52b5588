/*
 * Checks the conversion of function tokens, text set between the bytes 0xAB and 0xBB, into short
 * binary items. An item starts with 0xA4, 0xA5 or 0xA6 for none, one or two parameter bytes,
 * followed by the function code and then the parameters. One test compares single tokens with
 * exact bytes, one covers text that must stay as it was, and the last sends items through
 * func_code_name and back through the parser. The fixture supplies the icon names the icon
 * arguments are looked up in.
 */
#include "ui/tokens.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/function.h"
#include "runtime/getnext.h"
#include "tests/support.h"
#include "vocabulary/keytab.h"

namespace {

// The parser rewrites its argument in place, so the text is copied into a writable buffer with a
// closing zero. The result is read back up to the first zero byte, so an item with a zero
// parameter would appear cut short here.
std::string parse(const std::string &in) {
    std::vector<char> buf(in.begin(), in.end());
    buf.push_back(0);
    parse_function_tokens(buf.data());
    return buf.data();
}
std::string tok(const std::string &body) {
    return "\xAB" + body + "\xBB";
}
// Bytes are appended one at a time, so a zero value would be kept rather than end the string, and
// values above 127 such as 0xA4 keep their bit pattern.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

// The icon table and the input state are global, so both are reset before and after each test.
// Only icons 5 and 7 have names, so a lookup of any other name, such as EMU, must fail.
class Tokens : public ::testing::Test {
  protected:
    void SetUp() override {
        memset(icontab, 0, sizeof icontab);
        set_icon(5, "DOG");
        set_icon(7, "CAT");
        getnext_reset_for_test();
    }
    void TearDown() override {
        memset(icontab, 0, sizeof icontab);
        getnext_reset_for_test();
    }
    static void set_icon(int i, const char *n) {
        // strncpy pads the 8-byte name field with zeros; a name of exactly 8 characters would fill
        // it with no terminator.
        strncpy(reinterpret_cast<char *>(&icontab[i][ICONREC_NAME]), n, 8);
    }
    ReportCatcher reports;
};

TEST_F(Tokens, EveryArgumentKind) {
    // ACTIVATE-KEY packs column and row as (row - 1) * 16 + column, with A as 1: d3 gives 2 * 16 +
    // 4 = 0x24 and P8 gives 7 * 16 + 16 = 128. ICON stores the index plus 1 (DOG, 5, gives 6),
    // while the themes store 0x40 plus the index (CAT, 7, gives 0x47) and 0x40 alone for no match.
    // Activity numbers are split low part first: 3999 = 62 * 64 + 31 gives 0x5F, 0x7E. An
    // unmatched mouse argument gives the value after the last choice, as 25 after 24.
    struct Case {
        std::string body;
        std::string item;
    } cases[] = {
        {"DELETE-WORD", bytes({0xA4, 56})},
        {"DELETE-WORD(ignored)", bytes({0xA4, 56})},
        {"Cancel", bytes({0xA4, 112})},
        {"ACTIVATE-KEY(A1)", bytes({0xA5, 20, 1})},
        {"ACTIVATE-KEY(B1)", bytes({0xA5, 20, 2})},
        {"ACTIVATE-KEY(A2)", bytes({0xA5, 20, 17})},
        {"ACTIVATE-KEY(P8)", bytes({0xA5, 20, 128})},
        {"ACTIVATE-KEY(d3)", bytes({0xA5, 20, 0x24})},
        {"ROLL-DICE(6)", bytes({0xA5, 17, 6})},
        {"ROLL-DICE(1", bytes({0xA5, 17, 1})},  // the argument may end with the token
        {"IR-COMMAND", bytes({0xA6, 65, 16, 32})},
        {"IR-COMMAND(TV,On)", bytes({0xA6, 65, 16, 32})},
        {"MOUSE-MOVE(LG Up)", bytes({0xA5, 155, 1})},
        {"MOUSE-MOVE(SM Up Lft)", bytes({0xA5, 155, 24})},
        {"MOUSE-MOVE(nowhere)", bytes({0xA5, 155, 25})},
        {"MOUSE-SET(MENU 1)", bytes({0xA5, 156, 15})},
        {"MOUSE-SET(Nudge Rt)", bytes({0xA5, 156, 24})},
        {"MOUSE-SET()", bytes({0xA5, 156, 25})},
        {"MOUSE-BUTTON(R Dbl-Click)", bytes({0xA5, 158, 8})},
        {"MOUSE-BUTTON(x)", bytes({0xA5, 158, 9})},
        {"SING(Alouette)", bytes({0xA5, 29, 0x40})},
        {"SING(Amazing Grace)", bytes({0xA5, 29, 0x41})},
        {"SING(Amazing\nGrace)", bytes({0xA5, 29, 0x58})},
        {"VOICE(PAUL)", bytes({0xA5, 49, 0x40})},
        {"VOICE(HARRY)", bytes({0xA5, 49, 0x41})},
        {"VOICE(VAL)", bytes({0xA5, 49, 0x49})},
        {"ICON(DOG)", bytes({0xA5, 139, 6})},
        {"ICON(dog)", bytes({0xA5, 139, 129})},
        {"SET-1-ICON-THEME(CAT)", bytes({0xA5, 142, 0x47})},
        {"SET-1-ICON-THEME(EMU)", bytes({0xA5, 142, 0x40})},
        {"SET-2-ICON-THEME(DOG,CAT)", bytes({0xA6, 143, 0x45, 0x47})},
        {"SET-2-ICON-THEME(DOG,EMU)", bytes({0xA6, 143, 0x45, 0x40})},
        {"SET-2-ICON-THEME(EMU,CAT)", bytes({0xA6, 143, 0x40, 0x40})},
        {"SET-2-ICON-THEME(DOG)", bytes({0xA6, 143, 0x40, 0x40})},
        {"SET-ACTIVITY(Zoo)", bytes({0xA6, 78, 3999 % 64 + 0x40, 3999 / 64 + 0x40})},
        {"RANDOM-CHOICE(Zoo)", bytes({0xA6, 16, 3999 % 64 + 0x40, 3999 / 64 + 0x40})},
        {"OPEN-NOTEBOOK(Diary)", bytes({0xA6, 161, 0x7E, 0x7F})},
        {"SPEAK-NOTEBOOK(Diary)", bytes({0xA6, 93, 0x7E, 0x7F})},
    };
    // The letters on both sides show that just the token is replaced and that the text after it
    // closes up to the shorter item.
    for (const Case &c : cases)
        EXPECT_EQ(parse("a" + tok(c.body) + "b"), "a" + c.item + "b") << c.body;
}

TEST_F(Tokens, MalformedTokensStayTextAndEndTheConversion) {
    // Each string must come back byte for byte. The last one holds a valid UP after the unknown
    // NOPE, and it stays text too because the conversion stops at the first token it can't
    // resolve.
    const std::string stays[] = {
        "no tokens at all",
        "open \xAB"
        "UP without a close",
        tok("DELETE WORD"),  // a blank is not a '-'
        tok("CANCEL"),       // names are case-sensitive
        tok("UNKNOWN"),
        tok("ROLL-DICE(0)"),
        tok("ROLL-DICE(7)"),
        tok("ROLL-DICE(x)"),
        tok("ACTIVATE-KEY(Q1)"),
        tok("ACTIVATE-KEY(A9)"),
        tok("ACTIVATE-KEY(A10)"),
        tok("ACTIVATE-KEY()"),
        tok("VOICE(nobody)"),  // no voice has that name
        tok("VOICE(MALE)"),    // a name of another synthesizer
        tok("VOICE()"),
        tok(std::string(100, 'A')),
        tok("NOPE") + tok("UP"),
    };
    for (const std::string &s : stays) EXPECT_EQ(parse(s), s) << s;
    // Stopping does not undo earlier work: UP before the bad token is already converted, while
    // DOWN after it stays as written.
    EXPECT_EQ(parse(tok("UP") + "x" + tok("NOPE") + tok("DOWN")),
              bytes({0xA4, 51}) + "x" + tok("NOPE") + tok("DOWN"));
    EXPECT_EQ(parse("a" + tok("UP") + "b" + tok("DOWN") + "c" + tok("HOME")),
              "a" + bytes({0xA4, 51}) + "b" + bytes({0xA4, 54}) + "c" + bytes({0xA4, 103}));
    // Bad tokens are ordinary input, so none of them may raise a report.
    EXPECT_TRUE(reports.reports().empty());
}

// An item written as its token by the namer and parsed back gives the same bytes.
TEST_F(Tokens, ItemsSurviveTheRoundTrip) {
    std::vector<std::string> items;
    // Every named code is tried as a bare two-byte item, except the listed ones, whose parameters
    // need valid values and are added by hand below. A new function that takes an argument belongs
    // in the switch and needs an item of its own.
    for (int code = 3; code <= 189; code++) {
        if (strcmp(fn_names[code], "UNKNOWN") == 0) continue;
        switch (code) {
            case 16:
            case 17:
            case 20:
            case 29:
            case 49:
            case 65:
            case 78:
            case 93:
            case 139:
            case 142:
            case 143:
            case 155:
            case 156:
            case 158:
            case 161:
                break;
            default:
                items.push_back(bytes({0xA4, code}));
        }
    }
    items.push_back(bytes({0xA5, 20, 0x24}));
    items.push_back(bytes({0xA5, 20, 128}));
    items.push_back(bytes({0xA5, 17, 6}));
    items.push_back(bytes({0xA5, 155, 17}));
    items.push_back(bytes({0xA5, 156, 24}));
    items.push_back(bytes({0xA5, 158, 1}));
    items.push_back(bytes({0xA5, 29, 0x4E}));  // "Michael Row\nthe Boat Ashore"
    items.push_back(bytes({0xA5, 49, 0x49}));
    items.push_back(bytes({0xA5, 139, 8}));
    items.push_back(bytes({0xA5, 142, 0x45}));
    items.push_back(bytes({0xA6, 143, 0x47, 0x45}));
    items.push_back(bytes({0xA6, 65, 16, 32}));
    items.push_back(bytes({0xA6, 78, 3999 % 64 + 0x40, 3999 / 64 + 0x40}));
    items.push_back(bytes({0xA6, 161, 0x7E, 0x7F}));
    // The word forms of MORPH NOUN, VERB and ADJECTIVE go by their names.
    items.push_back(bytes({0xA5, 108, 2}));
    items.push_back(bytes({0xA6, 109, 1, 3}));
    items.push_back(bytes({0xA6, 109, 7, 7}));
    items.push_back(bytes({0xA6, 110, 2, 3}));
    for (const std::string &item : items) {
        // func_code_name takes the item from the globals fn_code, fn_p1 and fn_p2, so all three
        // are set each time; a parameter the item lacks becomes 0 instead of keeping the previous
        // item's value. The uint8_t casts stop bytes such as 128 from turning negative where char
        // is signed.
        fn_code = uint8_t(item[1]);
        fn_p1 = item.size() > 2 ? uint8_t(item[2]) : 0;
        fn_p2 = item.size() > 3 ? uint8_t(item[3]) : 0;
        char name[128];
        func_code_name(name, sizeof name, 0);
        // The name already carries its own 0xAB and 0xBB, so it goes to parse without tok.
        EXPECT_EQ(parse(std::string("<") + name + ">"), "<" + item + ">") << name;
    }
    // The tools list's dice count comes back in the parser's form.
    fn_code = 17, fn_p1 = 0x43;
    // 0x43 is 3 with 0x40 added; the token written for it must parse to the plain count 3.
    char name[64];
    func_code_name(name, sizeof name, 0);
    EXPECT_EQ(parse(name), bytes({0xA5, 17, 3}));
}

}  // namespace
