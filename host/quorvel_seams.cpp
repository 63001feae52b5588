// Seams until the find dialog and the mail hand-off are built.

#include "host/quorvel.h"

// No find dialog exists yet, so there is no message of its own to register or answer.
void app_register_find_msg() {}
int app_on_find_message(unsigned msg, unsigned long wparam, long lparam) {
    (void)msg, (void)wparam, (void)lparam;
    return 0;
}

// No mail program is kept loaded, so there is nothing to free.
void app_unload_mapi() {}
