// The factory icon library under data/: every listed icon's picture reads back, and no
// library name is one of the mouse pictures' names.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/Icon.h"
#include "language/Icon_names.h"
#include "platform/path.h"
#include "tests/support.h"
#include "ui/iconpic.h"

namespace {

struct DataFolder {
    std::string saved = path_data_folder();
    DataFolder() { path_set_data_folder(std::string(KV_SOURCE_DIR) + "/data"); }
    ~DataFolder() { path_set_data_folder(saved); }
};

TEST(IconData, EveryShippedIconReadsBackAndNoNameIsAPickerName) {
    DataFolder data;
    std::set<std::string> picker(icon_picker_names, icon_picker_names + ICON_PICKER_NAME_COUNT);
    EXPECT_EQ(picker.size(), size_t(ICON_PICKER_NAME_COUNT));
    std::set<std::string> names;
    icon_table_alloc();
    for (const PathEntry &e : path_list("Icons\\CATS\\Alphabet\\*.0*")) {
        icon_tab.count = read_icon_list_file(("Icons\\CATS\\Alphabet\\" + e.name).c_str(), "", 0);
        for (int i = 0; i < icon_tab.count; i++) names.insert(icon_tab.entries[i].name);
    }
    icon_table_free();
    EXPECT_EQ(names.size(), 1377u);
    std::vector<uint8_t> px(ICON_PIXELS_SIZE);
    for (const std::string &n : names) {
        EXPECT_FALSE(picker.count(n)) << n;
        EXPECT_EQ(read_icon_file(icon_file_path(n.c_str()), px.data()), 1) << n;
    }
    // Both name sets together: the rule never gives a picker name.
    EXPECT_EQ(icon_library_name("center", picker), "CENTER2");
    EXPECT_EQ(icon_library_name("1st place medal", {}), "I1STPLAC");
    EXPECT_EQ(icon_library_name("red apple", {}), "REDAPPLE");
}

}  // namespace
