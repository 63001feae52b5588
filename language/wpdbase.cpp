// The word-prediction dictionary store. The arena is a sequence of first-letter groups (one
// per letter of the language's letter set, in its order, each present even when empty) and
// an end group '{'. A first- or second-letter group has a 6-byte header {letter, number of
// subgroups, words (u16), size with header (u16)}; a third-letter group a 32-bit header
// {letter bits 0-7, words bits 8-16, size bits 17-28}; entries are a 4-byte code and the
// word's letters after its first three. All fields are little-endian and reached through
// the accessors below.

#include "language/wpdbase.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/language.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/kbdcom.h"
#include "runtime/settings.h"
#include "runtime/status.h"

// Keeps the dictionary as one packed block of nested letter groups and finds, adds, deletes and
// ranks its words by their number in dictionary order. wp_dict_init must allocate the memory
// before a load or a search can work. Lookups skip from group to group by size and leave their
// place in the shared cursor cur, from which adding, deleting and prediction go on. The recency
// lists store word numbers, so an insertion or deletion also renumbers them. wp_predict walks the
// words matching the typed letters and fills the recent and frequent lists.
int wp_dict_changed = 0;
uint8_t *wp_user_entries = nullptr;
// Must equal wp_user_entries; arena_ok refuses to work when the two differ.
uint8_t *wp_pointer = nullptr;
// Bytes in use, end group included; it has to move together with wp_end.
int wp_mem_used = 0;
// Two-byte slots holding word numbers, most recently used first within a letter's list; 0 is an
// empty slot.
uint8_t *wp_recency_block = nullptr;
WpCandidateList wp_recent_list;
WpCandidateList wp_frequent_list;

namespace {

constexpr int kSlots = TOTAL_RECENCY_LIST_SIZE / 2;
constexpr uint8_t kEndLetter = '{';
// Field limits of the group headers.
constexpr int kG3MaxWords = 511, kG3MaxSize = 4095, kGroupMaxSize = 65535;
// Word numbers are kept in 16-bit recency slots, so a higher number could not be stored.
constexpr int kMaxWords = 65535;

// One past the end group, and thus the limit for every byte move in the arena.
uint8_t *wp_end = nullptr;
// Place of the last lookup, shared by the functions below. It holds raw pointers into the arena,
// so changes to the arena clear it.
WpCursor cur;
// Per letter of the current set: first slot and capacity of its recency list.
int list_start[64];
int list_cap[64];

// A language number outside the table falls back to entry 0.
const LangDef &lang() {
    unsigned l = status.language();
    return lang_def[l < unsigned(MAX_LANG) ? l : 0];
}
// These two languages lay out the 4-byte code differently, and wp_predict falls back on stems for
// them.
bool german_french() {
    unsigned l = status.language();
    return l == LA_GERMAN || l == LA_FRENCH;
}
// The index also names the letter's recency list; -1 means the letter is not in the set.
int letter_index(uint8_t c) {
    const LangDef &L = lang();
    for (int i = 0; i < L.num_chars; i++)
        if (uint8_t(L.letters[i]) == c) return i;
    return -1;
}

// 6-byte headers.
uint8_t h6_letter(const uint8_t *h) {
    return h[0];
}
int h6_subs(const uint8_t *h) {
    return h[1];
}
int h6_words(const uint8_t *h) {
    return mem_read_word(h + 2);
}
int h6_size(const uint8_t *h) {
    return mem_read_word(h + 4);
}
// Values are narrowed to their fields without a check, so wp_add_word tests the limits before it
// writes.
void h6_write(uint8_t *h, uint8_t letter, int subs, int words, int size) {
    h[0] = letter;
    h[1] = uint8_t(subs);
    mem_write_word(h + 2, uint16_t(words));
    mem_write_word(h + 4, uint16_t(size));
}
// 32-bit third-letter headers.
uint32_t h3_read(const uint8_t *p) {
    uint32_t v;
    mem_read_dword(p, &v);
    return v;
}
uint8_t h3_letter(uint32_t v) {
    return uint8_t(v & 0xFF);
}
int h3_words(uint32_t v) {
    return int((v >> 8) & 0x1FF);
}
int h3_size(uint32_t v) {
    return int((v >> 17) & 0xFFF);
}
void h3_write(uint8_t *p, uint8_t letter, int words, int size) {
    // The top three bits are carried over from what is already in memory, so a new header must be
    // zeroed first. For letter 'a', 2 words and size 20 the value is 0x61 + 0x200 + 0x280000 =
    // 0x280261, stored as 61 02 28 00.
    uint32_t old = h3_read(p) & 0xE0000000u;
    uint32_t v = old | letter | (uint32_t(words) & 0x1FF) << 8 | (uint32_t(size) & 0xFFF) << 17;
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

int tail_len_of(const uint8_t *entry) {
    return wp_entry_tail_len(entry);
}
// A three-letter word takes just its 4-byte code and a five-letter word 6 bytes, as the first
// three letters live in the group headers.
int entry_size(const uint8_t *entry) {
    return 4 + tail_len_of(entry);
}

uint16_t slot_get(int slot) {
    return mem_read_word(wp_recency_block + 2 * slot);
}
void slot_set(int slot, uint16_t v) {
    mem_write_word(wp_recency_block + 2 * slot, v);
}

// Reports the result as well as asserting, so that callers can back out without touching the
// arena.
bool arena_ok() {
    bool ok = wp_user_entries && wp_user_entries == wp_pointer;
    ASSERT_TEXT(ok, "wp_user_entries == wp_pointer");
    return ok;
}

// Lays the lists one after another in the block: capacities 10 and 5 start at slots 0 and 10, and
// the next list at 15. A negative capacity, or a language without a capacity table, gives empty
// lists.
void layout_lists() {
    const LangDef &L = lang();
    int used = 0;
    for (int i = 0; i < L.num_chars && i < 64; i++) {
        int c = L.capacities ? L.capacities[i] : 0;
        if (c < 0) c = 0;
        // Dutch and Danish ask for more slots than the block has: the last lists get what
        // is left.
        if (c > kSlots - used) c = kSlots - used;
        list_start[i] = used;
        list_cap[i] = c;
        used += c;
    }
}

// Renumbers the lists from letter 'from' on: delta +1 for entries >= n, -1 likewise.
void renumber(int from, int n, int delta) {
    const LangDef &L = lang();
    // Lists of earlier letters are left out, because their words come first and keep their
    // numbers.
    for (int i = from; i < L.num_chars && i < 64; i++)
        for (int s = 0; s < list_cap[i]; s++) {
            uint16_t v = slot_get(list_start[i] + s);
            // Lists are packed from the front, so the first 0 ends one.
            if (!v) break;
            // After an insertion as word 7, numbers 7 and 9 become 8 and 10 while 6 stays. A
            // deletion of word 7 is passed as n = 8 with delta -1, which turns 8 into 7.
            if (v >= unsigned(n)) slot_set(list_start[i] + s, uint16_t(v + delta));
        }
}

// First-letter group of a letter byte, with the number of words before it; null when
// the letter has no group.
uint8_t *find_g1(uint8_t letter, int *before) {
    // Searches for equality instead of stopping at a greater letter, so it does not depend on the
    // byte order of the letter set. before is set just when the group is found.
    uint8_t *g = wp_user_entries;
    int n = 0;
    while (g < wp_end && h6_letter(g) != kEndLetter) {
        if (h6_letter(g) == letter) {
            *before = n;
            return g;
        }
        n += h6_words(g);
        g += h6_size(g);
    }
    return nullptr;
}

// Fills the header copies of the cursor from its group pointers.
void cursor_copy_headers() {
    // When a group was not found, its pointer marks an insertion place that may be another group
    // or the end, so g2 and g3 are copied only with their found flags set.
    if (cur.g1) memcpy(cur.h1, cur.g1, 6);
    if (cur.g2 && cur.found_g2) memcpy(cur.h2, cur.g2, 6);
    if (cur.g3 && cur.found_g3) cur.h3 = h3_read(cur.g3);
    if (cur.entry) memcpy(cur.code, cur.entry, 4);
}

// Compares an entry's tail with t (length tn) as the store orders them.
int tail_cmp(const uint8_t *tail, int n, const uint8_t *t, int tn) {
    // Bytes compare unsigned, and a tail that begins another one sorts before it, as "e" before
    // "er".
    int m = n < tn ? n : tn;
    for (int i = 0; i < m; i++)
        if (tail[i] != t[i]) return tail[i] < t[i] ? -1 : 1;
    return n == tn ? 0 : (n < tn ? -1 : 1);
}

// Adds up the first-level headers alone, so no entry has to be visited.
int g_total_words() {
    int n = 0;
    for (uint8_t *g = wp_user_entries; g < wp_end && h6_letter(g) != kEndLetter; g += h6_size(g))
        n += h6_words(g);
    return n;
}

std::string dev_name(const char *folder, const char *base) {
    std::string s = "VOC\\";
    if (folder && *folder) s += std::string(folder) + "\\";
    return s + base + lang().extension;
}

void report_file(const std::string &name) {
    std::string m = "Cannot read " + name;
    show_status_msg(m.c_str());
}

// Checks the groups of a dictionary image; the word count through words.
bool dict_valid(const uint8_t *d, int size, int *words) {
    // Walkers move by the stored sizes without further tests, so here each size is held inside its
    // parent group before being used, and the word and subgroup counts must add up level by level.
    const LangDef &L = lang();
    int pos = 0, total = 0;
    for (int i = 0; i < L.num_chars; i++) {
        if (pos + 6 > size) return false;
        const uint8_t *g1 = d + pos;
        int s1 = h6_size(g1), w1 = h6_words(g1);
        // The first-level letters must be the current language's set in its order, so a dictionary
        // with another letter set is refused. The lower bound on the size keeps a walk from
        // standing still.
        if (h6_letter(g1) != uint8_t(L.letters[i]) || s1 < 6 || pos + s1 > size) return false;
        int p2 = 6, subs = 0, sum1 = 0, prev2 = -1;
        while (p2 < s1) {
            const uint8_t *g2 = g1 + p2;
            if (p2 + 6 > s1) return false;
            int s2 = h6_size(g2), w2 = h6_words(g2);
            // The smallest second-letter group is its 6-byte header plus one third-letter group of
            // 8: a 4-byte header and one 4-byte code. Letters must rise strictly, because searches
            // stop at the first greater one; duplicates fail too.
            if (s2 < 6 + 8 || p2 + s2 > s1 || int(h6_letter(g2)) <= prev2 || w2 < 1) return false;
            prev2 = h6_letter(g2);
            int p3 = 6, subs3 = 0, sum2 = 0, prev3 = -1;
            while (p3 < s2) {
                if (p3 + 4 > s2) return false;
                uint32_t h = h3_read(g2 + p3);
                int s3 = h3_size(h), w3 = h3_words(h);
                if (s3 < 8 || p3 + s3 > s2 || int(h3_letter(h)) <= prev3 || w3 < 1) return false;
                prev3 = h3_letter(h);
                int pe = 4, n = 0;
                while (pe < s3) {
                    // The four code bytes must lie inside the group before entry_size may read the
                    // tail length from them.
                    if (pe + 4 > s3) return false;
                    int es = entry_size(g2 + p3 + pe);
                    if (pe + es > s3) return false;
                    pe += es;
                    n++;
                }
                if (n != w3) return false;
                sum2 += w3;
                subs3++;
                p3 += s3;
            }
            if (subs3 != h6_subs(g2) || sum2 != w2) return false;
            sum1 += w2;
            subs++;
            p2 += s2;
        }
        if (subs != h6_subs(g1) || sum1 != w1) return false;
        total += w1;
        pos += s1;
    }
    // Exactly the 6 bytes of the end group must remain, so trailing data is refused.
    if (pos + 6 != size) return false;
    const uint8_t *e = d + pos;
    if (h6_letter(e) != kEndLetter || h6_subs(e) || h6_words(e) || h6_size(e) != 6) return false;
    if (total > kMaxWords) return false;
    *words = total;
    return true;
}

}  // namespace

// ---- code accessors

int wp_entry_tail_len(const uint8_t *code) {
    // The length sits in the low five bits, so a tail has at most 31 letters. German and French
    // keep it in the first code byte, other languages in the last.
    return german_french() ? code[0] & 31 : code[3] & 31;
}
void wp_entry_set_tail_len(uint8_t *code, int n) {
    uint8_t &b = german_french() ? code[0] : code[3];
    // The upper three bits of the byte belong to other parts of the code and are kept.
    b = uint8_t((b & ~31) | (n & 31));
}
int wp_entry_recent_flag(const uint8_t *code) {
    return german_french() ? code[3] & 1 : (code[3] >> 5) & 1;
}
void wp_entry_set_recent(uint8_t *code, int on) {
    // The flag is bit 0 of the last byte for German and French and bit 5 otherwise, where the low
    // five bits are the tail length.
    uint8_t bit = german_french() ? 1 : 32;
    code[3] = uint8_t(on ? code[3] | bit : code[3] & ~bit);
}

// ---- making, freeing

void wp_dict_init(int allocate) {
    // Asked again while allocated (a load that starts the dictionary afresh), the same
    // memory is emptied: new blocks would lose the old ones.
    if (allocate && !wp_user_entries) {
        wp_user_entries = static_cast<uint8_t *>(malloc(WP_MAX_MEM));
        ASSERT(wp_user_entries);
    }
    if (allocate && !wp_recency_block) {
        wp_recency_block = static_cast<uint8_t *>(malloc(TOTAL_RECENCY_LIST_SIZE));
        ASSERT_TEXT(wp_recency_block, "addr");
    }
    if (allocate) wp_pointer = wp_user_entries;
    // Called without allocation before memory exists, it leaves everything as it is.
    if (!wp_user_entries || !wp_recency_block) return;
    // Capacities belong to the current language, so the lists are laid out again at each start.
    layout_lists();
    memset(wp_recency_block, 0, TOTAL_RECENCY_LIST_SIZE);
    wp_end = wp_user_entries;
    const LangDef &L = lang();
    ASSERT_TEXT(L.num_chars > 0, "lang_def[status.language].num_chars > 0");
    // Writes an empty group for each letter and then the end group: a set of 26 letters takes 27 *
    // 6 = 162 bytes.
    for (int i = 0; i < L.num_chars; i++, wp_end += 6)
        h6_write(wp_end, uint8_t(L.letters[i]), 0, 0, 6);
    h6_write(wp_end, kEndLetter, 0, 0, 6);
    wp_end += 6;
    wp_mem_used = int(wp_end - wp_user_entries);
    ASSERT(wp_mem_used > 0);
    memset(&cur, 0, sizeof cur);
    // Candidates hold word numbers of the old contents and would now point to nothing.
    wp_recent_list.count = wp_frequent_list.count = 0;
    wp_dict_changed = 0;
}

void wp_dict_free() {
    if (!wp_user_entries) return;
    free(wp_user_entries);
    free(wp_recency_block);
    wp_user_entries = wp_pointer = wp_end = wp_recency_block = nullptr;
    wp_mem_used = 0;
    memset(&cur, 0, sizeof cur);
}

// Letters without a list give 0, and wp_recency_list then returns null, which callers test before
// reading slots.
int wp_recency_cap(int letter) {
    return letter >= 0 && letter < lang().num_chars && letter < 64 ? list_cap[letter] : 0;
}
uint8_t *wp_recency_list(int letter) {
    if (!wp_recency_block || wp_recency_cap(letter) == 0) return nullptr;
    return wp_recency_block + 2 * list_start[letter];
}

int wp_word_count() {
    return wp_user_entries ? g_total_words() : 0;
}

void wp_save_cursor(WpCursor *out) {
    *out = cur;
}
// The saved cursor holds arena pointers, so restoring it makes sense just when no word was added
// or deleted in between.
void wp_restore_cursor(const WpCursor *in) {
    cur = *in;
}

// ---- images: load, save, memory transfer

int wp_image_valid(const uint8_t *dict, int dict_size, const uint8_t *rec, int rec_size) {
    int words = 0;
    if (dict_size < 6 || dict_size > WP_MAX_MEM || !dict_valid(dict, dict_size, &words)) return 0;
    // The size must be even because slots are two bytes wide. With size 0 the loop does not run,
    // so rec may be null.
    if (rec_size < 0 || rec_size > TOTAL_RECENCY_LIST_SIZE || (rec_size & 1)) return 0;
    for (int i = 0; i < rec_size / 2; i++)
        if (mem_read_word(rec + 2 * i) > words) return 0;
    return 1;
}

int wp_dict_set_images(const uint8_t *dict, int dict_size, const uint8_t *rec, int rec_size) {
    if (!arena_ok() || !wp_recency_block) return 0;
    // Checked before the first byte is copied, so a refused image leaves the dictionary as it was.
    if (!wp_image_valid(dict, dict_size, rec, rec_size)) return 0;
    mem_write_block(wp_user_entries, dict, size_t(dict_size));
    wp_end = wp_user_entries + dict_size;
    wp_mem_used = dict_size;
    // A shorter recency image fills the front of the block, and the slots after it must read as
    // empty.
    memset(wp_recency_block, 0, TOTAL_RECENCY_LIST_SIZE);
    if (rec_size) mem_write_block(wp_recency_block, rec, size_t(rec_size));
    memset(&cur, 0, sizeof cur);
    return 1;
}

int wp_dict_load(const char *folder) {
    std::string dname = dev_name(folder, "WP_DICT"), rname = dev_name(folder, "WP_REC");
    ASSERT_TEXT(dname.size() < 255, "len < sizeof(fname) - 1");
    if (!arena_ok() || !wp_recency_block) return 0;
    // Both files are read and checked before the arena changes, so a failure in either keeps the
    // present words.
    std::vector<uint8_t> dict, rec;
    // One byte over the cap tells a too-large file from one that fits.
    if (!file_read_all(path_host(dname.c_str()), dict, nullptr, WP_MAX_MEM + 1) ||
        dict.size() > size_t(WP_MAX_MEM)) {
        report_file(dname);
        return 0;
    }
    if (!file_read_all(path_host(rname.c_str()), rec, nullptr, TOTAL_RECENCY_LIST_SIZE + 1) ||
        rec.size() > size_t(TOTAL_RECENCY_LIST_SIZE)) {
        report_file(rname);
        return 0;
    }
    // An empty dictionary file leaves the arena as it is.
    if (dict.empty()) {
        std::vector<uint8_t> now(wp_user_entries, wp_end);
        dict.swap(now);
    }
    if (!wp_image_valid(dict.data(), int(dict.size()), rec.data(), int(rec.size()))) {
        // Checks the dictionary again without recency data to tell which file is at fault: if it
        // passes alone, the recency file is reported.
        report_file(wp_image_valid(dict.data(), int(dict.size()), nullptr, 0) ? rname : dname);
        return 0;
    }
    // wp_dict_set_images empties the recency block, so with an empty recency file the present
    // lists are saved here and put back afterwards.
    std::vector<uint8_t> keep;
    if (rec.empty()) keep.assign(wp_recency_block, wp_recency_block + TOTAL_RECENCY_LIST_SIZE);
    wp_dict_set_images(dict.data(), int(dict.size()), rec.data(), int(rec.size()));
    if (!keep.empty()) memcpy(wp_recency_block, keep.data(), keep.size());
    wp_dict_changed = 0;
    return 1;
}

int wp_dict_load_default() {
    int loaded = wp_dict_load("Default");
    // Marks the dictionary as changed, since its words come from the Default folder and not from
    // the working files; wp_dict_load has just cleared the mark.
    wp_dict_changed = 1;
    return loaded;
}

int wp_dict_load_working_if_present() {
    std::string dname = dev_name(nullptr, "WP_DICT"), rname = dev_name(nullptr, "WP_REC");
    // Both files must be missing to skip the load. With one of them present the load is tried and
    // can report the other.
    if (file_probe(path_host(dname.c_str())) == FileStatus::missing &&
        file_probe(path_host(rname.c_str())) == FileStatus::missing)
        return 0;
    if (wp_dict_load(nullptr)) return 1;
    wp_dict_changed = 0;
    return 0;
}

void wp_dict_save() {
    if (!arena_ok() || !wp_recency_block) return;
    std::string dname = dev_name(nullptr, "WP_DICT"), rname = dev_name(nullptr, "WP_REC");
    path_make_dirs("VOC");
    AtomicFile f;
    bool ok = f.open(path_host(dname.c_str()));
    // Writes in pieces of up to 8192 bytes: 20000 bytes go out as 8192, 8192 and 3616.
    for (uint8_t *p = wp_user_entries; ok && p < wp_end; p += 8192) {
        size_t n = size_t(wp_end - p) < 8192 ? size_t(wp_end - p) : 8192;
        ok = f.write(p, n);
    }
    // The new dictionary replaces the old file at the commit, after every piece was written. The
    // recency file follows, and the changed mark is cleared once both have succeeded.
    ok = ok && f.commit();
    ASSERT_TEXT(ok, "hfile != INVALID_HANDLE_VALUE");
    if (!ok) return;
    ok = file_write_atomic(path_host(rname.c_str()), wp_recency_block, TOTAL_RECENCY_LIST_SIZE);
    ASSERT_TEXT(ok, "hfile != INVALID_HANDLE_VALUE");
    if (ok) wp_dict_changed = 0;
}

// ---- walks

uint8_t *wp_locate_entry(int n) {
    // Finds word n by counting, with 1 as the first number. It moves the shared cursor, so callers
    // that still need theirs must save it first.
    if (!arena_ok() || n < 1) return nullptr;
    cur.found_g2 = cur.found_g3 = 0;
    int before = 0;
    uint8_t *g1 = wp_user_entries;
    for (;;) {
        if (g1 >= wp_end || h6_letter(g1) == kEndLetter || letter_index(h6_letter(g1)) < 0)
            return nullptr;
        // Whole groups are skipped by their word counts. With groups of 10 and 5 words, word 12
        // fails 0 + 10 and is found at 10 + 5; an empty group cannot satisfy the test.
        if (before + h6_words(g1) >= n) break;
        before += h6_words(g1);
        g1 += h6_size(g1);
    }
    cur.g1 = g1;
    cur.first1 = before + 1;
    uint8_t *end1 = g1 + h6_size(g1), *g2 = g1 + 6;
    for (; g2 < end1; g2 += h6_size(g2)) {
        if (before + h6_words(g2) >= n) {
            cur.found_g2 = 1;
            break;
        }
        before += h6_words(g2);
    }
    ASSERT(cur.found_g2);
    if (!cur.found_g2) return nullptr;
    cur.g2 = g2;
    cur.first2 = before + 1;
    uint8_t *end2 = g2 + h6_size(g2), *g3 = g2 + 6;
    for (; g3 < end2; g3 += h3_size(h3_read(g3))) {
        uint32_t h = h3_read(g3);
        if (before + h3_words(h) >= n) {
            cur.found_g3 = 1;
            break;
        }
        before += h3_words(h);
    }
    ASSERT(cur.found_g3);
    if (!cur.found_g3) return nullptr;
    cur.g3 = g3;
    cur.first3 = before + 1;
    uint8_t *e = g3 + 4;
    // Entries vary in length, so the last stretch is walked one by one: for n = 12 in a group that
    // starts at word 11, one entry is skipped.
    for (int k = n - (before + 1); k > 0; k--) e += entry_size(e);
    cur.entry = e;
    cursor_copy_headers();
    return e;
}

int wp_get_word(int n, uint8_t *code, char *text) {
    uint8_t *e = wp_locate_entry(n);
    if (!e) return 0;
    // Either output may be null when the caller does not need it.
    if (code) memcpy(code, e, 4);
    if (text) {
        int t = tail_len_of(e);
        // The first three letters come from the group headers the lookup has just passed, the rest
        // from the entry. text needs room for the tail plus four bytes.
        text[0] = char(h6_letter(cur.g1));
        text[1] = char(h6_letter(cur.g2));
        text[2] = char(h3_letter(h3_read(cur.g3)));
        memcpy(text + 3, e + 4, size_t(t));
        text[3 + t] = 0;
    }
    return 1;
}

int wp_get_word_text(int n, char *text) {
    uint8_t code[4];
    return wp_get_word(n, code, text);
}

// Finds the groups of the first three letters, or the places where missing ones belong. Returns 1
// when the third-letter group exists; otherwise found_g2 and found_g3 tell wp_add_word which
// headers to create.
int wp_locate_insert(const char *text) {
    const uint8_t *w = reinterpret_cast<const uint8_t *>(text);
    bool ok0 = get_wfc(w[0]) >= 0, ok1 = ok0 && get_wfc(w[1]) >= 0, ok2 = ok1 && get_wfc(w[2]) >= 0;
    ASSERT_TEXT(ok0, "get_wfc(word[0]) >= 0");
    if (ok0) ASSERT_TEXT(ok1, "get_wfc(word[1]) >= 0");
    if (ok1) ASSERT_TEXT(ok2, "get_wfc(word[2]) >= 0");
    // Cleared before the letters are judged, so after a refusal g1 is null and wp_add_word can see
    // it.
    memset(&cur, 0, sizeof cur);
    if (!ok2 || !arena_ok()) return 0;
    int before = 0;
    uint8_t *g1 = wp_user_entries;
    while (g1 < wp_end && h6_letter(g1) != kEndLetter && h6_letter(g1) < w[0]) {
        before += h6_words(g1);
        g1 += h6_size(g1);
    }
    cur.g1 = g1;
    cur.first1 = before + 1;
    if (g1 >= wp_end || h6_letter(g1) != w[0]) return 0;
    uint8_t *end1 = g1 + h6_size(g1), *g2 = g1 + 6;
    // Stops at the first letter not below the wanted one. With groups 'a' and 'e', a 'b' stops at
    // 'e', which is where its new group goes.
    while (g2 < end1 && h6_letter(g2) < w[1]) {
        before += h6_words(g2);
        g2 += h6_size(g2);
    }
    cur.g2 = g2;
    cur.first2 = cur.first3 = before + 1;
    cur.g3 = g2 + 6;
    if (g2 >= end1 || h6_letter(g2) != w[1]) {
        // With no second-letter group there is no third-letter place inside it, so both pointers
        // mark the same insertion point.
        cur.g3 = g2;
        cursor_copy_headers();
        return 0;
    }
    cur.found_g2 = 1;
    uint8_t *end2 = g2 + h6_size(g2), *g3 = g2 + 6;
    while (g3 < end2 && h3_letter(h3_read(g3)) < w[2]) {
        before += h3_words(h3_read(g3));
        g3 += h3_size(h3_read(g3));
    }
    cur.g3 = g3;
    cur.first3 = before + 1;
    cur.entry = g3 + 4;
    if (g3 < end2 && h3_letter(h3_read(g3)) == w[2]) cur.found_g3 = 1;
    // Without the group, the bytes after g3 are not an entry of this word, so the pointer is
    // withdrawn.
    if (!cur.found_g3) cur.entry = nullptr;
    cursor_copy_headers();
    return cur.found_g3;
}

// Returns the word's number, or 0, and leaves the cursor on the entry, which wp_delete_word relies
// on.
int wp_find_word(const char *text) {
    int len = int(strlen(text));
    if (len < 3) return 0;
    if (status.language() != LA_ENGLISH) {
        for (int i = 0; i < len; i++)
            if (get_wfc(uint8_t(text[i])) < 0) return 0;
    } else {
        // English checks just the first three letters, so later characters such as '{' do not
        // cause a refusal.
        for (int i = 0; i < 3; i++)
            if (get_wfc(uint8_t(text[i])) < 0) return 0;
    }
    if (!wp_locate_insert(text)) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(text) + 3;
    int tn = len - 3;
    uint32_t h = h3_read(cur.g3);
    uint8_t *e = cur.g3 + 4;
    for (int k = 0; k < h3_words(h); k++, e += entry_size(e)) {
        int n = tail_len_of(e);
        const uint8_t *tail = e + 4;
        if (tn == 0) {
            // The empty tail sorts first, so if the first entry has a tail, the three-letter word
            // is not there.
            if (n != 0) return 0;
        } else {
            int m = n < tn ? n : tn, i = 0;
            while (i < m && tail[i] == t[i]) i++;
            if (i < m) {
                // Entries are sorted, so a greater byte at the first difference means the word
                // cannot follow.
                if (tail[i] > t[i]) return 0;
                continue;
            }
            // Equal tails match, and so does one that goes on with an appendix where the other
            // ends: "bank" finds "bank{n", and "bank{n" finds "bank".
            if (!(n == tn || (n > tn && tail[tn] == '{') || (tn > n && t[n] == '{'))) continue;
        }
        cur.entry = e;
        memcpy(cur.code, e, 4);
        return cur.first3 + k;
    }
    return 0;
}

// Finds the first word that begins with the text. It works on a copy, so the French replacement
// does not reach the caller's string.
int wp_find_word_or_prefix(const char *text) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s", text);
    if (status.language() == LA_FRENCH)
        for (char *p = buf; *p; p++)
            if (uint8_t(*p) == 0x80) *p = '_';
    const uint8_t *w = reinterpret_cast<const uint8_t *>(buf);
    int len = int(strlen(buf));
    memset(&cur, 0, sizeof cur);
    if (len < 1 || letter_index(w[0]) < 0 || !arena_ok()) return 0;
    int before = 0;
    uint8_t *g1 = find_g1(w[0], &before);
    if (!g1) return 0;
    cur.g1 = g1;
    cur.first1 = before + 1;
    uint8_t *end1 = g1 + h6_size(g1), *g2 = g1 + 6;
    // With one letter typed, the first subgroup is taken, and the walk lands on the group's first
    // word.
    if (len >= 2)
        while (g2 < end1 && h6_letter(g2) < w[1]) {
            before += h6_words(g2);
            g2 += h6_size(g2);
        }
    // Also catches a first-letter group without words, where g2 already stands at the end.
    if (g2 >= end1 || (len >= 2 && h6_letter(g2) != w[1])) return 0;
    cur.g2 = g2;
    cur.first2 = before + 1;
    cur.found_g2 = 1;
    uint8_t *end2 = g2 + h6_size(g2), *g3 = g2 + 6;
    if (len >= 3)
        while (g3 < end2 && h3_letter(h3_read(g3)) < w[2]) {
            before += h3_words(h3_read(g3));
            g3 += h3_size(h3_read(g3));
        }
    if (g3 >= end2 || (len >= 3 && h3_letter(h3_read(g3)) != w[2])) return 0;
    cur.g3 = g3;
    cur.first3 = before + 1;
    cur.found_g3 = 1;
    uint32_t h = h3_read(g3);
    uint8_t *e = g3 + 4;
    const uint8_t *t = w + 3;
    int tn = len > 3 ? len - 3 : 0;
    for (int k = 0; k < h3_words(h); k++, e += entry_size(e)) {
        int n = tail_len_of(e);
        const uint8_t *tail = e + 4;
        int m = n < tn ? n : tn, i = 0;
        while (i < m && tail[i] == t[i]) i++;
        if (i < m) {
            if (tail[i] > t[i]) return 0;
            continue;
        }
        // An entry shorter than the typed text cannot begin with it. For "there" the entry "the"
        // is passed over, and "therefore" matches because its tail "refore" starts with "re".
        if (n < tn) continue;
        cur.entry = e;
        cursor_copy_headers();
        return cur.first3 + k;
    }
    return 0;
}

// ---- changes

int wp_add_word(const char *text, const uint8_t *code) {
    int len = int(strlen(text));
    // Failures are negative: -4 for fewer than three letters, -5 for an unusable first letter, -1
    // for a word already stored, -2 for an arena problem or a limit reached. Success returns the
    // new word's number.
    if (len < 3) return -4;
    if (get_wfc(uint8_t(text[0])) < 0) return -5;
    if (!arena_ok()) return -2;
    int tail = len - 3;
    if (tail > WP_MAX_TAIL) return -2;
    // The result is not needed, since the found flags tell the three cases below apart. If the
    // letters were refused, g1 stays null and the next test ends the call.
    wp_locate_insert(text);
    if (!cur.g1 || cur.g1 >= wp_end || h6_letter(cur.g1) != uint8_t(text[0])) return -5;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(text) + 3;
    uint8_t *at;
    int number;
    bool new_g2 = !cur.found_g2, new_g3 = !cur.found_g3;
    if (cur.found_g3) {
        uint32_t h = h3_read(cur.g3);
        uint8_t *e = cur.g3 + 4;
        int k = 0;
        for (; k < h3_words(h); k++, e += entry_size(e)) {
            int c = tail_cmp(e + 4, tail_len_of(e), t, tail);
            // The new entry goes before the first greater tail, which keeps the order the searches
            // depend on.
            if (c == 0) return -1;
            if (c > 0) break;
        }
        at = e;
        number = cur.first3 + k;
    } else if (cur.found_g2) {
        at = cur.g3;
        number = cur.first3;
    } else {
        at = cur.g2;
        number = cur.first2;
    }
    // A five-letter word needs 2 + 4 = 6 bytes in an existing group, 10 with a new third-letter
    // group and 16 with a new second-letter group as well.
    int room = tail + 4 + (new_g3 ? 4 : 0) + (new_g2 ? 6 : 0);
    if (wp_mem_used + room > WP_MAX_MEM) return -2;
    // Header fields that would overflow would corrupt the arena: refuse instead.
    if (g_total_words() >= kMaxWords || h6_size(cur.g1) + room > kGroupMaxSize) return -2;
    if (!new_g2 && h6_size(cur.g2) + room > kGroupMaxSize) return -2;
    // The last of the limit tests. They come before the bytes move, so a refused word leaves the
    // arena untouched.
    if (!new_g3) {
        uint32_t h = h3_read(cur.g3);
        if (h3_words(h) + 1 > kG3MaxWords || h3_size(h) + room > kG3MaxSize) return -2;
    }
    // Opens the gap, moving the end group along. Headers of existing enclosing groups lie before
    // it, so their pointers stay good for the updates below.
    mem_move_up(at + room, at, size_t(wp_end - at));
    wp_end += room;
    uint8_t *p = at;
    if (new_g2) {
        h6_write(p, uint8_t(text[1]), 1, 1, room);
        p += 6;
    } else {
        h6_write(cur.g2, h6_letter(cur.g2), h6_subs(cur.g2) + (new_g3 ? 1 : 0),
                 h6_words(cur.g2) + 1, h6_size(cur.g2) + room);
    }
    if (new_g3) {
        // h3_write keeps the top bits it finds, and the gap still holds bytes of the old contents.
        memset(p, 0, 4);
        // The third-letter group does not include the 6-byte header of a new second-letter group
        // around it.
        h3_write(p, uint8_t(text[2]), 1, new_g2 ? room - 6 : room);
        p += 4;
    } else {
        uint32_t h = h3_read(cur.g3);
        h3_write(cur.g3, h3_letter(h), h3_words(h) + 1, h3_size(h) + room);
    }
    memcpy(p, code, 4);
    // Whatever length the caller's code carried is replaced by the real one, on which entry_size
    // depends.
    wp_entry_set_tail_len(p, tail);
    memcpy(p + 4, t, size_t(tail));
    h6_write(cur.g1, h6_letter(cur.g1), h6_subs(cur.g1) + (new_g2 ? 1 : 0), h6_words(cur.g1) + 1,
             h6_size(cur.g1) + room);
    wp_mem_used += room;
    // Words from the new number on have moved up by one, so their recency slots must follow.
    renumber(letter_index(uint8_t(text[0])), number, +1);
    wp_dict_changed = 1;
    // Pointers at or behind the gap now show other entries, so the cursor is emptied.
    memset(&cur, 0, sizeof cur);
    return number;
}

int wp_delete_word(const char *text) {
    if (strlen(text) < 3) return 0;
    int n = wp_find_word(text);
    if (!n) return 0;
    uint8_t *e = cur.entry, *g1 = cur.g1, *g2 = cur.g2, *g3 = cur.g3;
    uint8_t code[4];
    // Copied now because the move below overwrites the entry, while its recent flag is needed
    // later.
    memcpy(code, e, 4);
    uint32_t h = h3_read(g3);
    // A group losing its last word goes too, since empty second- and third-letter groups are not
    // allowed. The first-letter group stays, even empty.
    bool drop_g3 = h3_words(h) == 1, drop_g2 = drop_g3 && h6_words(g2) == 1;
    // Removing "house" frees 6 bytes, or 6 + 4 + 6 = 16 when it was the last word of both inner
    // groups.
    int gone = entry_size(e);
    uint8_t *from = e;
    if (drop_g3) gone += 4, from = g3;
    if (drop_g2) gone += 6, from = g2;
    // Closes the gap. The headers corrected below lie before it and have not moved.
    mem_move_down(from, from + gone, size_t(wp_end - (from + gone)));
    wp_end -= gone;
    if (!drop_g3) {
        h3_write(g3, h3_letter(h), h3_words(h) - 1, h3_size(h) - gone);
    }
    if (!drop_g2) {
        h6_write(g2, h6_letter(g2), h6_subs(g2) - (drop_g3 ? 1 : 0), h6_words(g2) - 1,
                 h6_size(g2) - gone);
    }
    h6_write(g1, h6_letter(g1), h6_subs(g1) - (drop_g2 ? 1 : 0), h6_words(g1) - 1,
             h6_size(g1) - gone);
    wp_mem_used -= gone;
    int li = letter_index(uint8_t(text[0]));
    if (wp_entry_recent_flag(code) && wp_recency_cap(li) > 0) {
        int s0 = list_start[li], c = list_cap[li];
        for (int s = 0; s < c; s++)
            if (slot_get(s0 + s) == n) {
                // Later slots move up by one, so no 0 is left in the middle, where renumber would
                // stop too early.
                for (int k = s; k + 1 < c; k++) slot_set(s0 + k, slot_get(s0 + k + 1));
                slot_set(s0 + c - 1, 0);
                break;
            }
    }
    // The deleted number itself can be left only in a damaged list; renumbering moves every
    // later number down.
    renumber(li, n + 1, -1);
    wp_dict_changed = 1;
    memset(&cur, 0, sizeof cur);
    return 1;
}

void wp_word_used(int n) {
    if (KbdStatus::IsLow()) return;
    uint8_t *e = wp_locate_entry(n);
    ASSERT_TEXT(e, "search_addr");
    if (!e) return;
    uint8_t *g1 = cur.g1;
    int li = letter_index(h6_letter(g1));
    if (li < 0) return;
    int dropped = 0;
    int C = wp_recency_cap(li);
    if (C > 0) {
        int s0 = list_start[li], p = -1;
        for (int s = 0; s < C; s++)
            if (slot_get(s0 + s) == n) {
                p = s;
                break;
            }
        if (p < 0) {
            // A word not yet listed takes the last slot, pushing out the number there; 0 means
            // that the slot was free.
            p = C - 1;
            dropped = slot_get(s0 + p);
        }
        // Moves the word to the front: in the list 5, 9, 2, 8, using 2 gives 2, 5, 9, 8, while
        // using 7 gives 7, 5, 9, 2 and drops 8.
        for (int s = p; s > 0; s--) slot_set(s0 + s, slot_get(s0 + s - 1));
        slot_set(s0, uint16_t(n));
        wp_entry_set_recent(e, 1);
    }
    // With this setting on, German words keep their use count unchanged, but the recency list
    // above is still updated.
    if (!(status.language() == LA_GERMAN && status.bit(138, 2))) {
        // Code byte 2 counts uses. At 255 one more would wrap to 0, so the counts are reduced
        // first: 255 becomes 120 + 15 = 135, and the use then makes it 136.
        if (e[2] == 255) {
            // Every word of the letter's group is rescaled, so the order of use survives.
            uint8_t *end1 = g1 + h6_size(g1);
            for (uint8_t *g2 = g1 + 6; g2 < end1; g2 += h6_size(g2))
                for (uint8_t *g3 = g2 + 6; g3 < g2 + h6_size(g2); g3 += h3_size(h3_read(g3)))
                    for (uint8_t *x = g3 + 4; x < g3 + h3_size(h3_read(g3)); x += entry_size(x))
                        x[2] = uint8_t((x[2] & 0xF0) / 2 + (x[2] & 0x0F));
        }
        e[2] = uint8_t(e[2] + 1);
    }
    memcpy(cur.code, e, 4);
    if (dropped && dropped != n) {
        // Clearing the dropped word's flag needs another lookup, which moves the cursor, so the
        // used word's place is kept and restored.
        WpCursor keep = cur;
        uint8_t *d = wp_locate_entry(dropped);
        if (d) wp_entry_set_recent(d, 0);
        cur = keep;
    }
}

// ---- candidates

namespace {

// The text of word n cut just after its first '~' at or after s; false when not cut.
bool cut_text(int n, int s, char *out) {
    // Keeps the '~' at the cut: "ab~cd~e" becomes "ab~" for s = 0 and "ab~cd~" for s = 3. The
    // lookup moves the shared cursor.
    if (!wp_get_word_text(n, out)) return false;
    int len = int(strlen(out));
    if (len <= s) return false;
    const char *t = strchr(out + s, '~');
    if (!t) return false;
    out[t - out + 1] = 0;
    return true;
}

bool dup_in(const WpCandidateList &l, int n, int s, const char *mine, bool mine_cut) {
    for (int i = 0; i < l.count; i++) {
        // The same number is a duplicate at once; otherwise two words count as the same when both
        // can be cut and their cut texts agree.
        if (l.e[i].number == n) return true;
        char other[WP_MAX_WORD + 2];
        if (mine_cut && cut_text(l.e[i].number, s, other) && strcmp(other, mine) == 0) return true;
    }
    return false;
}

void list_insert(WpCandidateList &l, int at, const WpCandidate &c, int room) {
    // In a full list the last candidate falls out. at must lie below room, which callers ensure by
    // testing the last place first.
    int last = l.count < room ? l.count : room - 1;
    for (int i = last; i > at; i--) l.e[i] = l.e[i - 1];
    l.e[at] = c;
    if (l.count < room) l.count++;
}

}  // namespace

int wp_is_duplicate(const char *typed, int n) {
    if (!german_french()) return 0;
    // Comparing looks up other words, so the cursor is saved; wp_predict is in the middle of its
    // walk when it asks.
    WpCursor keep = cur;
    int result = 0;
    if (wp_recent_list.count || wp_frequent_list.count) {
        const char *t = strrchr(typed, '~');
        // The cut starts after the last '~' typed, so candidates are compared up to the next mark
        // beyond it.
        int s = t ? int(t - typed) + 1 : 0;
        char mine[WP_MAX_WORD + 2];
        bool cut = cut_text(n, s, mine);
        result =
            dup_in(wp_recent_list, n, s, mine, cut) || dup_in(wp_frequent_list, n, s, mine, cut);
    }
    cur = keep;
    return result;
}

int wp_predict(const char *typed) {
    // R limits the recent list by the setting, and F is what remains for the frequent list. F
    // shrinks as recent words arrive, so both together stay within MAX_WP_WORDS.
    int R = int(status.get(137, 1, 3));
    if (R > MAX_WP_WORDS) R = MAX_WP_WORDS;
    int F = MAX_WP_WORDS;
    wp_recent_list.count = wp_frequent_list.count = 0;
    int L = int(strlen(typed));
    bool gf = german_french();
    char work[WP_MAX_WORD + 8];
    snprintf(work, sizeof work, "%s", typed);
    int n = wp_find_word_or_prefix(typed);
    if (gf && !n) {
        const char *t = strrchr(typed, '~');
        int s = t ? int(t - typed) : 0;
        uint8_t code[4];
        // When nothing begins with the typed text, German and French try a stem. work may then
        // hold another text, so its length is read again and the word looked up anew to set the
        // cursor.
        n = wp_find_stem(work, code, s ? s : 2);
        L = int(strlen(work));
        if (n) n = wp_find_word_or_prefix(work);
    }
    if (!n) return 0;
    const char *match = gf ? work : typed;
    int next_split = 2;
    int li = letter_index(uint8_t(typed[0]));
    for (;;) {
        uint8_t *e = cur.entry;
        WpCandidate c{n, 0, e[2]};
        bool to_frequent = true;
        if (R > 0 && wp_entry_recent_flag(e)) {
            if (li < 0) break;
            int C = wp_recency_cap(li), p = -1;
            uint8_t *list = wp_recency_list(li);
            for (int s = 0; list && s < C; s++)
                if (mem_read_word(list + 2 * s) == n) {
                    p = s;
                    break;
                }
            if (p >= 0) {
                // The front slot scores highest: with a capacity of 10, slot 0 gives 10 and slot 3
                // gives 7.
                uint16_t score = uint16_t(C - p);
                WpCandidateList &r = wp_recent_list;
                bool beaten = r.count == R && r.e[R - 1].score >= score;
                if (!beaten && !(gf && wp_is_duplicate(typed, n))) {
                    c.score = score;
                    // When the recent list is full, the candidate pushed off its end becomes c and
                    // competes for the frequent list below.
                    bool push = r.count == R;
                    WpCandidate out = push ? r.e[R - 1] : WpCandidate{};
                    int at = 0;
                    while (at < r.count && r.e[at].score >= score) at++;
                    list_insert(r, at, c, R);
                    if (!push) {
                        // Each recent word takes a place from the frequent list, which may lose
                        // its last candidate here.
                        F = MAX_WP_WORDS - r.count;
                        if (wp_frequent_list.count > F) wp_frequent_list.count = F;
                        to_frequent = false;
                    } else {
                        c = out;
                    }
                }
            }
        }
        if (to_frequent) {
            WpCandidateList &f = wp_frequent_list;
            // F == 0 is tested first, because the next test would otherwise read before the start
            // of the list.
            bool skip = F == 0 || (f.count == F && f.e[F - 1].frequency >= c.frequency) ||
                        (gf && wp_is_duplicate(typed, c.number));
            if (!skip) {
                int at = 0;
                while (at < f.count && f.e[at].frequency >= c.frequency) at++;
                list_insert(f, at, c, F);
            }
        }
        // Next word in dictionary order, within the groups the typed letters allow.
        uint32_t h3 = h3_read(cur.g3);
        uint8_t *next = e + entry_size(e);
        if (next >= cur.g3 + h3_size(h3)) {
            // The number of typed letters says how far the walk may go: three or more stay in the
            // third-letter group, two may change it, and one may also move on to the next
            // second-letter group.
            if (L >= 3) break;
            uint8_t *g3 = cur.g3 + h3_size(h3);
            if (g3 >= cur.g2 + h6_size(cur.g2)) {
                if (L >= 2) break;
                uint8_t *g2 = cur.g2 + h6_size(cur.g2);
                if (g2 >= cur.g1 + h6_size(cur.g1)) break;
                cur.g2 = g2;
                g3 = g2 + 6;
            }
            cur.g3 = g3;
            next = g3 + 4;
        }
        cur.entry = next;
        // The number must advance together with the entry, since the recency slots are compared
        // with it.
        n++;
        if (L >= 4) {
            // Beyond three letters the tail must match too: with five typed letters, its first two
            // are compared with letters four and five.
            int tn = tail_len_of(next), need = L - 3;
            bool ok = tn >= need;
            for (int i = need - 1; ok && i >= 0; i--) ok = next[4 + i] == uint8_t(match[3 + i]);
            if (!ok) {
                // Words are sorted, so the first mismatch ends the walk for other languages.
                // German and French go on with the next split of the stem and restart from the
                // entry found there.
                if (!gf) break;
                uint8_t code[4];
                n = wp_find_stem(work, code, next_split++);
                if (!n) break;
                L = int(strlen(work));
                n = wp_find_word_or_prefix(work);
                if (!n) break;
            }
        }
    }
    return wp_recent_list.count + wp_frequent_list.count;
}
