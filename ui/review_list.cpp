// The REVIEW VOCABULARY MENU, the review list with its Edit or Delete menu for each item.

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/menu_speech_dict.h"
#include "ui/review.h"
#include "ui/review_state.h"
#include "ui/setup_cancel.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"
#include "vocabulary/store_menu.h"
#include "vocabulary/store_text.h"

namespace {

// Runs the vocabulary review menus and the list that shows records a page at a time, with an Edit
// or Delete menu for the record picked. The opening functions preset kind and method; a display or
// speaker row sets the target and enters review_list_menu, which holds the history buffer and the
// AUTO timer while the list is up. review_page fills review_state, whose slots the five cells read
// by index. Picking a cell copies its key to g_item, on which the edit and delete rows work. The
// from_page flag tells the Cancel row's draw event whether to start over or keep the page.
enum {
    P_NOT_ENOUGH = 111,
    P_EDIT_WORD = 112,
    P_DELETE_WORD = 115,
    P_ENTER_PRON = 104,
    P_REVIEW_TITLE = 172,
    P_REVIEW = 170,
    P_DATA_LOGGING = 628,
    P_REVIEW_METHOD = 171,
    P_TO_DISPLAY = 536,
    P_TO_SPEAKER = 537,
    P_TO_OUTPUT = 538,
    P_ALL = 187,
    P_BY_ICON = 188,
    P_SEQ_TITLE = 605,
    P_DICT_TITLE = 610,
    P_DYN_TITLE = 641,
    P_MORE = 583,
    P_PREV = 651,
    P_EDIT_OR_DELETE = 386,
    P_ASK_WORD = 976,
    P_ASK_SEQ = 238,
    P_ASK_DYN = 1063,
    P_FIRST_ICON = 439,
    P_DICT_MENU = 106,
    P_ADD_WORD = 107,
    P_DELETE_A_WORD = 108,
    P_SPELLING = 103,
    P_ALPHABET_ONLY = 110,
};
constexpr int kMaxSeqText = 45;

int g_timer = -1;  // the AUTO timer while the list runs
ReviewKey g_item;  // the item the Edit or Delete menu works on
char g_item_title[MAX_MENU_MSG + 1];

void timer_pause() {
    // A negative g_timer means there is no AUTO timer, so pause and resume do nothing under the
    // STEP method.
    if (g_timer >= 0) timer_stop(g_timer);
}
void timer_resume() {
    // Each start sets the period again, longer when the items are also spoken; the two figures
    // must match those in review_list_menu.
    if (g_timer >= 0) timer_start(g_timer, review_target == 1 ? 1500 : 1000);
}

// The row label of the item menu by kind: word, sequence, dynamic activity.
const char *kind_label(int base) {
    // The three ids must be consecutive in the prompt table: from P_EDIT_WORD, 112 is the word,
    // 113 the sequence and 114 the dynamic activity.
    int k = review_kind == REVIEW_DICT ? 0 : review_kind == REVIEW_DYNAMIC ? 2 : 1;
    return prompt_text(base + k);
}

// The number in key is spoken along with the text. A row passed as a button gets no drawing here,
// so the plain text appears just for a row without one.
void label_event(int event, int position, int key, const char *text, bool button) {
    if (event == ME_SPEAK)
        menu_speak_key_text(key, text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW && !button)
        menu_draw_text_at(position, 0, text, 0, 0, 0, 0);
}

// A pronunciation entry for word: the old record goes, the new text is stored when not
// empty. When the area is full the old text goes back, so nothing is lost.
void edit_pronunciation(const ReviewKey &word) {
    // db_read hands back a buffer that has to be freed here. The text is copied to old first,
    // because old is needed again after the record has been deleted.
    uint8_t *msg = nullptr;
    int n = db_read(DICT_AREA, word.data(), int(word.size()), &msg, nullptr, nullptr, nullptr);
    char old[256] = "";
    if (n > 0 && msg) snprintf(old, sizeof old, "%.*s", n, reinterpret_cast<char *>(msg));
    if (msg) buf_free(&msg);
    char buf[256];
    memcpy(buf, old, sizeof buf);
    char title[MAX_MENU_MSG + 1];
    std::string w(word.begin(), word.end());
    snprintf(title, sizeof title, prompt_text(P_ENTER_PRON), w.substr(0, 256).c_str());
    int len = 0;
    // Leaving the entry without OK returns before anything is deleted, so the stored pronunciation
    // stays as it was.
    if (!store_enter_text(255, buf, &len, FN_OK, title, 0, 0, 0, 1)) {
        menu_refresh_screen();
        return;
    }
    // The old record goes before the new one is stored, which also frees its room. An emptied text
    // stops after this step, so clearing the entry is the way to remove a pronunciation.
    if (n > 0) db_delete(DICT_AREA, word.data(), int(word.size()));
    if (!buf[0]) return;
    // A result of -2 is handled as a full area. The old text is put back if there was one, and
    // then the user is told.
    if (db_store(DICT_AREA, word.data(), int(word.size()), reinterpret_cast<uint8_t *>(buf),
                 int(strlen(buf)), "", "", 0) == -2) {
        if (n > 0)
            db_store(DICT_AREA, word.data(), int(word.size()), reinterpret_cast<uint8_t *>(old),
                     int(strlen(old)), "", "", 0);
        msgbox(MSGBOX_OK, prompt_text(P_NOT_ENOUGH));
        io_beep();
    }
}

// Edits a word's pronunciation or opens the sequence menu on the key in g_item. A dynamic activity
// has no editor: its label is drawn without a button, and activating the row just closes the menu.
void edit_row(int event, int position) {
    const char *text = kind_label(P_EDIT_WORD);
    label_event(event, position, 1, text, review_kind != REVIEW_DYNAMIC);
    if (event != ME_ACTIVATE) return;
    if (review_kind == REVIEW_DICT)
        edit_pronunciation(g_item);
    else if (review_kind != REVIEW_DYNAMIC)
        store_sequence_menu(g_item.data(), int(g_item.size()));
    // Ends the item menu whether or not the edit was carried through, which leads back to the
    // list.
    in_menu = 0;
}

void delete_row(int event, int position) {
    const char *text = kind_label(P_DELETE_WORD);
    label_event(event, position, 2, text, true);
    if (event != ME_ACTIVATE) return;
    std::string name = review_item_title_text(g_item);
    // Sequence and activity names are cut to 45 characters to keep the question short; dictionary
    // words are asked in full.
    if (review_kind != REVIEW_DICT && int(name.size()) > kMaxSeqText) name.resize(kMaxSeqText);
    int ask = review_kind == REVIEW_DICT      ? P_ASK_WORD
              : review_kind == REVIEW_DYNAMIC ? P_ASK_DYN
                                              : P_ASK_SEQ;
    char q[MAX_MSGBOX_LEN + 1];
    snprintf(q, sizeof q, prompt_text(ask), name.c_str());
    // 6 is the message box's Yes; with another answer nothing is deleted, but the item menu still
    // closes.
    if (msgbox(MSGBOX_YESNO, q) == 6) {
        const uint8_t *k = g_item.data();
        int n = int(g_item.size());
        if (review_kind == REVIEW_DICT) {
            // The word as stored; its upper-cased form only when that is absent.
            int r = db_delete(DICT_AREA, k, n);
            if (r != 1) {
                std::string up(g_item.begin(), g_item.end());
                crt_strupr(up.data());
                r = db_delete(DICT_AREA, reinterpret_cast<const uint8_t *>(up.data()), n);
            }
            if (r != 1) io_beep();
        } else if (review_kind == REVIEW_DYNAMIC) {
            db_delete(ACT_AREA, k, n);
        } else {
            // A sequence is removed in two places under the same key: its record in the vocabulary
            // area and its 'M' entry through rsp_delete.
            db_delete(COMM_AREA, k, n);
            rsp_delete(k, n, 'M');
        }
    }
    in_menu = 0;
}

// The Cancel row puts back the whole settings record from the page copy, so item_cell has to take
// a fresh copy before it runs this menu.
const DevMenuRow kItemMenu[3] = {
    {edit_row, -1, 0x00, 1, 7},
    {delete_row, -1, 0x10, 2, 7},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// The low nibble of a position is the column and the high nibble the row. Cells run down the first
// column and on into the one at 3: 0x00, 0x10 and 0x20 give 0, 1 and 2, while 0x03 gives 3 and
// 0x13 gives 3 + 1 = 4.
int cell_index(int position) {
    return (position & 15) + (position >> 4);
}

void item_cell(int event, int position) {
    ReviewState &s = review_state;
    int i = cell_index(position);
    // The last page may fill fewer than five slots; a cell beyond them gives an empty prompt and
    // opens no menu.
    bool has = i < int(s.slots.size());
    if (event == ME_PROMPT) {
        audp_set_item_text(has ? review_item_title_text(s.slots[size_t(i)]).c_str() : "");
        return;
    }
    if (event != ME_ACTIVATE) return;
    // The AUTO timer must rest while the item menu is open, or it would turn the page beneath it.
    timer_pause();
    if (has) {
        // The key is copied because the slots are filled anew when the list is drawn again, while
        // the menu rows still need the item.
        g_item = s.slots[size_t(i)];
        snprintf(g_item_title, sizeof g_item_title, prompt_text(P_EDIT_OR_DELETE),
                 review_item_title_text(g_item).c_str());
    }
    // Makes the next draw of the list start at the first item of this page instead of the first
    // record.
    s.from_page = false;
    if (has) {
        settings_page_copy();  // what the whole-record Cancel puts back
        menu_run(kItemMenu, 3, g_item_title, 1, 1, 0);
    }
    timer_resume();
}

// Shows the next page from the page-start key; a page with nothing on it ends the list.
void turn_page() {
    if (review_target == 1) spch_stop();
    timer_pause();
    review_page();
    timer_resume();
    if (!review_state.shown) in_menu = 0;
}

// Pages on from the page-start key, the same path that prev_row takes once it has moved that key
// back.
void more_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    review_state.from_page = true;
    turn_page();
}

void prev_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    ReviewState &s = review_state;
    s.from_page = true;
    // Without a current entry, or at the first entry of the history, there is no earlier page to
    // go to.
    if (!s.current || s.current <= s.history) {
        io_beep();
        return;
    }
    s.resume.clear();
    s.current = const_cast<uint8_t *>(
        reinterpret_cast<const uint8_t *>(review_item_prev(reinterpret_cast<char *>(s.current))));
    // An entry is a length byte followed by the key, so the bytes 3, a, b, c make the page start
    // a, b, c.
    s.page_start.assign(s.current + 1, s.current + 1 + s.current[0]);
    s.include_resume = true;  // the page starts with its own first item
    turn_page();
}

// Besides closing the list, this row draws it: its draw event clears the box and then asks for a
// page. That is why the cells need no drawing of their own.
void list_cancel(int event, int) {
    ReviewState &s = review_state;
    if (event == ME_ACTIVATE) {
        if (review_target == 1) spch_stop();
        in_menu = 0;
        return;
    }
    if (event != ME_DRAW) return;
    draw_bevel_box2(55, 48, 540, 213);
    disp_fill_rect(59, 52, 590, 256, 255);
    if (s.from_page) {
        review_restart();
    } else {
        // Reached after a cell was picked. The first slot becomes the resume key and is itself
        // included, so the same page returns with any edit or deletion taken into account. With no
        // slots there is no key to include.
        s.resume = s.slots.empty() ? ReviewKey() : s.slots.front();
        s.include_resume = !s.resume.empty();
        review_page();
    }
}

// The five cell positions have to stay those that cell_index maps to 0 through 4.
const DevMenuRow kListRows[8] = {
    {item_cell, -1, 0x00, 1, 0x0f}, {item_cell, -1, 0x10, 2, 0x0f},
    {item_cell, -1, 0x20, 3, 0x0f}, {item_cell, -1, 0x03, 4, 0x0f},
    {item_cell, -1, 0x13, 5, 0x0f}, {more_row, P_MORE, 0x06, 7, 0},
    {prev_row, P_PREV, 0x16, 8, 0}, {list_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Asks for a key just for kind 1. A result outside 0 to N_KEYS - 1 counts as giving up, and
// review_key then keeps its earlier value.
bool pick_first_icon() {
    if (review_kind != REVIEW_BY_ICON) return true;
    int key = ovl_prompt_for_key(prompt_text(P_FIRST_ICON), 0);
    if (key < 0 || key >= N_KEYS) return false;
    review_key = key;
    return true;
}

// Toggles between all sequences and by first icon; the other kinds are set by other menus. After a
// change the code runs on to the last branch and redraws the value.
void kind_row(int event, int position) {
    if (event == ME_ACTIVATE)
        review_kind = review_kind == REVIEW_ALL ? REVIEW_BY_ICON : REVIEW_ALL;
    else if (event == ME_DEFAULT)
        review_kind = REVIEW_ALL;
    const char *text = prompt_text(review_kind == REVIEW_BY_ICON ? P_BY_ICON : P_ALL);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

void dlog_row(int event, int) {
    if (event == ME_ACTIVATE) dlog_menu();
}

const DevMenuRow kReviewMenu[8] = {
    {kind_row, P_REVIEW, 0x00, 1, 7 | MS_VALUE},
    {dlog_row, P_DATA_LOGGING, 0x10, 2, 7},
    {review_method_row, P_REVIEW_METHOD, 0x20, 3, 7 | MS_VALUE},
    {review_display_row, P_TO_DISPLAY, 0x03, 4, 7},
    {review_speaker_row, P_TO_SPEAKER, 0x13, 5, 7},
    {review_output_row, P_TO_OUTPUT, 0x23, 6, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Text entry of a word (at most 32 characters); false on Cancel or an empty entry.
bool enter_word(char *word) {
    word[0] = 0;
    int len = 0;
    return store_enter_text(32, word, &len, FN_OK, prompt_text(P_SPELLING), 0, 0, 0, 1) && word[0];
}

void add_word_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    // 34 bytes hold the 32 characters of the entry and the closing zero, with one to spare.
    char word[34];
    for (;;) {
        if (!enter_word(word)) {
            menu_refresh_screen();
            return;
        }
        size_t n = strlen(word);
        while (n && word[n - 1] == ' ') word[--n] = 0;
        // An entry of blanks alone is taken as a cancel.
        if (!n) {
            menu_refresh_screen();
            return;
        }
        bool ok = true;
        // Every character must have a width code from get_wfc that is not negative; otherwise the
        // user is told and starts again with an empty entry.
        for (size_t i = 0; i < n && ok; i++) ok = get_wfc(uint8_t(word[i])) >= 0;
        if (ok) break;
        io_beep();
        msgbox(MSGBOX_OK, prompt_text(P_ALPHABET_ONLY));
    }
    crt_strupr(word);
    // Synthesizer type 1 gets a star at the end of the key, so "cat " becomes "CAT" and then
    // "CAT*". A word that already has 32 characters is left without one.
    if (spch_synth_type == 1 && strlen(word) < 32) strcat(word, "*");
    edit_pronunciation(ReviewKey(word, word + strlen(word)));
    menu_refresh_screen();
}

void delete_word_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    char word[34];
    if (enter_word(word)) {
        crt_strupr(word);
        char q[MAX_MSGBOX_LEN + 1];
        snprintf(q, sizeof q, prompt_text(P_ASK_WORD), word);
        // The deletion is tried only after Yes, and the beep tells that no record was removed.
        if (msgbox(MSGBOX_YESNO, q) == 6 &&
            db_delete(DICT_AREA, reinterpret_cast<const uint8_t *>(word), int(strlen(word))) != 1)
            io_beep();
    }
    menu_refresh_screen();
}

const DevMenuRow kDictMenu[8] = {
    {add_word_row, P_ADD_WORD, 0x00, 1, 7},
    {delete_word_row, P_DELETE_A_WORD, 0x10, 2, 7},
    {review_method_row, P_REVIEW_METHOD, 0x20, 3, 7 | MS_VALUE},
    {review_display_row, P_TO_DISPLAY, 0x03, 4, 7},
    {review_speaker_row, P_TO_SPEAKER, 0x13, 5, 7},
    {review_output_row, P_TO_OUTPUT, 0x23, 6, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

// Kind and method are globals that other menus also set, so they are preset at each opening; the
// rows for the targets rely on them.
void speech_dict_menu() {
    review_method = REVIEW_STEP;
    review_kind = REVIEW_DICT;
    menu_run(kDictMenu, 8, prompt_text(P_DICT_MENU), 1, 1, 0);
}

void review_list_menu() {
    ReviewState &s = review_state;
    // The history lasts for one run of the list. If there is no memory for it, the list is not
    // opened.
    s.history = static_cast<uint8_t *>(buf_get(12, REVIEW_HISTORY_BYTES));
    if (!s.history) return;
    s.include_resume = false;
    // Runs before the timer exists, so giving up here has just the history buffer to release.
    if (!pick_first_icon()) {
        buf_free(&s.history);
        return;
    }
    if (review_method == REVIEW_AUTO) {
        g_timer = timer_alloc();
        // If no timer is to be had, the list still opens and is paged by hand.
        if (g_timer >= 0) {
            timer_set(g_timer, review_target == 1 ? 1500 : 1000, review_auto_next);
            timer_resume();
        }
    }
    // Makes the first draw start the review from its first record.
    s.from_page = true;
    int title = review_kind == REVIEW_DICT      ? P_DICT_TITLE
                : review_kind == REVIEW_DYNAMIC ? P_DYN_TITLE
                                                : P_SEQ_TITLE;
    menu_run(kListRows, 8, prompt_text(title), 1, 1, 0);
    buf_free(&s.history);
    // Both pointers lead into the buffer just freed and must not outlast it.
    s.last = s.current = nullptr;
    if (g_timer >= 0) timer_free(&g_timer);
}

void review_menu() {
    review_method = REVIEW_STEP;
    review_kind = REVIEW_ALL;
    menu_run(kReviewMenu, 8, prompt_text(P_REVIEW_TITLE), 1, 1, 0);
}
