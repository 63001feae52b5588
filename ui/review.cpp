// The vocabulary review: walks one kind of record in key order and shows five items a page
// on the display (spoken too on target 1) or writes them all to the review file.

#include "ui/review.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/review.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/review_state.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

// Steps through the vocabulary records of review_kind and sends them to the display, to speech or
// to a file. review_vocab does one walk: it lists the keys in order, skips those up to the resume
// key and handles a page of items, or the whole list for target 2. review_page calls it to draw
// and, for target 1, a second time over the same items to speak them. The two walks and the calls
// for later pages are tied together by review_state, above all by resume, the last key handled.
// review_restart clears that state first, so its page begins at the first record.
ReviewState review_state;

namespace {

enum {
    P_SEQUENCE = 432,
    P_CONTAINS = 433,
    P_DIGITIZED = 434,
    P_WORD = 436,
    P_PRONOUNCED = 437,
    P_IS_PRONOUNCED = 438,
    P_ACTIVITY = 441,
    P_BUSY = 444,
};

// Limits in characters: kLineMax for a line's wording without its number or indent, kTextMax for a
// record's message text.
constexpr int kLineMax = 70;
constexpr size_t kTextMax = 8192;

int kind_area(int kind) {
    return kind == REVIEW_DICT ? DICT_AREA : kind == REVIEW_DYNAMIC ? ACT_AREA : COMM_AREA;
}

// A history entry is a length byte followed by the key. A null entry matches nothing, and an empty
// key skips memcmp.
bool same(const ReviewKey &a, const uint8_t *entry) {
    return entry && a.size() == entry[0] &&
           (a.empty() || memcmp(a.data(), entry + 1, a.size()) == 0);
}

ReviewKey entry_key(const uint8_t *entry) {
    return ReviewKey(entry + 1, entry + 1 + entry[0]);
}

// Finds the page of the walk's first item in the history, or adds it as the newest.
void history_enter(const ReviewKey &k) {
    ReviewState &s = review_state;
    if (!s.history) return;
    // A key not above the newest entry belongs to a page entered before, so the history is
    // searched backwards and nothing is added. If no entry matches, the newest becomes the current
    // one.
    if (s.last && !(entry_key(s.last) < k)) {
        for (uint8_t *e = s.last; e >= s.history; e -= REVIEW_LEN)
            if (same(k, e)) {
                s.current = e;
                return;
            }
        s.current = s.last;
        return;
    }
    uint8_t *next = s.last ? s.last + REVIEW_LEN : s.history;
    // When three slots A, B, C are full, next points past C; B and C move down over A, and next
    // steps back to the third slot.
    if (next + REVIEW_LEN > s.history + REVIEW_HISTORY_BYTES) {
        // Full: the oldest page goes.
        memmove(s.history, s.history + REVIEW_LEN, size_t(next - s.history) - REVIEW_LEN);
        next -= REVIEW_LEN;
    }
    memset(next, 0, REVIEW_LEN);
    next[0] = uint8_t(k.size());
    // The key fits behind its length byte because list_records keeps only keys shorter than
    // REVIEW_LEN.
    memcpy(next + 1, k.data(), k.size());
    s.last = s.current = next;
}

// The records of the kind in key order, from the kind's first group byte on.
std::vector<ReviewKey> list_records() {
    std::vector<ReviewKey> out;
    int area = kind_area(review_kind);
    int first = 0, last = 127;
    // review_key is used as an index here; review_vocab has checked its range before the call.
    if (review_kind == REVIEW_BY_ICON) first = last = keytab[review_key][KEYREC_ICON];
    if (review_kind == REVIEW_DICT) first = 'A', last = 254;
    if (review_kind == REVIEW_DYNAMIC) first = last = 'L';
    for (int g = first; g <= last; g++) {
        const uint8_t prefix[1] = {uint8_t(g)};
        if (db_first(prefix, 1, nullptr, area) <= 0) continue;
        size_t from = out.size();
        uint8_t key[DB_MAX_WORD];
        int klen = 0;
        while (db_next(prefix, 1, key, &klen) == 1) {
            ASSERT_TEXT(klen < REVIEW_LEN, "slen < REVIEW_LEN");
            // Empty keys, keys too long for a history slot and keys that start with another byte
            // than the group's are left out.
            if (klen > 0 && klen < REVIEW_LEN && key[0] == g) out.emplace_back(key, key + klen);
        }
        // Sorting one group at a time is enough: the groups come in rising order and every key in
        // a group starts with its byte, so the whole list is in order.
        std::sort(out.begin() + long(from), out.end());
    }
    return out;
}

std::string icon_names(const uint8_t *icons, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) {
        char name[ICON_NAME_SIZE];
        memcpy(name, icontab[icons[i]] + ICONREC_NAME, ICON_NAME_SIZE);
        // The last byte is set to zero so that a name filling its whole field still ends. Each
        // name is followed by a space, also the last.
        name[ICON_NAME_SIZE - 1] = 0;
        s += name;
        s += ' ';
    }
    return s;
}

std::string cut(std::string text, int max) {
    // A label that uses up the line makes max zero or negative, which leaves no text.
    if (max <= 0) return std::string();
    if (int(text.size()) <= max) return text;
    // review_truncate works on a character buffer in place, so the text is copied with a
    // terminating zero and read back up to the first zero.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    review_truncate(buf.data(), max, int(text.size()));
    return buf.data();
}

}  // namespace

ReviewItem review_item_text(const ReviewKey &k, int style) {
    ReviewItem it;
    uint8_t *msg = nullptr;
    int flag = 0;
    int n = db_read(kind_area(review_kind), k.data(), int(k.size()), &msg, nullptr, nullptr, &flag);
    if (review_kind == REVIEW_DICT) {
        it.name = std::string(k.begin(), k.end());
        it.label = prompt_text(P_PRONOUNCED);
        if (n > 0 && msg) it.text.assign(reinterpret_cast<char *>(msg), size_t(n));
        // Cuts the text at its first zero byte, if the record holds one.
        it.text = it.text.c_str();
    } else if (review_kind == REVIEW_DYNAMIC) {
        // The first byte of these keys is the group byte, not part of the names, so it is skipped.
        // The key must not be empty, or size() - 1 would wrap.
        it.name = icon_names(k.data() + 1, k.size() - 1);
        it.label = prompt_text(P_ACTIVITY);
        // Area files come from outside: anything but the two-byte number names no activity.
        char name[64] = "";
        // The number is stored high byte first: 01 2C gives 300.
        if (n == 2 && msg && act_get_name(msg[0] << 8 | msg[1], name, sizeof name) > 0)
            it.text = name;
        else
            it.text = "UNKNOWN";
    } else {
        it.name = icon_names(k.data(), k.size());
        it.recorded = flag != 0;
        it.label = prompt_text(it.recorded ? P_DIGITIZED : P_CONTAINS);
        if (n > 0 && msg) {
            std::vector<char> text(kTextMax - 2);
            msg_to_text(msg, int(text.size()), text.data(), style);
            it.text = text.data();
        }
    }
    // The message is released only after its text has been copied into the item.
    if (msg) buf_free(&msg);
    return it;
}

std::string review_item_title_text(const ReviewKey &k) {
    if (review_kind == REVIEW_DICT) return std::string(k.begin(), k.end());
    std::string s = review_kind == REVIEW_DYNAMIC ? icon_names(k.data() + 1, k.size() - 1)
                                                  : icon_names(k.data(), k.size());
    // Takes off the space that icon_names leaves after the last name.
    if (!s.empty()) s.pop_back();
    return s;
}

namespace {

void draw_item(const ReviewItem &it, int number, int line) {
    char first[kLineMax + 64], second[kLineMax + 64];
    const bool dict = review_kind == REVIEW_DICT;
    std::string head =
        dict ? prompt_text(P_WORD) + it.name : cut(prompt_text(P_SEQUENCE) + it.name, kLineMax);
    snprintf(first, sizeof first, "%d. %s", number, head.c_str());
    // Label and text share the 70 characters: a label of 12 leaves 58 for the text.
    std::string rest = cut(it.text, kLineMax - int(it.label.size()));
    snprintf(second, sizeof second, "    %s%s", it.label.c_str(), rest.c_str());
    const uint32_t flags = DT_SINGLELINE | DT_NOPREFIX | DT_OWN_ELLIPSIS;
    const int pitch = font_height(2) + 3;
    Rect r{61, 53 + pitch * line, 583, 53 + pitch * line + 18};
    disp_text(255, 0, 2, first, r, flags);
    Rect r2{61, r.bottom, 583, r.bottom + 18};
    disp_text(255, 0, 2, second, r2, flags);
}

// Speaks one item; false when speech was stopped.
bool speak_item(const ReviewKey &k, int number) {
    const bool dict = review_kind == REVIEW_DICT;
    char head[64];
    snprintf(head, sizeof head, "%d. %s", number, prompt_text(dict ? P_WORD : P_SEQUENCE));
    // The number is spoken to its end before the record is read; a negative result from either
    // call ends the review.
    if (spch_say(head) < 0 || spch_flush(1) < 0) return false;
    ReviewItem it = review_item_text(k, 1);
    std::vector<uint8_t> buf;
    auto queue = [&buf](const std::string &s) {
        buf.assign(s.begin(), s.end());
        buf.push_back(0);
        return spch_queue_buffer(buf.data());
    };
    if (dict) {
        queue(it.name);
        queue(prompt_text(P_IS_PRONOUNCED));
    } else if (it.recorded) {
        // A recorded item plays its recording, found by the key, where others have their names and
        // label read out.
        spch_queue_recording(k.data(), int(k.size()), 'M');
        queue(prompt_text(P_DIGITIZED));
    } else {
        queue(it.name + it.label);
    }
    queue(it.text.substr(0, kTextMax - 2));
    return spch_flush(1) >= 0;
}

// Writes one record to the review file; false when the output stopped.
bool write_item(const ReviewKey &k) {
    ReviewItem it = review_item_text(k, 2);
    std::string head;
    if (review_kind == REVIEW_DICT)
        head = cut(prompt_text(P_WORD) + it.name, 255);
    else
        head = cut(prompt_text(P_SEQUENCE) + it.name, kLineMax);
    std::string body =
        it.label + it.text.substr(0, review_kind == REVIEW_DICT ? 254 : kTextMax - 2);
    // The chain stops at the first append that fails, so a record may be left half written.
    return review_file_append(head.c_str()) > 0 && review_file_append("\r\n") > 0 &&
           review_file_append(body.c_str()) > 0 && review_file_append("\r\n") > 0;
}

void set_output_path() {
    static const char *const kFiles[5] = {"AllSequences", "OneIconVocabulary", "Dictionary", "",
                                          "DynamicActivities"};
    // review_kind indexes the five names and must be 0 to 4. Area 3 and kind 2 give
    // VocabReview\3\Dictionary.txt.
    snprintf(review_path, sizeof review_path, "%s%d\\%s.txt", "VocabReview\\", globals.Area.value,
             kFiles[review_kind]);
}

}  // namespace

// Returns 1 when a page was filled, 0 when output was stopped and -1 when the list ended or
// review_key is out of range. A short last page also gives -1, with s.shown telling that it had
// items. If exactly a page is left the result is 1, and the next walk gives -1 with nothing shown.
int review_vocab(int target) {
    ReviewState &s = review_state;
    s.slots.clear();
    s.shown = false;
    int left = REVIEW_PAGE;
    if (review_kind == REVIEW_BY_ICON && (review_key < 0 || review_key >= N_KEYS)) return -1;
    // Where the walk starts: everything, everything from the oldest page, or after the
    // resume key (the key itself too when it is to be shown again).
    bool take_all = target == 2 || s.resume.empty();
    // The resume key itself is also taken when it is the oldest page's first item. include_resume
    // holds for one walk and is cleared below.
    bool include = s.include_resume || (s.history && same(s.resume, s.history));
    // A copy, since s.resume moves on with each item in the loop.
    ReviewKey from = take_all ? ReviewKey() : s.resume;
    s.include_resume = false;
    std::vector<ReviewKey> keys = list_records();
    Notice notice;
    if (target == 2) {
        set_output_path();
        notice.Open(prompt_text(P_BUSY), 1);
    }
    bool first = true;
    for (const ReviewKey &k : keys) {
        // Keys are compared by order, so the walk still finds its place when the resume record no
        // longer exists.
        if (!take_all && (k < from || (k == from && !include))) continue;
        if (target == 2) {
            if (!write_item(k)) {
                notice.Close();
                return 0;
            }
            continue;
        }
        s.slots.push_back(k);
        if (first) history_enter(k);
        int number = REVIEW_PAGE - left + 1;
        if (s.draw_sweep) {
            // The area is cleared on the first item, so a walk that finds nothing leaves the old
            // page on the display.
            if (first) disp_fill_rect(59, 52, 590, 256, 255);
            draw_item(review_item_text(k, 0), number, 2 * (number - 1));
        } else if (target == 1 && status.bit(9, 6) && !speak_item(k, number)) {
            // Leaving here skips the update of s.resume, so an item cut short does not count as
            // handled.
            return 0;
        }
        first = false;
        s.shown = true;
        s.resume = k;
        if (--left == 0) return 1;
    }
    if (target == 2) notice.Close();
    return -1;
}

void review_reset() {
    ReviewState &s = review_state;
    s.resume.clear();
    s.page_start.clear();
    s.saved.clear();
    // With no newest entry, the next walk starts the history again at its first slot.
    s.last = nullptr;
    if (review_target != 2 && s.history) {
        s.current = nullptr;
        memset(s.history, 0, REVIEW_HISTORY_BYTES);
    }
}

void review_page() {
    ReviewState &s = review_state;
    io_restart_backlight_timer();
    s.draw_sweep = true;
    if (s.from_page) s.resume = s.page_start;
    s.saved = s.resume;
    // Kept for the second walk, because review_vocab clears the flag.
    const bool include = s.include_resume;
    int r = review_vocab(review_target);
    s.page_start = s.resume;
    if (r == 0 && review_target == 1) spch_stop();
    bool shown = s.shown;
    if (review_target == 1 && (r == 1 || (r == -1 && shown))) {
        // The speaking walk starts from the same place as the drawing one and so meets the same
        // items. Its first key is normally in the history by now and is not added twice.
        s.resume = s.saved;
        s.include_resume = include;
        s.draw_sweep = false;
        if (review_vocab(1) == 0) spch_stop();
        s.draw_sweep = true;
        // If speech stops during item 3, resume and page_start stay on item 2.
        s.page_start = s.resume;
    }
    // The speaking walk resets s.shown, so the drawing walk's answer is put back.
    s.shown = shown;
}

void review_restart() {
    review_reset();
    review_page();
}
