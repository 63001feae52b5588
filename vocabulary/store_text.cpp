// The device text entry: an entry editor under an OK/Cancel menu, modal on get_next. Entries
// nest (a phone number asked for while a message is being typed); each one puts back the
// editor, the menu, the input mode and the entry flag it found.

#include "vocabulary/store_text.h"

#include <cstring>

#include "access/scan_menu.h"
#include "language/wordpred.h"
#include "runtime/assert.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "ui/tokens.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"

int in_get_entry = 0;

namespace {

// Text entries running, the outer ones included.
int g_nesting = 0;

// The rows carry no key numbers: a touched row reaches the entry through its label as OK,
// Cancel or INSERT TOOL, and typed digits stay text.
void entry_row(int, int) {}

const DevMenuRow kEntryRows[] = {
    {entry_row, P_OK, 22, 0, 0},
    {entry_row, P_CANCEL, 38, 0, MS_PAGE_END},
};
const DevMenuRow kEntryToolRows[] = {
    {entry_row, P_INSERT_TOOL, 6, 0, 0},
    {entry_row, P_OK, 22, 0, 0},
    {entry_row, P_CANCEL, 38, 0, MS_PAGE_END},
};

constexpr int FN_WAIT_ANY_KEY = 28;
constexpr int FN_SING = 29;
constexpr int FN_IR_COMMAND = 65;
constexpr int FN_TEXT_MARKER = 116;
constexpr int FN_SPEECH_MARKER = 117;
constexpr int FN_TEXT_SPEECH_MARKER = 118;
constexpr int FN_SERIAL_MARKER = 120;

// Functions an entry with tools types as items instead of running them.
bool inserted_not_run(int code) {
    switch (code) {
        case FN_WAIT_ANY_KEY:
        case FN_SING:
        case FN_IR_COMMAND:
        case FN_TEXT_MARKER:
        case FN_SPEECH_MARKER:
        case FN_TEXT_SPEECH_MARKER:
            return true;
        case FN_SERIAL_MARKER:
            // From a key's long assignment it is meant to run.
            return !key_msg_sourced;
        default:
            return false;
    }
}

// Builds the item of fn_code (asking for its argument) and types it into the entry. The
// pickers draw over the entry, so the editor stays hidden meanwhile and the menu comes back.
// code 0 asks the TOOLS MENU for the function first.
void insert_item(Editor *ed, int from_tools) {
    ed->Hide();
    InputModeRec saved;
    input_mode_save(&saved);
    int code = fn_code;
    if (from_tools) {
        code = tools_menu();
        fn_code = code;
        fn_p1 = fn_p2 = 0;  // a chosen tool has no parameters yet
    }
    if (code) {
        uint8_t item[64];
        store_insert_tool(item, int(sizeof item));
    }
    input_mode_restore(&saved);
    menu_redraw(1);
    ed->Show();
}

}  // namespace

bool store_menu_active() {
    return in_get_entry && (menutab == kEntryRows || menutab == kEntryToolRows);
}

int store_enter_text(int maxlen, char *buf, int *len, int end_code, const char *prompt, int,
                     int tools, int kind, int keep_tokens) {
    if (!buf) return 0;
    if (maxlen < 0) maxlen = 0;
    // A text the entry cannot hold whole (function items take more room as tokens) is not
    // opened: accepting a cut copy would lose the rest of it.
    if (expanded_text_length(buf) > maxlen) {
        edit_max_length_notice(maxlen);
        return 0;
    }
    MenuCtx ctx;
    menu_ctx_save(&ctx, 1);
    InputModeRec saved_mode;
    input_mode_save(&saved_mode);
    smblx_mode_spell(1);
    scan_end_special_mode(1);
    wp_set_active(0);
    // Cancel leaves buf alone, so the initial text comes back whatever its length.
    ASSERT_TEXT(strlen(buf) <= size_t(maxlen), "x <= maxlen");

    Editor *prev = crntedit;
    if (prev) prev->Hide();
    if (!prompt) prompt = "";
    ASSERT_TEXT(strlen(prompt) <= MAX_MENU_MSG, "strlen(msg) <= MAX_MENU_MSG");
    menutab = tools ? kEntryToolRows : kEntryRows;
    menu_rows = tools ? 3 : 2;
    menu_first = 0;
    in_menu = 1;
    menu_set_title(prompt);
    menu_redraw(1);

    Editor *ed = new Editor(kind == 1 ? EDIT_ENTRY_LINE : EDIT_ENTRY_BOX, maxlen, buf);
    crntedit = ed;
    int was_entry = in_get_entry;
    in_get_entry = 1;
    g_nesting++;

    int accepted = 0;
    for (;;) {
        get_next(GN_ENTRY);
        if (cur_char) {
            if (cur_char == '\r') {
                if (kind == 1) {
                    accepted = 1;
                    break;
                }
                ed->TypeText("\r\n");
            } else {
                char typed[2] = {char(cur_char), 0};
                ed->TypeText(typed);
            }
            continue;
        }
        if (!fn_code) break;  // no more input (a test script ran out): cancelled
        if (fn_code == end_code) {
            accepted = 1;
            break;
        }
        if (fn_code == FN_CANCEL) break;
        if (fn_code == FN_INSERT_TOOL) {
            if (tools)
                insert_item(ed, 1);
            else
                io_beep();
        } else if (tools && inserted_not_run(fn_code)) {
            insert_item(ed, 0);
        } else {
            if (fn_code == FN_SPEAK_DISPLAY && !speak_display_only) menu_speak_all();
            do_function(0);
        }
    }

    int retval = ed->m_iTextLen;
    ASSERT_TEXT(retval <= maxlen, "retval <= maxlen");
    if (accepted) {
        int n = retval < maxlen ? retval : maxlen;
        memcpy(buf, ed->m_pText, size_t(n));
        buf[n] = 0;
        if (tools && !keep_tokens) parse_function_tokens(buf);
        ASSERT_TEXT(strlen(buf) <= size_t(maxlen), "strlen((char *)buf) <= (unsigned)maxlen");
    }
    if (edit_target == ed) edit_target = prev;
    delete ed;
    in_menu = 0;
    crntedit = prev;
    if (prev) prev->Show();
    // An outer entry is still running after a nested one.
    in_get_entry = was_entry;
    input_mode_restore(&saved_mode);

    if (accepted && len) *len = int(strlen(buf));
    if (--g_nesting == 0) {
        redraw_crntedit();
        // Word prediction was off for the entry; an editor shown again outside an entry
        // turns it back on by itself, a text window left visible needs it here.
        if (prev && prev->iHideCount() == 0) wp_set_active(status.bit(137, 0));
    }
    menu_ctx_restore(&ctx);
    return accepted;
}
