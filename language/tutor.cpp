// The word-search image of the Icon Tutor and the search database: finding, adding and
// deleting words, the two builds over the vocabulary, and the files they are saved in.

#include "language/tutor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/qvt.h"
#include "host/VocList.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"

// Maps each word to the key sequences that reach it, held sorted in one byte area that the Tutor
// index and the search database take turns to occupy. A build walks activities and core records,
// reduces each message to a word with it_message_word, and merges the path into that word's data
// through it_add_key. it_find_word leaves cursors that adding, looking up and deleting use at
// once; they go stale as soon as bytes move. it_is_search_db decides which file it_save writes, so
// it must match the contents of the area.
int search_db_stale = 0;
int it_is_search_db = 0;
uint8_t *ITAreaStart = nullptr;
uint8_t *EndOfIT = nullptr;
long it_mem_used = 0;
int it_changed = 0;
uint8_t it_plural_key[DB_MAX_WORD + 1];
int it_plural_key_len = 0;
MainITLink FoundMainITLink;
int it_search_build = 0;
int it_abort = 0;
int it_pumping = 0;

namespace {

constexpr int LINK = 6;
// Separates sequences within a record's data, so no byte of a sequence may have this value.
constexpr uint8_t SEQ_END = 255;
// The most sequences one word keeps in each kind of build.
constexpr int TUTOR_LIMIT = 5, SEARCH_LIMIT = 40;
enum {
    FN_ZOL_MARKER = 18,
    FN_PLURAL = 63,
    FN_SET_ACTIVITY = 78,
    FN_TEXT_MARKER = 116,
    FN_SPEECH_MARKER = 117,
    FN_TEXT_SPEECH_MARKER = 118,
    FN_SERIAL_MARKER = 120,
    P_PLEASE_WAIT = 236,
};
constexpr unsigned IT_BUF_CALLER = 143;

// Cursors of the last search.
uint8_t *s_prev_link = nullptr;  // the link before the place of a new group
uint8_t *s_found_rec = nullptr;
uint8_t *s_prev_rec = nullptr;
// How often it_walk entered each activity during the current build; both builds clear it first.
uint16_t s_visits[MAX_ACTIVITIES];
long s_add_calls = 0;

// Little-endian distance from this link to the next one, counting the link's own 6 bytes.
uint32_t dist(const uint8_t *link) {
    return uint32_t(link[2]) | uint32_t(link[3]) << 8 | uint32_t(link[4]) << 16 |
           uint32_t(link[5]) << 24;
}
int rec_size(const uint8_t *r) {
    return (r[0] | r[1] << 8) & 0x7FFF;
}
bool rec_last(const uint8_t *r) {
    return (r[1] & 0x80) != 0;
}
// Five bits hold at most 31, which is IT_MAX_WORD less the first character kept in the group link.
int rec_tail_len(const uint8_t *r) {
    return r[3] & 31;
}
void set_last(uint8_t *r, bool on) {
    r[1] = uint8_t(on ? r[1] | 0x80 : r[1] & 0x7F);
}
// The caller must have opened the gap already. The size is 4 header bytes, len - 1 tail bytes and
// the data: "cat" with 4 data bytes takes 4 + 2 + 4 = 10, and its data starts at offset 3 + len =
// 6.
void write_record(uint8_t *at, const uint8_t *word, int len, const uint8_t *data, int dlen,
                  bool last) {
    int size = dlen + len + 3;
    at[0] = uint8_t(size & 0xFF);
    at[1] = uint8_t((size >> 8) | (last ? 0x80 : 0));
    at[2] = 0;
    at[3] = uint8_t(len - 1);
    memcpy(at + 4, word + 1, size_t(len - 1));
    memcpy(at + 3 + len, data, size_t(dlen));
}
// Since its first byte is not 0x80, this link ends the group scan in it_find_word.
void end_link(uint8_t *at) {
    memset(at, 0, LINK);
    at[0] = 0xFF;
}
void check_used() {
    ASSERT_TEXT(it_mem_used == long(EndOfIT - ITAreaStart),
                "it_mem_used == (int)(EndOfIT - ITAreaStart)");
}

// Opens a gap of n bytes at an address (or closes one, n negative).
void shift(uint8_t *at, long n) {
    // Callers check for room beforehand. With n = -10 the bytes from at + 10 onward move down to
    // at; both lengths are worked out from the old EndOfIT, so it changes only after the move.
    if (n > 0)
        memmove(at + n, at, size_t(EndOfIT - at));
    else
        memmove(at, at - n, size_t(EndOfIT - (at - n)));
    EndOfIT += n;
    it_mem_used += n;
    it_changed = 1;
    check_used();
}

// -1, 0, 1 as the record's tail compares with a tail; 2 when the record's is longer and
// begins with it.
int compare_tail(const uint8_t *r, const uint8_t *tail, int tlen) {
    // A record whose tail is a shorter beginning of the searched one sorts first: against "cart",
    // the record "car" gives -1, while against "car" the record "cart" gives 2.
    int rl = rec_tail_len(r);
    int n = rl < tlen ? rl : tlen;
    int c = memcmp(r + 4, tail, size_t(n));
    if (c) return c < 0 ? -1 : 1;
    if (rl == tlen) return 0;
    return rl > tlen ? 2 : -1;
}

// Bytes from 0xC0 up are the accented letters of Windows-1252, except 0xD7 and 0xF7, the
// multiplication and division signs.
bool word_char(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// ---- sequences ----

std::vector<std::vector<uint8_t>> split(const uint8_t *data, int len) {
    // Starting with one sequence makes n separators yield n + 1 sequences; empty data gives a
    // single empty one.
    std::vector<std::vector<uint8_t>> out(1);
    for (int i = 0; i < len; i++) {
        if (data[i] == SEQ_END)
            out.emplace_back();
        else
            out.back().push_back(data[i]);
    }
    return out;
}
// A byte of 240 or more opens a 4-byte activity element that costs 1 plus its frame number; other
// bytes cost 1 each. An icon byte followed by an element starting with 242 costs 1 + 3 = 4.
int cost(const uint8_t *s, int n) {
    int c = 0;
    for (int i = 0; i < n;) {
        if (s[i] >= 240 && i + 3 < n) {
            c += 1 + (s[i] - 240);
            i += 4;
        } else {
            c++;
            i++;
        }
    }
    return c;
}
int cost(const std::vector<uint8_t> &s) {
    return cost(s.data(), int(s.size()));
}
// Undoes the packing in it_walk: activity 130 is stored as 3, 3 and comes back as 2 + 2 * 64.
int element_activity(const uint8_t *e) {
    return (e[1] - 1) + (e[2] - 1) * 64;
}
// Looks the activity up both ways, so a position whose table entry names a different activity does
// not count.
bool in_list(int activity) {
    int p = act_position_of(activity);
    return p >= 0 && act_list_valid(p) && act_list_table[p] == activity;
}
bool path_has(const uint8_t *path, int plen, int activity) {
    for (int i = 0; i < plen;) {
        if (path[i] >= 240 && i + 3 < plen) {
            if (element_activity(path + i) == activity) return true;
            i += 4;
        } else {
            i++;
        }
    }
    return false;
}

// The vocabulary area 1 to 6 picks the file; other values fall back to 1.
int digit() {
    int a = globals.Area.value;
    return a >= 1 && a <= 6 ? a : 1;
}
// Overwrites the first character of the extension, so a name ending in TUTOR.X ends in TUTOR.3 for
// d = 3.
std::string file_name(const char *tmpl, int d) {
    std::string name = db_file_name(tmpl);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) name[dot + 1] = char('0' + d);
    return name;
}

// True when size bytes are groups and records that fill each group exactly.
bool image_valid(const uint8_t *p, long size) {
    // it_find_word follows distances and sizes without bounds checks, so a loaded image has to
    // pass here first. Group characters must rise strictly, because the search stops at the first
    // greater one.
    long at = 0;
    int last_char = -1;
    while (at < size) {
        if (size - at < LINK || p[at] != 0x80 || p[at + 1] <= last_char) return false;
        last_char = p[at + 1];
        long d = long(dist(p + at));
        // A distance of just LINK would be a group without records, which the record loops cannot
        // handle: they read a record before testing for the last.
        if (d <= LINK || d > size - at) return false;
        long r = at + LINK, end = at + d;
        for (;;) {
            // The 4 header bytes must lie inside the group before the size and tail length are
            // read.
            if (end - r < 4) return false;
            int s = rec_size(p + r);
            if (s < 4 + rec_tail_len(p + r) || s > end - r) return false;
            bool last = rec_last(p + r);
            r += s;
            if (last) break;
        }
        if (r != end) return false;
        at = end;
    }
    return true;
}

// Keys of the records of an area beginning with one byte.
std::vector<std::vector<uint8_t>> keys_with(int area, uint8_t first) {
    // The list is complete before it is returned, so callers read records outside the db_first and
    // db_next iteration.
    std::vector<std::vector<uint8_t>> out;
    uint8_t prefix[1] = {first};
    if (db_first(prefix, 1, nullptr, area) < 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen;
    while (db_next(prefix, 1, key, &klen) == 1) out.emplace_back(key, key + klen);
    return out;
}

// A record's message (at most DB_MAX_MESSAGE bytes), empty when none.
std::vector<uint8_t> message_of(int area, const std::vector<uint8_t> &key) {
    // A failed read or an oversized message comes back empty, and the buffer is given back in
    // either case.
    uint8_t *buf = nullptr;
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
    int flag;
    int n = db_read(area, key.data(), int(key.size()), &buf, label, icon, &flag);
    std::vector<uint8_t> out;
    if (n > 0 && n <= DB_MAX_MESSAGE && buf) out.assign(buf, buf + n);
    if (buf) buf_free(&buf);
    return out;
}

void clear_visits() {
    memset(s_visits, 0, sizeof s_visits);
}

// Steps 1-3 of both builds.
void build_steps() {
    // First the listed activities are walked from an empty path, then the core records, then the
    // records keyed by 'L'. Each loop tests it_abort, which it_add_key sets when a key stops the
    // build.
    for (int pos = 0; pos < NumberOfActivities() && !it_abort; pos++)
        if (act_list_valid(pos) && act_list_table[pos] >= 0)
            it_walk(act_at_position(pos), 0, nullptr, 0);
    for (int icon = 0; icon < 128 && !it_abort; icon++) {
        for (const std::vector<uint8_t> &key : keys_with(COMM_AREA, uint8_t(icon))) {
            if (it_abort) break;
            std::vector<uint8_t> msg = message_of(COMM_AREA, key);
            if (msg.empty()) continue;
            // it_message_word stops at a zero byte, so one is added to the stored message.
            msg.push_back(0);
            char word[IT_MAX_WORD + 1];
            int target;
            int n = it_message_word(msg.data(), it_search_build, word, &target);
            std::vector<uint8_t> seq;
            // The first key byte is at most 127 and becomes at most 128. Staying below 240 is what
            // tells a sequence starting with an icon from one starting with an activity element.
            for (uint8_t k : key) seq.push_back(uint8_t(k + 1));
            if (n) it_add_key(word, n, seq.data(), int(seq.size()));
            if (target >= 0) it_walk(target, 0, seq.data(), int(seq.size()));
        }
    }
    for (const std::vector<uint8_t> &key : keys_with(ACT_AREA, 'L')) {
        if (it_abort) break;
        std::vector<uint8_t> msg = message_of(ACT_AREA, key);
        if (msg.size() < 2) continue;
        std::vector<uint8_t> path;
        for (size_t i = 1; i < key.size(); i++) path.push_back(uint8_t(key[i] + 1));
        // The message holds the activity high byte first (1, 4 means 260), and the key after its
        // 'L' is the path leading there.
        it_walk(msg[0] << 8 | msg[1], 0, path.data(), int(path.size()));
    }
}

// Takes the first match in icon order; a length of 0 means none was found.
void note_plural_key() {
    it_plural_key_len = 0;
    for (int icon = 0; icon < 128; icon++)
        for (const std::vector<uint8_t> &key : keys_with(COMM_AREA, uint8_t(icon))) {
            std::vector<uint8_t> msg = message_of(COMM_AREA, key);
            if (msg.size() >= 2 && (msg[0] & 0xFC) == 0xA4 && msg[1] == FN_PLURAL) {
                memcpy(it_plural_key, key.data(), key.size());
                it_plural_key_len = int(key.size());
                return;
            }
        }
}

}  // namespace

// Leaves an empty area holding only the end link. It also clears it_is_search_db, so whoever fills
// the area with the search database must set the flag afterwards.
void it_area_init(int allocate) {
    (void)allocate;  // the block is taken once and reused
    if (!ITAreaStart) ITAreaStart = new uint8_t[IT_MAX_MEM];
    end_link(ITAreaStart);
    EndOfIT = ITAreaStart + LINK;
    it_mem_used = LINK;
    it_changed = 0;
    it_is_search_db = 0;
}

void it_area_free() {
    delete[] ITAreaStart;
    ITAreaStart = EndOfIT = nullptr;
    it_mem_used = 0;
    it_is_search_db = 0;
}

// With "car" and "cart" stored, "ca" gives 1, "car" gives 3 and "cart" gives 2. When the group is
// missing, s_prev_link is the last group with a smaller character, or null if the new one belongs
// at the start.
int it_find_word(const uint8_t *w, int len) {
    s_prev_link = s_found_rec = s_prev_rec = nullptr;
    FoundMainITLink = MainITLink{};
    if (len < 1 || len > IT_MAX_WORD || !ITAreaStart) return 0;
    uint8_t *p = ITAreaStart;
    for (;;) {
        if (p[0] != 0x80 || p[1] > w[0]) return 0;
        if (p[1] == w[0]) break;
        s_prev_link = p;
        p += dist(p);
    }
    FoundMainITLink.Read(p);
    int bits = 0;
    for (uint8_t *r = p + LINK;; r += rec_size(r)) {
        int tl = rec_tail_len(r);
        // Records are in tail order, so nothing after a greater second character can match.
        if (len > 1 && tl > 0 && r[4] > w[1]) break;
        int c = compare_tail(r, w + 1, len - 1);
        if (c == 0) {
            bits |= 2;
            s_found_rec = r;
        } else if (c == 2) {
            bits |= 1;
        }
        if (bits == 3) break;
        // Stops following once the word is found, which leaves the record just before it for
        // it_delete_word.
        if (!(bits & 2)) s_prev_rec = r;
        if (rec_last(r)) break;
    }
    return bits;
}

// Keeps groups and tails in ascending order, on which the early exits of it_find_word depend. Data
// beyond DB_MAX_MESSAGE is cut.
int it_add_word(const uint8_t *w, int len, const uint8_t *data, int dlen) {
    ASSERT_TEXT(len, "ilen");
    ASSERT_TEXT(len <= IT_MAX_WORD, "ilen <= IT_MAX_WORD");
    if (len < 1 || len > IT_MAX_WORD) return DB_BAD_KEY;
    if (!ITAreaStart) it_area_init(1);
    if (dlen > DB_MAX_MESSAGE) dlen = DB_MAX_MESSAGE;
    if (it_find_word(w, len) & 2) return DB_EXISTS;
    int size = dlen + len + 3;
    // A new character needs a link as well as the record, and that single record carries the last
    // mark.
    if (FoundMainITLink.m_lAddress == INVALID) {
        if (it_mem_used + size + LINK > IT_MAX_MEM) return DB_NO_MEMORY;
        uint8_t *at = s_prev_link ? s_prev_link + dist(s_prev_link) : ITAreaStart;
        shift(at, size + LINK);
        MainITLink link;
        link.m_lAddress = at;
        link.Write(w[0], uint32_t(size + LINK));
        write_record(at + LINK, w, len, data, dlen, true);
        return DB_OK;
    }
    if (it_mem_used + size > IT_MAX_MEM) return DB_NO_MEMORY;
    uint8_t *g = FoundMainITLink.m_lAddress;
    uint8_t *at = g + LINK, *last = nullptr;
    bool after_last = false;
    // A one-character word has an empty tail and sorts before all others, so it goes right behind
    // the link.
    if (len > 1) {
        for (uint8_t *r = g + LINK;; r += rec_size(r)) {
            int c = compare_tail(r, w + 1, len - 1);
            if (c == 1 || c == 2) {
                at = r;
                break;
            }
            if (rec_last(r)) {
                last = r;
                at = r + rec_size(r);
                after_last = true;
                break;
            }
        }
    }
    // Only one record of a group may carry the last mark; it passes from the old last record to
    // the new one.
    if (after_last) set_last(last, false);
    shift(at, size);
    // The link must grow with the group, or its distance would point into the middle of a record.
    FoundMainITLink.AddToLength(size);
    write_record(at, w, len, data, dlen, after_last);
    return DB_OK;
}

int it_lookup_word(const uint8_t *w, int len, uint8_t **out) {
    ASSERT_TEXT(len >= 1 && len <= IT_MAX_WORD, "ilen <= IT_MAX_WORD");
    if (len < 1 || len > IT_MAX_WORD) return DB_BAD_KEY;
    if (!(it_find_word(w, len) & 2)) return 0;
    // Inverts the size from write_record: a size of 10 for a 3-letter word leaves 4 data bytes.
    int n = rec_size(s_found_rec) - 3 - len;
    uint8_t *buf = static_cast<uint8_t *>(buf_get(IT_BUF_CALLER, size_t(n) + 1));
    if (!buf) return 0;
    memcpy(buf, s_found_rec + 3 + len, size_t(n));
    buf[n] = 0;
    *out = buf;
    return n;
}

int it_delete_word(const uint8_t *w, int len) {
    if (len < 1 || len > IT_MAX_WORD) return DB_BAD_KEY;
    if (!(it_find_word(w, len) & 2)) return 0;
    uint8_t *g = FoundMainITLink.m_lAddress, *r = s_found_rec;
    int size = rec_size(r);
    // The only record of a group takes its link with it, since a group may not be empty.
    if (r == g + LINK && rec_last(r)) {
        shift(g, -(size + LINK));
        return 1;
    }
    bool was_last = rec_last(r);
    shift(r, -size);
    FoundMainITLink.AddToLength(-size);
    // s_prev_rec lies before the removed bytes, so it is still valid after the shift and can take
    // over the last mark.
    if (was_last && s_prev_rec) set_last(s_prev_rec, true);
    return 1;
}

// Limits both the recursion depth of it_walk and its repeated visits to an activity.
int it_max_seq_depth() {
    int mode = status.b[9] & 7;
    return mode == 1 ? 4 : (mode >= 2 && mode <= 4) ? 6 : 3;
}

int it_message_word(const uint8_t *msg, int search, char *word, int *target) {
    *target = -1;
    int n = 0, marker = 0;
    bool speech = false, too_long = false;
    // msg_next_item reports through these globals, so they are put back for whoever was using
    // them.
    int save_code = fn_code, save_char = cur_char;
    uint8_t save_p1 = fn_p1, save_p2 = fn_p2;
    uint8_t *p = const_cast<uint8_t *>(msg);
    while (*p) {
        // Cleared for each item so that parameters of an earlier one are not taken for this one's.
        fn_p1 = fn_p2 = 0;
        uint8_t *q = msg_next_item(p, nullptr);
        if (q == p) break;
        p = q;
        if (fn_code) {
            int code = fn_code;
            // Everything inside a speech part is skipped, even a set-activity item, until a text
            // marker ends it.
            if (speech) {
                if (code == FN_TEXT_MARKER || code == FN_TEXT_SPEECH_MARKER) speech = false;
                continue;
            }
            // Text after such a marker is skipped until a different function code arrives.
            if (marker && code != marker) marker = 0;
            // Both parameters are offset by 64: p1 = 66 and p2 = 65 give 1 * 64 + 2 = 66. A later
            // item replaces an earlier target.
            if (code == FN_SET_ACTIVITY && fn_p1 >= 64 && fn_p2 >= 64)
                *target = (fn_p2 - 64) * 64 + (fn_p1 - 64);
            else if (code == FN_ZOL_MARKER || code == FN_SERIAL_MARKER)
                marker = code;
            else if (code == FN_SPEECH_MARKER)
                speech = true;
            continue;
        }
        if (speech || marker) continue;
        uint8_t c = text_fold_byte(uint8_t(cur_char));
        // Other characters are dropped at the front here and at the end below, but stay when they
        // stand inside the word.
        if (n == 0 && !word_char(c)) continue;
        if (n == IT_MAX_WORD) {
            too_long = true;
            continue;
        }
        word[n++] = char(c);
    }
    fn_code = save_code;
    cur_char = save_char;
    fn_p1 = save_p1;
    fn_p2 = save_p2;
    // An overlong word is dropped for the Tutor, while the search build keeps its first 32
    // characters.
    if (too_long && !search) n = 0;
    while (n > 0 && !word_char(uint8_t(word[n - 1]))) n--;
    word[n] = 0;
    if (*target >= MAX_ACTIVITIES) *target = -1;
    return n;
}

// Keeps a word's sequences ordered by cost, without duplicates and within the limit of the build.
// With costs 1 2 2 3 4 and a limit of 5, a new cost of 2 goes in fourth place and the 4 falls out.
void it_add_key(const char *word, int wlen, const uint8_t *seq, int slen) {
    if (++s_add_calls % 1000 == 0) {
        // The keys typed meanwhile reach the ring only through the window messages; a few
        // peeking steps take what is waiting without ever blocking the build.
        it_pumping = 1;
        for (int i = 0; i < 16; i++) PumpMessages();
        it_pumping = 0;
        // A PC key stops the build; device keys are dropped.
        while (!key_ring_empty() || pending_pc_key) {
            int k = ReadKey(1);
            if (k == 0) {
                it_abort = 1;
                return;
            }
            if (k < 0) break;
        }
    }
    const uint8_t *w = reinterpret_cast<const uint8_t *>(word);
    uint8_t *old = nullptr;
    int n = it_lookup_word(w, wlen, &old);
    if (n <= 0) {
        // A word stored with empty data also gives length 0 but does hand out a buffer.
        if (old) buf_free(&old);
        it_add_word(w, wlen, seq, slen);
        return;
    }
    std::vector<std::vector<uint8_t>> seqs = split(old, n);
    buf_free(&old);
    std::vector<uint8_t> s(seq, seq + slen);
    for (const auto &e : seqs)
        if (e == s) return;
    int c = cost(s);
    size_t place = 0;
    // In the search build, a sequence starting from an activity outside the list goes behind all
    // those that start with an icon, whatever its cost.
    if (it_search_build && slen >= 4 && seq[0] >= 240 && !in_list(element_activity(seq))) {
        for (size_t i = 0; i < seqs.size(); i++)
            if (!seqs[i].empty() && seqs[i][0] < 240) place = i + 1;
    }
    while (place < seqs.size() && cost(seqs[place]) <= c) place++;
    size_t limit = it_search_build ? SEARCH_LIMIT : TUTOR_LIMIT;
    if (seqs.size() >= limit) {
        // Last place in a full list means the new sequence ranks behind all those kept.
        if (place >= seqs.size()) return;
        seqs.pop_back();
    }
    seqs.insert(seqs.begin() + long(place), s);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < seqs.size(); i++) {
        if (i) data.push_back(SEQ_END);
        data.insert(data.end(), seqs[i].begin(), seqs[i].end());
    }
    // Tested before the delete, so the word keeps its old sequences when the joined data would be
    // too long.
    if (data.size() > size_t(DB_MAX_MESSAGE)) return;
    // it_add_word refuses an existing word, so the old record has to go first.
    it_delete_word(w, wlen);
    it_add_word(w, wlen, data.data(), int(data.size()));
}

// Reads each key of each frame of an activity, stores its word under the path extended by that
// key, and follows set-activity targets recursively. An activity already on the path is not
// entered again, which breaks cycles.
void it_walk(int activity, int depth, const uint8_t *path, int plen) {
    if (it_abort || activity < 0 || activity >= MAX_ACTIVITIES) return;
    if (path_has(path, plen, activity)) return;
    uint16_t &v = s_visits[activity];
    if (v == 0) {
        v = 1;
    } else {
        // Repeat visits are restricted only for paths that begin with an activity: it must be in
        // the list and the count must not exceed the limit. Paths that are empty or begin with an
        // icon may always return.
        if (plen >= 4 && path[0] >= 240 &&
            (!in_list(element_activity(path)) || v > it_max_seq_depth()))
            return;
        v++;
    }
    int path_cost = cost(path, plen);
    int frames = act_frame_count(activity);
    for (int f = 0; f < frames && f < MAX_FRAMES && !it_abort; f++)
        for (int k = 0; k < KEYS_PER_FRAME && !it_abort; k++) {
            std::vector<uint8_t> key = {uint8_t(activity >> 8), uint8_t(activity & 0xFF),
                                        uint8_t(f), uint8_t(k)};
            std::vector<uint8_t> msg = message_of(ACT_AREA, key);
            if (msg.empty()) continue;
            msg.push_back(0);
            char word[IT_MAX_WORD + 1];
            int target;
            int n = it_message_word(msg.data(), it_search_build, word, &target);
            std::vector<uint8_t> longer(path, path + plen);
            // Frame 1, key 4 of activity 130 appends 241, 3, 3, 5.
            longer.insert(longer.end(), {uint8_t(240 + f), uint8_t((activity & 63) + 1),
                                         uint8_t((activity >> 6) + 1), uint8_t(k + 1)});
            // The extended path costs path_cost + 1 + f, so words are kept up to a cost of 6.
            if (n && path_cost + f < 6) it_add_key(word, n, longer.data(), int(longer.size()));
            if (target >= 0 && depth < it_max_seq_depth() && target != activity &&
                !path_has(path, plen, target))
                it_walk(target, depth + 1, longer.data(), int(longer.size()));
        }
}

void it_rebuild_tutor() {
    if (doing_qvt) return;
    // The area is about to be overwritten, so a search database in it is saved first; it_save
    // rebuilds it if it is stale.
    if (it_is_search_db) it_save();
    it_area_init(0);
    clear_visits();
    it_abort = 0;
    it_search_build = 0;
    build_steps();
}

// Stopping the build leaves it_is_search_db at 0 and search_db_stale as it was, so the partial
// image is not saved as a search database.
void it_rebuild_search_db() {
    if (doing_qvt) return;
    it_plural_key_len = 0;
    clear_visits();
    bool display = vl_is_up();
    if (display) vl_toggle();
    Notice wait;
    wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    // A changed Tutor index must reach its file before it_area_init empties the area.
    if (!it_is_search_db && it_changed) it_save();
    it_search_build = 1;
    it_area_init(0);
    // it_walk takes its number of frames from act_frame_count, so the counts are renewed before
    // walking.
    for (int pos = 0; pos < NumberOfActivities(); pos++) act_recount_frames(act_at_position(pos));
    it_abort = 0;
    build_steps();
    // Unlike the first step of build_steps, this pass does not test act_list_valid; it_add_key
    // drops the sequences met a second time.
    for (int pos = 0; pos < NumberOfActivities() && !it_abort; pos++)
        it_walk(act_at_position(pos), 0, nullptr, 0);
    it_search_build = 0;
    wait.Close();
    if (!it_abort) {
        // Must be cleared before it_save, which would otherwise call this rebuild again.
        search_db_stale = 0;
        it_is_search_db = 1;
        it_save();
    }
    if (display) vl_toggle();
}

void it_save() {
    if (!ITAreaStart) return;
    if (it_is_search_db && search_db_stale) {
        it_rebuild_search_db();
        return;
    }
    std::string dev = file_name(it_is_search_db ? "DASEARCH.X" : "TUTOR.X", digit());
    size_t slash = dev.rfind('\\');
    if (slash != std::string::npos) path_make_dirs(dev.substr(0, slash).c_str());
    AtomicFile f;
    uint8_t format = 0xFF;
    bool ok = f.open(path_host(dev.c_str())) && f.write(&format, 1);
    // The end link is not written, as the loader adds its own. An area with 20000 bytes of groups
    // goes out as 8192, 8192 and 3616.
    for (long at = 0; ok && at < it_mem_used - LINK; at += 8192) {
        long n = it_mem_used - LINK - at;
        ok = f.write(ITAreaStart + at, size_t(n < 8192 ? n : 8192));
    }
    if (!ok || !f.commit()) {
        ASSERT_TEXT(false, "hfile != INVALID_HANDLE_VALUE");
        return;
    }
    // Reached only after a successful commit, so a failed save leaves the image marked as changed.
    it_changed = 0;
}

// Empties the area even when the load then fails, so a changed Tutor index has to be saved
// beforehand.
int it_load_search_db(int d) {
    it_area_init(0);
    std::vector<uint8_t> data;
    if (!file_read_all(path_host(file_name("DASEARCH.X", d).c_str()), data, nullptr,
                       size_t(IT_MAX_MEM)) ||
        data.empty())
        return 0;
    long size = long(data.size()) - 1;
    // it_mem_used is LINK at this point, which reserves room for the end link.
    if (it_mem_used + size > IT_MAX_MEM || !image_valid(data.data() + 1, size)) return 0;
    memcpy(ITAreaStart, data.data() + 1, size_t(size));
    end_link(ITAreaStart + size);
    EndOfIT = ITAreaStart + size + LINK;
    it_mem_used = size + LINK;
    check_used();
    it_is_search_db = 1;
    note_plural_key();
    return 1;
}

// Tries the cheapest way first: the image in memory, then the file, then a full rebuild. A stale
// database goes straight to the rebuild, and the result is 0 if that was stopped.
int it_search_db_ready() {
    if (!it_is_search_db && it_changed) it_save();
    if (!search_db_stale) {
        if (it_is_search_db) return 1;
        if (it_load_search_db(digit())) return 1;
    }
    it_rebuild_search_db();
    return it_is_search_db;
}
