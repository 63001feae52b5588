#pragma once
// Program start and stop on the device side.

#include <cstdint>

// Id of the main (window) thread.
extern uint32_t s_idThreadMain;

// 1 until the main loop's preamble clears it: failed checks use a message box, mouse
// presses on the face and keyboard-link packets are ignored.
bool main_in_startup();
void main_set_startup(bool on);

// Power-off: only save and show_wait have an effect. Never returns.
[[noreturn]] void PowerOff(int a, int b, int save, int show_wait, int c);

// True after a PowerOff that was told not to save (exit handlers then write nothing).
bool main_nosave();

// Takes at most one window message and handles it; runs reports handed over by other
// threads.
void PumpMessages();

// Test hook: makes PowerOff call this instead of ending the process (it must not return
// normally; tests throw from it).
void main_set_poweroff_hook_for_test(void (*hook)(int save, int show_wait));
