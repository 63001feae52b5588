// Text entry seams until storing is built: no text entry ever runs.

#include "vocabulary/store.h"

int in_get_entry = 0;

bool store_menu_active() {
    return false;
}
