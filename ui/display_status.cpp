// The status line at the bottom of the device display: clock, battery, notebook and lock
// indicators, the data-logging mark and the one-line message text; the insert-sequence
// text and the volume bars shown there.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "access/scan.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "runtime/assert.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/kbdcom.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "ui/phone.h"
#include "ui/resources.h"
#include "vocabulary/store.h"

// Keeps and draws the one-line status area at the foot of the display. set_menu_msg fills menu_msg
// and sets status_dirty; draw_status_line takes that flag, repaints background, date, battery and
// message from status and globals, then has draw_status_frame lay borders and separators on top.
// clock_tick sets the same flag when the minute changes and wakes the main loop. The
// insert-sequence text and the volume bars go another way, through show_status_msg.
char menu_msg[MAX_MENU_MSG + 1];
std::atomic<int> status_dirty{0};
int insert_text_shown = 0;

namespace {

constexpr int MAX_STAT_MSG = 256;
int clock_timer = -1;
// -1 matches no minute, so the first tick with a text window shown marks the line dirty.
std::atomic<int> last_minute{-1};

// The phone's indicator on the status line: nothing is drawn in this system.
int phone_indicator_hook(int right) {
    return 0;
}

// The id is 12 bits wide and sits above the two lowest bits of the word: 0x0004 gives 1. 0 means
// no notebook is open.
int notebook_id() {
    return (status.u16(166) >> 2) & 0xFFF;
}

bool text_window_shown(const Editor *e) {
    return e && e->m_iHideCount == 0;
}

void separator(ScreenDC &dc, int x) {
    disp_line(dc, x, 236, x, 260, 248);
    disp_line(dc, x - 1, 234, x - 1, 260, 250);
    disp_line(dc, x - 2, 234, x - 2, 261, 245);
    disp_line(dc, x - 3, 234, x - 3, 260, 246);
}

}  // namespace

// Null counts as empty text. Text of MAX_MENU_MSG characters or more is cut to MAX_MENU_MSG - 1,
// so the copy and its end mark stay inside menu_msg even if ASSERT lets the call go on.
void set_menu_msg(const char *text) {
    if (!text) text = "";
    size_t len = strlen(text);
    ASSERT(len < MAX_MENU_MSG);
    if (len >= MAX_MENU_MSG) len = MAX_MENU_MSG - 1;
    memcpy(menu_msg, text, len);
    menu_msg[len] = 0;
    status_dirty = 1;
}

void set_menu_msg_id(int id) {
    set_menu_msg(prompt_text(id));
}

// Clearing fills the line with blanks, not an empty string, so strlen still gives the full length
// afterwards. With markDirty 0 the old text stays on the display until something else sets the
// flag.
void clear_menu_msg(int markDirty) {
    memset(menu_msg, ' ', MAX_MENU_MSG);
    menu_msg[MAX_MENU_MSG] = 0;
    if (markDirty) status_dirty = 1;
}

// Mode 2 gives the time, 3 the date, any other value both. The length returned is what
// draw_status_line turns into a pixel width. No buffer size is passed, so the caller must provide
// enough room.
int format_date_time(char *buf, int mode) {
    struct tm t = clock_local();
    int year = t.tm_year + 1900;
    int yy = year < 2000 ? year - 1900 : year - 2000;
    // Keeps two digits from 2100 on, where the subtraction alone gives 100.
    yy %= 100;
    bool h12 = status.bit(136, 0);
    int hour = t.tm_hour;
    if (h12) {
        if (hour == 0)
            hour = 12;
        else if (hour >= 13)
            hour -= 12;
    }
    // Chosen from t.tm_hour because hour may already be in 12-hour form: 13 has become 1 by now.
    const char *suffix = prompt_text(t.tm_hour < 12 ? 1048 : 1049);
    bool month_first = status.bit(136, 1);
    const char *fmt_text = prompt_text(month_first ? 1039 : 1040);
    char sep = strchr(fmt_text, '/') ? '/' : '.';
    int first = month_first ? t.tm_mon + 1 : t.tm_mday;
    int second = month_first ? t.tm_mday : t.tm_mon + 1;
    int n;
    if (mode == 2) {
        n = h12 ? sprintf(buf, "%d:%02d%s", hour, t.tm_min, suffix)
                : sprintf(buf, "%d:%02d", hour, t.tm_min);
    } else if (mode == 3) {
        n = sprintf(buf, "%d%c%d%c%02d", first, sep, second, sep, yy);
    } else {
        n = h12 ? sprintf(buf, "%d%c%d%c%02d %d:%02d%s", first, sep, second, sep, yy, hour,
                          t.tm_min, suffix)
                : sprintf(buf, "%d%c%d%c%02d %d:%02d", first, sep, second, sep, yy, hour, t.tm_min);
    }
    return n;
}

// Without a free timer the clock never ticks and the time is redrawn only when something else
// marks the line. Call it once: a second call takes another timer and overwrites the first one's
// index.
void start_clock() {
    clock_timer = timer_alloc();
    if (clock_timer < 0) return;
    timer_set(clock_timer, 100, clock_tick);
    timer_restart(clock_timer);
}

void clock_tick() {
    struct tm t = clock_local();
    if ((text_window_shown(workspace) || text_window_shown(notebook)) &&
        t.tm_min != last_minute.load()) {
        // Set before the wake, so the main loop finds the flag when it runs.
        status_dirty = 1;
        plat_wake();  // the main loop redraws the line; nothing else wakes it
    }
    // Stored even when no text window is shown, so a minute that passes while both are hidden is
    // not caught up by a later tick.
    last_minute = t.tm_min;
    if (clock_timer >= 0) timer_restart(clock_timer);
}

// dateX and batteryX are the left edges of those fields, with 0 meaning not shown. While the store
// menu is active the frame is narrower and has no separators.
void draw_status_frame(int dateX, int batteryX, int lockShown) {
    bool entry = store_menu_active();
    int R = entry ? 593 : 689;
    {
        ScreenDC dc;
        disp_line(dc, 50, 233, R, 233, 252);
        disp_line(dc, 50, 234, R, 234, 250);
        disp_line(dc, 51, 235, R - 1, 235, 248);
        disp_line(dc, 51, 260, R - 1, 260, 246);
        disp_line(dc, 50, 261, R, 261, 255);
        disp_line(dc, 50, 234, 50, 261, 250);
        disp_line(dc, 51, 236, 51, 260, 248);
        disp_line(dc, R - 1, 234, R - 1, 260, 246);
        disp_line(dc, R, 234, R, 260, 255);
    }
    disp_invalidate(50, 233, R - 50 + 1, 29);
    if (entry) return;
    bool logging = globals.DataLogging.value != 0;
    int L = 0;
    {
        ScreenDC dc;
        if (logging) {
            // The logging mark takes the 18 pixels left of the leftmost field shown, or starts at
            // 672 when there is neither date nor battery.
            L = dateX ? dateX - 18 : batteryX ? batteryX - 18 : 672;
            separator(dc, L);
        }
        if (dateX) separator(dc, dateX);
        if (batteryX) separator(dc, batteryX);
        if (crntedit && crntedit == notebook) separator(dc, 76);
        if (lockShown) separator(dc, 99);
    }
    disp_invalidate(50, 233, R - 50 + 1, 29);
    if (logging) disp_text(255, 227, 4, "L ", Rect{L, 232, L + 18, 264}, 37, 0);
}

// Redraws only when status_dirty is set. The conditions that forbid drawing are tested before the
// exchange, so a change made meanwhile stays pending and is not lost.
void draw_status_line() {
    bool entry = store_menu_active();
    if (in_menu && !entry) {
        if (phone_menu_running() && !menu_box_up && status_dirty.exchange(0))
            phone_indicator_hook(0);
        return;
    }
    // The flag is taken before drawing: a change that comes during the draw (the clock
    // ticks on the timer thread) sets it again and is drawn by the next call.
    if (menu_box_up || !status.bit(30, 7) || !status_dirty.exchange(0)) return;

    int pair = CP_WS_STATUS;
    if (entry) {
        ASSERT_TEXT((crntedit != notebook) && in_get_entry,
                    "(crntedit != notebook) && in_get_entry");
    } else if (crntedit && crntedit == notebook) {
        // The notebook is the current editor only while a notebook is open.
        if (notebook_id() != 0)
            pair = CP_NB_STATUS;
        else
            ASSERT_TEXT(false, "crntedit != notebook");
    }
    int fg = colour_pair_text(pair), bg = colour_pair_back(pair);

    // Nothing returns between here and led_state_restore; a new early exit must come before this
    // line or restore first.
    led_state_save();
    disp_fill_rect(50, 234, entry ? 593 : 689, 261, bg);
    int t = 4, dateX = 0, batteryX = 0, lockShown = 0;
    if (!entry) {
        int m = int(status.get(136, 2, 3));
        char date[64] = "";
        int n = 0;
        if (m != 0) n = format_date_time(date, m);
        if (crntedit && crntedit == notebook) {
            draw_bitmap_res(52, 236, 22, 24, 124, 0, 0, 1);
            t = 30;
            if (nb_locked) {
                draw_bitmap_res(77, 236, 19, 24, 120, 0, 0, 1);
                lockShown = 1;
                t = 56;
            }
        }
        int dateW = 0;
        if (m >= 1 && m <= 3) {
            // Each character is given 12 pixels and the field ends at 685. "9:05" is 4 characters,
            // so 48 wide and starting at 637; with the battery shown it moves 70 left, to 567.
            dateW = 12 * n;
            dateX = 685 - dateW;
        }
        if (status.bit(9, 7)) {  // "Display Battery Status"
            batteryX = 620;
            char text[32];
            int tfg = fg, box = bg, font = 4;
            if (KbdStatus::IsCharging()) {
                tfg = 255;
                box = KbdStatus::GetFlag2() ? 227 : 204;
                snprintf(text, sizeof text, "%s", prompt_text(KbdStatus::GetFlag2() ? 339 : 338));
                font = 1;
            } else {
                int level = KbdStatus::GetLevel();
                if (KbdStatus::IsLow()) {
                    box = 29;
                    tfg = 255;
                }
                // 255 stands for an unknown level and is not printed as a number.
                if (level == 255)
                    snprintf(text, sizeof text, "?? %%");
                else
                    snprintf(text, sizeof text, "%2d %%", level);
            }
            if (box != bg) disp_fill_rect(620, 235, 686, 259, box);
            disp_text(box, tfg, font, text, Rect{620, 235, 686, 259}, 0x100005, 0);
            if (dateX) dateX -= 70;
        }
        if (dateX != 0 && m != 0) {
            ASSERT_TEXT(dateX > 0, "date_offset > 0");
            disp_text(bg, fg, 4, date, Rect{dateX, 235, dateX + dateW, 259}, 0x100005, 0);
        }
    }
    // The message stops 16 pixels short of the leftmost field: 551 for a date at 567, 604 for the
    // battery alone.
    int right = dateX ? dateX - 16 : batteryX ? batteryX - 16 : entry ? 586 : 687;
    if (globals.PhoneDetect.value) phone_indicator_hook(right - 3);
    // A cleared line is 256 blanks, one more than the ellipsis fitting takes: trailing
    // blanks show nothing, so they are left out of the drawn text.
    char shown[MAX_MENU_MSG + 1];
    size_t n = strlen(menu_msg);
    while (n > 0 && menu_msg[n - 1] == ' ') n--;
    memcpy(shown, menu_msg, n);
    shown[n] = 0;
    disp_text(bg, fg, 4, shown, Rect{t + 50, 236, right, 262}, 0x108014, 0);
    // Comes after the message text, so the separators and the logging mark lie over its right end.
    draw_status_frame(dateX, batteryX, lockShown);
    if (RandomKeysMarker) io_draw_counter_strip();
    led_state_restore();
}

// The result points to a static buffer that the next call overwrites. It is empty when no notebook
// is open or its record can't be read; id 1 takes its title from a prompt, not a record.
const char *disp_notebook_title() {
    static char title[NB_NAME_FIELD + 1];
    title[0] = 0;
    int id = notebook_id();
    if (id == 1) {
        snprintf(title, sizeof title, "%s", prompt_text(1018));
    } else if (id != 0) {
        uint8_t rec[NB_RECORD_SIZE];
        if (nb_get_record(rec, id)) snprintf(title, sizeof title, "%s", nbrec::name(rec));
    }
    return title;
}

void show_insert_text() {
    ASSERT(sx_buf);
    ASSERT(sx_out);
    if (!sx_buf || !sx_out) return;
    // W is the most characters shown, lowered to leave room for battery and date: 250 - 15 = 235
    // with the battery and mode 1.
    int W = status.bit(9, 7) ? 250 : 256;
    int m = int(status.get(136, 2, 3));
    if (m == 1)
        W -= 15;
    else if (m == 2 || m == 3)
        W -= 6;
    // Under this setting, text already put up is left as it is and does not follow the caret.
    if (insert_text_shown && status.get(10, 1, 2) == 2) return;

    // Offsets from the text's start: the caret and the end.
    const uint8_t *begin = sx_buf;
    long caret = long(sx_out - sx_buf);
    long end = caret;
    while (begin[end]) end++;
    long start = 0;
    // Starts half a window before the caret: with W 256 and the caret at 200, start is 72. Up to
    // 128 the text is shown from its beginning.
    if (caret - W / 2 > 0) {
        start = caret - W / 2;
        if (caret + W / 2 >= end) start = std::min(start, end - W / 2);
    }
    char out[MAX_STAT_MSG + 8];
    int n = 0;
    const char *name = fn_names[113];
    for (const uint8_t *p = begin + start; *p && n < W;) {
        if (char_class[*p] != 4) {
            out[n++] = char(*p++);
            continue;
        }
        // An item is 2 to 5 bytes long, from the low two bits of its first byte. Only those with
        // 113 as second byte leave a mark; the others are stepped over unseen.
        int items = (p[0] & 3) + 2;
        if (p[1] == 113) {
            // The three-character mark goes in whole or not at all, which also keeps n within W.
            if (n + 3 > W) break;
            char letter = name[0];
            // The mark is a capital only when the item starts two bytes before the caret;
            // elsewhere it is lower case.
            bool upper = p - begin == caret - 2;
            if (upper && letter >= 'a' && letter <= 'z') letter = char(letter - 32);
            if (!upper && letter >= 'A' && letter <= 'Z') letter = char(letter + 32);
            out[n++] = '<';
            out[n++] = letter;
            out[n++] = '>';
        }
        // Step over the item, never past the text's end.
        for (int k = 0; k < items && *p; k++) p++;
    }
    out[n] = 0;
    ASSERT_TEXT(strlen(out) <= MAX_STAT_MSG, "strlen((char*)SmbsrtTxt) <= MAX_STAT_MSG");
    show_status_msg(out);
    // Stopped after the message is put up, so a timer started by that call is stopped too.
    if (status_msg_timer >= 0) timer_stop(status_msg_timer);
    insert_text_shown = 1;
}

namespace {

// The bar is 20 characters wide: level 7 gives 7 strokes and 13 dashes. level must be 0 to 20, or
// a count turns into a huge size_t; step_level keeps it there.
void show_volume(int prompt, int level) {
    std::string s = prompt_text(prompt);
    s += "  ";
    s.append(size_t(level), '|');
    s.append(size_t(20 - level), '-');
    show_status_msg(s.c_str());
}

// Works in int so that 0 - 1 is seen as -1 and becomes 0 before it is stored in the byte.
int step_level(int byte, int delta) {
    int v = status.b[byte];
    v += delta;
    if (v > 20) v = 20;
    if (v < 0) v = 0;
    status.b[byte] = uint8_t(v);
    return v;
}

}  // namespace

// The io calls take no level, so the new one is stored in status before they run. Byte 7 is the
// speaker's, byte 6 the earphone's.
void speaker_volume_up() {
    int v = step_level(7, +1);
    io_set_speaker_gain();
    io_set_speaker_level();
    show_volume(149, v);
}

void speaker_volume_down() {
    int v = step_level(7, -1);
    io_set_speaker_gain();
    io_set_speaker_level();
    show_volume(149, v);
}

void ear_volume_up() {
    int v = step_level(6, +1);
    io_set_earphone_level();
    show_volume(151, v);
}

void ear_volume_down() {
    int v = step_level(6, -1);
    io_set_earphone_level();
    show_volume(151, v);
}
