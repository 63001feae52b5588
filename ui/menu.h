#pragma once
// The menu engine that runs every device menu, soft-key page, chooser and grid, and the
// message boxes and notice windows drawn inside the device display.

#include <cstdint>

#include "ui/display.h"

// ---- menu rows ----
// One row of a menu table. (The PC menu bar's rows are platform/window.h MenuRow.)
typedef void (*menu_handler)(int event, int position);
struct DevMenuRow {
    menu_handler handler;
    int32_t label;     // prompt id, or -1: the handler draws and speaks the row itself
    uint8_t position;  // bits 4-7 grid row, bits 0-3 column
    uint8_t key;       // 1..9: the digit on the button and typed to select it; 0 none
    uint8_t style;     // bits 0-3 cell style, then the MS_* bits
};
enum : uint8_t {
    MS_VALUE = 0x10,     // value row, drawn on the value button
    MS_PAGE_END = 0x40,  // last row of its page
    MS_ACCEL = 0x80,     // the label holds an accelerator letter after '&'
};
// Handler events.
enum { ME_DRAW = 0, ME_ACTIVATE = 2, ME_BACK = 3, ME_DEFAULT = 4, ME_SPEAK = 5, ME_PROMPT = 6 };

// Function codes the engine itself looks at.
enum {
    FN_MORE_ITEMS = 44,
    FN_UP = 51,
    FN_LEFT = 52,
    FN_RIGHT = 53,
    FN_DOWN = 54,
    FN_DELETE_CHAR = 55,
    FN_SPEAK_DISPLAY = 82,
    FN_RESET_DEFAULT = 100,
    FN_CANCEL = 112,
    FN_INSERT_TOOL = 115,
    FN_OK = 129,
    FN_CTRL = 131,
};
// Prompt ids of the labels the input path recognises.
enum { P_OK = 559, P_CANCEL = 560, P_INSERT_TOOL = 621, P_TEST = 705 };

// Button box of each cell style within its cell: dx, dy, w, h; and the cell sizes.
struct ButtonGeometry {
    int dx, dy, w, h;
};
extern ButtonGeometry button_geometry[16];
extern int cell_width_tab[16];
extern int cell_height_tab[16];

// ---- engine state ----
extern int in_menu;  // 1 while a menu runs; a handler sets 0 to end menu_run
extern const DevMenuRow *menutab;
extern int menu_rows;
extern int menu_first;  // first row of the shown page
extern char menu_title[MAX_MENU_MSG + 1];
extern int menu_alt_dir;   // DOWN given: value rows step backwards
extern int menu_alt_once;  // CTRL pending: the next value-row activation steps back
// The item a grammar menu's row handler chose (its number from 1), for its caller.
extern int menu_chosen_item;
extern int menu_last_row;  // row last chosen by an accelerator letter, -1 none
extern void (*menu_key_hook)(int letter);
extern void (*menu_fn_hook)(int code);
extern int menu_speaking;
extern const char *menu_speak_extra;
extern int menu_drawing_row;  // position of the row whose button is drawn, -1 otherwise
extern int queued_fn;         // run by menu_run_function after the menu ended
extern int menu_box_up;       // 1 while a message box or notice is open

// A saved menu, for a nested screen.
struct MenuCtx {
    int wasActive;
    const DevMenuRow *table;
    int rows;
    int first;
    char title[MAX_MENU_MSG + 1];
    int done;
};

void menu_run(const DevMenuRow *table, int rows, const char *title, int save, int clear,
              int keepHidden);
void menu_redraw(int clear);
void menu_refresh_screen();
void menu_draw_button(int row);
void menu_draw_value(int position, const char *text);
void menu_draw_label(int row, const char *text, int engraved, int accel);
void menu_draw_key_label(int row, const char *text);
void menu_draw_text_at(int position, int style, const char *text, int engraved, int accel,
                       int valueRow, int blue);
void menu_draw_text_xy(int x, int y, int style, const char *text, int engraved, int accel,
                       int valueRow, int blue);
void menu_draw_page_no(int page);
void menu_draw_title();
void menu_set_title(const char *text);
void menu_set_title_id(int prompt_id);
void menu_speak_text(const char *text);
void menu_speak_key_text(int key, const char *text);
void menu_speak_all();
// 128 + the row's index within the page, or -1; out gets the key-highlight cell.
int menu_hit_test(int x, int y, KeyHighlight *out);
void menu_accel_key(int letter);
void menu_ctx_save(MenuCtx *ctx, int save);
void menu_ctx_restore(MenuCtx *ctx);
void menu_run_function();
void menu_item_close(int event, int position);
// A row that answers no event (its key is read by the caller).
void menu_noop_item(int event, int position);
void menu_more_items(int event, int position);
int menu_page_has_rows(int row, int col);
// Rows of the page that starts at first (up to its page-end row or the table's end).
int menu_page_len(int first);

// List menus.
void review_truncate(char *text, int maxLen, int len);
const char *review_item_prev(const char *item);
void review_auto_next();

// Test hook: while set, the engine's speech goes here instead of the speech line.
void menu_set_say_hook_for_test(void (*hook)(const char *text));

// ---- message boxes and notices ----
enum { MSGBOX_OKCANCEL = 0, MSGBOX_OK = 1, MSGBOX_YESNO = 2, MSGBOX_YESNOCANCEL = 3 };
constexpr int MAX_MSGBOX_LEN = 256;
extern char msgbox_text[MAX_MSGBOX_LEN + 1];
extern int msgbox_result;
extern int notice_up;         // a notice window is open
extern int notice_cancel_up;  // ... with a Cancel button

// Answers 1 OK, 2 Cancel, 6 YES, 7 NO.
int msgbox(int type, const char *text);
int msgbox_id(int type, int prompt_id);
void msgbox_ok(int event, int position);
void msgbox_cancel(int event, int position);
void msgbox_yes(int event, int position);
void msgbox_no(int event, int position);

// A modeless notice ("Please Wait...") that the caller owns while it works.
class Notice {
  public:
    Notice() = default;
    ~Notice();
    Notice(const Notice &) = delete;
    Notice &operator=(const Notice &) = delete;
    void Open(const char *text, int withCancel);
    void SetText(const char *text);
    void Close();

    char m_text[MAX_MSGBOX_LEN + 1] = "";
    const DevMenuRow *m_table = nullptr;
    int m_rows = 0;
    int m_first = 0;
    int m_wasInMenu = 0;
    SaveUnder m_under;
    int m_bActive = 0;
    int m_entry = 0;
    int m_withCancel = 0;

  private:
    // Set by the first Open: closing a notice that never opened (a caller that shows it only
    // sometimes) is quiet, closing one twice is a failed check.
    int m_opened = 0;
    int Top() const { return m_withCancel ? 46 : 82; }
    int Height() const { return m_withCancel ? 216 : 120; }
};

int key_is_cancel(int key);
void system_locked_msg();

// Test helper: clears the engine and box state.
void menu_reset_for_test();

// Line heights that place the scan frame on list rows (style 13) and text rows (style 15).
extern int list_line_height;
extern int text_line_height;
