#pragma once
// PC substitutes for the device hardware: level registers, indicator lights, backlight,
// beeps, the warning tone, the memory figure, the file search and the keyboard geometry
// and key lights. Register writes go to one hook that does nothing on the PC; the values
// are still computed, so setup menus and tests behave as on the device.

#include <atomic>
#include <cstdint>

// Start-up: reads the hardware revision, applies the registers and takes the light timers.
void io_init_hardware();
// Takes the backlight timer and starts it when shut-off is on.
void io_init_backlight();
// Applies speaker gain, earphone level, speaker level, pitch and contrast; reads brightness.
void io_refresh_levels();
// Redraws every indicator light from the settings.
void io_refresh_lights();

// Level registers. Each returns the register value it wrote.
int io_set_earphone_level();  // settings byte 6, 0-20
int io_set_speaker_gain();    // settings byte 7, 0-20
int io_set_speaker_level();   // settings byte 7, 0-20
int io_set_pitch_level();     // settings byte 8, 0-20
int io_set_contrast();        // [Globals] Contrast, 0-10
int io_get_brightness();      // [Globals] Brightness
// which: 1 speaker, 2 earphone. Sent to the codec; always 1.
int io_apply_treble(int which);
int io_apply_bass(int which);

// Indicator lights 19..30: on uses bitmap 135, off 136.
void io_light_set(int on, int n);
void io_light_on(int n);
void io_light_off(int n);
// Lights 26, 29 and 25 from the entry mode.
void io_mode_lights();
// Light 28: blinks while a one-shot SHIFT is pending, else shows caps lock.
void io_blink_indicator();

// Light requests of two sources (sources bit 0 = source 1, bit 1 = source 2).
void io_light_request(int sources, int bits);
void io_light_release(int sources, int bits);
// The source in force: 0 (source 1).
int io_light_source();
// The request byte of source 1 or 2.
int io_light_requests(int source);

// Restarts the backlight shut-off timer when shut-off is on (every key and mouse event).
void io_restart_backlight_timer();

// The error beep; always 1, so a caller can beep and return its failure in one statement.
int io_beep();
// The default beep.
void io_beep_default();
// Requests the warning light and sounds the tone through the warning port when it is open.
void io_warning_tone();

// The free storage figure for the device's memory checks.
long io_free_memory(int x);
// 1 when storage is available; else the error beep, the memory message box and 0.
int io_check_memory();

// The device's file search. Pattern is a device path with DOS wildcards.
struct IoFindRec {
    char name[260];  // NUL-terminated
    uint32_t size_high;
    uint32_t size_low;
    uint8_t is_dir;  // 1 for a directory
};
// 0 found, 1 none. Directories only when attr has 0x10. A new search ends the previous one.
int io_find_first(const char *pattern, int attr, IoFindRec *rec);
int io_find_next(IoFindRec *rec);

// Keyboard geometry and key lights.
// The keyboard-size code in force: (settings byte 9 bits 0-2) - 1, or 0 while the toolbox
// is open.
extern std::atomic<int> kbd_size_code;
void kbd_update_size();
// The first key of the overlay cell holding key (raw 0: the key itself while the toolbox is
// open or with 128 keys).
int kbd_key_cell(int key, int raw);
// In icon-sequence entry with the toolbox closed: every key light from icon_predict_mask.
void kbd_leds_from_mask();
// Every key light from mask (byte = column, bit = row), or with null from the scan light
// block, the predictor keys and icon prediction.
void kbd_leds_refresh(const uint8_t *mask);

// 1 while the keyboard controller reports the toolbox key held.
extern std::atomic<int> kbd_toolbox_key_held;

// The random-keys test's counter strip at the bottom of the display.
void io_draw_counter_strip();

// Test helper: frees the timers taken here and forgets lights, requests and searches.
void io_hw_reset_for_test();
