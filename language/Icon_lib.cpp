// The icon library: category files, sub-category folders, letter files and the imported
// icons, read into the entry table that the chooser pages through.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "language/Icon.h"
#include "language/Icon_grid.h"
#include "language/imprtico.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/prompts.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

// Fills the single shared entry table from category directories, list files and the imported
// icons. The readers take a start index and return the new count, so several sources can be
// appended one after another; the functions that produce a whole list then store count and first
// and, if asked, redraw the grid. icon_tab.level and icon_tab.category are inputs for the category
// readers and must be set before the call. Names and prefixes are compared through text_fold_byte.
IconTable icon_tab;
char icon_last_prefix[ICON_ENTRY_LABEL] = "";

namespace {

constexpr const char *CATS = "ICONS\\CATS\\";
constexpr size_t LIST_FILE_CAP = size_t(1) << 20;
constexpr int CATEGORY_LINE_MAX = 255;
constexpr int LETTER_LINE_MAX = 99;
constexpr int P_START_LETTERS = 1073;

// Lets the readers work without a chooser around them; the table then stays allocated until
// icon_table_free is called.
void ensure_table() {
    if (!icon_tab.entries) icon_table_alloc();
}

// An empty prefix matches every text; a text shorter than the prefix does not match.
bool starts_with_folded(const char *text, const char *prefix) {
    for (; *prefix; text++, prefix++)
        if (!*text || text_fold_byte(uint8_t(*text)) != text_fold_byte(uint8_t(*prefix)))
            return false;
    return true;
}

bool equal_folded(const char *a, const char *b) {
    return strlen(a) == strlen(b) && starts_with_folded(a, b);
}

// Puts one name and label at entry i; a name that does not fit its field is skipped.
bool set_entry(int i, const std::string &name, const std::string &label) {
    // Names are refused rather than cut, because they are used to find files; labels are only
    // shown and are cut to 32 bytes. A full table also gives false, so callers raise their count
    // only on true.
    if (i >= ICON_TABLE_MAX || name.empty() || name.size() >= size_t(ICON_ENTRY_NAME)) return false;
    IconEntry &e = icon_tab.entries[i];
    memcpy(e.name, name.c_str(), name.size() + 1);
    size_t n = std::min(label.size(), size_t(ICON_ENTRY_LABEL - 1));
    memcpy(e.label, label.data(), n);
    e.label[n] = 0;
    return true;
}

// Appends the lines of a list file ("name label") from entry start; the new count. keep
// says which names are taken.
template <class Keep>
int read_list_lines(const std::string &dev_path, int start, int line_max, Keep keep, bool *opened) {
    std::vector<uint8_t> data;
    *opened = file_read_all(path_host(dev_path.c_str()), data, nullptr, LIST_FILE_CAP);
    int count = start;
    // An unreadable file returns start unchanged, so entries already appended by the caller still
    // count.
    if (!*opened) return count;
    size_t at = 0;
    while (at < data.size() && count < ICON_TABLE_MAX) {
        size_t end = at;
        while (end < data.size() && data[end] != '\n') end++;
        std::string line(data.begin() + long(at), data.begin() + long(end));
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > size_t(line_max)) line.resize(size_t(line_max));
        if (line.empty()) continue;
        // The name ends at the first blank and the rest is the label: "CAT House cat" gives "CAT"
        // and "House cat". Without a blank the whole line is the name.
        size_t sp = line.find(' ');
        std::string name = line.substr(0, sp);
        std::string label = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (!keep(name.c_str())) continue;
        if (set_entry(count, name, label)) count++;
    }
    return count;
}

// The label an entry is sorted and shown by: its label, else its name.
const char *shown_text(const IconEntry &e) {
    return e.label[0] ? e.label : e.name;
}

void sort_entries(int count) {
    std::stable_sort(icon_tab.entries, icon_tab.entries + count,
                     [](const IconEntry &a, const IconEntry &b) {
                         const uint8_t *x = reinterpret_cast<const uint8_t *>(shown_text(a));
                         const uint8_t *y = reinterpret_cast<const uint8_t *>(shown_text(b));
                         for (;; x++, y++) {
                             uint8_t p = text_fold_byte(*x), q = text_fold_byte(*y);
                             // Stops at the first difference or at the common end. Equal texts
                             // give false, as a sort order requires, and a text that is the
                             // beginning of another comes first.
                             if (p != q || !p) return p < q;
                         }
                     });
}

// The position a category file's extension gives, or -1 when it is not a number below 255.
int category_number(const std::string &name) {
    size_t dot = name.rfind('.');
    // Allows one to three digits after the last dot: "ANIMALS.012" gives 12, while ".MPH" or
    // ".1234" gives -1.
    if (dot == std::string::npos || dot + 1 == name.size() || name.size() - dot > 4) return -1;
    int n = 0;
    for (size_t i = dot + 1; i < name.size(); i++) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n < 255 ? n : -1;
}

bool imports_exist() {
    return !icon_read_imports().empty();
}

bool is_alphabet_path(const char *dev_path) {
    return starts_with_folded(dev_path, "ICONS\\CATS\\Alphabet\\");
}

}  // namespace

void icon_table_alloc() {
    // An existing block is reused, only the counters restart. New entries are not cleared, so
    // nothing at or beyond count may be read.
    if (!icon_tab.entries) icon_tab.entries = new IconEntry[ICON_TABLE_MAX];
    icon_tab.count = icon_tab.first = 0;
}

void icon_table_free() {
    delete[] icon_tab.entries;
    icon_tab.entries = nullptr;
    icon_tab.count = icon_tab.first = 0;
}

// A path that does not exist gives false as well, so callers go on to treat it as a category file
// and see the failure when reading it.
bool icon_category_is_folder(const char *category) {
    std::string dev = std::string(CATS) + category;
    struct stat st;
    return stat(path_host(dev.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void read_categories(int show, int with_imports) {
    ensure_table();
    std::string pattern = CATS;
    if (icon_tab.level == ICL_SUBCATEGORIES) pattern += std::string(icon_tab.category) + "\\";
    pattern += "*.*";
    int count = 0;
    for (const PathEntry &e : path_list(pattern.c_str())) {
        int n = category_number(e.name);
        if (n < 0) continue;
        // Numbers may be missing, and the entries between hold leftovers, so they are blanked.
        // With count 2 and a file numbered 5, entries 2 to 4 become empty and count becomes 6. A
        // later file with a lower number fills its gap, and of two files with the same number the
        // later one stays.
        for (int i = count; i < n; i++) icon_tab.entries[i] = IconEntry{};
        if (!set_entry(n, e.name, "")) continue;
        count = std::max(count, n + 1);
    }
    if (with_imports && icon_tab.level == ICL_CATEGORIES && imports_exist()) {
        // The last counted entry is always filled, so "IMPORTS" lands directly behind it, or at
        // entry 0 when no category was found.
        int at = std::max(0, count - 1);
        while (at < count && icon_tab.entries[at].name[0]) at++;
        if (set_entry(at, "IMPORTS", "")) count = std::max(count, at + 1);
    }
    icon_tab.count = count;
    icon_tab.first = 0;
    if (show) icon_grid_show();
}

int icon_imports_for_category(const char *category, int start, const char *prefix) {
    ensure_table();
    int count = start;
    for (const ImportLine &l : icon_read_imports()) {
        // A prefix takes precedence and the category is then ignored; with both null nothing is
        // taken.
        bool take = prefix ? starts_with_folded(l.name.c_str(), prefix)
                           : category && equal_folded(l.category.c_str(), category);
        if (take && set_entry(count, l.name, "")) count++;
    }
    return count;
}

int read_category_icons(int show) {
    ensure_table();
    int count = 0;
    bool opened;
    // "IMPORTS" is not a file but stands for all imported icons, whatever category they were
    // assigned to.
    if (equal_folded(icon_tab.category, "IMPORTS")) {
        for (const ImportLine &l : icon_read_imports())
            if (set_entry(count, l.name, "")) count++;
        opened = true;
    } else {
        count = icon_imports_for_category(icon_tab.category, 0, nullptr);
        count = read_list_lines(
            std::string(CATS) + icon_tab.category, count, CATEGORY_LINE_MAX,
            [](const char *) { return true; }, &opened);
    }
    // count and first are not touched on failure, although imported icons may already have
    // overwritten the first entries; the caller has to reset or refill the table. A readable but
    // empty file is a success with count 0.
    if (!opened) return 0;
    icon_tab.count = count;
    icon_tab.first = 0;
    if (show) icon_grid_show();
    return 1;
}

int read_icon_list_file(const char *dev_path, const char *prefix, int start) {
    ensure_table();
    bool opened;
    int count = read_list_lines(
        dev_path, start, LETTER_LINE_MAX,
        [prefix](const char *name) { return starts_with_folded(name, prefix); }, &opened);
    if (is_alphabet_path(dev_path)) {
        int before = count;
        for (const ImportLine &l : icon_read_imports()) {
            if (!starts_with_folded(l.name.c_str(), prefix)) continue;
            bool listed = false;
            // The check runs over the entire table, including entries from files read before, so
            // an import added with one letter file is not added again with the next.
            for (int i = 0; i < count && !listed; i++)
                listed = equal_folded(icon_tab.entries[i].name, l.name.c_str());
            if (!listed && set_entry(count, l.name, "")) count++;
        }
        // Sorting covers the table from entry 0, not from start, and happens only when an import
        // was added; otherwise the order of the files is kept.
        if (count != before) sort_entries(count);
    }
    return count;
}

int find_icons_by_letter(int show) {
    ensure_table();
    char text[ICON_ENTRY_LABEL] = "";
    // Cancelling and an empty input both end here with the table untouched; the search needs a
    // first letter to build its file patterns.
    if (!store_enter_text(ICON_ENTRY_LABEL - 1, text, nullptr, FN_OK, prompt_text(P_START_LETTERS),
                          0, 0, 1, 0) ||
        !text[0])
        return 0;
    return icon_find_by_prefix(text, show);
}

int icon_find_by_prefix(char *text, int show) {
    ensure_table();
    // Must come before the patterns are built, since the files are found by the folded first
    // letter. text has to be writable and not empty.
    fold_accented_letter(uint8_t(text[0]), &text[0]);
    snprintf(icon_last_prefix, sizeof icon_last_prefix, "%s", text);
    uint8_t c = uint8_t(text[0]);
    char pattern[64];
    // All digits share the "Alphabet" files beginning with 1, so "7UP" searches "1*.0*" there; the
    // prefix then sorts out the names. In "PCS" the digit itself is used, "7.*".
    if (c >= '0' && c <= '9')
        snprintf(pattern, sizeof pattern, "%s%s\\1*.0*", CATS, "Alphabet");
    else
        snprintf(pattern, sizeof pattern, "%s%s\\%c*.0*", CATS, "Alphabet", c);
    int count = 0;
    for (const PathEntry &e : path_list(pattern)) {
        if (e.is_dir) continue;
        std::string dev = std::string(CATS) + "Alphabet\\" + e.name;
        count = read_icon_list_file(dev.c_str(), text, count);
    }
    snprintf(pattern, sizeof pattern, "%s%s\\%c.*", CATS, "PCS", c);
    for (const PathEntry &e : path_list(pattern)) {
        if (e.is_dir) continue;
        std::string dev = std::string(CATS) + "PCS\\" + e.name;
        count = read_icon_list_file(dev.c_str(), text, count);
    }
    // The level changes only after a hit, so a caller can keep showing its old list when this
    // returns 0.
    if (count == 0) return 0;
    icon_tab.count = count;
    icon_tab.first = 0;
    icon_tab.level = ICL_LETTERS;
    if (show) icon_grid_show();
    return 1;
}

std::string icon_category_display_name(const char *category) {
    std::string name = category;
    size_t dot = name.rfind('.');
    // Replaces the extension, so "FOLDER\NAME.012" looks for "FOLDER\NAME.NAM". A name without a
    // dot just gets ".NAM" added.
    std::string nam = std::string(CATS) + name.substr(0, dot) + ".NAM";
    std::vector<uint8_t> data;
    std::string shown;
    if (file_read_all(path_host(nam.c_str()), data, nullptr, LIST_FILE_CAP)) {
        for (uint8_t b : data) {
            if (b == '\n' || shown.size() >= 49) break;
            shown += char(b);
        }
        if (!shown.empty() && shown.back() == '\r') shown.pop_back();
    }
    // A missing file and an empty first line are treated alike: the part after the last backslash
    // is shown, extension included.
    if (shown.empty()) {
        size_t slash = name.rfind('\\');
        shown = slash == std::string::npos ? name : name.substr(slash + 1);
    }
    return shown;
}
