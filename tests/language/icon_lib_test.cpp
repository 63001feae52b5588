// The icon library and the icon chooser over a small fixture tree of category files.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/Icon.h"
#include "language/imprtico.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/iconpic.h"

namespace {

// Scripted characters: rows 0-2 are the buttons, then the cells; in the category grid the
// first cell is the letter cell.
constexpr int MORE = '7', PREV = '8', CANCEL = '9';
constexpr int CELL0 = 4;

struct IconLibrary : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        create_workspace_editor();  // device boxes draw over the text window
        crntedit = workspace;
        put("ANIMALS.000", "DOG dog\r\nCAT cat\n\nMOUSE\n" + std::string(37, 'X') + " long\n" +
                               "OWL " + std::string(40, 'o') + "\n");
        put("ANIMALS.NAM", "Animals & Nature\r\nsecond line\n");
        put("AFOOD.002", "APPLE apple\n");
        put("ZFOOD.002", "PEAR pear\n");  // the same number, read later: it wins
        put("PLACES.001/CITY.000", "TOWER tower\n");
        put("PLACES.001/SEA.001", "SHIP ship\n");
        put("BAD.255", "X x\n");
        put("BAD.x1", "X x\n");
        put("Alphabet/D.003", "DUCK Duck\nDOG dog\n");
        put("IMPORTS", "dino\tANIMALS.000\r\nZED\r\n");
    }
    void TearDown() override {
        EXPECT_EQ(in_menu, 0);
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        icon_table_free();
        IconKeysFixture::TearDown();
    }
    void put(const std::string &rel, const std::string &text) {
        dir.write("Icons/CATS/" + rel, text);
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < icon_tab.count; i++) out.push_back(icon_tab.entries[i].name);
        return out;
    }
    static std::string label(int i) { return icon_tab.entries[i].label; }
    // The host-relative file of an icon's picture.
    static std::string pic(const char *name) {
        std::string p = icon_file_path(name);
        for (char &c : p)
            if (c == '\\') c = '/';
        return p;
    }
};

TEST_F(IconLibrary, CategoriesTakeTheEntryOfTheirNumberAndImportsFollow) {
    icon_table_alloc();
    icon_tab.level = ICL_CATEGORIES;
    read_categories(0, 1);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"ANIMALS.000", "PLACES.001", "ZFOOD.002", "IMPORTS"}));
    // Without imports, and a gap stays empty.
    put("MORE.005", "");
    read_categories(0, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"ANIMALS.000", "PLACES.001", "ZFOOD.002", "", "",
                                                 "MORE.005"}));
    // The sub-categories of a folder, in the order of their names.
    icon_tab.level = ICL_SUBCATEGORIES;
    strcpy(icon_tab.category, "PLACES.001");
    read_categories(0, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"CITY.000", "SEA.001"}));
}

TEST_F(IconLibrary, CategoryIconsListImportsFirstAndCutWhatDoesNotFit) {
    icon_table_alloc();
    strcpy(icon_tab.category, "ANIMALS.000");
    ASSERT_EQ(read_category_icons(0), 1);
    // The over-long name is skipped; the name-only line has an empty label.
    EXPECT_EQ(names(), (std::vector<std::string>{"dino", "DOG", "CAT", "MOUSE", "OWL"}));
    EXPECT_EQ(label(3), "");
    EXPECT_EQ(label(4), std::string(32, 'o'));
    strcpy(icon_tab.category, "NONE.009");
    EXPECT_EQ(read_category_icons(0), 0);
    strcpy(icon_tab.category, "IMPORTS");
    ASSERT_EQ(read_category_icons(0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"dino", "ZED"}));
}

TEST_F(IconLibrary, LetterListsMergeImportsSortedByLabelIgnoringCase) {
    icon_table_alloc();
    // "dino" has no label and sorts by its name.
    int n = read_icon_list_file("ICONS\\CATS\\Alphabet\\D.003", "d", 0);
    EXPECT_EQ(n, 3);
    icon_tab.count = n;
    EXPECT_EQ(names(), (std::vector<std::string>{"dino", "DOG", "DUCK"}));
    icon_tab.count = read_icon_list_file("ICONS\\CATS\\Alphabet\\D.003", "DU", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"DUCK"}));
    // Outside "Alphabet" no import is added.
    icon_tab.count = read_icon_list_file("ICONS\\CATS\\ANIMALS.000", "D", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"DOG"}));
}

TEST_F(IconLibrary, TheTableStopsAtFourThousandEntries) {
    std::string text;
    for (int i = 0; i < 4001; i++) text += "N" + std::to_string(i) + " l\n";
    put("BIG.003", text);
    icon_table_alloc();
    strcpy(icon_tab.category, "BIG.003");
    ASSERT_EQ(read_category_icons(0), 1);
    EXPECT_EQ(icon_tab.count, ICON_TABLE_MAX);
    EXPECT_STREQ(icon_tab.entries[ICON_TABLE_MAX - 1].name, "N3999");
}

TEST_F(IconLibrary, DeletingImportsRemovesLinesAndPictures) {
    dir.write(pic("ZED"), "x");
    dir.write(pic("dino"), "x");
    icon_delete_import("dino");
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS"), "ZED\r\n");
    EXPECT_FALSE(dir.exists(pic("dino")));
    EXPECT_TRUE(dir.exists(pic("ZED")));
    // The last one leaves an empty list.
    icon_delete_import("ZED");
    EXPECT_TRUE(dir.exists("Icons/CATS/IMPORTS"));
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS"), "");
    EXPECT_FALSE(dir.exists(pic("ZED")));

    put("IMPORTS", "A1\tX.000\r\nB2\r\n");
    dir.write(pic("A1"), "x");
    icon_delete_all_imports();
    EXPECT_FALSE(dir.exists("Icons/CATS/IMPORTS"));
    EXPECT_FALSE(dir.exists(pic("A1")));
}

TEST_F(IconLibrary, FoldingAccentedLetters) {
    const struct {
        uint8_t in;
        char out;
    } cases[] = {{0xC9, 'E'}, {0xE9, 'e'}, {0xC7, 'C'}, {0xF1, 'n'}, {0xD8, 'O'}, {0xFF, 'y'},
                 {0xDD, 'Y'}, {0xC6, 0},   {0xDF, 0},   {0xD7, 0},   {'a', 0},    {'1', 0}};
    for (const auto &c : cases) {
        char out = '?';
        EXPECT_EQ(fold_accented_letter(c.in, &out), c.out ? 1 : 0) << int(c.in);
        if (c.out) {
            EXPECT_EQ(out, c.out) << int(c.in);
        }
    }
}

// ---- the chooser ----

TEST_F(IconLibrary, ChoosingThroughACategoryGivesTheNameAndTheLowerCaseLabel) {
    char name[9], lab[33];
    script({CH(CELL0 + 1), CH(CELL0 + 1)});  // ANIMALS, then its second icon
    ASSERT_EQ(icon_choose(-1, name, lab), 1);
    EXPECT_STREQ(name, "DOG");
    EXPECT_STREQ(lab, "dog");
    // Without a label the name stands for it, in lower case.
    script({CH(CELL0 + 1), CH(CELL0 + 3)});
    ASSERT_EQ(icon_choose(-1, name, lab), 1);
    EXPECT_STREQ(name, "MOUSE");
    EXPECT_STREQ(lab, "mouse");
    // Resuming opens that category again.
    script({CH(CELL0 + 2)});
    ASSERT_EQ(icon_choose(-2, name, nullptr), 1);
    EXPECT_STREQ(name, "CAT");
}

TEST_F(IconLibrary, CancelStepsBackOneLevel) {
    char name[9], lab[33];
    // PLACES, CITY, Cancel (back to the sub-categories), SEA, its icon.
    script({CH(CELL0 + 2), CH(CELL0 + 1), CH(CANCEL), CH(CELL0 + 2), CH(CELL0)});
    ASSERT_EQ(icon_choose(-1, name, lab), 1);
    EXPECT_STREQ(name, "SHIP");
    // Icons of a category, then the sub-category list, go back to the categories; Cancel there
    // ends the chooser.
    script({CH(CELL0 + 1), CH(CANCEL), CH(CELL0 + 2), CH(CANCEL), CH(CANCEL)});
    EXPECT_EQ(icon_choose(-1, name, lab), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(IconLibrary, AChooserOpenedAtASubCategoryListEndsOnItsCancel) {
    // An icon whose own category is a folder opens at its sub-category list.
    memcpy(&icontab[7][ICONREC_FILE], "SHIPS", 6);
    put("SHIPS.MPH/BOATS.000", "SAIL sail\n");
    char name[9];
    script({CH(CELL0 + 1), CH(CANCEL), CH(CANCEL)});  // BOATS; Cancel; Cancel ends
    EXPECT_EQ(icon_choose(7, name, nullptr), 0);
    script({CH(CELL0 + 1), CH(CELL0)});
    ASSERT_EQ(icon_choose(7, name, nullptr), 1);
    EXPECT_STREQ(name, "SAIL");
}

TEST_F(IconLibrary, PagingWrapsBothWays) {
    std::string text;
    for (int i = 0; i < 30; i++) text += "P" + std::to_string(i) + "\n";
    put("PAGES.003", text);
    char name[9];
    // Prev from the first page goes to the last: 24 x ((30 - 1) / 24) = 24.
    script({CH(CELL0 + 4), CH(PREV), CH(CELL0)});
    ASSERT_EQ(icon_choose(-1, name, nullptr), 1);
    EXPECT_STREQ(name, "P24");
    // More from the last page comes back to the first.
    script({CH(CELL0 + 4), CH(MORE), CH(MORE), CH(CELL0 + 1)});
    ASSERT_EQ(icon_choose(-1, name, nullptr), 1);
    EXPECT_STREQ(name, "P1");
    // Twenty-five categories: Prev on the category grid goes to 23 x ((n - 1) / 23).
    for (int i = 4; i < 25; i++)
        put("C" + std::to_string(i) + "." + std::to_string(i), "Q" + std::to_string(i) + "\n");
    script({CH(PREV), CH(CELL0 + 1), CH(CELL0)});  // entries 0..25 with IMPORTS: page at 23
    ASSERT_EQ(icon_choose(-1, name, nullptr), 1);
    EXPECT_STREQ(name, "Q23");
}

TEST_F(IconLibrary, AnIconsOwnCategoryOpensAtItsIcons) {
    memcpy(&icontab[5][ICONREC_FILE], "HOUSE", 6);
    put("HOUSE.MPH", "DOOR door\nROOF roof\n");
    char name[9];
    script({CH(CELL0 + 1)});
    ASSERT_EQ(icon_choose(5, name, nullptr), 1);
    EXPECT_STREQ(name, "ROOF");
    // Unreadable: the category list.
    memcpy(&icontab[6][ICONREC_FILE], "NOPE", 5);
    script({CH(CELL0 + 1), CH(CELL0)});
    ASSERT_EQ(icon_choose(6, name, nullptr), 1);
    EXPECT_STREQ(name, "dino");
}

TEST_F(IconLibrary, TheLetterCellSearchesAlphabet) {
    char name[9];
    script({CH(CELL0), CH('D'), CH('U'), FN(FN_OK), CH(CELL0)});
    ASSERT_EQ(icon_choose(-1, name, nullptr), 1);
    EXPECT_STREQ(name, "DUCK");
}

TEST_F(IconLibrary, ThePickerListsCategoriesWithoutImports) {
    char cat[ICON_ENTRY_NAME];
    script({CH(CELL0 + 3)});  // ZFOOD
    ASSERT_EQ(icon_pick_category(cat, nullptr), 1);
    EXPECT_STREQ(cat, "ZFOOD.002");
    script({CH(CANCEL)});
    EXPECT_EQ(icon_pick_category(cat, "Title"), 0);
}

TEST_F(IconLibrary, TheDeleteMenuAsksForEachIcon) {
    dir.write(pic("ZED"), "x");
    dir.write(pic("dino"), "x");
    // ZED: No; ZED: Yes; Cancel with dino left.
    script({CH(CELL0 + 1), CH('9'), CH(CELL0 + 1), CH('8'), CH(CANCEL)});
    icon_delete_imports_menu();
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS"), "dino\tANIMALS.000\r\n");
    EXPECT_FALSE(dir.exists(pic("ZED")));
    // dino: Yes; none left, so the menu ends by itself.
    script({CH(CELL0), CH('8')});
    icon_delete_imports_menu();
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS"), "");
    EXPECT_FALSE(dir.exists(pic("dino")));
}

}  // namespace
