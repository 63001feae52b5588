#pragma once
// Phone menus: Phone Configuration with its Ringer Menu and the Phone Test. The card's own
// screens (the phone functions of ui/menu_fn.h) are in ui/phone_screens.cpp.

#include <cstdint>

// 1 while Phone Configuration, the Ringer Menu or the Phone Test runs (the status line then
// keeps the phone's indicator).
int phone_menu_running();
// The phone configuration menu of the maintenance menu.
void phone_config_menu();
void phone_ringer_menu();
// The phone test of the hardware test menu.
void phone_test_menu();
// The name of a band code into out (at least 16 bytes); any other code leaves out as it was.
void phone_band_name(int code, char *out);
// 1 when a card is present and no call is active: the card's own screens may open.
int phone_card_idle();

// The phone state, made at start-up.
constexpr int PHONE_MAX_BANDS = 16;
constexpr int PHONE_NUMBER_MAX = 40;
constexpr int PHONE_MESSAGE_MAX = 1024;
struct PhoneState {
    // Ringer, Notify Message and Ringer Volume change only while both are set.
    int allow_ringer = 1, allow_ringer2 = 1;
    int volumes[3] = {100, 100, 100};
    int mode_words[2] = {2, 3};
    char number[PHONE_NUMBER_MAX + 1] = "";
    int mic_muted = 0;
    int band_count = 0;
    uint16_t bands[PHONE_MAX_BANDS] = {};
    int band_index = 0;
    int current_band = 0;
    int first_message = 0;
    int message_count = 0;
    char message[PHONE_MESSAGE_MAX + 1] = "";
    // The four test flags of the Phone Test: nothing sets them.
    int test_flags[4] = {};
    int config_running = 0;
    int ringer_running = 0;
    int test_running = 0;
    // The card-detection timer and the two tone-test timers, -1 when none is allocated.
    int detect_timer = -1;
    int tone_timers[2] = {-1, -1};
};
extern PhoneState phone;

// Test helper: the state as made at start-up.
void phone_reset_for_test();
