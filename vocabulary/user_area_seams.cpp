// User areas until they are built: every area has no name of its own, so each reads as
// "Area %d"; the area list offers only the current area, and no switch happens.

#include <cstdio>

#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "vocabulary/user_area.h"

void area_get_name(int area, char *out) {
    ASSERT(area > 0 && area <= NUM_USER_AREAS);
    snprintf(out, AREA_NAME_LEN + 1, prompt_text(410), area);
}

int area_select(int) {
    return globals.Area.value;
}

int area_switch(int, int, int) {
    return 0;
}
