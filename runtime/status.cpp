// The modifier keys, the five-second status messages and the message line.

#include "runtime/status.h"

#include <atomic>
#include <cstring>

#include "language/language.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/function.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/smblx.h"
#include "vocabulary/store.h"

int shift_pending = 0;

namespace {

constexpr int MAX_STAT_MSG = 256;

// Written and cleared on the main thread, under the screen lock.
char stat_msg[MAX_STAT_MSG + 1];
std::atomic<int> stat_msg_on{0};

constexpr int kTailLen = 39;  // characters of a long icon-sequence text shown
constexpr char kTailMark = 27;

bool is_lower(int c) {
    return c >= 'a' && c <= 'z';
}
bool is_upper(int c) {
    return c >= 'A' && c <= 'Z';
}

// The message line holds one byte less than a status message may have.
void put_line(const char *text) {
    char buf[MAX_MENU_MSG];
    size_t n = strlen(text);
    if (n > sizeof buf - 1) n = sizeof buf - 1;
    memcpy(buf, text, n);
    buf[n] = 0;
    set_menu_msg(buf);
}

// A long sequence text shows only its last words, led by byte 27. Every place looked at
// lies before the length measured first, so the tail fits its buffer whatever the text.
void show_sequence_text(const char *text) {
    size_t len = strnlen(text, SMBLX_TEXT_MAX + 1);
    if (len <= size_t(kTailLen)) {
        put_line(text);
        return;
    }
    size_t start = len - kTailLen;
    if (text[start] == ' ') {
        start++;
    } else if (text[start - 1] != ' ') {
        // Inside a word: the tail begins at the next word. With no blank left the plain
        // 39-character tail stays.
        const void *blank = memchr(text + start, ' ', len - start);
        if (blank) start = size_t(static_cast<const char *>(blank) - text) + 1;
    }
    char buf[kTailLen + 2];
    buf[0] = kTailMark;
    size_t n = len - start;
    memcpy(buf + 1, text + start, n);
    buf[n + 1] = 0;
    put_line(buf);
}

// The end of a status message, on the main thread: the line is made of texts that the
// main thread writes (the sequence text among them), so it is rewritten there.
void status_msg_end(void *) {
    // Shown again after the timer fired: the new message has its own five seconds.
    if (status_msg_timer >= 0 && timer_count(status_msg_timer) != 0) return;
    {
        LockHold hold(screen_lock());
        stat_msg_on = 0;
    }
    status_line_refresh();
}

}  // namespace

int apply_modifiers(int c) {
    bool caps = status.bit(10, 4);
    if (shift_pending) {
        shift_pending = 0;
        if (!caps && is_lower(c))
            c -= 32;
        else if (caps && is_upper(c))
            c += 32;
        io_blink_indicator();
    } else if (caps && is_lower(c)) {
        c -= 32;
    }
    if (menu_alt_once) {
        menu_alt_once = 0;
        if (in_menu && c >= '0' && c <= '9') {
            // The menu row the digit chooses receives the CTRL.
            menu_alt_once = 1;
        } else if ((c >= 0x41 && c <= 0x5F) || (c >= 0x61 && c <= 0x7F)) {
            c &= 0x1F;
        } else if (c == '@') {
            c = 0xAA;
        } else if (c == ' ') {
            c = 0x80;
        } else {
            io_beep();
        }
        io_blink_indicator();
    }
    return c;
}

void show_status_msg(const char *text) {
    if (!text) text = "";
    size_t n = strlen(text);
    ASSERT_TEXT(n <= MAX_STAT_MSG, "strlen(str) <= MAX_STAT_MSG");
    if (n > MAX_STAT_MSG) n = MAX_STAT_MSG;
    {
        LockHold hold(screen_lock());
        memmove(stat_msg, text, n);
        stat_msg[n] = 0;
        stat_msg_on = 1;
        // On the line at once, unless a menu owns it.
        if (!in_menu || store_menu_active()) put_line(stat_msg);
    }
    if (status_msg_timer >= 0) {
        timer_set(status_msg_timer, 500, status_timer_done);
        timer_restart(status_msg_timer);
    }
}

void show_status_msg_id(int id) {
    show_status_msg(prompt_text(id));
}

void status_timer_cancel() {
    if (status_msg_timer >= 0) timer_stop(status_msg_timer);
    LockHold hold(screen_lock());
    stat_msg_on = 0;
}

void status_msg_cancel() {
    status_timer_cancel();
}

void status_timer_done() {
    if (plat_on_main_thread())
        status_msg_end(nullptr);
    else
        plat_post_to_main(status_msg_end, nullptr);
}

int status_msg_showing() {
    return stat_msg_on;
}

const char *status_msg_text() {
    return stat_msg;
}

void status_line_refresh() {
    if (in_menu && !store_menu_active()) return;
    LockHold hold(screen_lock());
    set_menu_msg("");
    if (sx_mode) show_insert_text();
    if (stat_msg_on) {
        put_line(stat_msg);
        return;
    }
    if (!status.bit(10, 3) && status.get(10, 1, 2) == 2) {
        show_sequence_text(smblx_text);
    } else if (crntedit && crntedit == notebook) {
        put_line(disp_notebook_title());
    }
}

int get_wfc(int c) {
    unsigned slot = status.language();
    if (slot >= unsigned(MAX_LANG)) return -1;
    const LangDef &lang = lang_def[slot];
    if (lang.num_chars <= 0 || !lang.letters) return -1;
    if (is_upper(c)) c += 32;
    for (int i = 0; i < lang.num_chars; i++)
        if (uint8_t(lang.letters[i]) == c) return i;
    return -1;
}

void status_reset_for_test() {
    if (status_msg_timer >= 0) timer_stop(status_msg_timer);
    stat_msg[0] = 0;
    stat_msg_on = 0;
    shift_pending = 0;
    menu_alt_once = 0;
}
