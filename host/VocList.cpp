// The Vocabulary Display: its state, the control that shows it, text and key pictures put
// into it, switching between it and the device face, and its share of the PC menus.

#include "host/VocList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/ImageDataObject.h"
#include "host/quorvel.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"

// Builds a report in a hidden rich-text control, then lets that control take turns with the device
// face in the same window. For a menu command, vl_display_options has vl_refresh prepare an empty
// control, runs the matching report function, and calls vl_enter to show the result, or puts the
// face back when nothing was written. Events of the control come in through the hooks and are
// sorted by vl_control_proc according to vl_shown, vl_read_only and vl_report_cmd. vl_read_only
// must be settled before the menus are switched, because vl_menu_set_display_mode reads it to
// decide on the editing items.
RichText *vl_richedit = nullptr;
int vl_shown = 0;
int vl_read_only = 0;
unsigned vl_report_cmd = 0;
double vl_icon_scale = 1.0;
int vl_key_background = 1;
long vl_body_start = 0;
SaveUnder vl_device_picture;
int vl_paint_device = 1;
long vl_overlay_pos = 0;
long vl_phrase_start = -1, vl_phrase_end = -1;
int vl_plural_pending = 0;
WavEntry vl_wav_list[WAV_LIST_SIZE];
VlActivity *vl_chosen_activity = nullptr;
int wwi_core_only = 0;

namespace {

constexpr int kMenuEdit = 1;         // main menu position of "&Edit"
constexpr int kMenuTools = 3;        // main menu position of "&Tools"
constexpr int kToolsOverlay = 5;     // "&Keyboard Overlay" within it
constexpr int kMenuVocabulary = 4;   // main menu position of "&Vocabulary"
constexpr int kUserArea = 32719;     // the user-area key; no menu row carries it
constexpr int kTransfer = 32718;     // "&Memory Transfer (QVT)"
constexpr int kBrowseIcons = 32725;  // "&Browse Icons"
constexpr int kSetupKey = 40006;     // "Setup &Key\tF12"

// Menu row 32720 carries one of these two labels, depending on which view the next switch leads
// to.
const char kReturnLabel[] = "Return to &Emulator\tF2";
const char kGoToLabel[] = "Go to &Vocabulary Display\tF2";
const char kClearing[] = "Clearing display area...";
const char kCleanUp[] = "Please wait while I clean up!";
const char kChanging[] =
    "\tVocabulary Display is changing.\n\nDo you want to save the previous Vocabulary "
    "Display\n\tas a Word Processor document?";

// The clipboard's block holds 8192 bytes with the terminating zero.
constexpr size_t kPutTextMax = 8191;

// The overlay picture: 16 x 8 key cells of 43 x 37 pixels.
constexpr int kCellW = 43, kCellH = 37;
// Slightly larger than the cells: 16 x 43 = 688 and 8 x 37 = 296, so 14 pixels at the right and 3
// at the bottom belong to no cell of their own. vl_key_at_point counts them to the last column and
// row.
constexpr int kOverlayW = 702, kOverlayH = 299;

// X keysyms of the keys the procedure handles.
constexpr unsigned XK_Escape = 0xff1b, XK_F6 = 0xffc3, XK_F7 = 0xffc4, XK_F8 = 0xffc5,
                   XK_F9 = 0xffc6, XK_F11 = 0xffc8;

unsigned keyboard_size_code() {
    return status.get(9, 0, 2);
}

// The device's icon row is 28 pixels higher with the layout bit.
int icon_row_lift() {
    return status.bit(30, 7) ? 28 : 0;
}

// The handle is cleared even when there is no dialog backend, so later tests of hFindDialog see
// the dialog as gone.
void close_find_dialog() {
    if (!hFindDialog) return;
    if (DialogBackend *d = plat_dialogs()) d->find_close();
    hFindDialog = nullptr;
}

void hide_control(RichText *c) {
    c->show(false);
    c->enable(false);
}

void show_control(RichText *c) {
    c->show(true);
    c->enable(true);
    c->focus();
}

// The control's hooks: every event goes through the procedure first.
bool hook_key(unsigned keysym, unsigned mods) {
    return vl_control_proc(WM_KEYDOWN, keysym, intptr_t(mods)) != 0;
}
// The mask turns a negative char value into its byte, for example -23 into 0xE9, before it is
// widened to wparam.
bool hook_char(int ch) {
    return vl_control_proc(WM_CHAR, uintptr_t(ch & 0xFF), 0) != 0;
}
// The table is indexed by the RT_MOUSE_* kind, so its order must follow that enumeration. Both
// coordinates are packed into 16 bits each, the form vl_control_proc unpacks again.
bool hook_mouse(int kind, int x, int y) {
    static const unsigned msgs[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
                                    WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    if (kind < 0 || kind > RT_MOUSE_RUP) return false;
    intptr_t at = intptr_t((x & 0xFFFF) | ((y & 0xFFFF) << 16));
    return vl_control_proc(msgs[kind], 0, at) != 0;
}
void hook_focus_out() {
    vl_control_proc(WM_KILLFOCUS, 0, 0);
}

// Key details of the read-only reports: 1 when the event was taken.
long key_details(unsigned msg, int x, int y) {
    if (msg == WM_LBUTTONDBLCLK) {
        if (vl_report_cmd != 32722) return 0;
        int key = vl_key_at_point(x, y);
        if (key < 0) return 0;  // outside the overlay picture: the control's own
        if (VlKeyNode *node = vl_find_key(key)) vl_icon_rationale_dialog(node);
        return 1;
    }
    // What remains here is the right button. It counts as taken even where no key is hit, so the
    // control does not see it in a read-only report.
    if (vl_report_cmd == 32722) {
        int key = vl_key_at_point(x, y);
        if (key >= 0)
            if (VlKeyNode *node = vl_find_key(key)) vl_icon_info(node, 0, nullptr);
    } else if (vl_report_cmd == 32728 && vl_richedit) {
        // The activity decides whether details are shown; the link is passed on as vl_find_link
        // returned it.
        long index = vl_richedit->char_from_pos(x, y);
        VlActivity *activity = nullptr;
        VlKeyLink *link = vl_find_link(index, &activity);
        if (activity) vl_activity_key_info(index, activity, link, 0, nullptr);
    }
    return 1;
}

// Nothing links to the activity: the last "Links" before the caret reads "NO Links".
void replace_links(RichText *c) {
    static char what[FIND_TEXT_SIZE];
    snprintf(what, sizeof what, "%s", "Links");
    static char with[32];
    snprintf(with, sizeof with, "NO %s", "Links");
    FindRecord fr{FR_FINDNEXT | FR_WHOLEWORD | FR_REPLACE, 1, what, int(sizeof what), with};
    // The replacement needs a writable control. vl_display_options makes the report read-only
    // again afterwards.
    c->set_read_only(false);
    app_find_next(&fr);
}

}  // namespace

// ---- the control

int vl_is_up() {
    return vl_shown;
}

// The report state is reset before anything can fail, so it is cleared even when null is returned.
// The caller has to store the new control in vl_richedit, which the hooks' procedure works on.
RichText *vl_create_richedit() {
    vl_report_cmd = 0;
    vl_body_start = 0;
    if (bVocabDisplayDisabled) return nullptr;
    RichText *c = plat_richtext_create();
    if (!c) {
        app_message_box("The Vocabulary Display cannot be created.", "", PMB_OK);
        return nullptr;
    }
    RichTextHooks hooks;
    hooks.on_key = hook_key;
    hooks.on_char = hook_char;
    hooks.on_mouse = hook_mouse;
    hooks.on_focus_out = hook_focus_out;
    c->set_hooks(hooks);
    return c;
}

void vl_put_text(const char *text) {
    if (bVocabDisplayDisabled || !text) return;
    std::string t(text, strnlen(text, kPutTextMax));
    // The text also replaces the clipboard's content, as every report's text always has.
    std::string error;
    // A clipboard failure is only reported; the text still goes into the display.
    if (!plat_clipboard_set(t.data(), t.size(), &error)) app_message_box(error.c_str(), "", PMB_OK);
    if (vl_richedit) vl_richedit->replace_sel(t);
}

// Gets the picture by having act_draw_key draw the key on the device face and copying those pixels
// from the screen. The source is 80 x 80 at (50, 182) with the key background and 74 x 62 at (53,
// 185) without it, moved up by 28 when the layout bit is set.
long vl_put_icon(const char *label, const char *icon) {
    RichText *c = vl_richedit;
    if (!c) return -1;
    int w = vl_key_background ? 80 : 74, h = vl_key_background ? 80 : 62;
    // in_menu is 0 only while the picture is made; the caller's value comes back before the
    // return.
    int was_in_menu = in_menu;
    in_menu = 0;
    act_draw_key(2, 0, label, icon);
    // Read before the insertion, which moves the caret, so that it tells where the picture stands.
    long result = vl_caret_pos();
    int sx = vl_key_background ? 50 : 53;
    int sy = (vl_key_background ? 182 : 185) - icon_row_lift();
    RgbImage pic;
    pic.w = int(w * vl_icon_scale);
    pic.h = int(h * vl_icon_scale);
    // The sizes are truncated, so a very small scale can give 0: 80 x 0.01 becomes 0. Nothing is
    // inserted then, but the position is still returned.
    if (pic.w > 0 && pic.h > 0) {
        pic.px.resize(size_t(pic.w) * size_t(pic.h));
        {
            // The nearest source pixel of each target pixel; at 1.0 a plain copy.
            ScreenDC dc;
            const uint32_t *face = dc.px();
            for (int y = 0; y < pic.h; y++) {
                // At scale 0.5 a 62-pixel height becomes 31 rows, and target row 10 reads source
                // row 10 * 62 / 31 = 20. Since y stays below pic.h, the result stays below h and
                // inside the key.
                int fy = sy + y * h / pic.h;
                for (int x = 0; x < pic.w; x++) {
                    int fx = sx + x * w / pic.w;
                    pic.px[size_t(y) * size_t(pic.w) + size_t(x)] =
                        face[size_t(fy) * SCREEN_W + size_t(fx)];
                }
            }
        }
        ImageDataObject::InsertBitmap(c, pic);
    }
    in_menu = was_in_menu;
    return result;
}

long vl_put_cell(const char *icon) {
    return vl_put_icon(nullptr, icon);
}

long vl_caret_pos() {
    if (!vl_richedit) return -1;
    long s, e;
    vl_richedit->get_sel(&s, &e);
    return s == e ? s : -1;
}

void vl_set_cursor(int which) {
    if (which == IDC_WAIT)
        plat_window_set_busy_cursor(true);
    else if (which == IDC_ARROW)
        plat_window_set_busy_cursor(false);
    // Paints at once, so the change can be seen before a long report keeps the program busy.
    plat_window_paint_now();
}

// Passing null creates a notice that the caller owns until vl_notice_close deletes it; passing an
// open one only changes its text. A line too long for the buffer is cut.
Notice *vl_notice_open(Notice *notice, const char *text, const char *extra) {
    char line[MAX_MSGBOX_LEN + 1];
    if (extra)
        snprintf(line, sizeof line, "%s %s", text, extra);
    else
        snprintf(line, sizeof line, "%s", text);
    if (!notice) {
        notice = new Notice;
        notice->Open(line, 0);
    } else {
        notice->SetText(line);
    }
    return notice;
}

// Leaves the busy cursor on; vl_notice_close sets the arrow again.
Notice *vl_notice_wait(const char *text) {
    Notice *n = text ? vl_notice_open(nullptr, text, kClearing)
                     : vl_notice_open(nullptr, kClearing, nullptr);
    vl_set_cursor(IDC_WAIT);
    return n;
}

// Null is accepted and still resets the cursor. While the program is quitting the window is left
// alone.
void vl_notice_close(Notice *notice) {
    if (notice) {
        notice->Close();
        delete notice;
    }
    if (!main_quit()) vl_set_cursor(IDC_ARROW);
}

// Null has two meanings: the user cancelled and vl_richedit still holds the old control, or no new
// control could be made and vl_richedit is null. vl_refresh tells them apart by testing
// vl_richedit.
RichText *vl_clear_display() {
    RichText *c = vl_richedit;
    if (!c) return nullptr;
    hide_control(c);
    if (vl_shown) vl_device_picture.Restore(0, 0);
    vl_shown = 0;
    // Saving has to come before the control is destroyed, as its text goes with it. Read-only
    // reports are dropped without a question.
    if (!vl_read_only && c->modified()) {
        int answer = app_message_box(kChanging, "Save Document", PMB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            vl_shown = 1;
            show_control(c);
            vl_set_cursor(IDC_ARROW);
            return nullptr;
        }
        if (answer == IDYES) app_save_display(0);
    }
    Notice *n = vl_notice_open(nullptr, kClearing, nullptr);
    vl_set_cursor(IDC_WAIT);
    plat_richtext_destroy(c);
    vl_richedit = vl_create_richedit();
    vl_set_cursor(IDC_ARROW);
    vl_notice_close(n);
    return vl_richedit;
}

RichText *vl_refresh() {
    vl_set_cursor(IDC_WAIT);
    if (!vl_richedit) {
        vl_richedit = vl_create_richedit();
    } else if (!vl_clear_display() && vl_richedit) {
        // The user kept the old display.
        close_find_dialog();
        vl_paint_device = 1;
        return nullptr;
    }
    RichText *c = vl_richedit;
    if (!c) {
        vl_paint_device = 1;
        return nullptr;
    }
    // Must precede vl_menu_set_display_mode, which would otherwise keep the editing items off
    // because of the previous report.
    vl_read_only = 0;
    c->set_read_only(false);
    // Drawing stays off while the report is written; vl_enter turns it on again.
    c->set_redraw(false);
    plat_menu_set_label(32720, kReturnLabel);
    vl_menu_set_display_mode(1);
    vl_shown = 0;
    return c;
}

// Sets the menus a second time because vl_read_only may have changed since vl_refresh: a read-only
// report loses the editing items here. The same flag picks the background colour.
void vl_enter(int select_top) {
    RichText *c = vl_richedit;
    if (!c) return;
    vl_menu_set_display_mode(1);
    // Drawing again shows the control, as it did the hidden one.
    c->set_redraw(true);
    c->set_background(palette_rgb(vl_read_only ? 7 : 1));
    vl_paint_device = 0;
    show_control(c);
    vl_shown = 1;
    vl_set_cursor(IDC_ARROW);
    if (select_top) c->set_sel(0, 0);
}

// Only hides or shows the control, so its text survives the switch. The face is saved before the
// control covers it, and restored after the control is hidden.
void vl_toggle() {
    RichText *c = vl_richedit;
    if (!c) return;
    if (vl_shown) {
        vl_paint_device = 1;
        hide_control(c);
        vl_shown = 0;
        plat_menu_set_label(32720, kGoToLabel);
        vl_menu_set_display_mode(0);
        vl_device_picture.Restore(0, 0);
    } else {
        vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
        plat_menu_set_label(32720, kReturnLabel);
        vl_paint_device = 0;
        // Set before vl_show_caret, which does nothing while the display counts as hidden.
        vl_shown = 1;
        vl_menu_set_display_mode(1);
        show_control(c);
        vl_show_caret();
    }
}

void vl_close(int final_close) {
    bool quitting = main_quit();
    if (!quitting) {
        vl_menu_set_display_mode(0);
        // Has to follow vl_menu_set_display_mode, which enables this row in both modes.
        plat_menu_enable(32720, false);
    }
    Notice *n = nullptr;
    if (RichText *c = vl_richedit) {
        if (!quitting) vl_set_cursor(IDC_WAIT);
        // Painting the face is allowed again before the whole window is invalidated below, so that
        // the repaint may draw it.
        vl_paint_device = 1;
        hide_control(c);
        vl_shown = 0;
        plat_window_invalidate(0, 0, SCREEN_W, SCREEN_H);
        // At exit the device screen is already gone: no notice then.
        if (!quitting) n = vl_notice_open(nullptr, kCleanUp, nullptr);
        plat_richtext_destroy(c);
        vl_richedit = nullptr;
    }
    if (final_close) {
        vl_free_keys();
        vl_free_activities();
    }
    vl_report_cmd = 0;
    // With no display open the notice is null, and the call still puts the arrow cursor back.
    if (n || !quitting) vl_notice_close(n);
}

void vl_shutdown() {
    vl_close(1);
    vl_device_picture.Clear();
}

// The first entry with count 0 ends the list. A full list has no such entry, so the index is
// checked before the entry is read.
int vl_wav_count() {
    int n = 0;
    while (n < WAV_LIST_SIZE && vl_wav_list[n].count != 0) n++;
    return n;
}

// A report that returns 0, or a command without a case, leaves the prepared control hidden and
// brings the face back.
int vl_display_options(int command) {
    RichText *c = vl_refresh();
    if (!c) {
        vl_set_cursor(IDC_ARROW);
        vl_device_picture.Restore(0, 0);
        return 0;
    }
    // Play WAV File stays off until the new report has found recordings of its own.
    plat_menu_enable(32706, false);
    int result = 0;
    bool read_only = false, recordings = false;
    switch (command) {
        case 32722:
            result = vl_report_core_keys(c);
            read_only = recordings = true;
            break;
        case 32728:
            result = vl_report_activity(vl_chosen_activity, c, 1);
            if (result && !vl_activity_links(vl_chosen_activity)) replace_links(c);
            read_only = recordings = true;
            break;
        case 32730:
        case 32731:
        case 32732:
            result = vl_report_core_sequences(command);
            recordings = true;
            break;
        case 32733:
        case 32734:
        case 32735:
            result = vl_report_dynamic_activities(command);
            break;
    }
    if (read_only) {
        // Set before vl_enter, which takes the background, the editing items and the jump to the
        // top from it. A writable report keeps its caret where the writing ended.
        vl_read_only = 1;
        c->set_read_only(true);
    }
    if (recordings && vl_wav_count() > 0) plat_menu_enable(32706, true);
    szFindWhat[0] = 0;
    // Set after vl_refresh, since creating the control resets it to 0. Clicks and typed characters
    // are later handled by this value.
    vl_report_cmd = unsigned(command);
    if (result == 0)
        vl_device_picture.Restore(0, 0);
    else
        vl_enter(vl_read_only);
    return result;
}

// ---- the overlay picture in the display

int vl_overlay_x() {
    // Asked from the control on each call, because the picture is anchored to a character and its
    // point moves as the text scrolls.
    int x = 0, y = 0;
    if (vl_richedit) vl_richedit->pos_from_char(vl_overlay_pos, &x, &y);
    return x;
}

int vl_overlay_y() {
    int x = 0, y = 0;
    if (vl_richedit) vl_richedit->pos_from_char(vl_overlay_pos, &x, &y);
    return y;
}

// Location 37 is row 2, column 5: x is 6 * 43 = 258 to the right of the picture's corner, or 7 *
// 43 = 301 with size code 2 or more, and y is 2 * 37 = 74 below it.
void vl_key_origin(int key, int *x, int *y) {
    int row = key / 16, col = key % 16;
    *x = vl_overlay_x() + (col + 1 + (keyboard_size_code() >= 2 ? 1 : 0)) * kCellW;
    *y = vl_overlay_y() + row * kCellH;
}

// A point 140 right of and 120 below the corner lies in column 3 (from 129) and row 3 (from 111),
// location 51. Size code 2 makes the column even and gives 50; code 3 makes the row even too and
// gives 34.
int vl_key_at_point(int x, int y) {
    int ox = vl_overlay_x(), oy = vl_overlay_y();
    if (x < ox || x > ox + kOverlayW || y < oy || y > oy + kOverlayH) return -1;
    int row = 7, col = 15;
    while (row > 0 && y < oy + kCellH * row) row--;
    while (col > 0 && x < ox + kCellW * col) col--;
    // Two-column keys (code 2) and 2 x 2 keys (code 3) answer with their top-left location.
    unsigned code = keyboard_size_code();
    if (code == 2 || code == 3) col &= ~1;
    if (code == 3) row &= ~1;
    return row * 16 + col;
}

void vl_show_caret() {
    RichText *c = vl_richedit;
    if (!c || !vl_shown || vl_read_only || hFindDialog || bVocabDisplayDisabled) return;
    // The end mark outranks the start mark: solid once the phrase end is set, grey while only its
    // start is, a line without marks.
    c->set_caret(vl_phrase_end >= 0     ? RT_CARET_SOLID
                 : vl_phrase_start >= 0 ? RT_CARET_GREY
                                        : RT_CARET_LINE);
}

long vl_control_proc(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    // The find message's number is a variable, so it cannot be a case label below. While it is 0
    // no message matches it.
    if (uFindMsg && msg == uFindMsg) {
        if (lparam) app_find_next(reinterpret_cast<FindRecord *>(lparam));
        return 1;
    }
    int x = int(lparam & 0xFFFF), y = int((lparam >> 16) & 0xFFFF);
    switch (msg) {
        case WM_KEYDOWN: {
            unsigned key = unsigned(wparam);
            if (key == XK_F11) {
                app_menu_command(32727);
            } else if (key == XK_F9) {
                // Goes back to the face before the key is sent. KeyPress gets the key twice, the
                // second time with bit 0x8000 set.
                if (vl_shown) vl_toggle();
                KeyPress(208);
                KeyPress(208 | 0x8000);
            } else if (vl_shown && !vl_read_only && !hFindDialog) {
                // With a selection this is its start, so F6 and F7 both mark the start of the
                // selected text.
                long caret = 0, end;
                if (vl_richedit) vl_richedit->get_sel(&caret, &end);
                if (key == XK_Escape) {
                    vl_phrase_start = vl_phrase_end = -1;
                } else if (key == XK_F6) {
                    vl_phrase_start = caret;
                    vl_phrase_end = -1;
                    vl_show_caret();
                } else if (key == XK_F7) {
                    vl_phrase_end = caret;
                    vl_show_caret();
                } else if (key == XK_F8) {
                    vl_plural_pending = 1;
                }
            }
            // Keys handled above also go on to the control, as no key press is reported as taken.
            return 0;
        }
        case WM_KILLFOCUS:
            if (vl_richedit) vl_richedit->set_caret(RT_CARET_LINE);
            return 1;
        case WM_CHAR:
            // Characters are swallowed while the display is hidden. When it is shown, only Write
            // with Icons (32727) may take them; otherwise the control types them itself.
            if (!vl_shown) return 1;
            return vl_report_cmd == 32727 && wwi_type_char(int(wparam)) ? 1 : 0;
        case WM_COMMAND:
            if (wparam == 32724 && !in_menu) app_menu_command(32724);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            // In a writable display double-clicks and right presses are swallowed; in a read-only
            // one they ask for key details.
            if (!vl_shown || !vl_read_only) return 1;
            return key_details(msg, x, y);
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // A read-only report keeps these from the control; a writable display lets it do its
            // own selecting.
            return vl_read_only ? 1 : 0;
    }
    return 0;
}

// ---- the PC menus

void vl_menu_gray_device_items() {
    plat_menu_enable_subpopup(kMenuTools, kToolsOverlay, false);
    for (int id : {kUserArea, kTransfer, kBrowseIcons}) plat_menu_enable(id, false);
    plat_menu_enable_popup(kMenuVocabulary, false);
    plat_menu_enable(kSetupKey, false);
}

void vl_menu_enable_device_items() {
    // Nested menus: only the end of the outermost one gives the items back.
    if (in_menu) return;
    // While the display is up, the overlay submenu and Setup Key stay gray, because display mode
    // has turned them off itself.
    bool shown = vl_is_up();
    if (!shown) plat_menu_enable_subpopup(kMenuTools, kToolsOverlay, true);
    for (int id : {kUserArea, kTransfer, kBrowseIcons}) plat_menu_enable(id, true);
    plat_menu_enable_popup(kMenuVocabulary, true);
    if (!shown) plat_menu_enable(kSetupKey, true);
}

// Callers settle vl_read_only first, as the Edit popup and rows 32707 to 32714 are enabled only
// for a writable display. Row 32720 is enabled in either mode, so the user can switch back.
void vl_menu_set_display_mode(int on) {
    plat_menu_enable(32720, true);
    for (int id : {32702, 32703}) plat_menu_enable(id, on);
    for (int id : {32715, 40005, 40004, 40006}) {
        if (on)
            plat_menu_enable(id, false);
        else
            plat_menu_enable(id, true);
    }
    plat_menu_enable_subpopup(kMenuTools, kToolsOverlay, !on);
    plat_accel_set(app_accel_table(on ? 115 : 114));
    // Editing belongs to a writable display.
    bool edit = on && !vl_read_only;
    plat_menu_enable_popup(kMenuEdit, edit);
    for (int id = 32707; id <= 32714; id++) plat_menu_enable(id, edit);
}
