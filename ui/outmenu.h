#pragma once
// The OUTPUT MENU and the Hardware Handshake menu that a hidden letter sequence opens.

// 1 while the main serial port ignores its CTS line; not saved.
extern int hs_ignore;
// Letters of the hidden sequence typed so far (0..2).
extern int outmenu_seq_stage;

// The OUTPUT MENU's letter hook.
void out_menu_keyhook(int letter);
// Row handlers.
void out_keyboard_layout(int event, int position);
void out_hw_handshake(int event, int position);

// The marker file that exists while hs_ignore is 1.
constexpr const char *HS_MARKER_FILE = "\\Storage Card\\hs.flg";
