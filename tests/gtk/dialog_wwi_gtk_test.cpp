// The Write with Icons dialogs on a real GTK under Xvfb: the size arrows (up lowers the
// index, within 0..10), the check boxes that redraw, and the answers of the two choices.

#include "platform/gtk/dialog_wwi_gtk.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/gtk/gtk_platform.h"
#include "tests/e2e/harness.h"

namespace {

// Opens each dialog for real and plays the user from inside it, since the calls that show the
// dialogs return only once they are answered. A test puts its actions in g_script, arms
// run_when_open, then makes the blocking call; the timer fires in the dialog's own main loop, and
// the script finds widgets by name or type, works them and sends a response. The answer is checked
// after the call returns. Redraws requested by the options dialog pass through record into
// g_updates, which is emptied before each test.
GtkWidget *find_named(GtkWidget *w, const char *name) {
    if (g_strcmp0(gtk_widget_get_name(w), name) == 0) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GList *kids = gtk_container_get_children(GTK_CONTAINER(w));
    GtkWidget *found = nullptr;
    for (GList *k = kids; k && !found; k = k->next) found = find_named(GTK_WIDGET(k->data), name);
    g_list_free(kids);
    return found;
}

// Visits the widget itself before its children, depth first, so matches arrive in tree order; the
// options test relies on that to tell its two check boxes apart.
template <typename T>
void each_of_type(GtkWidget *w, GType type, T on) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) on(w);
    if (!GTK_IS_CONTAINER(w)) return;
    GList *kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList *k = kids; k; k = k->next) each_of_type(GTK_WIDGET(k->data), type, on);
    g_list_free(kids);
}

// The open modal dialog (the last toplevel that is a dialog).
GtkWidget *open_dialog() {
    GtkWidget *d = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            d = GTK_WIDGET(l->data);
    // Only the list belongs to the caller, not the windows in it, so the list alone is freed.
    g_list_free(all);
    return d;
}

// What the user does once the dialog is up, run from the main loop the dialog spins.
void (*g_script)(GtkWidget *dialog) = nullptr;
// Polls every 100 ms until a dialog is visible, then runs the script once and drops the timer. It
// must therefore be armed again before every dialog call, and a script has to end with a response
// or the call would go on waiting.
void run_when_open() {
    g_timeout_add(
        100,
        [](gpointer) -> gboolean {
            GtkWidget *d = open_dialog();
            if (!d) return G_SOURCE_CONTINUE;
            g_script(d);
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

std::vector<std::pair<std::vector<bool>, int>> g_updates;
// Plays the part of the drawing code: it logs the box states and index it was asked for, and
// answers with text naming the index and a 4 by 4 picture, hence 16 pixels.
void record(const std::vector<bool> &on, int index, std::string *text, RtPicture *pic) {
    g_updates.push_back({on, index});
    *text = "size " + std::to_string(index);
    pic->w = pic->h = 4;
    pic->px.assign(16, 0x336699);
}

class WwiDialogs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static Xvfb x;
        ASSERT_TRUE(x.start());
        // GTK connects to the display named here when it is initialised, so this comes before
        // plat_gtk_init.
        setenv("DISPLAY", x.display().c_str(), 1);
        plat_gtk_prepare();
        ASSERT_TRUE(plat_gtk_init());
    }
    void SetUp() override { g_updates.clear(); }
};

TEST_F(WwiDialogs, UpLowersTheIndexAndBoxesThatRedrawUpdate) {
    IconOptionsRequest req{
        "Write with Icons",
        {{"Instructions on page", true, true}, {"Core Only (NO Activity keys)", false, false}},
        1,
        record};
    g_script = [](GtkWidget *d) {
        GtkWidget *up = find_named(d, "size-up"), *down = find_named(d, "size-down");
        ASSERT_TRUE(up && down);
        for (int i = 0; i < 3; i++) gtk_button_clicked(GTK_BUTTON(up));     // 1 -> 0, held at 0
        for (int i = 0; i < 14; i++) gtk_button_clicked(GTK_BUTTON(down));  // held at 10
        gtk_button_clicked(GTK_BUTTON(up));                                 // 9
        std::vector<GtkWidget *> boxes;
        each_of_type(d, GTK_TYPE_CHECK_BUTTON, [&](GtkWidget *b) { boxes.push_back(b); });
        ASSERT_EQ(boxes.size(), 2u);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(boxes[0]), FALSE);  // redraws
        // This box counts in the answer but asks for no drawing, so it leaves no entry in
        // g_updates.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(boxes[1]), TRUE);   // does not
        std::string shown;
        each_of_type(d, GTK_TYPE_ENTRY,
                     [&](GtkWidget *e) { shown = gtk_entry_get_text(GTK_ENTRY(e)); });
        EXPECT_EQ(shown, "size 9");
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    };
    run_when_open();
    std::vector<bool> on;
    int index = -1;
    EXPECT_EQ(gtk_icon_options(nullptr, req, &on, &index), 1);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(on, (std::vector<bool>{false, true}));
    // The first drawing, each arrow press (held ones too) and the one box that redraws.
    ASSERT_EQ(g_updates.size(), 1u + 3 + 14 + 1 + 1);
    // Entry 0 is the first drawing, 1 to 3 the up presses, 4 to 17 the down presses, 18 the last
    // up and 19 the box.
    EXPECT_EQ(g_updates[1].second, 0);
    EXPECT_EQ(g_updates[3].second, 0);
    EXPECT_EQ(g_updates[17].second, 10);
    // The second box is still off here although the answer has it on: it was switched after this
    // last drawing.
    EXPECT_EQ(g_updates.back(), (std::pair<std::vector<bool>, int>{{false, false}, 9}));

    // Cancel answers 0.
    g_script = [](GtkWidget *d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); };
    run_when_open();
    EXPECT_EQ(gtk_icon_options(nullptr, req, &on, &index), 0);
}

TEST_F(WwiDialogs, SequenceAndKeyChoicesAnswerTheSelectedRow) {
    RtPicture key;
    key.w = key.h = 8;
    key.px.assign(64, 0xFF0000);
    SequenceChoiceRequest seq{"Icon Sequence Selection",
                              "Select sequence for word / phrase:   dog ",
                              {{{0, "", key}}, {{0, "", key}, {74, "DOG", {}}}},
                              66};
    g_script = [](GtkWidget *d) {
        GtkWidget *list = nullptr;
        each_of_type(d, GTK_TYPE_LIST_BOX, [&](GtkWidget *l) { list = l; });
        ASSERT_NE(list, nullptr);
        gtk_list_box_select_row(GTK_LIST_BOX(list),
                                gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1));
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    };
    run_when_open();
    // Rows count from 0, so the second one answers 1, and Cancel needs -1 to differ from the first
    // row.
    EXPECT_EQ(gtk_choose_sequence(nullptr, seq), 1);
    g_script = [](GtkWidget *d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); };
    run_when_open();
    EXPECT_EQ(gtk_choose_sequence(nullptr, seq), -1);

    KeyChoiceRequest keys{"Activity Row Choices", "No Activity Key", {" ", "s", "es"}, key};
    g_script = [](GtkWidget *d) {
        each_of_type(d, GTK_TYPE_COMBO_BOX,
                     [](GtkWidget *c) { gtk_combo_box_set_active(GTK_COMBO_BOX(c), 2); });
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    };
    run_when_open();
    // The position made active in the combo box comes back as the answer.
    EXPECT_EQ(gtk_choose_key(nullptr, keys), 2);
    g_script = [](GtkWidget *d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); };
    run_when_open();
    EXPECT_EQ(gtk_choose_key(nullptr, keys), -1);
}

}  // namespace
