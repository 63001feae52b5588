// The MAINTENANCE MENU with its lock, backlight, erase and reset rows, the clock menus and
// the confirmation pattern.

#include "ui/maint.h"

#include <cstdio>
#include <cstring>

#include "access/scan_menu.h"
#include "host/Kbd_Olay.h"
#include "language/Icon.h"
#include "language/wpdbase.h"
#include "platform/clock.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/toolbox.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/hwtest.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/notebook_fn.h"
#include "ui/phone.h"
#include "ui/setup.h"
#include "ui/setup_cancel.h"
#include "vocabulary/dbase.h"
#include "vocabulary/qaps.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_text.h"
#include "vocabulary/user_area_refresh.h"

// Set by sys_factory_reset while the menu still runs and read by maintenance_menu once menu_run
// has returned, so the last steps of a reset happen outside the menu.
int factory_reset_done = 0;
// Year 1970 and a month or day of -1 mean "not yet taken from the clock"; the row handlers replace
// them at their first event. Month counts from 0 as in tm_mon, day from 1. The time fields need no
// such mark, because drawing a time row reads them afresh.
TimeWork time_work = {1970, -1, -1, 0, 0, 0};

namespace {

enum : int {
    P_OFF = 497,
    P_ON = 498,
    P_PASSWORD = 711,
    P_MINUTES = 1033,
    P_MORE = 583,
    P_WAIT = 236,
};
constexpr int FN_CLEAR_DISPLAY = 58;
constexpr int MSG_YES = 6, MSG_NO = 7;
// An index into kMaintMenu, not a screen position: it must be changed when a row is added or
// removed before it. sys_lock_password checks the handler at this index before it draws.
constexpr int PASSWORD_ROW = 3;
// Counted from 0 over the whole table: the first page takes 0 to 8 and this is the fifth row of
// the second page, 9 + 4 = 13.
constexpr int DELETE_ICON_ROW = 13;
constexpr const char *IMPORTS_FILE = "ICONS\\CATS\\IMPORTS";

// Four locations out and the same four back, so 103 comes twice in a row, at indexes 3 and 4. The
// shortcut in confirm_pattern_read depends on that repeat.
const uint8_t confirm_pattern[8] = {4, 9, 98, 103, 103, 98, 9, 4};
// Carries the verdict from confirm_pattern_row, which the menu engine calls, back to
// confirm_pattern_gate.
int gate_result = 0;

constexpr uint8_t V = 0x17, B = 0x07;
// A row flagged MS_PAGE_END closes its page, giving pages of 9, 8 and 5 rows. Positions start
// again on each page: 0x00 is the lock on the first and the hardware tests on the second, so a
// position names a row only together with the shown page.
const DevMenuRow kMaintMenu[] = {
    {sys_lock, 164, 0x00, 1, V},
    {sys_backlight_off, 137, 0x10, 2, V},
    {sys_erase_all, 185, 0x20, 3, B},
    {sys_lock_password, 166, 0x03, 4, B},
    {sys_set_time_date, 1030, 0x13, 5, B},
    {sys_factory_reset, 186, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {sys_menu_ok, P_OK, 0x16, 8, 0x00},
    {sys_menu_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {sys_hardware_tests, 749, 0x00, 1, B},
    {sys_shipping_mode, 240, 0x10, 2, B},
    {nullptr, 750, 0x20, 3, B},
    {sys_error_reporting, 619, 0x03, 4, V},
    {sys_delete_imported_icon, 205, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {sys_menu_ok, P_OK, 0x16, 8, 0x00},
    {sys_menu_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {sys_phone_config, 1304, 0x00, 1, B},
    {sys_time_date_format, 1031, 0x20, 3, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {sys_menu_ok, P_OK, 0x16, 8, 0x00},
    {sys_menu_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};
constexpr int kMaintRows = sizeof kMaintMenu / sizeof kMaintMenu[0];

const DevMenuRow kTimeMenu[8] = {
    {time_month, 954, 0x00, 1, V},      {time_day, 955, 0x10, 2, V},
    {time_year, 953, 0x20, 3, V},       {time_hours, 1032, 0x03, 4, V},
    {time_minutes, 1033, 0x13, 5, V},   {time_seconds, 1034, 0x23, 6, V},
    {time_set_ok, P_OK, 0x16, 8, 0x00}, {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

const DevMenuRow kFormatMenu[4] = {
    {time_format, 1035, 0x00, 1, V},
    {date_format, 1036, 0x10, 2, V},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// One row is enough: its draw event is what starts the reading of the pattern.
const DevMenuRow kGateMenu[1] = {
    {confirm_pattern_row, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// While this holds, shipping mode and error reporting do nothing, Set Time/Date closes without
// setting the clock, and the confirmation gate passes without a pattern.
bool random_keys_running() {
    return RandomKeysMarker != 0;
}

// Draws, speaks or hands on a value row's text.
void value_event(int event, int position, const char *text) {
    // Every event other than speak and prompt ends in drawing. Handlers therefore change their
    // value first on ME_ACTIVATE, ME_BACK or ME_DEFAULT and then call this to show the result.
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

void value_number(int event, int position, int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", n);
    value_event(event, position, buf);
}

// The table row of a position on the shown page, -1 when none.
int row_at(int position) {
    if (!menutab) return -1;
    // Only the shown page is searched, but the result indexes the whole table: with menu_first at
    // 9, position 0x23 of the maintenance menu gives 13.
    int n = menu_page_len(menu_first);
    for (int i = 0; i < n; i++)
        if (menutab[menu_first + i].position == position) return menu_first + i;
    return -1;
}

bool password_stored() {
    return globals.SysLockPassword.text && globals.SysLockPassword.text[0];
}

// Asks for the lock password, starting from the stored one. An entry that is given up or left
// empty keeps an existing password; with none stored the lock drops from "password" to plain "on",
// so that it never asks for a password that does not exist.
void password_entry() {
    char buf[16];
    snprintf(buf, sizeof buf, "%s",
             globals.SysLockPassword.text ? globals.SysLockPassword.text : "");
    int len = 0;
    if (store_enter_text(15, buf, &len, FN_OK, prompt_text(710), 0, 0, 1, 1) && buf[0])
        globals.SysLockPassword.Set(buf, 1);
    else if (!password_stored())
        globals.SystemLock.Set(1, 1);
}

// Gate, question 184: true when the erase may go on.
bool confirmed() {
    // The pattern comes first: a wrong one ends here and question 184 is not asked.
    if (!confirm_pattern_gate()) return false;
    return msgbox_id(MSGBOX_YESNO, 184) == MSG_YES;
}

bool imports_file_present() {
    HFILE_T f = crt_open(IMPORTS_FILE, "r");
    if (!f) return false;
    crt_close(f);
    return true;
}

// The month counts from 0, as in time_work. Note that month_length takes the year first.
int month_days(int month, int year) {
    return month_length(year, month);
}

void read_time() {
    struct tm t = clock_local();
    time_work.hours = t.tm_hour;
    time_work.minutes = t.tm_min;
    time_work.seconds = t.tm_sec;
}

// Steps v by +1 (forward) or -1 within lo..hi, wrapping.
int step_wrap(int v, int forward, int lo, int hi) {
    // A step past either end lands on the other: in 0..59, 59 forward gives 0 and 0 back gives 59.
    v += forward ? 1 : -1;
    if (v > hi) return lo;
    if (v < lo) return hi;
    return v;
}

// Shared body of the hour, minute and second rows; field points at the time_work member to step
// and hi is its largest value.
void clock_row(int event, int position, int *field, int hi, int is_hours) {
    // Reads all three time fields, not just this row's. Stepping must not do this, or the clock
    // would overwrite the value being set.
    if (event == ME_DRAW || event == ME_DEFAULT) read_time();
    if (event == ME_ACTIVATE || event == ME_BACK)
        *field = step_wrap(*field, event == ME_ACTIVATE, 0, hi);
    // Bit 0 of setting 136 selects the 12-hour form, which concerns the hour row alone.
    if (!is_hours || !status.bit(136, 0)) {
        value_number(event, position, *field);
        return;
    }
    int h = *field;
    // The stored hour stays 0 to 23 and only the text changes: 0 shows as 12 with text 1041, 12 as
    // 12 with text 1042, and 15 as 3 with text 1042.
    int shown = h == 0 ? 12 : h > 12 ? h - 12 : h;
    char buf[32];
    snprintf(buf, sizeof buf, "%d%s", shown, prompt_text(h < 12 ? 1041 : 1042));
    value_event(event, position, buf);
}

void format_bit(int event, int position, int bit, int text0, int text1) {
    // With two choices, forward and back are the same step. ME_DEFAULT selects text1, the choice
    // for a set bit.
    if (event == ME_ACTIVATE || event == ME_BACK) status.set_bit(136, bit, !status.bit(136, bit));
    if (event == ME_DEFAULT) status.set_bit(136, bit, true);
    value_event(event, position, prompt_text(status.bit(136, bit) ? text1 : text0));
}

}  // namespace

// ---- the menu and its lock rows ----

void maintenance_menu() {
    // Cleared before the menu runs, so that an earlier reset does not trigger the steps below
    // again.
    factory_reset_done = 0;
    // The table holds 22 rows; the engine runs those.
    menu_run(kMaintMenu, kMaintRows, prompt_text(168), 1, 1, 1);
    if (factory_reset_done) {
        fn_code = FN_CLEAR_DISPLAY;
        do_function(0);
        smblx_mode_semblex(1);
    }
    if (crntedit) crntedit->Show();
}

void sys_lock(int event, int position) {
    int v = globals.SystemLock.value;
    if (event == ME_DEFAULT) {
        globals.SystemLock.Set(0, 1);
        return;
    }
    if (event == ME_ACTIVATE || event == ME_BACK) {
        // Three states in a ring, 0 off, 1 on, 2 password: forward from 2 gives 0, back from 0
        // gives 2.
        if (event == ME_ACTIVATE)
            v = v >= 2 ? 0 : v + 1;
        else
            v = v <= 0 ? 2 : v - 1;
        globals.SystemLock.Set(v, 1);
    }
    v = globals.SystemLock.value;
    value_event(event, position, prompt_text(v == 0 ? P_OFF : v == 1 ? P_ON : P_PASSWORD));
    // The password row looks different in state 2, so it is redrawn after each step. 0x03 is its
    // position on this same page.
    if (event == ME_ACTIVATE || event == ME_BACK) sys_lock_password(ME_DRAW, 0x03);
}

void sys_lock_password(int event, int) {
    if (event == ME_ACTIVATE) {
        if (globals.SystemLock.value != 2) return;
        password_entry();
        menu_refresh_screen();
        return;
    }
    // Speech, prompt and default events have nothing to do here, as the row has no value.
    if (event != ME_DRAW) return;
    // The row as a button only while the lock asks for a password.
    if (!menutab || menu_rows <= PASSWORD_ROW || menutab[PASSWORD_ROW].handler != sys_lock_password)
        return;
    if (globals.SystemLock.value == 2)
        menu_draw_button(PASSWORD_ROW);
    else
        menu_draw_key_label(PASSWORD_ROW, nullptr);
}

void sys_backlight_off(int event, int position) {
    int idx = int(status.get(4, 4, 6));
    // A stored value above 2 counts as 2, and the set further down writes that back even when the
    // row is merely drawn.
    if (idx > 2) idx = 2;
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // A locked system keeps its setting: the message appears, and the unchanged value is
        // stored and shown again.
        if (globals.SystemLock.value != 0) {
            system_locked_msg();
        } else if (event == ME_ACTIVATE) {
            idx = idx >= 2 ? 0 : idx + 1;
        } else if (event == ME_BACK) {
            idx = idx <= 0 ? 2 : idx - 1;
        } else {
            idx = 1;
        }
    }
    status.set(4, 4, 6, unsigned(idx));
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT)
        io_restart_backlight_timer();
    char buf[48];
    // Index 0 is off; otherwise the time is five minutes a step, so 1 shows 5 and 2 shows 10.
    if (idx == 0)
        snprintf(buf, sizeof buf, "%s", prompt_text(P_OFF));
    else
        snprintf(buf, sizeof buf, "%d %s", idx * 5, prompt_text(P_MINUTES));
    value_event(event, position, buf);
}

// ---- erasing ----

void sys_erase_all(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (globals.SystemLock.value != 0) {
        system_locked_msg();
        return;
    }
    if (!confirmed()) return;
    Notice wait;
    wait.Open(prompt_text(P_WAIT), 0);
    // This one bit has to outlive the erase: it is read before ResetResettable and put back once
    // the vocabulary is gone.
    bool toolbox = status.bit(10, 3);
    globals.ResetResettable();
    db_erase_vocabulary(1, 1);
    status.set_bit(10, 3, toolbox);
    db_load_default_ir();
    wp_dict_load_default();
    db_load_default_dict();
    wait.Close();
    settings_page_copy();
    settings_validate(&status);
    show_text_area(0);
    area_refresh_device(1);
    olay_load_bitmap(1);
}

void sys_factory_reset(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (globals.SystemLock.value != 0) {
        system_locked_msg();
        return;
    }
    if (!confirmed()) return;
    // Ends the maintenance menu too, so that maintenance_menu gets control back and sees
    // factory_reset_done.
    in_menu = 0;
    Notice wait;
    wait.Open(prompt_text(P_WAIT), 0);
    // Set only after the lock check and the confirmation, so a refused reset leaves the menu's
    // normal ending alone.
    factory_reset_done = 1;
    db_erase_vocabulary(1, 1);
    qaps_factory_load();
    db_load_default_ir();
    wp_dict_load_default();
    db_load_default_dict();
    globals.ResetResettable();
    settings_page_copy();
    olay_load_bitmap(1);
    wait.Close();
}

// ---- the other rows ----

void sys_set_time_date(int event, int) {
    if (event == ME_ACTIVATE) time_set_menu();
}

void sys_time_date_format(int event, int) {
    if (event == ME_ACTIVATE) time_date_format_menu();
}

void sys_hardware_tests(int event, int) {
    if (event == ME_ACTIVATE) hardware_tests_menu();
}

void sys_phone_config(int event, int) {
    if (event == ME_ACTIVATE) phone_config_menu();
}

void sys_shipping_mode(int event, int) {
    if (event != ME_ACTIVATE || random_keys_running()) return;
    // Any answer but Yes leaves the device as it was. After Yes, the menu and the toolbox are
    // closed before the power goes off.
    if (msgbox_id(MSGBOX_YESNO, 239) != MSG_YES) return;
    in_menu = 0;
    smblx_mode_semblex(0);
    close_toolbox();
    PowerOff(0, 1, 1, 1, 1);
}

void sys_error_reporting(int event, int position) {
    if (random_keys_running()) return;
    if (event == ME_ACTIVATE) io_toggle_error_reporting();
    // The only control is a toggle, so the default, reporting on, must be reached by toggling only
    // when it is off.
    if (event == ME_DEFAULT && io_error_reporting_off()) io_toggle_error_reporting();
    value_event(event, position, prompt_text(io_error_reporting_off() ? P_OFF : P_ON));
}

void sys_delete_imported_icon(int event, int position) {
    if (imports_file_present()) {
        if (event != ME_ACTIVATE) return;
        MenuCtx ctx;
        // The menu for deleting icons runs inside this one, so this menu's state is saved around
        // it and put back afterwards.
        menu_ctx_save(&ctx, 1);
        icon_delete_imports_menu();
        menu_ctx_restore(&ctx);
        return;
    }
    if (event == ME_DRAW) {
        // row_at gives -1 when the position is not on the shown page; the fixed table index then
        // stands in.
        int row = row_at(position);
        if (row < 0) row = DELETE_ICON_ROW;
        menu_draw_key_label(row, nullptr);
    } else if (event == ME_ACTIVATE) {
        io_beep();
    }
}

void sys_menu_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    in_menu = 0;
    // State 2 without a password is not left unasked: Yes goes to the entry, which itself falls
    // back to state 1 if nothing is entered, and No sets state 1 directly.
    if (globals.SystemLock.value != 2 || password_stored()) return;
    int answer = msgbox_id(MSGBOX_YESNO, 709);
    if (answer == MSG_YES)
        password_entry();
    else if (answer == MSG_NO)
        globals.SystemLock.Set(1, 1);
}

void sys_menu_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    in_menu = 0;
    settings_page_restore();
    // Checked after the restore, so that the test sees the lock state that will remain.
    if (globals.SystemLock.value == 2 && !password_stored()) globals.SystemLock.Set(1, 1);
}

// ---- Set Time/Date and Time/Date Format ----

void time_set_menu() {
    menu_run(kTimeMenu, 8, prompt_text(1044), 1, 1, 0);
}

void time_date_format_menu() {
    menu_run(kFormatMenu, 4, prompt_text(1043), 1, 1, 0);
}

// Brings the day down to the length of the given month and redraws the day row if it is on the
// page. Day 31 with February 2015 becomes 28; a day that fits is kept.
void time_day_clamp(int month, int year) {
    int limit = month_days(month, year);
    if (time_work.day > limit) time_work.day = limit;
    // The handler is compared as well, because another menu may have a different row at position
    // 0x10.
    int row = row_at(0x10);
    if (row >= 0 && menutab[row].handler == time_day) time_day(ME_DRAW, 0x10);
}

void time_year(int event, int position) {
    // 1970 is the "not yet read" mark and lies outside the range of 1995 to 2015 that stepping
    // gives. tm_year counts from 1900.
    if (time_work.year == 1970 || event == ME_DEFAULT)
        time_work.year = clock_local().tm_year + 1900;
    if (event == ME_ACTIVATE || event == ME_BACK) {
        // The range stops at 2015; a later year read from the clock steps down from itself.
        if (event == ME_ACTIVATE)
            time_work.year = time_work.year + 1 > 2015 ? 1995 : time_work.year + 1;
        else
            time_work.year = time_work.year - 1 < 1995 ? 2015 : time_work.year - 1;
        // Month 1 is February, the only month whose length depends on the year. 29 February 2012
        // stepped to 2013 becomes the 28th.
        if (time_work.month == 1 && time_work.day >= 29)
            time_day_clamp(time_work.month, time_work.year);
    }
    value_number(event, position, time_work.year);
}

void time_month(int event, int position) {
    if (time_work.month < 0 || event == ME_DEFAULT) time_work.month = clock_local().tm_mon;
    if (event == ME_ACTIVATE || event == ME_BACK) {
        time_work.month = step_wrap(time_work.month, event == ME_ACTIVATE, 0, 11);
        // Each month has at least 28 days, so only a day from 29 up can need clamping.
        if (time_work.day >= 29) time_day_clamp(time_work.month, time_work.year);
    }
    // The name table is filled on first use; a name still absent after that shows as empty text.
    if (!month_names[time_work.month]) nb_init_name_tables();
    const char *name = month_names[time_work.month];
    value_event(event, position, name ? name : "");
}

void time_day(int event, int position) {
    if (time_work.day < 0 || event == ME_DEFAULT) time_work.day = clock_local().tm_mday;
    if (event == ME_ACTIVATE || event == ME_BACK) {
        // The month and year may still hold their "not yet read" marks, in which case the clock
        // supplies them for the month length without changing time_work.
        int month = time_work.month < 0 ? clock_local().tm_mon : time_work.month;
        int year = time_work.year == 1970 ? clock_local().tm_year + 1900 : time_work.year;
        time_work.day = step_wrap(time_work.day, event == ME_ACTIVATE, 1, month_days(month, year));
    }
    ASSERT_TEXT(time_work.day != 0, "day");
    value_number(event, position, time_work.day);
}

void time_hours(int event, int position) {
    clock_row(event, position, &time_work.hours, 23, 1);
}

void time_minutes(int event, int position) {
    clock_row(event, position, &time_work.minutes, 59, 0);
}

void time_seconds(int event, int position) {
    clock_row(event, position, &time_work.seconds, 59, 0);
}

void time_set_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    // time_work counts months from 0 and the clock call from 1, hence the + 1.
    if (!random_keys_running())
        clock_set_local(time_work.year, time_work.month + 1, time_work.day, time_work.hours,
                        time_work.minutes, time_work.seconds);
    in_menu = 0;
}

void time_format(int event, int position) {
    format_bit(event, position, 0, 1038, 1037);
}

void date_format(int event, int position) {
    format_bit(event, position, 1, 1040, 1039);
}

// ---- the confirmation pattern ----

int confirm_pattern_gate() {
    // Passes at once, as no person is there to press the pattern; confirmed still goes on to its
    // question.
    if (random_keys_running()) return 1;
    // Starts as a refusal, so the gate fails unless a complete pattern is read.
    gate_result = 0;
    menu_run(kGateMenu, 1, prompt_text(183), 1, 1, 0);
    return gate_result;
}

void confirm_pattern_row(int event, int) {
    // The whole pattern is read inside the draw event, and the menu then ends whatever the result
    // or event.
    if (event == ME_DRAW) gate_result = confirm_pattern_read(1);
    in_menu = 0;
}

int confirm_pattern_read(int flush) {
    scan_end_special_mode(flush);
    unsigned size = status.get(9, 0, 2);
    bool by_cell = size == 2 || size == 3;
    // With keys wider than one location, any location of a key stands for the key.
    auto same = [&](int press, int loc) {
        // Only presses of 1 to 126 are looked up as key cells; other input values are compared as
        // they are.
        if (by_cell && press >= 1 && press <= 126)
            return kbd_key_cell(press, 0) == kbd_key_cell(loc, 0);
        return press == loc;
    };
    // i is the next index expected. One wrong press beeps and fails the whole attempt; there is no
    // restart from the first location.
    int i = 0;
    while (i < 8) {
        int press = WaitForInput(0);
        if (same(press, confirm_pattern[i])) {
            // After 4, 9, 98, 103 the second 103 may be left out: a 98 at index 4 is taken as
            // index 5, so 9 is expected next and seven presses suffice. A plain match is tried
            // first, so all eight work too.
            i++;
        } else if (i == 4 && same(press, confirm_pattern[5])) {
            i = 6;  // the repeated location given once
        } else {
            io_beep();
            return 0;
        }
    }
    return 1;
}
