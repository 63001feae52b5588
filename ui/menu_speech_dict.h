#pragma once
// The SPEECH DICTIONARY MENU.

void speech_dict_menu();
