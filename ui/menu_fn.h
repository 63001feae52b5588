#pragma once
// The device menus that function codes open.

void out_menu();
void system_menus();
void review_menu();
void selection_technique_menu();
void feedback_menu();
void maintenance_menu();
void toolbox_menu();
void file_organizer();
void mp3_menu();
void phone_menu(int mode);
void phone_text_messages();
void phone_dial_menu();
