// Seam until the speech dictionary menu exists: it opens nothing.

#include "ui/menu_speech_dict.h"

void speech_dict_menu() {}
