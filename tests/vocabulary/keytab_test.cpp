/*
 * Reads single keys layer by layer and checks whether the result is an icon, a character, a
 * function code, a message or nothing. Each test writes key records straight into keytab and
 * stores long assignments in SPELL_AREA, where {0, key} serves the icon layer, {4, key} spelling
 * and {8, key} the computer layer. A read can also repair the table, so beep and db_tables_dirty
 * are checked beside the result. A message comes back in a buffer that the reader releases with
 * buf_free.
 */
#include "vocabulary/keytab.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/vocabulary/db_fixture.h"

namespace {

struct KeyTable : DbFixture {
    static std::string text(const KeyRead &r) {
        return std::string(reinterpret_cast<char *>(r.msg), size_t(r.len));
    }
};

TEST_F(KeyTable, IconLayer) {
    keytab[1][KEYREC_ICON] = 17;
    keytab[2][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    keytab[3][KEYREC_SEMBLEX] = 42;
    keytab[4][KEYREC_SEMBLEX] = LONG_FUNC;
    store(SPELL_AREA, {0, 4}, "long one ");
    // HIT_KEY_CODE reads as the icon ICON_HIT, not as a function, and -1 and 128 lie just outside
    // the valid keys 0 to 127.
    struct {
        int key, kind, value;
    } cases[] = {
        {1, KEYREAD_ICON, 17}, {2, KEYREAD_ICON, ICON_HIT}, {3, KEYREAD_FUNCTION, 42},
        {-1, KEYREAD_NONE, 0}, {128, KEYREAD_NONE, 0},
    };
    KeyRead r;
    for (auto &c : cases) {
        keytab_read_icon_layer(c.key, &r);
        EXPECT_EQ(r.kind, c.kind) << c.key;
        EXPECT_EQ(r.value, c.value) << c.key;
        EXPECT_EQ(r.beep, 0);
    }
    keytab_read_icon_layer(4, &r);
    ASSERT_EQ(r.kind, KEYREAD_MESSAGE);
    EXPECT_EQ(text(r), "long one ");
    buf_free(&r.msg);
    EXPECT_EQ(db_tables_dirty, 0);
}

// LONG_FUNC without a stored record is repaired by the read itself: the first read beeps, returns
// nothing and zeroes the code, so the second falls through to icon 6.
TEST_F(KeyTable, MissingLongIconAssignmentBecomesAnIconKey) {
    keytab[6][KEYREC_ICON] = 6;
    keytab[6][KEYREC_SEMBLEX] = LONG_FUNC;
    KeyRead r;
    keytab_read_icon_layer(6, &r);
    EXPECT_EQ(r.kind, KEYREAD_NONE);
    EXPECT_EQ(r.beep, 1);
    EXPECT_EQ(keytab[6][KEYREC_SEMBLEX], 0);
    EXPECT_EQ(db_tables_dirty, 1);
    keytab_read_icon_layer(6, &r);
    EXPECT_EQ(r.kind, KEYREAD_ICON);
    EXPECT_EQ(r.value, 6);
    // An empty stored assignment is an assignment all the same.
    keytab[7][KEYREC_SEMBLEX] = LONG_FUNC;
    store(SPELL_AREA, {0, 7}, "");
    db_tables_dirty = 0;
    keytab_read_icon_layer(7, &r);
    EXPECT_EQ(r.beep, 0);
    EXPECT_EQ(keytab[7][KEYREC_SEMBLEX], LONG_FUNC);
}

// The layer's flag decides what its byte means: without it 'a' is a character, with it 33 is a
// function code and LONG_FUNC points to the stored record.
TEST_F(KeyTable, SpellAndComputerLayers) {
    keytab[1][KEYREC_SPELL] = 'a';
    keytab[1][KEYREC_COMP] = 'b';
    keytab[2][KEYREC_FLAGS] = KEYF_SPELLFUN | KEYF_COMPFUN;
    keytab[2][KEYREC_SPELL] = 33;
    keytab[2][KEYREC_COMP] = 44;
    keytab[3][KEYREC_FLAGS] = KEYF_SPELLFUN | KEYF_COMPFUN;
    keytab[3][KEYREC_SPELL] = LONG_FUNC;
    keytab[3][KEYREC_COMP] = LONG_FUNC;
    store(SPELL_AREA, {4, 3}, "spelled");
    store(SPELL_AREA, {8, 3}, "computed");
    KeyRead r;
    keytab_read_spell_layer(0, &r);
    EXPECT_EQ(r.kind, KEYREAD_NONE);
    keytab_read_spell_layer(1, &r);
    EXPECT_EQ(r.kind, KEYREAD_CHAR);
    EXPECT_EQ(r.value, 'a');
    keytab_read_comp_layer(1, &r);
    EXPECT_EQ(r.value, 'b');
    keytab_read_spell_layer(2, &r);
    EXPECT_EQ(r.kind, KEYREAD_FUNCTION);
    EXPECT_EQ(r.value, 33);
    keytab_read_comp_layer(2, &r);
    EXPECT_EQ(r.value, 44);
    keytab_read_spell_layer(3, &r);
    EXPECT_EQ(text(r), "spelled");
    buf_free(&r.msg);
    keytab_read_comp_layer(3, &r);
    EXPECT_EQ(text(r), "computed");
    buf_free(&r.msg);
    EXPECT_EQ(db_tables_dirty, 0);
}

// The computer layer is read first, while db_tables_dirty is still 0, to show that it changes
// nothing. The spell read then clears its own byte and flag but must leave KEYF_COMPFUN set.
TEST_F(KeyTable, MissingLongSpellingIsClearedButComputerIsKept) {
    keytab[5][KEYREC_FLAGS] = KEYF_SPELLFUN | KEYF_COMPFUN;
    keytab[5][KEYREC_SPELL] = LONG_FUNC;
    keytab[5][KEYREC_COMP] = LONG_FUNC;
    KeyRead r;
    keytab_read_comp_layer(5, &r);
    EXPECT_EQ(r.kind, KEYREAD_NONE);
    EXPECT_EQ(r.beep, 0);
    EXPECT_EQ(keytab[5][KEYREC_COMP], LONG_FUNC);
    EXPECT_EQ(db_tables_dirty, 0);
    keytab_read_spell_layer(5, &r);
    EXPECT_EQ(r.kind, KEYREAD_NONE);
    EXPECT_EQ(r.beep, 1);
    EXPECT_EQ(keytab[5][KEYREC_SPELL], 0);
    EXPECT_EQ(keytab[5][KEYREC_FLAGS], KEYF_COMPFUN);
    EXPECT_EQ(db_tables_dirty, 1);
}

}  // namespace
