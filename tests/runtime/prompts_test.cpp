/*
 * Checks the prompt table TXT and its accessor prompt_text against fixed expectations. Some ids
 * are compared byte for byte, some must be empty, and the whole table is scanned for null slots
 * and a fixed number of non-empty texts. Ids outside the table go through prompt_text, since
 * indexing TXT directly with them would be undefined.
 */
#include "runtime/prompts.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Texts that the screens, boxes and the log quote by id, byte for byte.
struct Quoted {
    int id;
    const char *text;
};
const Quoted k_quoted[] = {
    {1, "Select Key for Key Prompt"},
    {2, "Spell prompt for [%c%c], then select OK"},
    {12, "computer escape "},
    {169, "SAVING CHANGES - PLEASE WAIT..."},
    {221, "Are you sure you want to replace your current settings with Settings #??"},
    {251, "ERROR!\nVOCABULARY HAS BEEN CORRUPTED.\nCHANGES WILL NOT BE SAVED!"},
    {252, "Stored at:"},
    {384,
     "Loading the Lexiforge Demo vocabulary will\n\tERASE ALL stored vocabulary.\n\n"
     "***ALL Lexiforge vocabularies will be loaded NOW***\n\nDo you want to do this?"},
    {410, "Area %d"},
    {480, "Not enough memory to store this sequence"},
    {484, "To Edit select \"Spell Text for Message\", then OK"},
    {631, "Delete all logged data?"},
    {664, "Tools to be PREDICTED are BRIGHT.\nTools to be SKIPPED are DIM\n"},
    {668, "User Area:"},
    {742,
     "In order to save the playlist you must insert \"%s\". The list will not be saved if "
     "you choose cancel."},
    {1041, " AM"},
    {1102, "Error opening file %s."},
    {1252, "        ### CAUTION ###"},
    {1255, "*[YY-MM-DD=%s]*"},
    {1262, " Bytes"},
    {1268, "Switch User Area from %s to %s"},
    {1269, "ZOL data saved to %s"},
    {1338, "Imported Notify Tone:"},
};

TEST(PromptsTest, QuotedTextsAreExact) {
    for (const Quoted &q : k_quoted) {
        // The null check has to come first and has to stop the test, because building a
        // std::string from a null pointer is undefined.
        ASSERT_NE(TXT[q.id], nullptr) << q.id;
        EXPECT_EQ(std::string(TXT[q.id]), std::string(q.text)) << "prompt " << q.id;
        // Both sides are pointers, so this asks for the table's own string and not for an equal
        // copy.
        EXPECT_EQ(prompt_text(q.id), TXT[q.id]);
    }
}

TEST(PromptsTest, UnlistedIdsAndZeroAreEmpty) {
    for (int id :
         {0, 226, 425, 426, 697, 698, 706, 707, 708, 929, 1224, 1227, 1242, 1260, 1263, 1267}) {
        ASSERT_NE(TXT[id], nullptr) << id;
        EXPECT_STREQ(TXT[id], "") << id;
    }
}

TEST(PromptsTest, EverySlotIsATextAndTheCountMatches) {
    int nonempty = 0;
    for (int id = 0; id < MAX_PROMPTS; id++) {
        ASSERT_NE(TXT[id], nullptr) << id;
        if (TXT[id][0]) nonempty++;
    }
    // This total covers ids that no other test names: blanking one text or filling one empty slot
    // changes it, and the number must then be updated here.
    EXPECT_EQ(nonempty, 1318);
}

TEST(PromptsTest, RepeatedTextsStayRepeated) {
    // Value tables at consecutive ids repeat texts found elsewhere; each id keeps its own.
    const int pairs[][2] = {{117, 1079}, {142, 582}, {201, 716}, {202, 718}, {298, 976}};
    for (const auto &p : pairs) {
        // Two empty slots would also compare equal, so the first text of each pair must be
        // non-empty for the match to mean anything.
        EXPECT_STRNE(TXT[p[0]], "") << p[0];
        EXPECT_STREQ(TXT[p[0]], TXT[p[1]]) << p[0] << " " << p[1];
    }
}

TEST(PromptsTest, OutOfRangeIdsReadAsEmpty) {
    EXPECT_STREQ(prompt_text(-1), "");
    // MAX_PROMPTS is the first id past the end, as the last slot is MAX_PROMPTS - 1.
    EXPECT_STREQ(prompt_text(MAX_PROMPTS), "");
    EXPECT_STREQ(prompt_text(100000), "");
}

// The table is constant data: a static initialiser of another file can read it.
constexpr const char *const *k_table = TXT;
// Initialisation order between source files is unspecified, so a table filled at run time might
// still hold null pointers when this is read.
const char *const g_early = k_table[1252];
TEST(PromptsTest, ReadableDuringStaticInitialisation) {
    EXPECT_STREQ(g_early, "        ### CAUTION ###");
}

}  // namespace
