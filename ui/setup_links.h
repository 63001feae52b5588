#pragma once
// What the setup pages call in scanning, the device links and the hardware. The pages call
// through this table so that tests can record the calls and script the answers; it holds
// the real functions otherwise.

struct SetupLinks {
    bool (*scan_in_menu_row)();
    void (*scan_request_menu_scan)();
    void (*scan_reconfigure)(int flush);
    bool (*scan_in_block_method)();
    void (*scan_first_block)(int from_origin);
    void (*irda_reset)();
    int (*irda_disconnect)();
    int (*irda_connect_with_notice)();
    int (*irda_is_connected)();
    void (*serial_set_baud_idx)(int index, int flag);
    void (*ir_set_baud_from_setting)();
    void (*hid_set_layout)(int layout);
    void (*refresh_levels)();
    void (*apply_speaker)();
    void (*apply_earphone)();
    void (*apply_contrast)();
    void (*apply_brightness)();
    int (*predict_icons)(int no_extras);
};

// The table in use; tests change its entries and put it back with setup_links_reset.
SetupLinks &setup_links();
void setup_links_reset();
