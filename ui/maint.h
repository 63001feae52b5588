#pragma once
// The MAINTENANCE MENU, the Set Time/Date and Time/Date Format menus and the confirmation
// pattern that guards the destructive operations.

// MAINTENANCE-MENU (function code 21) is maintenance_menu of ui/menu_fn.h.

// 1 once the pattern was entered (at once while the random-keys test runs), else 0.
int confirm_pattern_gate();
// The gate's only row: reads the pattern inside its first drawing, then ends the gate.
void confirm_pattern_row(int event, int position);
// Reads the pattern from the keyboard: 1 when all of it came, else the error beep and 0.
int confirm_pattern_read(int flush);

void time_set_menu();
void time_date_format_menu();

// Set by the factory reset, cleared when the maintenance menu opens.
extern int factory_reset_done;

// Row handlers.
void sys_lock(int event, int position);
void sys_lock_password(int event, int position);
void sys_backlight_off(int event, int position);
void sys_erase_all(int event, int position);
void sys_factory_reset(int event, int position);
void sys_set_time_date(int event, int position);
void sys_time_date_format(int event, int position);
void sys_hardware_tests(int event, int position);
void sys_shipping_mode(int event, int position);
void sys_error_reporting(int event, int position);
void sys_delete_imported_icon(int event, int position);
void sys_phone_config(int event, int position);
void sys_menu_ok(int event, int position);
void sys_menu_cancel(int event, int position);

void time_year(int event, int position);
void time_month(int event, int position);
void time_day(int event, int position);
void time_hours(int event, int position);
void time_minutes(int event, int position);
void time_seconds(int event, int position);
void time_set_ok(int event, int position);
// Limits the working day to the length of month in year and redraws the Day row.
void time_day_clamp(int month, int year);
void time_format(int event, int position);
void date_format(int event, int position);

// The Set Time/Date menu's working date and time; year 1970, month and day -1 mean unread.
struct TimeWork {
    int year, month, day, hours, minutes, seconds;
};
extern TimeWork time_work;
