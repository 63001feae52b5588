// The hidden DEBUGGING MENU (F6, or MAINTENANCE-MENU with SHIFT and CTRL): the random-keys
// test switch, its seed and limit, and a password-protected power-off.

#include "ui/debug.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/msgbox.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/debug_menu.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

int RandomKeysMarker = 0;

namespace {

// The escape password. Its only effect is a power-off with saving, which closing the window
// does as well, so it guards nothing.
const char kEscapePassword[] = "quom";
constexpr int FN_OK_CODE = 129;

const DevMenuRow kDebugMenu[6] = {
    {dbg_random_keys_test, 158, 0x00, 1, 0x17},  {dbg_random_keys_seed, 160, 0x10, 2, 0x17},
    {dbg_random_keys_limit, 162, 0x20, 3, 0x17}, {dbg_computer_escape, 12, 0x03, 4, 0x07},
    {menu_item_close, 559, 0x16, 8, 0x00},       {menu_item_close, 560, 0x26, 9, 0x00},
};

void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW)
        menu_draw_value(position, text);
}

// The seed and limit rows: a number entered with the device's text entry.
bool enter_number(int prompt_id, uint32_t max, uint32_t *out) {
    char buf[11] = "";
    if (!store_enter_text(10, buf, nullptr, FN_OK_CODE, prompt_text(prompt_id), 0, 0, 1, 1))
        return false;
    *out = dbg_read_number(buf, max);
    return true;
}

}  // namespace

void rk_set_marker(int on) {
    RandomKeysMarker = on ? int(RANDOM_KEYS_ON) : 0;
    plat_dialogs_answer_at_once(on != 0);
}

uint32_t dbg_read_number(const char *text, uint32_t max) {
    uint64_t v = 0;
    for (const char *p = text; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + uint64_t(*p - '0');
        if (v > max) return max;
    }
    return uint32_t(v);
}

void debug_menu() {
    menu_run(kDebugMenu, 6, prompt_text(163), 1, 1, 0);
}

void dbg_random_keys_test(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        if (!RandomKeysMarker) {
            // Key input seeds its generator with rk_seed at the first key of the test.
            rk_set_marker(1);
            if (io_error_reporting_off()) io_toggle_error_reporting();
            in_menu = 0;
            return;
        }
        rk_set_marker(0);
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        rk_set_marker(0);
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(RandomKeysMarker ? 498 : 497));
}

void dbg_random_keys_seed(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        uint32_t v;
        if (enter_number(159, UINT32_MAX, &v)) rk_seed = v;
        menu_refresh_screen();
        return;
    }
    char text[16];
    snprintf(text, sizeof text, "%u", unsigned(rk_seed));
    value_event(event, position, text);
}

void dbg_random_keys_limit(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        uint32_t v;
        if (enter_number(161, UINT32_MAX, &v)) rk_limit = v > INT_MAX ? INT_MAX : int(v);
        menu_refresh_screen();
        return;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", rk_limit);
    value_event(event, position, text);
}

void dbg_computer_escape(int event, int) {
    if (event != ME_ACTIVATE) return;
    char buf[20] = "";
    if (!store_enter_text(19, buf, nullptr, FN_OK_CODE, "Password?", 0, 0, 1, 1)) return;
    if (strcmp(buf, kEscapePassword) == 0) {
        in_menu = 0;
        PowerOff(1, 0, 1, 1, 0);
    }
}
