// Seams until these menus are built: none of them opens.

#include "ui/menu_fn.h"

void file_organizer() {}
void mp3_menu() {}
void phone_menu(int) {}
void phone_text_messages() {}
void phone_dial_menu() {}
