#pragma once
// Program start and stop on the device side.

#include <cstdint>

// Id of the main (window) thread.
extern uint32_t s_idThreadMain;

// The version text: about box, window title, status screen.
extern const char kVersionText[];

// The per-message output flags: characters go to the text window, to speech and to the
// host output while set.
extern int msg_display, msg_speak, msg_host_output;

// 1 until the main loop's preamble clears it: failed checks use a message box, mouse
// presses on the face and keyboard-link packets are ignored.
bool main_in_startup();
void main_set_startup(bool on);
// 0 while the device runs; set by Shutdown.
bool main_quit();

int WinMain();
int InitInstance();
void DeviceMainLoop();
// One turn of the device main loop: waits for a key, turns it into a message and executes it.
void main_loop_turn();
void DeviceStartup();

// Power-off: only save and show_wait have an effect. Never returns.
[[noreturn]] void PowerOff(int a, int b, int save, int show_wait, int c);
[[noreturn]] void Shutdown();

// True after a PowerOff that was told not to save (exit handlers then write nothing).
bool main_nosave();

// Takes at most one window message and handles it; runs reports handed over by other
// threads.
void PumpMessages();

void main_set_window_title();
void AboutDlgProc();
void main_toggle_menu_bar();
// The class name: "Kelvador ZAVO", or the last part of a replaced registry base key.
const char *main_class_name();
// Removes the temporary files that interrupted saves left in the data folder, its VOC
// folders and the registry's folder. Start-up runs it once this instance holds the lock.
void main_remove_stale_temps();

// Window events, as the window procedure receives them.
void main_on_close(int session_end);
void main_on_command(int id);
void main_on_key(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch);
void main_on_button(int button, int down, int x, int y);

// The pending PC key word that ReadKey hands to the main loop (0 when none).
extern unsigned pending_pc_key;

// Test hooks: PowerOff calls this instead of ending the process (it must not return
// normally; tests throw from it). The exit hook replaces exit(0) at the end of Shutdown.
void main_set_poweroff_hook_for_test(void (*hook)(int save, int show_wait));
void main_set_exit_hook_for_test(void (*hook)());
