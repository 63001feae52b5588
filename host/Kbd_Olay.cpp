// Keyboard overlay services used by the device side.

#include "host/Kbd_Olay.h"

#include <cstring>

void olay_clear_key_icon_names(uint8_t (*icons)[ICON_REC_SIZE]) {
    for (int k = 0; k < N_KEYS; k++) {
        int icon = keytab[k][KEYREC_ICON];
        if (icon < N_ICONS) memset(&icons[icon][ICONREC_FILE], 0, ICON_NAME_SIZE);
    }
}

const char *olay_chosen_list_name = nullptr;
