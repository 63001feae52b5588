#pragma once
// Infrared learning: the menus and the name links.

void learnir_setup_menu();
void learnir_send_command(int show_notice);
// Picks a function of device (255: a device): the index, -1 on Cancel.
int learnir_pick_function(int device);
// Copies the name of the device, or of the device's function, into name (16 bytes): 1
// found, 0 none.
int learnir_find_device_link(int device, char *name);
int learnir_find_function_link(int device, int function, char *name);
