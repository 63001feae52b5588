#pragma once
// The Vocabulary Display: a rich-text view over the device face that shows the reports.

// Null while no display exists.
extern void *vl_richedit;
// 1 while the display is visible in place of the device face.
extern int vl_shown;

// 1 while the display is shown in place of the face.
int vl_is_up();
// Switches between the device face and the display.
void vl_toggle();
// Closes the display when it is open and gives the window back its device menus;
// final_close 1 also resets its search state.
void vl_close(int final_close);
// Frees the display at exit.
void vl_shutdown();
// Re-enables the menu items that a running device menu grays.
void vl_menu_enable_device_items();
// Grays the menu items that drive the device while a device menu runs.
void vl_menu_gray_device_items();
// Sets the menu items and the accelerator table for display mode (1) or device mode (0).
void vl_menu_set_display_mode(int on);
