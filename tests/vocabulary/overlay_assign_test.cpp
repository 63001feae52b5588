// Key assignment by scripted input: storing the three layers, dependent icons, swapping
// keys, the icon prompt, Make Same Assignments, names, the user key, and the key masks.

#include "vocabulary/overlay_assign.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

constexpr int KEY = 0x01, OTHER = 0x02;  // B1 and C1
constexpr int FN_CLEAR_DISPLAY = 58;
constexpr int FN_ICON = 139;
// Settings offsets of the masks.
constexpr int SHOWN = 12, SEM_A = 47, SEM_B = 63, SPELL_A = 79, SPELL_B = 95, COMP = 111;

using Items = std::vector<InputItem>;
Items typed(const std::string &s) {
    Items v;
    for (unsigned char c : s) v.push_back(CH(c));
    return v;
}
Items operator+(Items a, const Items &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The TOOLS MENU picking a code: MORE ITEMS to its page, then its key.
Items pick_tool(int code) {
    tools_sort();
    int i = 0;
    while (i < NUM_TOOLS && tools_sorted[i] != code) i++;
    Items v(size_t(i / 6), FN(FN_MORE_ITEMS));
    v.push_back(CH('1' + i % 6));
    return v;
}
// A text entry's new text: the old one cleared, the items typed, OK.
Items entry(const Items &what) {
    return Items{FN(FN_CLEAR_DISPLAY)} + what + Items{FN(FN_OK)};
}
Items tool(int code) {
    return Items{FN(FN_INSERT_TOOL)} + pick_tool(code);
}

struct Assign : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        status_reset_for_test();
        FlushKeys();
        create_workspace_editor();
        crntedit = workspace;
    }
    void TearDown() override {
        EXPECT_EQ(in_menu, 0);
        status_reset_for_test();
        IconKeysFixture::TearDown();
        plat_set_window(nullptr);
    }
    // Runs the ASSIGN KEY MENU on key with the script; the keys go to the key prompts.
    static void assign(int key, const Items &items, std::initializer_list<int> prompt_keys = {}) {
        for (int k : prompt_keys) PushKey(k, 1);
        getnext_script_for_test(items.data(), int(items.size()));
        ovl_assign_dispatch(key);
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        getnext_reset_for_test();
    }
    static Bytes keyrec(int k) { return Bytes(keytab[k], keytab[k] + KEY_REC_SIZE); }
    static int bit(int mask, int k) { return key_mask_test(&status.b[mask], k); }
    static std::string name(int icon) {
        return reinterpret_cast<const char *>(&icontab[icon][ICONREC_NAME]);
    }
    FakeWindow win;
};

// ---- storing the layers ----

TEST_F(Assign, SpellLayerIsStoredInTheKeyOrAsALongMessage) {
    struct Case {
        const char *name;
        Items text;
        uint8_t byte;
        bool fun;
        std::string record;  // area 2 {4, key}
    } cases[] = {
        {"empty", entry({}), 0, false, "<absent>"},
        {"one character", entry(typed("a")), 'a', false, "<absent>"},
        {"a function item", entry(tool(57)), 57, true, "<absent>"},
        // Codes of 168 and up are no valid key-table bytes: they go to area 2.
        {"a high function item", entry(tool(175)), LONG_FUNC, true, "\xA4\xAF"},
        {"a longer text", entry(typed("hi")), LONG_FUNC, true, "hi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each starts from a long message, which the new assignment replaces.
        keytab[KEY][KEYREC_SPELL] = LONG_FUNC;
        keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN | 0x05;
        db_delete(SPELL_AREA, Bytes{4, KEY}.data(), 2);
        store(SPELL_AREA, {4, KEY}, "old");
        assign(KEY, Items{CH('2')} + c.text + Items{CH('8')});
        EXPECT_EQ(keytab[KEY][KEYREC_SPELL], c.byte);
        EXPECT_EQ((keytab[KEY][KEYREC_FLAGS] & KEYF_SPELLFUN) != 0, c.fun);
        EXPECT_EQ(keytab[KEY][KEYREC_FLAGS] & 0x3F, 0x05);  // bits 0-5 stay
        EXPECT_EQ(read(SPELL_AREA, {4, KEY}), c.record);
        EXPECT_EQ(db_tables_dirty, 1);
        // The stored form loads back as it was entered: OK again changes nothing.
        Bytes before = keyrec(KEY);
        std::string img = image(SPELL_AREA);
        assign(KEY, {CH('8')});
        EXPECT_EQ(keyrec(KEY), before);
        EXPECT_EQ(image(SPELL_AREA), img);
    }
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(Assign, AnIconKeyTurnedToolLightsOnlyOnItsFirstAssignment) {
    // ICON submenu: Assign Key As flips to TOOL in place, Enter Assignment, OK; on a TOOL
    // key the TOOL submenu opens at once.
    auto tool_text = [](const Items &text, bool from_icon = false) {
        Items open = from_icon ? Items{CH('1'), CH('2')} : Items{CH('1')};
        return open + Items{CH('3')} + text + Items{CH('8'), CH('8')};
    };
    assign(KEY, tool_text(entry(typed("go")), true));
    EXPECT_EQ(keytab[KEY][KEYREC_SEMBLEX], LONG_FUNC);
    EXPECT_EQ(read(SPELL_AREA, {0, KEY}), "go");
    EXPECT_EQ(bit(SEM_A, KEY), 1);
    EXPECT_EQ(bit(SEM_B, KEY), 1);
    EXPECT_EQ(bit(SPELL_A, KEY), 0);
    // A second assignment leaves the masks as the user left them.
    status.b[SEM_A + 1] = status.b[SEM_B + 1] = 0;
    assign(KEY, tool_text(entry(tool(57))));
    EXPECT_EQ(keytab[KEY][KEYREC_SEMBLEX], 57);
    EXPECT_EQ(read(SPELL_AREA, {0, KEY}), "<absent>");
    EXPECT_EQ(bit(SEM_A, KEY), 0);
    // An empty TOOL assignment makes it an icon key again.
    assign(KEY, tool_text(entry({})));
    EXPECT_EQ(keytab[KEY][KEYREC_SEMBLEX], 0);
    EXPECT_EQ(icontab[KEY][ICONREC_KEY], KEY);
}

TEST_F(Assign, FirstSpellAndComputerAssignmentsLightTheirMasks) {
    assign(KEY, Items{CH('2')} + entry(typed("s")) + Items{CH('3')} + entry(typed("c")) +
                    Items{CH('8')});
    EXPECT_EQ(keyrec(KEY), (Bytes{KEY, 0, 's', 0, 'c'}));
    EXPECT_EQ(bit(SPELL_A, KEY) + bit(SPELL_B, KEY) + bit(COMP, KEY), 3);
    memset(&status.b[SPELL_A], 0, 16 * 3);
    assign(KEY, Items{CH('2')} + entry(typed("t")) + Items{CH('8')});
    EXPECT_EQ(bit(SPELL_A, KEY) + bit(SPELL_B, KEY) + bit(COMP, KEY), 0);
}

TEST_F(Assign, FullAreaKeepsTheOldLongMessageAndSaysSo) {
    store(SPELL_AREA, {4, KEY}, "old");
    keytab[KEY][KEYREC_SPELL] = LONG_FUNC;
    keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN;
    int i = 0;
    for (int size : {8000, 1000, 100, 10, 1}) {
        std::string m(size_t(size), 'x');
        while (store(SPELL_AREA, {uint8_t(i >> 8), uint8_t(i), 7, 7}, m) == DB_OK) i++;
    }
    assign(KEY, Items{CH('2')} + entry(typed("a much longer text")) + Items{CH('8'), CH('8')});
    EXPECT_EQ(keytab[KEY][KEYREC_SPELL], LONG_FUNC);
    EXPECT_EQ(read(SPELL_AREA, {4, KEY}), "old");
    EXPECT_STREQ(msgbox_text, prompt_text(487));
    EXPECT_EQ(win.beeps, 1);
}

// ---- dependent icons ----

TEST_F(Assign, DependentIconChainStoresTheMacroAndAChangedTypeRemovesIt) {
    // ICON submenu, Icon Type twice: Single Meaning, then Dependent with its chain.
    assign(
        KEY,
        Items{CH('1'), CH('5'), CH('5'), CH('8')} + entry(typed("mac")) + Items{CH('8'), CH('8')},
        {OTHER});
    EXPECT_EQ(read(COMM_AREA, {128, KEY, OTHER}), "mac");
    EXPECT_EQ(icontab[KEY][ICONREC_FLAGS], ICONF_DEP_ICON);
    EXPECT_EQ(icontab[KEY][ICONREC_BASE], OTHER);
    EXPECT_EQ(icontab[OTHER][ICONREC_FLAGS], ICONF_DEP_TARGET);
    // Loaded again: Edit Definition shows it; OK keeps it as it was.
    assign(KEY, {CH('1'), CH('6'), CH('8'), CH('8'), CH('8')});
    EXPECT_EQ(read(COMM_AREA, {128, KEY, OTHER}), "mac");
    // Dependent -> Normal: the macro and the flags go.
    assign(KEY, {CH('1'), CH('5'), CH('8'), CH('8')});
    EXPECT_EQ(read(COMM_AREA, {128, KEY, OTHER}), "<absent>");
    EXPECT_EQ(icontab[KEY][ICONREC_FLAGS], 0);
    EXPECT_EQ(icontab[KEY][ICONREC_BASE], NO_BASE_ICON);
    EXPECT_EQ(icontab[OTHER][ICONREC_FLAGS], 0);
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(Assign, DecliningTheDependentChainGivesNormal) {
    // Step back from Normal reaches Dependent: No at the question, Cancel at the icon.
    const Items answers[] = {{CH('9')}, {CH('8')}};
    for (const Items &a : answers) {
        assign(KEY, Items{CH('1'), FN(FN_DOWN), CH('5')} + a + Items{CH('8'), CH('8')}, {128});
        EXPECT_EQ(icontab[KEY][ICONREC_FLAGS], 0);
        EXPECT_TRUE(keys(COMM_AREA).empty());
        FlushKeys();
    }
    // Single Meaning is stored as the icon's one-shot flag.
    assign(KEY, {CH('1'), CH('5'), CH('8'), CH('8')});
    EXPECT_EQ(icontab[KEY][ICONREC_FLAGS], ICONF_ONE_SHOT);
}

// ---- swapping ----

TEST_F(Assign, SwapWithItselfChangesNothing) {
    keytab[KEY][KEYREC_SPELL] = LONG_FUNC;
    keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN;
    store(SPELL_AREA, {4, KEY}, "one");
    status.b[SEM_A + 1] = 1;
    std::string keys_before((char *)keytab, sizeof keytab),
        icons_before((char *)icontab, sizeof icontab);
    std::string status_before((char *)status.b, sizeof status.b), area2 = image(SPELL_AREA);
    assign(KEY, {CH('4'), CH('9')}, {KEY});
    EXPECT_EQ(std::string((char *)keytab, sizeof keytab), keys_before);
    EXPECT_EQ(std::string((char *)icontab, sizeof icontab), icons_before);
    EXPECT_EQ(std::string((char *)status.b, sizeof status.b), status_before);
    EXPECT_EQ(image(SPELL_AREA), area2);
}

TEST_F(Assign, SwapCarriesEverythingThatHangsOnAKey) {
    keytab[KEY][KEYREC_SPELL] = LONG_FUNC;
    keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN;
    store(SPELL_AREA, {4, KEY}, "long");
    store(SPELL_AREA, {' ', 0, KEY}, "prompt");
    keytab[OTHER][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    store(SPELL_AREA, {' ', 8, OTHER}, "other prompt");
    ovl_find_hit_key();
    ASSERT_EQ(ovl_hit_key, OTHER);
    for (int m : {SEM_A, SEM_B, SPELL_A, SPELL_B, COMP}) key_mask_set(&status.b[m], KEY, 1);
    // Swap, then OK: the edited key is now the other one and holds what it held.
    assign(KEY, {CH('4'), CH('8')}, {OTHER});
    EXPECT_EQ(keyrec(OTHER), (Bytes{KEY, 0, LONG_FUNC, KEYF_SPELLFUN, 0}));
    EXPECT_EQ(keyrec(KEY), (Bytes{OTHER, HIT_KEY_CODE, 0, 0, 0}));
    EXPECT_EQ(icontab[KEY][ICONREC_KEY], OTHER);
    EXPECT_EQ(icontab[OTHER][ICONREC_KEY], KEY);
    EXPECT_EQ(read(SPELL_AREA, {4, OTHER}), "long");
    EXPECT_EQ(read(SPELL_AREA, {4, KEY}), "<absent>");
    EXPECT_EQ(read(SPELL_AREA, {' ', 0, OTHER}), "prompt");
    EXPECT_EQ(read(SPELL_AREA, {' ', 8, KEY}), "other prompt");
    EXPECT_EQ(read(SPELL_AREA, {' ', 0, KEY}), "<absent>");
    for (int m : {SEM_A, SEM_B, SPELL_A, SPELL_B, COMP}) {
        EXPECT_EQ(bit(m, OTHER), 1) << m;
        EXPECT_EQ(bit(m, KEY), 0) << m;
    }
    EXPECT_EQ(ovl_hit_key, KEY);
}

// ---- the icon prompt ----

TEST_F(Assign, PickIconKeyTakesTheParameterOrAKeyOrCancel) {
    // ICON running outside a text entry: its parameter.
    fn_code = FN_ICON;
    fn_p1 = 6;
    EXPECT_EQ(ovl_pick_icon_key(356), 5);
    // Otherwise the key prompt: a tool key beeps and is waited past.
    fn_code = 19;
    keytab[OTHER][KEYREC_SEMBLEX] = 57;
    PushKey(OTHER, 1);
    PushKey(3, 1);
    EXPECT_EQ(ovl_pick_icon_key(356), 3);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(fn_code, 19);
    EXPECT_EQ(status.get(10, 1, 2), unsigned(MODE_SEMBLEX));
    // Cancel: -1 and the running function becomes Cancel.
    PushKey(128, 1);
    EXPECT_EQ(ovl_pick_icon_key(356), -1);
    EXPECT_EQ(fn_code, FN_CANCEL);
}

// ---- Make Same Assignments ----

TEST_F(Assign, MakeSameCopiesFromTheSemblexToolAndFromASpellEntry) {
    // Page 2, Make Same ON, back to page 1; the Semblex TOOL goes to the other layers.
    assign(KEY, Items{CH('7'), CH('2'), CH('7'), CH('1'), CH('2'), CH('3')} + entry(typed("xy")) +
                    Items{CH('8'), CH('8')});
    EXPECT_EQ(read(SPELL_AREA, {0, KEY}), "xy");
    EXPECT_EQ(read(SPELL_AREA, {4, KEY}), "xy");
    EXPECT_EQ(read(SPELL_AREA, {8, KEY}), "xy");
    EXPECT_EQ(keyrec(KEY), (Bytes{KEY, LONG_FUNC, LONG_FUNC, 0xC0, LONG_FUNC}));
    // From the spell layer: the icon key becomes a TOOL key with the same text everywhere.
    assign(OTHER, Items{CH('7'), CH('2'), CH('7'), CH('2')} + entry(typed("q")) + Items{CH('8')});
    EXPECT_EQ(keyrec(OTHER), (Bytes{OTHER, LONG_FUNC, 'q', 0, 'q'}));
    EXPECT_EQ(read(SPELL_AREA, {0, OTHER}), "q");
    // Off again at the next opening: a spell entry changes only its own layer.
    assign(OTHER, Items{CH('2')} + entry(typed("r")) + Items{CH('8')});
    EXPECT_EQ(keyrec(OTHER), (Bytes{OTHER, LONG_FUNC, 'r', 0, 'q'}));
}

// ---- names and the other rows ----

TEST_F(Assign, RenameUpperCasesAndRefusesAUsedName) {
    assign(KEY, Items{CH('1'), CH('3')} + entry(typed("i2")) + Items{CH('8'), CH('8'), CH('8')});
    EXPECT_STREQ(msgbox_text, "I2 is already used!");
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(name(KEY), "I1");
    assign(KEY, Items{CH('1'), CH('3')} + entry(typed("abc")) + Items{CH('8'), CH('8')});
    EXPECT_EQ(name(KEY), "ABC");
}

TEST_F(Assign, ClearKeyContentsMakesAnIconKeyNamedAfterItsPlace) {
    keytab[KEY][KEYREC_SEMBLEX] = 57;
    keytab[KEY][KEYREC_SPELL] = 'a';
    keytab[KEY][KEYREC_COMP] = 'b';
    assign(KEY, {CH('5'), CH('8')});
    EXPECT_EQ(keyrec(KEY), (Bytes{KEY, 0, 0, 0, 0}));
    EXPECT_EQ(name(KEY), "ICON_B1");
}

TEST_F(Assign, SelectNextKeyStoresTheCurrentKeyFirst) {
    assign(KEY, Items{CH('2')} + entry(typed("n")) + Items{CH('6'), CH('9')}, {OTHER});
    EXPECT_EQ(keytab[KEY][KEYREC_SPELL], 'n');
    EXPECT_EQ(keytab[OTHER][KEYREC_SPELL], 0);
    // Cancel at the prompt keeps editing the same key without storing.
    assign(KEY, Items{CH('2')} + entry(typed("m")) + Items{CH('6'), CH('9')}, {128});
    EXPECT_EQ(keytab[KEY][KEYREC_SPELL], 'n');
    // The user key (210): stored first, then its assignment (TOOLS MENU cancelled), closed.
    assign(KEY, Items{CH('2')} + entry(typed("u")) + Items{CH('6'), CH('9')}, {210});
    EXPECT_EQ(keytab[KEY][KEYREC_SPELL], 'u');
    EXPECT_EQ(status.b[174], 0);
}

TEST_F(Assign, HideShowSetsTheKeyShownBit) {
    assign(KEY, {CH('7'), CH('1'), CH('8')});
    EXPECT_EQ(bit(SHOWN, KEY), 0);
    assign(KEY, {CH('7'), CH('1'), CH('8')});
    EXPECT_EQ(bit(SHOWN, KEY), 1);
}

TEST_F(Assign, CancelAtTheOpeningPromptChangesNothing) {
    std::string keys_before((char *)keytab, sizeof keytab);
    assign(-1, {}, {128});
    EXPECT_EQ(std::string((char *)keytab, sizeof keytab), keys_before);
    EXPECT_EQ(db_tables_dirty, 0);
}

// ---- the user key ----

TEST_F(Assign, UserKeyTakesAToolAndKeepsItsOldOneOnNoOrCancel) {
    // First assignment: no question.
    assign(210, pick_tool(57));
    EXPECT_EQ(Bytes(&status.b[174], &status.b[179]), (Bytes{0xA4, 57, 0, 0, 0}));
    EXPECT_EQ(std::string(status_msg_text()).rfind("User key is ", 0), 0u);
    // No at the question, or Cancel in the TOOLS MENU, keeps it.
    assign(210, {CH('9')});
    assign(210, {CH('8'), CH('9')});
    EXPECT_EQ(Bytes(&status.b[174], &status.b[179]), (Bytes{0xA4, 57, 0, 0, 0}));
    EXPECT_NE(std::string(msgbox_text).find("Do you want to change it?"), std::string::npos);
    // Yes and another tool replaces it.
    assign(210, Items{CH('8')} + pick_tool(58));
    EXPECT_EQ(Bytes(&status.b[174], &status.b[179]), (Bytes{0xA4, 58, 0, 0, 0}));
}

// ---- masks ----

TEST(KeyMaskBits, SettingSpreadsOverTheCellsOfALargeKey) {
    memset(status.b, 0, sizeof status.b);
    status.set(9, 0, 2, 4);  // 16 keys: cells of 2 rows by 4 columns
    uint8_t mask[16] = {};
    key_mask_set(mask, 0x25, 1);  // inside the cell at row 2, column 4
    for (int c = 0; c < 16; c++) EXPECT_EQ(mask[c], (c >= 4 && c < 8) ? 0x0C : 0) << c;
    EXPECT_EQ(key_mask_test(mask, 0x37), 1);
    EXPECT_EQ(key_mask_test(mask, 0x28), 0);
    key_mask_set(mask, 0x36, 0);
    for (int c = 0; c < 16; c++) EXPECT_EQ(mask[c], 0) << c;
    status.set(9, 0, 2, 1);
}

}  // namespace
