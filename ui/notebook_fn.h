#pragma once
// Notebooks: what the function codes, the tools list and the token parser use.

#include <cstdint>

void nb_menu();
void nb_toggle_view();
void nb_close_current();
void nb_speak(int id);
// Saves the open notebook for power-off (ask 1: as the power-off path does).
void nb_close_for_power_off(int ask);
// A notebook id to and from its 2-byte database key (6 bits per byte, each OR 0x40).
int nb_key_to_id(int k1, int k2);
void nb_id_to_key(int id, uint8_t *key);
// The notebook whose name equals name, -1 when none.
int nb_find_by_name(const char *name);
// Copies notebook id's name into out (max bytes): its length, 0 when it has none.
int nb_get_name(int id, char *out, int max);
// The notebook chooser with a title prompt: the chosen id, -1 on Cancel.
int nb_select(int prompt_id);
