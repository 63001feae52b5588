// Message boxes and notice windows: drawn over the device display with the screen under
// them saved, the text window hidden meanwhile, and the running menu put back after.

#include <cstring>

#include "access/scan.h"
#include "access/scan_menu.h"
#include "platform/msgbox.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/process_input.h"
#include "runtime/prompts.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/store.h"

// Draws boxes and notices on the device display, saving the pixels under them and hiding the text
// window unless they open over a running menu; closing undoes both. msgbox waits for an answer: it
// runs a button table through menu_run, and the button handlers leave the answer in msgbox_result
// and clear in_menu. A Notice has no loop of its own: Open puts its table into menutab, menu_rows
// and menu_first and returns, and Close puts the former values back.
char msgbox_text[MAX_MSGBOX_LEN + 1] = "";
int msgbox_result = 0;
int notice_up = 0;
int notice_cancel_up = 0;

namespace {

enum { P_YES = 606, P_NO = 496, P_SYSTEM_LOCKED = 165 };

// Button rows of the four box types, on grid row 2.
const DevMenuRow kOkCancel[] = {
    {msgbox_ok, P_OK, 0x22, 8, 0},
    {msgbox_cancel, P_CANCEL, 0x24, 9, MS_PAGE_END},
};
const DevMenuRow kOk[] = {
    {msgbox_ok, P_OK, 0x23, 8, MS_PAGE_END},
};
const DevMenuRow kYesNo[] = {
    {msgbox_yes, P_YES, 0x22, 8, 0},
    {msgbox_no, P_NO, 0x24, 9, MS_PAGE_END},
};
const DevMenuRow kYesNoCancel[] = {
    {msgbox_yes, P_YES, 0x22, 7, 0},
    {msgbox_no, P_NO, 0x23, 8, 0},
    {msgbox_cancel, P_CANCEL, 0x24, 9, MS_PAGE_END},
};
struct BoxButtons {
    const DevMenuRow *rows;
    int n;
};
// Indexed by box type: 0 is OK and Cancel, 1 OK, 2 Yes and No, 3 all but OK. n must match the
// table's row count, as msgbox hands both to menu_run.
const BoxButtons kBoxes[4] = {{kOkCancel, 2}, {kOk, 1}, {kYesNo, 2}, {kYesNoCancel, 3}};

// The Cancel button of a notice.
const DevMenuRow kNoticeCancel[] = {
    {msgbox_cancel, P_CANCEL, 0x23, 9, MS_PAGE_END},
};

// Null when neither editor is set: msgbox then falls back to the host's box, and Notice skips
// hiding and showing.
Editor *box_editor() {
    return edit_target ? edit_target : crntedit;
}

// Only activation answers the box; other events leave it up. The results passed in match the
// Windows ids: 1 OK, 2 Cancel, 6 Yes, 7 No.
void answer(int event, int result) {
    if (event != ME_ACTIVATE) return;
    msgbox_result = result;
    in_menu = 0;
}

}  // namespace

void msgbox_ok(int event, int) {
    answer(event, 1);
}
void msgbox_cancel(int event, int) {
    answer(event, 2);
}
void msgbox_yes(int event, int) {
    answer(event, 6);
}
void msgbox_no(int event, int) {
    answer(event, 7);
}

int msgbox(int type, const char *text) {
    if (!text) text = "";
    int wasInMenu = in_menu;
    Editor *ed = box_editor();
    if (!ed) {
        // No text window yet: the host's box, which has only OK.
        return plat_message_box(text, "Kelvador Notice", PMB_OK | PMB_ICONWARNING);
    }
    size_t n = strlen(text);
    ASSERT_TEXT(n <= MAX_MSGBOX_LEN, "strlen(str) <= MAX_MSGBOX_LEN");
    if (n > MAX_MSGBOX_LEN) n = MAX_MSGBOX_LEN;

    int entry = store_menu_active();
    bool hl = key_hl.on != 0;
    menu_box_up = 1;
    io_key_highlight_off();
    if (hl) key_highlight_off();

    led_state_save();
    SaveUnder under;
    under.Save(190, 82, 360, 180);
    // True when a menu was running and store_menu_active gave 0. The text window is then left
    // alone and the menu's table is put back at the end.
    bool inner = wasInMenu && !entry;
    const DevMenuRow *table = menutab;
    int rows = menu_rows, first = menu_first;
    if (!inner) ed->Hide();

    int bg = colour_pair_back(CP_MSGBOX), fg = colour_pair_text(CP_MSGBOX);
    // The corners are inclusive: 190 + 360 - 1 = 549 and 82 + 180 - 1 = 261, exactly the area
    // saved in under.
    disp_fill_rect(190, 82, 549, 261, bg);
    draw_bevel_box(190, 82, 360, 180);
    // memmove allows for a caller that passes msgbox_text itself as the text.
    memmove(msgbox_text, text, n);
    msgbox_text[n] = 0;
    disp_text(bg, fg, 4, msgbox_text, Rect{195, 87, 545, 87 + 4 * font_height(4)},
              DT_WORDBREAK | DT_VCENTER | DT_CENTER, 0);
    led_state_restore();

    if (type >= 0 && type <= 3) {
        menu_run(kBoxes[type].rows, kBoxes[type].n, nullptr, entry, 0, 0);
    } else {
        ASSERT_TEXT(false, "0");
        // An unknown type counts as cancelled, so the answer of an earlier box is not returned.
        msgbox_result = IDCANCEL;
    }

    io_key_highlight_off();
    led_state_save();
    menu_box_up = 0;
    under.Restore(190, 82);
    if (inner) {
        // The box ran with its own table and its answer cleared in_menu, so all four values of the
        // outer menu must be set again.
        menutab = table;
        menu_rows = rows;
        menu_first = first;
        in_menu = 1;
    } else {
        if (entry) menu_draw_title();
        ed->Show();
    }
    scan_menu_changed();
    led_state_restore();
    under.Clear();
    return msgbox_result;
}

int msgbox_id(int type, int prompt_id) {
    return msgbox(type, prompt_text(prompt_id));
}

Notice::~Notice() {
    // A notice left open would keep the box flags and the borrowed menu state set.
    if (m_bActive) Close();
    m_under.Clear();
}

void Notice::Open(const char *text, int withCancel) {
    m_wasInMenu = in_menu;
    m_withCancel = withCancel ? 1 : 0;
    m_entry = store_menu_active();
    Editor *ed = box_editor();
    bool hl = key_hl.on != 0;
    menu_box_up = 1;
    notice_up = 1;
    notice_cancel_up = m_withCancel;
    io_key_highlight_off();
    scan_end_special_mode(1);
    if (hl) key_highlight_off();

    led_state_save();
    m_under.Save(190, Top(), 360, Height());
    m_table = menutab;
    m_rows = menu_rows;
    m_first = menu_first;
    if ((!m_wasInMenu || m_entry) && ed) ed->Hide();

    draw_bevel_box(190, Top(), 360, Height());
    disp_fill_rect(194, Top() + 4, 545, Top() + Height() - 5, colour_pair_back(CP_MSGBOX));
    menutab = kNoticeCancel;
    menu_first = 0;
    // Without Cancel the notice offers no rows, though in_menu is still set.
    menu_rows = m_withCancel ? 1 : 0;
    in_menu = 1;
    // Emptying m_text makes SetText draw even when a reused Notice gets the same text as before.
    m_text[0] = 0;
    SetText(text ? text : "");
    led_state_restore();
    m_bActive = 1;
    m_opened = 1;
    if (m_withCancel) scan_menu_changed();
}

// Redraws only when the text differs from the one shown. A text over MAX_MSGBOX_LEN leaves the old
// one up, where msgbox would cut it.
void Notice::SetText(const char *text) {
    if (!text) text = "";
    size_t n = strlen(text);
    ASSERT_TEXT(n <= MAX_MSGBOX_LEN, "iLen <= MAX_MSGBOX_LEN");
    if (n > MAX_MSGBOX_LEN) return;
    if (strcmp(text, m_text) == 0) return;
    memcpy(m_text, text, n + 1);
    int top = Top();
    int bg = colour_pair_back(CP_MSGBOX), fg = colour_pair_text(CP_MSGBOX);
    disp_fill_rect(194, top + 4, 545, top + 115, bg);
    // With a Cancel button the text area ends ten pixels higher.
    int bottom = m_withCancel ? top + 102 : top + 112;
    disp_text(bg, fg, 4, m_text, Rect{198, top + 8, 542, bottom},
              DT_WORDBREAK | DT_VCENTER | DT_CENTER, 0);
    if (m_withCancel) menu_draw_button(0);
    disp_update_window();
}

// Does nothing before the first Open, but a second Close asserts, because m_opened stays set.
// Callers that are unsure test m_bActive first.
void Notice::Close() {
    if (!m_opened) return;
    ASSERT(m_bActive);
    if (!m_bActive) return;
    io_key_highlight_off();
    led_state_save();
    menu_box_up = 0;
    notice_up = 0;
    notice_cancel_up = 0;
    m_under.Restore(190, Top());
    menutab = m_table;
    menu_rows = m_rows;
    menu_first = m_first;
    // The same condition as in Open, taken from the saved values, so the window is shown again
    // just when Open meant to hide it.
    if (!m_wasInMenu || m_entry) {
        if (m_entry) menu_draw_title();
        Editor *ed = box_editor();
        if (ed) ed->Show();
    }
    in_menu = m_wasInMenu;
    scan_menu_changed();
    FlushKeys();
    led_state_restore();
    m_bActive = 0;
}

// Tells whether a key cancels. 0 and 128 to 159 do so directly; other non-negative keys go through
// ProcessInput and cancel as '9', the number on the Cancel rows, or as FN_CANCEL after 0xA4. The
// returned buffer is freed here.
int key_is_cancel(int key) {
    if (key < 0) return 0;
    if (key == 0) return 1;
    if (key >= 128 && key <= 159) return 1;
    uint8_t *msg = ProcessInput(key);
    if (!msg) return 0;
    int cancel = msg[0] == '9' || (msg[0] == 0xA4 && msg[1] == FN_CANCEL);
    buf_free(&msg);
    return cancel;
}

void system_locked_msg() {
    Notice notice;
    notice.Open(prompt_text(P_SYSTEM_LOCKED), 0);
    io_beep();
    timer_delay_ms(5000);
    if (notice.m_bActive) notice.Close();
    notice.m_under.Clear();
}
