// The SETTINGS MENU: saving the current settings under number 1, 2 or 3 and making a saved
// copy current again.

#include "runtime/settings_menu.h"

#include <cstring>

#include "access/learnir.h"
#include "runtime/assert.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/audp.h"
#include "ui/menu.h"

namespace {

// Room for a prompt and its digit (the box texts are checked against MAX_MSGBOX_LEN).
constexpr size_t kPromptRoom = 512;

enum {
    P_USE = 216,
    P_SAVE = 217,
    P_USING = 218,
    P_SAVED = 219,
    P_TITLE = 220,
    P_ASK_USE = 221,
    P_ASK_SAVE = 222,
};

// The position byte's high nibble is the copy number minus 1; low nibble 0 is Save.
const DevMenuRow kSettingsMenu[] = {
    {settings_menu_row, -1, 0x00, 1, 7}, {settings_menu_row, -1, 0x10, 2, 7},
    {settings_menu_row, -1, 0x20, 3, 7}, {settings_menu_row, -1, 0x03, 4, 7},
    {settings_menu_row, -1, 0x13, 5, 7}, {settings_menu_row, -1, 0x23, 6, 7},
    {menu_item_close, P_OK, 0x16, 8, 0}, {menu_item_close, P_CANCEL, 0x26, 9, 0},
};
constexpr int kSettingsRows = sizeof kSettingsMenu / sizeof kSettingsMenu[0];

// Copy n's prompt into a message box buffer; false (after the report) when it is too long.
bool box_text(char *buf, int n, int id) {
    fill_digit_prompt(n, id, buf);
    bool fits = strlen(buf) <= size_t(MAX_MSGBOX_LEN);
    ASSERT_TEXT(fits, "strlen(buf) <= MAX_MSGBOX_LEN");
    return fits;
}

}  // namespace

void fill_digit_prompt(int n, int id, char *buf) {
    const char *text = prompt_text(id);
    size_t len = strlen(text);
    if (len > kPromptRoom - 1) len = kPromptRoom - 1;
    memcpy(buf, text, len);
    buf[len] = 0;
    char *q = strchr(buf, '?');
    ASSERT_TEXT(q, "strchr(buf, '?')");
    if (q) *q = char('0' + n);
}

void settings_menu() {
    menu_run(kSettingsMenu, kSettingsRows, prompt_text(P_TITLE), 1, 1, 0);
}

void settings_menu_row(int event, int position) {
    int n = (position >> 4) + 1;
    bool use = (position & 15) != 0;
    char buf[kPromptRoom];
    if (n < 1 || n > 3) return;
    if (event == ME_DRAW || event == ME_SPEAK || event == ME_PROMPT) {
        fill_digit_prompt(n, use ? P_USE : P_SAVE, buf);
        if (event == ME_DRAW)
            menu_draw_label((position & 15) + (position >> 4), buf, 0, 0);
        else if (event == ME_SPEAK)
            menu_speak_key_text(0, buf);
        else
            audp_set_item_text(buf);
        return;
    }
    if (use) {
        if (use_settings(n, 1) != 1) return;
        if (status.get(134, 4, 5) == 3) IrdaLink::Reset();
        settings_use_saved(&saved_settings[n - 1]);
        return;
    }
    if (!box_text(buf, n, P_ASK_SAVE)) return;
    if (msgbox(MSGBOX_YESNO, buf) != 6) return;
    memcpy(saved_settings[n - 1].b, status.b, SETTINGS_SIZE);
    if (box_text(buf, n, P_SAVED)) msgbox(MSGBOX_OK, buf);
}

int use_settings(int n, int apply) {
    char buf[kPromptRoom];
    if (!box_text(buf, n, P_ASK_USE)) return 0;
    if (msgbox(MSGBOX_YESNO, buf) != 6 || !apply) return 0;
    fill_digit_prompt(n, P_USING, buf);
    if (!in_menu)
        show_status_msg(buf);
    else if (box_text(buf, n, P_USING))
        msgbox(MSGBOX_OK, buf);
    return 1;
}
