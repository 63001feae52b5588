#pragma once
// The STORE menu and erasing messages.

#include <cstdint>

// Stores a new message (exists 0) or changes an existing one (1), for the sequence seq of
// len codes (null and -1: asks for it).
void store_menu(int exists, const uint8_t *seq, int len);
void store_erase(int flag);
// The device text entry on buf (len bytes of max): 1 when it ended with OK, 0 on Cancel.
int store_enter_text(int max, char *buf, int len, int end_code, int prompt_id, int a,
                     int tools, int multi, int b);
