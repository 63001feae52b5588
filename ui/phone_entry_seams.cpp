// Phone text-entry seam until the phone menus are built: no phone card, no entry.

#include "ui/phone_entry.h"

int phone_text_entry_on() {
    return 0;
}
