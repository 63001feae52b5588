// The Vocabulary Display: putting text and key pictures, switching with the face, the
// questions before a new report, the control's procedure and the menu states.

#include "host/VocList.h"

#include <cstring>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "host/quorvel.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/menu.h"

namespace {

// Keeps replaced controls at their addresses, so a test can tell the old control from the new one
// by pointer.
std::deque<FakeRichText> *g_made = nullptr;
RichText *make_fake() {
    g_made->emplace_back();
    return &g_made->back();
}
// Counts the module's calls to destroy a control. The fake itself stays in the deque, so nothing
// is freed twice.
int g_destroyed = 0;

// The X11 key symbols of the keys, which the control's procedure gets as the first argument of
// WM_KEYDOWN.
constexpr unsigned XK_Escape = 0xff1b, XK_F6 = 0xffc3, XK_F7 = 0xffc4, XK_F8 = 0xffc5,
                   XK_F9 = 0xffc6;

// Packs a point as the mouse messages carry it, x in the low 16 bits and y in the high ones. Meant
// for small values that are not negative.
intptr_t at(int x, int y) {
    return intptr_t(x | (y << 16));
}

// Drives the display module directly, with fakes for the window, the messages, the clipboard, the
// dialogs and the control, and with no report data of its own.
class VocDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        // The fakes go in before app_early_init, so start-up already finds them, and the window is
        // created after it with the application's menu. The reset comes last and overrides what
        // start-up left in the globals.
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_clipboard(&clip);
        plat_set_dialogs(&dialogs);
        g_made = &made;
        g_destroyed = 0;
        plat_set_richtext_maker({make_fake, [](RichText *) { g_destroyed++; }});
        app_early_init();
        win.create("t", 0, 0, false, app_main_menu(), {});
        reset();
    }
    void TearDown() override {
        reset();
        plat_set_richtext_maker({});
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_clipboard(nullptr);
        plat_set_dialogs(nullptr);
        registry().clear();
        FlushKeys();
    }
    // Puts the module's globals back to a display that does not exist. It drops the control
    // without destroying it, so g_destroyed counts just what the module does. A test may call it
    // between cases too.
    void reset() {
        vl_richedit = nullptr;
        vl_shown = vl_read_only = 0;
        vl_report_cmd = 0;
        vl_body_start = vl_overlay_pos = 0;
        // -1 means that no mark is set; 0 would be a real position at the start of the text.
        vl_phrase_start = vl_phrase_end = -1;
        vl_plural_pending = 0;
        vl_icon_scale = 1.0;
        vl_key_background = 1;
        vl_paint_device = 1;
        vl_device_picture.Clear();
        bVocabDisplayDisabled = 0;
        in_menu = 0;
        hFindDialog = nullptr;
        memset(vl_wav_list, 0, sizeof vl_wav_list);
        status.set(9, 0, 2, 0);
        status.set_bit(30, 7, false);
    }
    FakeRichText &control() { return *static_cast<FakeRichText *>(vl_richedit); }
    // A writable display with text, shown as a report leaves it.
    void show_report(const char *text) {
        ASSERT_NE(vl_refresh(), nullptr);
        vl_put_text(text);
        vl_enter(0);
    }

    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeClipboard clip;
    FakeDialogs dialogs;
    std::deque<FakeRichText> made;
};

TEST_F(VocDisplay, PutTextCutsTo8191AndLeavesItOnTheClipboard) {
    ASSERT_NE(vl_refresh(), nullptr);
    // One character more than fits: the last one is dropped, both on the clipboard and in the
    // display.
    vl_put_text(std::string(8192, 'a').c_str());
    EXPECT_EQ(control().text.size(), 8191u);
    EXPECT_EQ(clip.text, std::string(8191, 'a'));
    // A clipboard that fails is reported; the text still reaches the display.
    clip.fail_set = "Clipboard busy.";
    vl_put_text("b\r\nc");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Clipboard busy.");
    // The line end CR LF arrives as a single LF, so the display grows by three characters, from
    // 8191 to 8194.
    EXPECT_EQ(control().text.substr(8191), "b\nc");
    // With the display disabled the text is dropped, and the length below stays at 8194.
    bVocabDisplayDisabled = 1;
    vl_put_text("x");
    EXPECT_EQ(control().length(), 8194);
}

TEST_F(VocDisplay, KeyPictureSizesAndWhereTheyAreTaken) {
    // Without the background the key is 74 x 62, with it 80 x 80 from a point 3 pixels further up
    // and left. Sizes are cut and not rounded: 0.4 gives 29 for 29.6 and 24 for 24.8. The status
    // bit set by lifted moves the source up by 28 lines, 185 to 157.
    struct Case {
        double scale;
        int background, lifted;
        int w, h, sx, sy;
    } cases[] = {
        {1.0, 0, 0, 74, 62, 53, 185}, {0.4, 0, 0, 29, 24, 53, 185}, {1.0, 1, 0, 80, 80, 50, 182},
        {1.0, 1, 1, 80, 80, 50, 154}, {0.5, 0, 1, 37, 31, 53, 157},
    };
    ASSERT_NE(vl_refresh(), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " bg " + std::to_string(c.background) + " up " +
                     std::to_string(c.lifted));
        vl_icon_scale = c.scale;
        vl_key_background = c.background;
        status.set_bit(30, 7, c.lifted);
        // Set to a value other than the one after reset, so that a call that merely cleared it
        // would be noticed.
        in_menu = 1;
        // Empties the control, which makes the next picture the first one and its position 0.
        control().set_sel(0, -1);
        control().clear();
        EXPECT_EQ(vl_put_icon("LABEL", ""), 0);
        EXPECT_EQ(in_menu, 1);  // given back
        ASSERT_EQ(control().pictures.size(), 1u);
        const RtPicture &p = *control().pictures[0].second;
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
        // The nearest source pixel of each corner.
        int bw = c.background ? 80 : 74, bh = c.background ? 80 : 62;
        EXPECT_EQ(p.px[0], disp_pixel(c.sx, c.sy));
        size_t last = size_t(p.w) * size_t(p.h) - 1;
        // The same scaling worked out backwards: for a width of 29 the last column comes from 28 *
        // 74 / 29 = 71, so from pixel 53 + 71.
        EXPECT_EQ(p.px[last], disp_pixel(c.sx + (p.w - 1) * bw / p.w, c.sy + (p.h - 1) * bh / p.h));
    }
    // A selection gives no caret position; the picture replaces it.
    control().set_sel(0, -1);
    control().replace_sel("abc");
    control().set_sel(1, 2);
    // The -1 stands for no position, not for a failure: the picture is in the text at 1, where the
    // selected b was.
    EXPECT_EQ(vl_put_cell(""), -1);
    EXPECT_EQ(control().text, "a c");
    ASSERT_EQ(control().pictures.size(), 1u);
    EXPECT_EQ(control().pictures[0].first, 1);
}

TEST_F(VocDisplay, KeyAtPointByKeyboardSizeAndKeyOrigin) {
    ASSERT_NE(vl_refresh(), nullptr);
    control().replace_sel("abc\nxy");
    vl_overlay_pos = 6;  // the fake puts it at (16, 16)
    ASSERT_EQ(vl_overlay_x(), 16);
    ASSERT_EQ(vl_overlay_y(), 16);
    // A location is 43 x 37 pixels and the overlay 703 x 300, slightly more than 16 x 8 of them.
    // The strip left over belongs to the last column and row, so 702,299 is key 127. Code 3 joins
    // 2 x 2 locations and gives the first one: 129,111 is column 3 and row 3, which becomes 2 and
    // 2, or 34. Code 0 acts like code 1.
    struct Case {
        int code, x, y, key;
    } cases[] = {
        {1, 15, 16, -1},
        {1, 16, 15, -1},
        {1, 16, 16, 0},
        {1, 16 + 702, 16 + 299, 127},
        {1, 16 + 703, 20, -1},
        {1, 20, 16 + 300, -1},
        {1, 16 + 42, 16 + 36, 0},
        {1, 16 + 43, 16 + 37, 17},
        {2, 16 + 43, 20, 0},
        {2, 16 + 86, 16 + 37, 18},
        {3, 16 + 43, 16 + 37, 0},
        {3, 16 + 129, 16 + 111, 34},
        {0, 16 + 43, 16 + 37, 17},
    };
    for (const Case &c : cases) {
        status.set(9, 0, 2, unsigned(c.code));
        EXPECT_EQ(vl_key_at_point(c.x, c.y), c.key) << c.code << " " << c.x << "," << c.y;
    }
    int x, y;
    status.set(9, 0, 2, 1);
    // The x given back is the right edge of the key, not its left: column 1 and one location of
    // width make 2 * 43. With code 2 the key is two locations wide, which makes 3 * 43.
    vl_key_origin(17, &x, &y);
    EXPECT_EQ(x, 16 + 2 * 43);
    EXPECT_EQ(y, 16 + 37);
    status.set(9, 0, 2, 2);
    vl_key_origin(17, &x, &y);
    EXPECT_EQ(x, 16 + 3 * 43);
}

TEST_F(VocDisplay, F2SwitchesOnlyWhenADisplayExists) {
    // Without a control the toggle does nothing; in particular it must not make an empty display.
    vl_toggle();
    EXPECT_EQ(vl_shown, 0);
    EXPECT_TRUE(made.empty());

    // A colour on the face that the test can recognise when the display goes away again.
    disp_fill_rect(0, 0, 100, 100, 3);
    uint32_t face = disp_pixel(10, 10);
    app_menu_command(32727);  // keeps the face, as every command does
    show_report("report");
    EXPECT_EQ(vl_shown, 1);
    EXPECT_TRUE(control().shown);
    EXPECT_EQ(win.labels[32720], "Return to &Emulator\tF2");

    app_menu_command(32720);
    EXPECT_EQ(vl_shown, 0);
    EXPECT_FALSE(control().shown);
    EXPECT_EQ(vl_paint_device, 1);
    EXPECT_EQ(win.labels[32720], "Go to &Vocabulary Display\tF2");
    EXPECT_EQ(disp_pixel(10, 10), face);

    // The face changes while the display is hidden. Going back to the display must keep this newer
    // picture, or the return below would bring up the colour of the first time.
    disp_fill_rect(0, 0, 100, 100, 5);
    uint32_t later = disp_pixel(10, 10);
    app_menu_command(32720);
    EXPECT_EQ(vl_shown, 1);
    EXPECT_TRUE(control().shown);
    EXPECT_EQ(control().text, "report");
    EXPECT_EQ(win.labels[32720], "Return to &Emulator\tF2");
    // Back to the face as it was when the display came.
    app_menu_command(32720);
    EXPECT_EQ(disp_pixel(10, 10), later);
}

TEST_F(VocDisplay, ANewReportAsksAfterAWritableOneAndCancelKeepsIt) {
    struct Case {
        bool read_only, edited;
        int answer;
        bool asks, replaced;
    } cases[] = {
        {false, false, IDCANCEL, true, false},  // a report's own text counts as a change
        {false, true, IDCANCEL, true, false},
        {false, true, IDNO, true, true},
        {true, false, IDCANCEL, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.read_only) + std::to_string(c.edited) +
                     std::to_string(c.answer));
        // The pointer into the deque is cleared first, since clearing the deque destroys the
        // controls it points to.
        reset();
        made.clear();
        box.shown.clear();
        box.answers = {c.answer};
        show_report("old report");
        if (c.edited) control().type_char('!');
        vl_read_only = c.read_only;
        // The old control stays alive in the deque when a new one is made, so the two addresses
        // can be compared.
        RichText *old = vl_richedit;
        std::string old_text = control().text;

        RichText *fresh = vl_refresh();

        // The question depends on vl_read_only alone: a listing that cannot be edited is replaced
        // at once. After No the text is given up and a fresh, writable control comes; after Cancel
        // the call returns null and the caller must write nothing.
        EXPECT_EQ(box.shown.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(box.shown[0].caption, "Save Document");
            EXPECT_EQ(box.shown[0].flags & PMB_TYPEMASK, PMB_YESNOCANCEL);
        }
        if (c.replaced) {
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(vl_richedit, old);
            EXPECT_EQ(control().text, "");
            EXPECT_EQ(vl_read_only, 0);
        } else {
            EXPECT_EQ(fresh, nullptr);
            EXPECT_EQ(vl_richedit, old);
            EXPECT_EQ(control().text, old_text);
            EXPECT_TRUE(control().shown);
            EXPECT_EQ(vl_shown, 1);
        }
    }
}

TEST_F(VocDisplay, ReportCommandWithNothingFoundLeavesTheFace) {
    // An empty vocabulary holds no sequence that ends with the icon.
    vl_set_report_icon(5);
    EXPECT_EQ(vl_display_options(32731), 0);
    EXPECT_EQ(vl_richedit, nullptr);
    EXPECT_EQ(vl_shown, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.rfind("No Core Vocabulary Sequences Ending With", 0), 0u);
    EXPECT_FALSE(win.enabled[32706]);
    // A disabled display refuses the command before a control is made, and the result is the same
    // 0 as for a report without entries.
    bVocabDisplayDisabled = 1;
    vl_richedit = nullptr;
    EXPECT_EQ(vl_display_options(32730), 0);
    EXPECT_EQ(vl_richedit, nullptr);
}

TEST_F(VocDisplay, CloseDestroysTheControlAndGraysF2) {
    show_report("text");
    vl_close(1);
    EXPECT_EQ(vl_richedit, nullptr);
    EXPECT_EQ(vl_shown, 0);
    // The module must hand the control back exactly once, besides clearing its pointer. The F2
    // item is grayed because there is nothing left to switch to.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(win.enabled[32720]);
    EXPECT_EQ(vl_report_cmd, 0u);
    EXPECT_EQ(notice_up, 0);
    EXPECT_FALSE(win.busy);
}

TEST_F(VocDisplay, ControlProcedureKeysAndTheCaret) {
    show_report("one two");
    FakeRichText &c = control();
    c.set_sel(4, 4);
    // F6 marks the start of a phrase at the caret and F7 its end. The caret's shape shows the
    // state: grey while the end is missing, solid when both are set. The 0 lets the control handle
    // the key as well.
    EXPECT_EQ(vl_control_proc(WM_KEYDOWN, XK_F6, 0), 0);
    EXPECT_EQ(vl_phrase_start, 4);
    EXPECT_EQ(c.caret, RT_CARET_GREY);
    c.set_sel(7, 7);
    vl_control_proc(WM_KEYDOWN, XK_F7, 0);
    EXPECT_EQ(vl_phrase_end, 7);
    EXPECT_EQ(c.caret, RT_CARET_SOLID);
    vl_control_proc(WM_KEYDOWN, XK_F8, 0);
    EXPECT_EQ(vl_plural_pending, 1);
    // Escape takes back both marks, and the plain line caret returns when the caret is shown next.
    vl_control_proc(WM_KEYDOWN, XK_Escape, 0);
    EXPECT_EQ(vl_phrase_start, -1);
    EXPECT_EQ(vl_phrase_end, -1);
    vl_show_caret();
    EXPECT_EQ(c.caret, RT_CARET_LINE);
    EXPECT_EQ(vl_control_proc(WM_KILLFOCUS, 0, 0), 1);

    // Marks are not taken in a read-only display, nor while the Find dialog is open.
    vl_read_only = 1;
    vl_control_proc(WM_KEYDOWN, XK_F6, 0);
    EXPECT_EQ(vl_phrase_start, -1);
    vl_read_only = 0;
    // Any pointer that is not null stands for an open dialog here.
    hFindDialog = &dialogs;
    vl_control_proc(WM_KEYDOWN, XK_F6, 0);
    EXPECT_EQ(vl_phrase_start, -1);
    hFindDialog = nullptr;

    // F9: the display goes away and the toolbox key is pressed and let go.
    FlushKeys();
    vl_control_proc(WM_KEYDOWN, XK_F9, 0);
    EXPECT_EQ(vl_shown, 0);
    EXPECT_EQ(ReadKey(1), 208);
    EXPECT_EQ(ReadKey(1) & 0xFFFF, 208 | 0x8000);
}

TEST_F(VocDisplay, ControlProcedureCharactersAndMouse) {
    show_report("text");
    FakeRichText &c = control();
    c.set_sel(4, 4);
    // Typing goes through the module's hook, which lets a character in just while the display is
    // shown.
    c.type_char('s');
    EXPECT_EQ(c.text, "texts");
    vl_shown = 0;
    c.type_char('x');  // dropped while hidden
    EXPECT_EQ(c.text, "texts");
    // Pastes never reach the typing hook: hidden or not, they go in.
    clip.text = "pasted";
    clip.has = true;
    c.paste();
    EXPECT_EQ(c.text, "textspasted");

    struct Case {
        unsigned msg;
        bool shown, read_only;
        // 1 means that the procedure has dealt with the message and the control does not see it.
        // In a read-only display it takes the left button and the mouse's movement, so no text can
        // be selected by dragging; a writable one leaves them to the control.
        long taken;
    } cases[] = {
        {WM_LBUTTONDOWN, true, true, 1},    {WM_MOUSEMOVE, true, true, 1},
        {WM_LBUTTONUP, true, true, 1},      {WM_RBUTTONUP, true, true, 1},
        {WM_LBUTTONDOWN, true, false, 0},   {WM_MOUSEMOVE, true, false, 0},
        {WM_LBUTTONDBLCLK, true, false, 1}, {WM_RBUTTONDOWN, true, false, 1},
        {WM_LBUTTONDBLCLK, false, true, 1}, {WM_RBUTTONDOWN, true, true, 1},
        {WM_LBUTTONDBLCLK, true, true, 0},  // not on a key of the overlay: the control's
    };
    for (const Case &k : cases) {
        vl_shown = k.shown;
        vl_read_only = k.read_only;
        EXPECT_EQ(vl_control_proc(k.msg, 0, at(5, 5)), k.taken) << std::hex << k.msg;
    }
}

TEST_F(VocDisplay, MenuStatesTable) {
    // Save belongs to a display that is shown, Find and Edit to one that is also writable, and the
    // capture and overlay commands to the face.
    struct Case {
        const char *what;
        int on, read_only, in_menu;
        bool save, find, edit, capture, overlay, accel115;
    } cases[] = {
        {"on", 1, 0, 0, true, true, false, false, false, true},
        {"read-only", 1, 1, 0, true, false, false, false, false, true},
        {"off", 0, 0, 0, false, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vl_read_only = c.read_only;
        vl_menu_set_display_mode(c.on);
        EXPECT_TRUE(win.enabled[32720]);
        EXPECT_EQ(win.enabled[32702], c.save);
        EXPECT_EQ(win.enabled[32703], c.save);
        // Find Next belongs to a writable display, as the other Edit commands do.
        EXPECT_EQ(win.enabled[32714], c.find);
        EXPECT_EQ(win.popup_enabled[1], c.on && !c.read_only);
        EXPECT_EQ(win.enabled[32715], c.capture);
        EXPECT_EQ(win.enabled[40004], c.capture);
        EXPECT_EQ(win.enabled[40006], c.capture);
        EXPECT_EQ(win.subpopup_enabled[std::make_pair(3, 5)], c.overlay);
        ASSERT_FALSE(win.accels.empty());
        bool has_save = false;
        // The accelerators are switched along with the menu. The table in use is recognised by
        // whether it has an entry for command 32702.
        for (const Accel &a : win.accels) has_save |= a.id == 32702;
        EXPECT_EQ(has_save, c.accel115);
    }
    // A device menu grays the device items; its end gives them back unless one still runs.
    vl_menu_gray_device_items();
    EXPECT_FALSE(win.popup_enabled[4]);
    EXPECT_FALSE(win.enabled[32725]);
    // While in_menu is set another device menu is still running, so the end of this one must leave
    // the items gray.
    in_menu = 1;
    vl_menu_enable_device_items();
    EXPECT_FALSE(win.popup_enabled[4]);
    in_menu = 0;
    vl_menu_enable_device_items();
    EXPECT_TRUE(win.popup_enabled[4]);
    EXPECT_TRUE(win.enabled[32725]);
    EXPECT_TRUE(win.subpopup_enabled[std::make_pair(3, 5)]);
    // With the display shown, the end of a device menu must not turn on the items that belong to
    // the face; they wait for the switch back.
    vl_shown = 1;
    vl_menu_gray_device_items();
    vl_menu_enable_device_items();
    EXPECT_FALSE(win.subpopup_enabled[std::make_pair(3, 5)]);
    EXPECT_FALSE(win.enabled[40006]);
}

}  // namespace
