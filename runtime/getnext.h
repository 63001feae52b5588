#pragma once
// Next input for modal loops: menus, the text entry and the calculator take one input item
// at a time from here, never from the key ring themselves.

#include <cstdint>

// The current input item: a character (0 none) or a function code (0 none) with its
// parameter bytes, and the function code of the item before.
extern int cur_char;
extern int fn_code;
extern uint8_t fn_p1, fn_p2;
extern int fn_prev;

// Keeps the current input item and puts it back when it goes: for walking the items of a
// message (which sets the current item) while another item is being handled.
struct InputItemKeeper {
    int ch = cur_char, fn = fn_code;
    uint8_t p1 = fn_p1, p2 = fn_p2;
    InputItemKeeper() = default;
    InputItemKeeper(const InputItemKeeper &) = delete;
    InputItemKeeper &operator=(const InputItemKeeper &) = delete;
    ~InputItemKeeper() { cur_char = ch, fn_code = fn, fn_p1 = p1, fn_p2 = p2; }
};

enum { GN_MENU = 1, GN_ENTRY = 2, GN_CALC = 4 };

// Set when the fed message is a key's long assignment (layer byte LONG_FUNC); cleared at
// the start of every key wait.
extern int key_msg_sourced;
// 1: the text entry speaks only its display on SPEAK DISPLAY, 0: its prompt first.
extern int speak_display_only;

// Delivers exactly one input item for the loop of that mode: the rest of the fed message
// (msg_current) first, then fresh key presses.
void get_next(int mode);
// One translated key press into the current input item or the fed message; returns at
// once when either is already set.
void wait_key_input(int first);

// Test hook: input items that take the place of key waits. An item with key >= 0 is a key
// code (pc_word is the PC key word of key 0) translated as a real key press; otherwise ch
// or fn is delivered as it stands. When the script runs dry, the running menu is ended
// and no item is delivered.
struct InputItem {
    int key;
    unsigned pc_word;
    int ch;
    int fn;
};
void getnext_script_for_test(const InputItem *items, int n);
int getnext_script_left_for_test();
void getnext_reset_for_test();
