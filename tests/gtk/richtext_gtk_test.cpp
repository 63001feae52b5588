// The display's text view on a real GTK under Xvfb: the index model, all byte values, find,
// undo with pictures, typed characters against pastes, the caret kinds, and a picture.

#include "platform/gtk/richtext_gtk.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/clipboard.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/png.h"
#include "platform/richtext.h"
#include "platform/window.h"
#include "tests/e2e/harness.h"

namespace {

// Exercises the text view both through the RichText interface and through key events sent to its
// window, then compares text, indexes, pictures, undo steps and screen pixels. The X server, GTK
// and the window are set up once for the suite, while each test gets its own view. The character
// hooks are free functions, so they report through globals that SetUp resets. GTK does layout,
// focus changes and drawing from its main loop, so pump has to run between such a request and
// whatever depends on it.
std::vector<int> g_typed;
bool g_take_x = false;
bool typed(int ch) {
    g_typed.push_back(ch);
    return g_take_x && ch == 'x';
}

// A hook that takes a typed space and writes text with spaces and a picture in its place.
RichText *g_view = nullptr;
// Returning true keeps the typed space itself out of the text. The hook leaves five characters
// instead: two spaces, the picture, a space and a full stop. g_view must be set before a space is
// sent.
bool writes_for_space(int ch) {
    g_typed.push_back(ch);
    if (ch != ' ') return false;
    g_view->replace_sel("  ");
    g_view->insert_picture(RtPicture{2, 2, std::vector<uint32_t>(4, 0)});
    g_view->replace_sel(" .");
    return true;
}

RtPicture picture(int w, int h, uint32_t colour) {
    RtPicture p;
    p.w = w, p.h = h;
    p.px.assign(size_t(w) * size_t(h), colour);
    return p;
}

// Lets GTK lay out and draw (its frame clock runs on timers).
void pump() {
    for (int i = 0; i < 20; i++) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // The pause gives timers time to fall due; without it the twenty rounds could end before
        // the frame clock ticks.
        g_usleep(2000);
    }
}

// A key press as the window gets it from the X server.
void send_key(GtkWidget *view, guint keyval) {
    // The event goes to the toplevel's window, from where GTK passes it to the focus widget, so
    // the view must hold the focus first.
    GdkWindow *gw = gtk_widget_get_window(gtk_widget_get_toplevel(view));
    GdkEvent *ev = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    ev->key.window = GDK_WINDOW(g_object_ref(gw));
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.keyval = keyval;
    GdkKeymapKey *keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(gw)),
                                          keyval, &keys, &n) &&
        n > 0)
        ev->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(
        ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(gw))));
    gtk_main_do_event(ev);
    // The same event is sent again as the release, making each call one whole key stroke.
    ev->type = GDK_KEY_RELEASE;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

GtkWidget *the_view() {
    GtkWidget *found = nullptr;
    GList *kids = gtk_container_get_children(GTK_CONTAINER(gtk_face_box()));
    for (GList *k = kids; k; k = k->next)
        if (GTK_IS_SCROLLED_WINDOW(k->data)) found = gtk_bin_get_child(GTK_BIN(k->data));
    g_list_free(kids);
    return found;
}

class GtkView : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static Xvfb x;
        ASSERT_TRUE(x.start());
        setenv("DISPLAY", x.display().c_str(), 1);
        plat_gtk_prepare();
        ASSERT_TRUE(plat_gtk_init());
        ASSERT_TRUE(plat_window_create("Display test", 0, 0, true, {}, WindowHandlers{}));
        pump();
    }
    void SetUp() override {
        c = plat_richtext_create();
        ASSERT_NE(c, nullptr);
        g_typed.clear();
        g_take_x = false;
        RichTextHooks h;
        h.on_char = typed;
        c->set_hooks(h);
        c->show(true);
        c->enable(true);
        c->focus();
        pump();
    }
    void TearDown() override { plat_richtext_destroy(c); }
    RichText *c = nullptr;
};

TEST_F(GtkView, IndexesCountPicturesAndParagraphEndsAsOneCharacter) {
    c->replace_sel("ab\r\ncd\ref\ngh");
    ASSERT_TRUE(c->insert_picture(picture(2, 2, 0x123456)));
    c->replace_sel("ij");
    // The three kinds of line end count one each: eleven characters up to "gh", the picture at
    // index 11, then "ij" at 12 and 13, which makes 14.
    EXPECT_EQ(c->length(), 14);
    EXPECT_EQ(c->text_range(0, -1), "ab\ncd\nef\ngh ij");
    // In plain text a picture reads as a space, so indexes into the string and into the view
    // agree.
    EXPECT_EQ(c->text_range(10, 13), "h i");
    RtItems r = c->range(0, -1);
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0].first, 11);
    EXPECT_EQ(r.pictures[0].second->w, 2);
    EXPECT_EQ(r.pictures[0].second->px[3], 0x123456u);
    long s, e;
    c->get_sel(&s, &e);
    EXPECT_EQ(s, 14);
    c->set_sel(1, 12);
    c->get_sel(&s, &e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 12);
    // A picture in place of a selection.
    ASSERT_TRUE(c->insert_picture(picture(3, 3, 0)));
    // The selection from 1 to 12 ran from "b" through the first picture; what remains is "a", the
    // new picture and "ij".
    EXPECT_EQ(c->text_range(0, -1), "a ij");
    EXPECT_TRUE(c->modified());
    c->set_modified(false);
    EXPECT_FALSE(c->modified());
}

TEST_F(GtkView, EveryByteComesBackButCarriageReturnsAndNul) {
    std::string all;
    for (int b = 1; b < 256; b++)
        if (b != '\r') all += char(b);
    c->replace_sel(all);
    // Equal lengths show that bytes above 127 count as one character each as well.
    EXPECT_EQ(c->length(), long(all.size()));
    EXPECT_EQ(c->text_range(0, -1), all);
    // 8192 characters stay 8192 here: cutting is the display's business.
    c->set_sel(0, -1);
    c->replace_sel(std::string(8192, 'z'));
    EXPECT_EQ(c->length(), 8192);
}

TEST_F(GtkView, FindWholeWordNextToAPictureAndUndo) {
    c->replace_sel("cat");
    c->insert_picture(picture(4, 4, 0xFF0000));
    c->replace_sel("cat Cats");
    // The text is "cat" at 0, the picture at 3, "cat" at 4 and "Cats" at 8. The picture ends a
    // word just as a space does.
    EXPECT_EQ(c->find("cat", 1, FR_DOWN | FR_WHOLEWORD), 4);
    EXPECT_EQ(c->find("cat", 7, FR_WHOLEWORD), 4);
    // Without FR_DOWN the search runs backwards and the match must lie before the start, so the
    // "cat" at 4 itself is passed over.
    EXPECT_EQ(c->find("cat", 4, FR_WHOLEWORD), 0);
    EXPECT_EQ(c->find("CATS", 0, FR_DOWN | FR_WHOLEWORD), 8);

    // Cuts the "t", the picture and the "c" after it, so one undo has to bring back text and
    // picture together.
    c->set_sel(2, 5);
    c->clear();
    EXPECT_EQ(c->text_range(0, -1), "caat Cats");
    ASSERT_TRUE(c->can_undo());
    c->undo();
    EXPECT_EQ(c->text_range(0, -1), "cat cat Cats");
    RtItems r = c->range(0, -1);
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0].first, 3);
    EXPECT_EQ(r.pictures[0].second->px[0], 0xFF0000u);
    // Each earlier write is an undo step of its own, so three more undos empty the view.
    c->undo();  // "cat Cats"
    c->undo();  // the picture
    c->undo();  // "cat"
    EXPECT_EQ(c->length(), 0);
    EXPECT_FALSE(c->can_undo());
}

TEST_F(GtkView, TypedCharactersReachTheHookAndPastesDoNot) {
    GtkWidget *view = the_view();
    ASSERT_NE(view, nullptr);
    gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(view)));
    pump();
    gtk_widget_grab_focus(view);
    pump();
    send_key(view, GDK_KEY_a);
    g_take_x = true;
    send_key(view, GDK_KEY_x);
    send_key(view, GDK_KEY_Return);
    pump();
    // Return reaches the hook as 13 but stands in the text as a line feed.
    EXPECT_EQ(g_typed, (std::vector<int>{'a', 'x', 13}));
    EXPECT_EQ(c->text_range(0, -1), "a\n");  // the hook took the x

    g_typed.clear();
    std::string error;
    ASSERT_EQ(plat_clipboard_set("pasted", 6, &error), 1) << error;
    c->paste();
    // The signal is the widget's own way to paste, as its key binding uses it; neither way may
    // reach the hook.
    g_signal_emit_by_name(view, "paste-clipboard");
    pump();
    EXPECT_TRUE(g_typed.empty());
    EXPECT_EQ(c->text_range(0, -1), "a\npastedpasted");
}

TEST_F(GtkView, WhatTheHookWritesIsNotTyped) {
    GtkWidget *view = the_view();
    ASSERT_NE(view, nullptr);
    RichTextHooks h;
    h.on_char = writes_for_space;
    c->set_hooks(h);
    g_view = c;
    gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(view)));
    pump();
    gtk_widget_grab_focus(view);
    pump();
    send_key(view, GDK_KEY_a);
    send_key(view, GDK_KEY_space);
    send_key(view, GDK_KEY_b);
    pump();
    // Taken for typing, the hook's own spaces would run it again, without end.
    EXPECT_EQ(g_typed, (std::vector<int>{'a', ' ', 'b'}));
    // One "a", the five characters from the hook and "b" make seven, so the caret belongs at 7,
    // behind the "b".
    EXPECT_EQ(c->text_range(0, -1), "a    .b");
    long s, e;
    c->get_sel(&s, &e);
    EXPECT_EQ(s, 7);
    g_view = nullptr;
}

TEST_F(GtkView, CaretKindsAndAPictureOnScreen) {
    c->set_background(0xFFFFFF);
    c->replace_sel("Key pictures:\r\n");
    c->insert_picture(picture(74, 62, 0x2060C0));
    c->replace_sel(" one\tand two ");
    c->insert_picture(picture(29, 24, 0xC02020));
    c->set_caret(RT_CARET_SOLID);
    pump();
    XClient xc;
    ASSERT_TRUE(xc.open(getenv("DISPLAY")));
    unsigned long w = xc.find_window("Display test", 5000);
    ASSERT_NE(w, 0u);
    for (int i = 0; i < 20; i++) pump();
    ASSERT_TRUE(xc.save_png(w, e2e_output_dir() + "/display_view.png"));
    XImageRgb img = xc.capture(w);
    int x, y;
    ASSERT_TRUE(c->pos_from_char(c->length(), &x, &y));
    // The picture's pixels are there, and the solid caret at the end of the text.
    int px, py;
    // "Key pictures:" has 13 characters and its line end is one more, which puts the first picture
    // at index 14.
    c->pos_from_char(14, &px, &py);
    // The capture includes the menu bar above the face, so its height is added to the view's y
    // positions.
    int menu = img.h - FACE_H;
    EXPECT_EQ(img.at(px + 10, menu + py + 10), 0x2060C0u);
    EXPECT_EQ(img.at(x + 1, menu + y + 3) & 0xFFFFFF, 0x000000u);
    c->set_caret(RT_CARET_GREY);
    for (int i = 0; i < 20; i++) pump();
    // A capture is a snapshot, so the grey caret needs a new one after it has been drawn.
    img = xc.capture(w);
    EXPECT_EQ(img.at(x + 1, menu + y + 3) & 0xFFFFFF, 0x808080u);
    xc.save_png(w, e2e_output_dir() + "/display_view_grey_caret.png");
}

}  // namespace
