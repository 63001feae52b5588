// Mid-sequence prompts: what an icon key is announced as after a partial sequence; adding,
// editing, deleting and reviewing them.

#include "speech/mseq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/review.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/review.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_text.h"

int mseq_scope_by_icon = 0;

namespace {

constexpr int kPromptMax = 255;
constexpr int kReviewLen = 34;  // a history entry: the key length and up to 33 key bytes
constexpr size_t kReviewBuf = 8192;
constexpr int kPage = 5;

// Prompt numbers for prompt_text and the menu rows. The texts of P_CONFIRM, P_ENTER and
// P_EDIT_DELETE_TITLE serve as printf formats with a single string argument, the icon names, so
// they may hold no other conversion.
enum {
    P_BY_ICON = 8,
    P_ALL = 7,
    P_SELECT_SEQ = 9,
    P_DELETE = 44,
    P_REVIEW = 45,
    P_REVIEW_KEY = 47,
    P_ADD_EDIT = 48,
    P_EDIT_DELETE_TITLE = 49,
    P_EDIT = 4,
    P_TITLE = 53,
    P_ENTER = 54,
    P_REVIEW_BY_ICON = 55,
    P_REVIEW_TITLE = 56,
    P_REVIEW_ALL = 84,
    P_CONFIRM = 87,
    P_REVIEW_ROW = 170,
    P_REVIEW_METHOD = 171,
    P_ICON = 374,
    P_CHANGES_TO = 435,
    P_FIRST_ICON = 439,
    P_AFTER = 440,
    P_BUSY = 444,
    P_TO_DISPLAY = 536,
    P_TO_SPEAKER = 537,
    P_TO_OUTPUT = 538,
    P_MORE = 583,
    P_PREV = 651,
};

using Key = std::vector<uint8_t>;

std::string icon_name(int icon) {
    if (icon < 0 || icon >= N_ICONS) return std::string();
    char name[ICON_NAME_SIZE];
    // The name field is copied at its full size and its last byte forced to null, so a name that
    // fills the field loses its last character instead of running on.
    memcpy(name, icontab[icon] + ICONREC_NAME, ICON_NAME_SIZE);
    name[ICON_NAME_SIZE - 1] = 0;
    return name;
}

std::string icon_names(const uint8_t *icons, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) {
        if (i) s += ' ';
        s += icon_name(icons[i]);
    }
    return s;
}

// The record key of the sequence in the engine: '0' and its icons, without a final 0xF2.
Key selected_key() {
    // A selection that is empty, or that holds just 0xF2, leaves the bare '0'; callers therefore
    // test for a size above 1 before they use the key.
    int n = smblx_seq_len;
    if (n > 0 && smblx_seq[n - 1] == 0xF2) n--;
    Key k(size_t(n) + 1, '0');
    for (int i = 0; i < n; i++) k[size_t(i) + 1] = smblx_seq[i];
    return k;
}

// Gives the stored text as a plain string: empty when there is no record, at most kPromptMax
// bytes, and cut at its first null byte by the return through c_str(). The buffer from db_read is
// released here.
std::string read_prompt(const Key &k) {
    uint8_t *msg = nullptr;
    int n = db_read(SPELL_AREA, k.data(), int(k.size()), &msg, nullptr, nullptr, nullptr);
    std::string s = n > 0 && msg ? std::string(reinterpret_cast<char *>(msg), size_t(n)) : "";
    if (msg) buf_free(&msg);
    if (s.size() > size_t(kPromptMax)) s.resize(size_t(kPromptMax));
    return s.c_str();
}

bool ask_delete(const Key &k) {
    char text[MAX_MSGBOX_LEN * 2];
    snprintf(text, sizeof text, prompt_text(P_CONFIRM),
             icon_names(k.data() + 1, k.size() - 1).c_str());
    text[MAX_MSGBOX_LEN] = 0;
    return msgbox(MSGBOX_YESNO, text) == 6;
}

// Text entry on the prompt of k; true when a new text was stored.
bool edit_prompt(const Key &k) {
    char buf[kPromptMax + 1];
    snprintf(buf, sizeof buf, "%s", read_prompt(k).c_str());
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, prompt_text(P_ENTER),
             icon_names(k.data() + 1, k.size() - 1).c_str());
    int len = 0;
    if (!store_enter_text(kPromptMax, buf, &len, FN_OK, title, 0, 0, 0, 1)) return false;
    if (len <= 0 || !buf[0]) return false;  // an empty text changes nothing
    // The old record goes just before the store, after both early returns, so a cancelled or empty
    // entry leaves it in place.
    db_delete(SPELL_AREA, k.data(), int(k.size()));
    db_store(SPELL_AREA, k.data(), int(k.size()), reinterpret_cast<uint8_t *>(buf),
             int(strlen(buf)), "", "", 0);
    return true;
}

// ---- the review ----

struct Review {
    int method = 0;              // 0 display, 1 display and speaker, 2 output
    int first_icon = -1;         // By Icon: the icon every listed sequence starts with
    std::vector<Key> keys;       // the listed records in key order
    size_t page = 0;             // index of the page's first item
    size_t shown = 0;            // items on the page
    uint8_t *history = nullptr;  // 34-byte entries, the first key of every page shown
    // Number of entries in history, the current page's included; going back needs at least two.
    int pages = 0;
    int timer = -1;
    // Set by cancel, by an empty page and by a failed speech call; a review that has ended before
    // its menu opens does not open it.
    bool ended = false;
};
// Menu callbacks receive just an event and a position, so they reach the running review through
// this pointer. It points at a local of review_display and is valid during that call alone.
Review *g_review = nullptr;

std::vector<Key> list_prompts(int first_icon) {
    std::vector<Key> out;
    const uint8_t prefix[2] = {'0', uint8_t(first_icon)};
    // Without a chosen icon the prefix is the '0' alone and matches every prompt record; with one,
    // the first icon must match too.
    int plen = first_icon >= 0 ? 2 : 1;
    if (db_first(prefix, plen, nullptr, SPELL_AREA) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, plen, key, &klen) == 1) {
        ASSERT_TEXT(klen < kReviewLen, "slen < REVIEW_LEN");
        // A usable key has the '0' and at least one icon, since the display code takes size() - 2
        // and back(). The upper limit of 33 bytes lets it fit a history entry behind its length
        // byte.
        if (klen >= 2 && klen < kReviewLen) out.emplace_back(key, key + klen);
    }
    // position_of searches with lower_bound and depends on this order.
    std::sort(out.begin(), out.end());
    return out;
}

void history_push(Review &r, const Key &k) {
    // 8192 / 34 gives room for 240 entries; when they are full the oldest is dropped, so going
    // back reaches no further than that.
    int cap = int(kReviewBuf / kReviewLen);
    if (r.pages == cap) {
        memmove(r.history, r.history + kReviewLen, size_t(cap - 1) * kReviewLen);
        r.pages--;
    }
    uint8_t *e = r.history + size_t(r.pages++) * kReviewLen;
    e[0] = uint8_t(k.size());
    memcpy(e + 1, k.data(), k.size());
}

// The first listed item at or after the key.
size_t position_of(const Review &r, const Key &k) {
    // When the key has been deleted this is the place of its successor, or keys.size() if none
    // follows.
    return size_t(std::lower_bound(r.keys.begin(), r.keys.end(), k) - r.keys.begin());
}

std::string item_line(const Key &k, int number) {
    char line[MAX_MENU_MSG + 1];
    // The key is '0', the partial sequence, then the announced icon. For '0' A B C the names come
    // from the size() - 2 = 2 bytes after the '0', A and B, and C is shown separately.
    std::string after = prompt_text(P_AFTER) + icon_names(k.data() + 1, k.size() - 2);
    snprintf(line, sizeof line, "%d. %s", number, after.c_str());
    return line;
}

void speak_item(const Key &k, int number) {
    std::string line = item_line(k, number);
    char text[600];
    snprintf(text, sizeof text, "%s: %s. %s%s.", prompt_text(P_ICON), icon_name(k.back()).c_str(),
             prompt_text(P_CHANGES_TO), read_prompt(k).c_str());
    // The flush(0) between the halves keeps both in one utterance, which flush(1) closes. A
    // negative result from any of the four calls ends the review.
    if (spch_say(line.c_str()) < 0 || spch_flush(0) < 0 || spch_say(text) < 0 || spch_flush(1) < 0)
        g_review->ended = true;
}

void item_row(int event, int position);
void more_row(int event, int position);
void prev_row(int event, int position);
void review_cancel(int event, int position);

// The five item rows must stay first and in item order, because item_index turns a row's place
// here into the item's offset on the page.
const DevMenuRow kPageRows[8] = {
    {item_row, -1, 0x00, 1, 7},     {item_row, -1, 0x10, 2, 7},
    {item_row, -1, 0x20, 3, 7},     {item_row, -1, 0x03, 4, 7},
    {item_row, -1, 0x13, 5, 7},     {more_row, P_MORE, 0x06, 7, 0},
    {prev_row, P_PREV, 0x16, 8, 0}, {review_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

int item_index(int position) {
    for (int i = 0; i < kPage; i++)
        if (kPageRows[i].position == position) return i;
    return -1;
}

// Shows the page that starts at index first; an empty page ends the review.
void show_page(size_t first) {
    Review &r = *g_review;
    if (r.method == 1) spch_stop();
    r.page = first;
    // With 12 records the pages start at 0, 5 and 10 and show 5, 5 and 2 items; more_row on the
    // third asks for index 12, finds nothing and ends the review.
    r.shown = first < r.keys.size() ? std::min<size_t>(kPage, r.keys.size() - first) : 0;
    if (r.shown == 0) {
        r.ended = true;
        in_menu = 0;
        return;
    }
    history_push(r, r.keys[first]);
    menu_redraw(1);
    if (r.method == 1)
        for (size_t i = 0; i < r.shown && !r.ended; i++) speak_item(r.keys[first + i], int(i) + 1);
    if (r.ended) in_menu = 0;
    // Restarted last, so the interval counts from after the items were handed to speech.
    if (r.timer >= 0) timer_restart(r.timer);
}

void item_row(int event, int position) {
    Review &r = *g_review;
    int i = item_index(position);
    if (i < 0 || size_t(i) >= r.shown) {
        if (event == ME_PROMPT) audp_set_item_text("");
        return;
    }
    const Key &k = r.keys[r.page + size_t(i)];
    std::string after = prompt_text(P_AFTER) + icon_names(k.data() + 1, k.size() - 2);
    if (event == ME_PROMPT) {
        audp_set_item_text(after.substr(0, 250).c_str());
        return;
    }
    if (event == ME_DRAW) {
        std::string text = item_line(k, i + 1) + "\n" + icon_name(k.back()) + ": " + read_prompt(k);
        char t[MAX_MENU_MSG + 1];
        snprintf(t, sizeof t, "%s", text.c_str());
        menu_draw_label(r.page + size_t(i) < r.keys.size() ? i : 0, t, 0, 0);
        return;
    }
    if (event == ME_SPEAK) {
        menu_speak_text(item_line(k, i + 1).c_str());
        return;
    }
    if (event == ME_ACTIVATE) {
        // A copy, because the reload below replaces r.keys and k refers into it.
        Key key = k;
        mseq_item_menu(key.data(), int(key.size()));
        r.keys = list_prompts(r.first_icon);
        // The page start stays where it was unless the item's place now lies before it.
        show_page(std::min(position_of(r, key), r.page));
    }
}

void more_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    Review &r = *g_review;
    show_page(r.page + r.shown);
}

void prev_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    Review &r = *g_review;
    if (r.pages < 2) {
        io_beep();
        return;
    }
    // The current page's entry goes, and the page before is shown (and entered again).
    const char *cur = reinterpret_cast<const char *>(r.history) + size_t(r.pages - 1) * kReviewLen;
    const uint8_t *e = reinterpret_cast<const uint8_t *>(review_item_prev(cur));
    Key k(e + 1, e + 1 + e[0]);
    // With three entries the second is read, the count drops to one and show_page enters that page
    // again as the second.
    r.pages -= 2;
    show_page(position_of(r, k));
}

void review_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (g_review->method == 1) spch_stop();
    g_review->ended = true;
    in_menu = 0;
}

int first_icon_of(int prompt_id) {
    int k = ovl_prompt_for_key(prompt_text(prompt_id), 0);
    // -2 means that no valid key was chosen and is kept apart from -1, which stands for no icon
    // filter in Review.
    if (k < 0 || k >= N_KEYS) return -2;
    return keytab[k][KEYREC_ICON];
}

void review_display(int method) {
    Review r;
    r.method = method;
    if (mseq_scope_by_icon) {
        r.first_icon = first_icon_of(P_REVIEW_KEY);
        if (r.first_icon == -2) return;
    }
    r.history = static_cast<uint8_t *>(buf_get(4, kReviewBuf));
    if (!r.history) return;
    r.keys = list_prompts(r.first_icon);
    Review *outer = g_review;
    g_review = &r;
    if (review_method == REVIEW_AUTO) {
        r.timer = timer_alloc();
        if (r.timer >= 0) timer_set(r.timer, method == 1 ? 1500 : 1000, review_auto_next);
    }
    show_page(0);
    // An empty list, or speech that failed on the first page, has already ended the review, so the
    // menu is not opened at all.
    if (!r.ended)
        menu_run(kPageRows, 8, prompt_text(mseq_scope_by_icon ? P_REVIEW_BY_ICON : P_REVIEW_ALL), 1,
                 1, 0);
    // The timer is released first, while the history buffer and g_review are still valid.
    if (r.timer >= 0) timer_free(&r.timer);
    buf_free(&r.history);
    g_review = outer;
}

void review_output() {
    int first_icon = -1;
    if (mseq_scope_by_icon) {
        first_icon = first_icon_of(P_FIRST_ICON);
        if (first_icon == -2) return;
    }
    // Area 2, for example, gives VocabReview\2\MidSeqPrompts.txt.
    snprintf(review_path, sizeof review_path, "%s%d\\MidSeqPrompts.txt", "VocabReview\\",
             globals.Area.value);
    Notice notice;
    notice.Open(prompt_text(P_BUSY), 1);
    // Stops at the first append that returns zero or less, so a failed write is not repeated for
    // the remaining records.
    for (const Key &k : list_prompts(first_icon))
        if (review_file_append(mseq_output_text(k.data(), int(k.size())).c_str()) <= 0) break;
    notice.Close();
}

// ---- menu rows ----

void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}
bool changes(int event) {
    return event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT;
}

void row_scope(int event, int position) {
    if (changes(event)) {
        // With two values, ME_ACTIVATE and ME_BACK both just flip the scope, while ME_DEFAULT
        // returns to All. The event then becomes ME_DRAW to show the new value.
        mseq_scope_by_icon = event == ME_DEFAULT ? 0 : !mseq_scope_by_icon;
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(mseq_scope_by_icon ? P_BY_ICON : P_ALL));
}
void row_review_to(int event, int position) {
    if (event != ME_ACTIVATE) return;
    int method = position == 0x03 ? 0 : position == 0x13 ? 1 : 2;
    if (method == 2)
        review_output();
    else
        review_display(method);
    menu_redraw(1);
}

const DevMenuRow kReviewMenu[7] = {
    {row_scope, P_REVIEW_ROW, 0x00, 1, 7 | MS_VALUE},
    {review_method_row, P_REVIEW_METHOD, 0x10, 3, 7 | MS_VALUE},
    {row_review_to, P_TO_DISPLAY, 0x03, 4, 7},
    {row_review_to, P_TO_SPEAKER, 0x13, 5, 7},
    {row_review_to, P_TO_OUTPUT, 0x23, 6, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void row_add(int event, int) {
    if (event == ME_ACTIVATE) mseq_add_edit();
}
void row_delete(int event, int) {
    if (event == ME_ACTIVATE) mseq_delete();
}
void row_review(int event, int) {
    if (event == ME_ACTIVATE) menu_run(kReviewMenu, 7, prompt_text(P_REVIEW_TITLE), 1, 1, 0);
}

const DevMenuRow kMenu[5] = {
    {row_add, P_ADD_EDIT, 0x00, 1, 7},
    {row_delete, P_DELETE, 0x10, 2, 7},
    {row_review, P_REVIEW, 0x20, 3, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// The item menu's key.
Key g_item;
void item_edit(int event, int) {
    if (event != ME_ACTIVATE) return;
    edit_prompt(g_item);
    // The menu closes after one action, even when the entry was cancelled, and item_row then
    // reloads the list.
    in_menu = 0;
}
void item_delete(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (ask_delete(g_item)) db_delete(SPELL_AREA, g_item.data(), int(g_item.size()));
    in_menu = 0;
}
const DevMenuRow kItemMenu[3] = {
    {item_edit, P_EDIT, 0x00, 1, 7},
    {item_delete, P_DELETE, 0x10, 2, 7},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

std::string mseq_output_text(const uint8_t *key, int len) {
    // The key must hold the '0' and at least one icon, because size() - 2 is unsigned;
    // list_prompts keeps shorter keys out.
    Key k(key, key + len);
    std::string text = prompt_text(P_AFTER) + icon_names(k.data() + 1, k.size() - 2) + "\r";
    char line[600];
    snprintf(line, sizeof line, " %s: %s     %s%s", prompt_text(P_ICON),
             icon_name(k.back()).c_str(), prompt_text(P_CHANGES_TO), read_prompt(k).c_str());
    return text + line + "\r\r";
}

void mseq_add_edit() {
    if (smblx_select(prompt_text(P_SELECT_SEQ), FN_OK, 0, 1) == 0) {
        smblx_clear(1, 1);
        return;
    }
    // selected_key reads the engine's sequence, so it must run before the smblx_clear below.
    Key k = selected_key();
    if (k.size() > 1) edit_prompt(k);
    smblx_clear(1, 1);
}

void mseq_delete() {
    if (smblx_select(prompt_text(P_SELECT_SEQ), FN_OK, 0, 1) == 0) {
        smblx_clear(1, 1);
        return;
    }
    Key k = selected_key();
    if (k.size() > 1 && ask_delete(k)) db_delete(SPELL_AREA, k.data(), int(k.size()));
    smblx_clear(1, 1);
}

void mseq_item_menu(const uint8_t *key, int len) {
    // g_item carries the key to the row handlers; saving it lets one item menu run inside another.
    Key outer = g_item;
    g_item.assign(key, key + len);
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, prompt_text(P_EDIT_DELETE_TITLE),
             icon_names(key + 1, size_t(len - 1)).c_str());
    menu_run(kItemMenu, 3, title, 1, 1, 0);
    g_item = outer;
}

void mseq_menu() {
    int kind = audp_edit_kind();
    audp_set_edit_kind(AUDP_MIDSEQ);
    // Each visit starts with the scope at All, whatever the last one chose.
    mseq_scope_by_icon = 0;
    menu_run(kMenu, 5, prompt_text(P_TITLE), 1, 1, 0);
    audp_set_edit_kind(0);
    (void)kind;
}
