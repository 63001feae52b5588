/*
 * Shows the program's dialogs with GTK widgets: modal ones that run a nested main loop until they
 * have an answer, and a modeless Find dialog that reports through a callback. gtk_dialogs_install
 * registers the single GtkDialogs object; a modal request then builds its widgets, runs them,
 * reads the answer out of them and only then destroys them. Text from the caller is converted from
 * Windows-1252 to UTF-8 for display, and typed text is converted back. The modal requests return
 * without showing anything once the platform is terminating. State that lasts between calls is the
 * parent function and the Find dialog's widgets and callback.
 */
#include "platform/gtk/dialog_gtk.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/gtk/dialog_wwi_gtk.h"
#include "platform/gtk/richtext_gtk.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// GTK takes UTF-8, so a byte such as 0xE9 (é) has to become the two bytes C3 A9 first. The result
// is a temporary: its c_str() is valid only until the end of the statement that calls U.
std::string U(const std::string &cp1252) {
    return cp1252_to_utf8(cp1252);
}

// A list of Windows-1252 rows in one text column without a heading.
GtkWidget *text_list_view(const std::vector<std::string> &rows) {
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const std::string &r : rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // The store copies the string, so the temporary from U may die after this call. The -1
        // ends the list of column and value pairs.
        gtk_list_store_set(store, &it, 0, U(r).c_str(), -1);
    }
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view holds its own reference to the store, so dropping this one makes the store live
    // exactly as long as the view.
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes(
                                    "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    return view;
}

// Runs a dialog choosing a row of view: an activated row (double-click, Enter) is OK, and OK
// stays greyed while there are no rows. The selected row's index after OK, else -1; the
// dialog is left for the caller to read further and destroy.
int run_row_choice(GtkWidget *d, GtkWidget *view, bool no_rows) {
    // Activating a row sends the same response as the OK button, so both ways leave gtk_dialog_run
    // below with GTK_RESPONSE_OK and share the code that reads the selection.
    g_signal_connect(
        view, "row-activated",
        G_CALLBACK(+[](GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer dialog) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        }),
        d);
    gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    if (no_rows) gtk_dialog_set_response_sensitive(GTK_DIALOG(d), GTK_RESPONSE_OK, FALSE);
    gtk_widget_grab_focus(view);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    GtkTreeModel *model;
    GtkTreeIter it;
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    // Cancel, Esc and the close button give other responses than OK and end here as -1, as does OK
    // with no row selected.
    if (r != GTK_RESPONSE_OK || !gtk_tree_selection_get_selected(sel, &model, &it)) return -1;
    GtkTreePath *p = gtk_tree_model_get_path(model, &it);
    // The list is flat, so the path has a single index, which is the row's position in the
    // caller's vector: the third row gives 2. The index array belongs to the path and must be read
    // before the path is freed.
    int chosen = gtk_tree_path_get_indices(p)[0];
    gtk_tree_path_free(p);
    return chosen;
}

// The dialog backend, of which g_dialogs is the one instance. The modal methods keep their widgets
// in locals, while the Find dialog outlives the call that opens it and so keeps its widgets in
// members. Methods that return a choice use a value outside the valid answers, such as -1 for a
// row index, when nothing was chosen.
class GtkDialogs : public DialogBackend {
  public:
    // Returns 0 while terminating, the same answer as a cancelled dialog, and then leaves *on and
    // *index alone. The termination test has to stand here and in the next two methods, because
    // the functions they forward to do not make it.
    int icon_options(const IconOptionsRequest &req, std::vector<bool> *on, int *index) override {
        if (plat_terminating()) return 0;
        return gtk_icon_options(parent ? parent() : nullptr, req, on, index);
    }
    int choose_sequence(const SequenceChoiceRequest &req) override {
        if (plat_terminating()) return -1;
        return gtk_choose_sequence(parent ? parent() : nullptr, req);
    }
    int choose_key(const KeyChoiceRequest &req) override {
        if (plat_terminating()) return -1;
        return gtk_choose_key(parent ? parent() : nullptr, req);
    }
    int welcome(const std::string &title, const std::string &heading,
                const std::string &text) override;
    bool find_open(const FindRequest &req, void (*on_reply)(const FindReply &)) override;
    void find_close() override;
    int choose_row(const ListRequest &req, int *option) override;
    void info(const std::string &title, const std::vector<std::string> &texts) override;
    int choose_picture_row(const PictureListRequest &req) override;
    void measure_popup(const std::string &text, int width, int *w, int *h) override;
    int popup(const std::string &text, int left, int top, int right, int bottom) override;
    int rationale(const RationaleRequest &req, void (*on_save)(const std::string &)) override;
    void play_list(const PlayListRequest &req, PlayListProc proc) override;
    // Brings an open Find dialog to the front; does nothing when none is open.
    void find_focus() override {
        if (find_) gtk_window_present(GTK_WINDOW(find_));
    }

    // Asked for the owner window each time a dialog opens, so a main window created or replaced
    // after the installation is picked up. Both the function and its result may be null, which
    // gives a dialog without an owner.
    GtkWindow *(*parent)() = nullptr;
    // find_ is the open Find dialog, or null when there is none. The other four are children of
    // that dialog: they die with it, are set anew by find_open, and may be used only while it
    // lives.
    GtkWidget *find_ = nullptr, *entry_ = nullptr, *whole_ = nullptr, *match_ = nullptr,
              *down_ = nullptr;
    // The callback given to the last find_open; on_response calls it for each press of Find Next
    // and once when the user closes the dialog.
    void (*reply_)(const FindReply &) = nullptr;

  private:
    static void on_response(GtkDialog *d, gint response, gpointer self);
};

GtkDialogs g_dialogs;

// Returns 1 for OK and 2 for any other way of closing the dialog.
int GtkDialogs::welcome(const std::string &title, const std::string &heading,
                        const std::string &text) {
    if (plat_terminating()) return 2;  // ending: answered as its Cancel button would
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d =
        gtk_dialog_new_with_buttons(U(title).c_str(), owner, GTK_DIALOG_MODAL, "_OK",
                                    GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 10);
    GtkWidget *head = gtk_label_new(nullptr);
    // The escaping variant is needed because the heading goes into Pango markup: a plain & or < in
    // it would otherwise make the markup invalid. The returned string is owned here and freed once
    // the label has taken it.
    char *markup =
        g_markup_printf_escaped("<span size='large' weight='bold'>%s</span>", U(heading).c_str());
    gtk_label_set_markup(GTK_LABEL(head), markup);
    g_free(markup);
    gtk_box_pack_start(GTK_BOX(area), head, FALSE, FALSE, 0);
    // The text keeps its own line breaks and indents: it is not wrapped.
    GtkWidget *body = gtk_label_new(U(text).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(body), FALSE);
    gtk_label_set_xalign(GTK_LABEL(body), 0.0f);
    gtk_box_pack_start(GTK_BOX(area), body, FALSE, FALSE, 0);
    gtk_widget_show_all(area);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    GtkWidget *ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    if (ok) gtk_widget_grab_focus(ok);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    return r == GTK_RESPONSE_OK ? 1 : 2;
}

// Returns the index of the chosen row or -1, and stores the index of the active radio button in
// *option, which may be null. The radio group appears only when req.group has a title; without it
// *option stays 0.
int GtkDialogs::choose_row(const ListRequest &req, int *option) {
    // Set before the termination test, so the caller finds a defined value on every return path.
    if (option) *option = 0;
    if (plat_terminating()) return -1;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d =
        gtk_dialog_new_with_buttons(U(req.title).c_str(), owner, GTK_DIALOG_MODAL, "_OK",
                                    GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 10);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    GtkWidget *prompt = gtk_label_new(U(req.prompt).c_str());
    gtk_label_set_xalign(GTK_LABEL(prompt), 0.0f);
    gtk_box_pack_start(GTK_BOX(area), prompt, FALSE, FALSE, 0);

    GtkWidget *view = text_list_view(req.rows);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    // With no horizontal scrolling the window must grow to the width of the longest row; only the
    // height is limited and scrolled.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scroll, 300, 220);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    // The first row starts selected, so OK works at once. An empty list has no such row, and
    // run_row_choice greys OK for it.
    if (!req.rows.empty()) {
        GtkTreePath *first = gtk_tree_path_new_first();
        gtk_tree_selection_select_path(sel, first);
        gtk_tree_path_free(first);
    }

    std::vector<GtkWidget *> buttons;
    if (!req.group.empty()) {
        GtkWidget *frame = gtk_frame_new(U(req.group).c_str());
        GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_container_set_border_width(GTK_CONTAINER(box), 4);
        for (const std::string &o : req.options) {
            // The first button starts a new radio group and the later ones join it through
            // buttons[0], so GTK keeps exactly one of them active.
            GtkWidget *b = buttons.empty() ? gtk_radio_button_new_with_label(nullptr, U(o).c_str())
                                           : gtk_radio_button_new_with_label_from_widget(
                                                 GTK_RADIO_BUTTON(buttons[0]), U(o).c_str());
            buttons.push_back(b);
            gtk_box_pack_start(GTK_BOX(box), b, FALSE, FALSE, 0);
        }
        if (!buttons.empty()) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(buttons[0]), TRUE);
        gtk_container_add(GTK_CONTAINER(frame), box);
        gtk_box_pack_start(GTK_BOX(area), frame, FALSE, FALSE, 0);
    }
    int chosen = run_row_choice(d, view, req.rows.empty());
    // Must run before the dialog is destroyed, since the buttons die with it. The option is stored
    // after Cancel too, so only the returned row tells whether the user confirmed. With three
    // options and the last one active, *option becomes 2.
    for (size_t i = 0; i < buttons.size(); i++)
        if (option && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[i]))) *option = int(i);
    gtk_widget_destroy(d);
    return chosen;
}

// Shows each text as its own left-aligned label with an OK button. Closing the dialog in another
// way has the same effect, as the response is not looked at.
void GtkDialogs::info(const std::string &title, const std::vector<std::string> &texts) {
    if (plat_terminating()) return;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d = gtk_dialog_new_with_buttons(U(title).c_str(), owner, GTK_DIALOG_MODAL, "_OK",
                                               GTK_RESPONSE_OK, nullptr);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 12);
    for (const std::string &t : texts) {
        GtkWidget *l = gtk_label_new(U(t).c_str());
        gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
        gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(area);
    gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
}

// Rows at least 64 pixels high: the 73 x 62 picture at (1, 1), the text 78 pixels from the
// row's left, vertically centred; a selected row takes the theme's selection colours.
int GtkDialogs::choose_picture_row(const PictureListRequest &req) {
    if (plat_terminating()) return -1;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d =
        gtk_dialog_new_with_buttons(U(req.title).c_str(), owner, GTK_DIALOG_MODAL, "_OK",
                                    GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 8);
    GtkListStore *store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
    for (const PictureRow &r : req.rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        GdkPixbuf *pb = gtk_pixbuf_of(r.picture);
        gtk_list_store_set(store, &it, 0, pb, 1, U(r.text).c_str(), -1);
        // The store took its own reference when the row was set, so this one is released. A null
        // picture leaves the cell empty and the row still shows its text.
        if (pb) g_object_unref(pb);
    }
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    // No gaps between cells, so the picture sits 1 pixel in and the text 78 pixels from the left.
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "treeview { -GtkTreeView-horizontal-separator: 0; "
                                    "-GtkTreeView-vertical-separator: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    GtkTreeViewColumn *col = gtk_tree_view_column_new();
    GtkCellRenderer *pic = gtk_cell_renderer_pixbuf_new();
    g_object_set(pic, "xpad", 1, "ypad", 1, "xalign", 0.0f, "yalign", 0.0f, nullptr);
    // The fixed size includes the padding. Across, 1 + 73 pixels of picture leave 4 free before
    // the text at 78; down, 1 + 62 + 1 gives 64. The packing without expansion and the column
    // spacing of 0 below keep the text from moving further right.
    gtk_cell_renderer_set_fixed_size(pic, 78, 64);
    gtk_tree_view_column_pack_start(col, pic, FALSE);
    gtk_tree_view_column_add_attribute(col, pic, "pixbuf", 0);
    GtkCellRenderer *text = gtk_cell_renderer_text_new();
    g_object_set(text, "xpad", 0, "yalign", 0.5f, nullptr);
    gtk_tree_view_column_pack_start(col, text, TRUE);
    gtk_tree_view_column_add_attribute(col, text, "text", 1);
    gtk_tree_view_column_set_spacing(col, 0);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    // Room for four rows of 64 pixels and 8 more, 264 in all; further rows are reached by
    // scrolling.
    gtk_widget_set_size_request(scroll, 320, 4 * 64 + 8);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);
    if (!req.rows.empty()) {
        GtkTreePath *first = gtk_tree_path_new_first();
        // Setting the cursor both selects the first row and makes it the starting point for the
        // arrow keys.
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), first, nullptr, FALSE);
        gtk_tree_path_free(first);
    }
    int chosen = run_row_choice(d, view, req.rows.empty());
    gtk_widget_destroy(d);
    return chosen;
}

namespace {
// The pop-up's label: the same widget measures and shows the text.
GtkWidget *popup_label(const std::string &text) {
    // The alignment and wrap mode have to agree with measure_popup, which repeats the word wrap on
    // a layout of its own; a change to one of them alone would make the measured size differ from
    // the shown text.
    GtkWidget *l = gtk_label_new(U(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD);
    return l;
}
}  // namespace

// Gives the pixel size of text wrapped at word ends to width pixels, without showing anything. The
// label is made only for its style and font, which the layout takes over from it.
void GtkDialogs::measure_popup(const std::string &text, int width, int *w, int *h) {
    GtkWidget *l = popup_label(text);
    // A new widget has a floating reference and this one is never put in a container, so it is
    // claimed here and released at the end; otherwise it would leak.
    g_object_ref_sink(l);
    PangoLayout *layout = gtk_widget_create_pango_layout(l, U(text).c_str());
    // Pango counts in units of 1/PANGO_SCALE pixel, 1024 to the pixel: a width of 200 is passed as
    // 204800.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_get_pixel_size(layout, w, h);
    g_object_unref(layout);
    g_object_unref(l);
}

// Links popup with its two event handlers. It lies on popup's stack, which is sound because the
// window is destroyed before popup returns.
struct PopupRun {
    GMainLoop *loop;
    int result;
};

// Shows the text at screen position (left, top) and blocks until it is answered: 1 when the right
// mouse button is released, 2 for Escape, -1 when the pop-up could not be run. Other buttons and
// keys are swallowed and leave it open.
int GtkDialogs::popup(const std::string &text, int left, int top, int right, int bottom) {
    if (plat_terminating()) return -1;
    GtkWidget *w = gtk_window_new(GTK_WINDOW_POPUP);
    if (!w) return -1;
    GtkWindow *owner = parent ? parent() : nullptr;
    if (owner) gtk_window_set_transient_for(GTK_WINDOW(w), owner);
    gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    GtkWidget *frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    GtkWidget *l = popup_label(text);
    // The rectangle sets the size of the label alone. The margins come on top of it, so a
    // rectangle 200 pixels wide takes 204 inside the frame.
    gtk_widget_set_size_request(l, right - left, bottom - top);
    gtk_widget_set_margin_start(l, 2);
    gtk_widget_set_margin_end(l, 2);
    gtk_widget_set_margin_top(l, 2);
    gtk_widget_set_margin_bottom(l, 2);
    gtk_container_add(GTK_CONTAINER(frame), l);
    gtk_container_add(GTK_CONTAINER(w), frame);
    gtk_widget_add_events(w, GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
    gtk_window_move(GTK_WINDOW(w), left, top);
    // The nested loop ends only when one of the two handlers below quits it, and each sets the
    // result first.
    PopupRun run{g_main_loop_new(nullptr, FALSE), 2};
    g_signal_connect(w, "button-release-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventButton *ev, gpointer data) {
                         PopupRun *r = static_cast<PopupRun *>(data);
                         // Button 3 is the right one. Reacting to the release instead of the press
                         // also consumes that release, so it does not reach the window below.
                         if (ev->button == 3) {
                             r->result = 1;
                             g_main_loop_quit(r->loop);
                         }
                         return TRUE;
                     }),
                     &run);
    g_signal_connect(w, "key-press-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventKey *ev, gpointer data) {
                         PopupRun *r = static_cast<PopupRun *>(data);
                         if (ev->keyval == GDK_KEY_Escape) {
                             r->result = 2;
                             g_main_loop_quit(r->loop);
                         }
                         return TRUE;
                     }),
                     &run);
    // The window must be on screen before the grab: until it is realised it has no GdkWindow, and
    // a grab on a window that is not viewable fails.
    gtk_widget_show_all(w);
    // The pointer and the keyboard stay with the pop-up until it ends.
    GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(w));
    GdkGrabStatus grab = GDK_GRAB_FAILED;
    if (seat)
        grab = gdk_seat_grab(seat, gtk_widget_get_window(w), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr,
                             nullptr, nullptr, nullptr);
    // The seat grab directs the input of the display to this window, while the GTK grab keeps the
    // program's other widgets from receiving it.
    gtk_grab_add(w);
    // Without the seat grab the key or click that ends the loop might never arrive, so the loop is
    // not entered at all and the result is -1.
    if (grab == GDK_GRAB_SUCCESS) g_main_loop_run(run.loop);
    gtk_grab_remove(w);
    if (seat && grab == GDK_GRAB_SUCCESS) gdk_seat_ungrab(seat);
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(w);
    return grab == GDK_GRAB_SUCCESS ? run.result : -1;
}

struct RationaleRun {
    GtkWidget *dialog, *entry;
    void (*on_save)(const std::string &);
};

// Returns 1 after Save and 2 otherwise. The edited text does not come back as a result: it goes to
// on_save, in Windows-1252, while the dialog is still on the screen. A null on_save still gives 1.
int GtkDialogs::rationale(const RationaleRequest &req, void (*on_save)(const std::string &)) {
    if (plat_terminating()) return 2;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d =
        gtk_dialog_new_with_buttons("Icon Rationale", owner, GTK_DIALOG_MODAL, "_Save",
                                    GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 10);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    GtkWidget *top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    GdkPixbuf *pb = gtk_pixbuf_of(req.picture);
    GtkWidget *pic = pb ? gtk_image_new_from_pixbuf(pb) : gtk_image_new();
    if (pb) g_object_unref(pb);
    gtk_widget_set_valign(pic, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(top), pic, FALSE, FALSE, 0);
    GtkWidget *facts = gtk_label_new(U(req.facts).c_str());
    gtk_label_set_xalign(GTK_LABEL(facts), 0.0f);
    gtk_box_pack_start(GTK_BOX(top), facts, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), top, FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), req.max_len);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 48);
    gtk_entry_set_text(GTK_ENTRY(entry), U(req.text).c_str());
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
    gtk_widget_show_all(area);
    gtk_widget_grab_focus(entry);
    // Position -1 is the end of the text. It comes after the focus call because focusing an entry
    // can select its whole text, and the first key typed would then replace it; moving the cursor
    // clears that selection.
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    int result = 2;
    if (r == GTK_RESPONSE_OK) {
        // Both buttons are greyed before on_save runs, so neither can be pressed if the callback
        // lets events through while it works.
        gtk_dialog_set_response_sensitive(GTK_DIALOG(d), GTK_RESPONSE_OK, FALSE);
        gtk_dialog_set_response_sensitive(GTK_DIALOG(d), GTK_RESPONSE_CANCEL, FALSE);
        std::string text = utf8_to_cp1252(gtk_entry_get_text(GTK_ENTRY(entry)));
        if (on_save) on_save(text);
        result = 1;
    }
    gtk_widget_destroy(d);
    return result;
}

// The Play WAV File dialog: its buttons answer with their control ids, and the procedure
// decides when it ends.
struct GtkPlayList : PlayListDialog {
    // view is read by selected and select, so it must be set before the procedure is first called.
    GtkWidget *dialog = nullptr, *view = nullptr;
    std::vector<std::pair<int, GtkWidget *>> buttons;
    // Once true, the signal and timer handlers in play_list stop calling the procedure and the
    // loop there does not run the dialog again.
    bool ended = false;
    PlayListProc proc = nullptr;

    // Finds a button by its control id. An id without a button gives null, which enable ignores
    // and enabled reports as false.
    GtkWidget *button(int id) const {
        for (const auto &b : buttons)
            if (b.first == id) return b.second;
        return nullptr;
    }
    void enable(int id, bool on) override {
        if (GtkWidget *b = button(id)) gtk_widget_set_sensitive(b, on);
    }
    bool enabled(int id) const override {
        GtkWidget *b = button(id);
        return b && gtk_widget_get_sensitive(b);
    }
    // Index of the selected row, or -1 with no selection; the \"changed\" handler passes this
    // value on to the procedure.
    int selected() const override {
        GtkTreeModel *model;
        GtkTreeIter it;
        GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        if (!gtk_tree_selection_get_selected(sel, &model, &it)) return -1;
        GtkTreePath *p = gtk_tree_model_get_path(model, &it);
        int row = gtk_tree_path_get_indices(p)[0];
        gtk_tree_path_free(p);
        return row;
    }
    // Selecting another row emits \"changed\" before this returns, so a procedure that calls it is
    // entered again with PL_SELECT from within its own call.
    void select(int row) override {
        GtkTreePath *p = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), p);
        gtk_tree_path_free(p);
    }
    void end() override { ended = true; }
};

// Makes an image widget from w x h pixels held as 0xRRGGBB, row by row from the top. Null when the
// size is not positive or px holds too few pixels; the caller then keeps the button's text.
GtkWidget *picture(int w, int h, const std::vector<uint32_t> &px) {
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h)) return nullptr;
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    guchar *row = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
            // Rows are stride bytes apart, which can be more than 3 * w because the pixbuf may pad
            // them. A pixel 0x112233 is stored as the bytes 11, 22, 33; the top byte of the value
            // is dropped.
            guchar *p = row + y * stride + x * 3;
            p[0] = guchar(c >> 16), p[1] = guchar(c >> 8), p[2] = guchar(c);
        }
    GtkWidget *img = gtk_image_new_from_pixbuf(pb);
    g_object_unref(pb);
    return img;
}

// Blocks until the procedure ends the dialog. The procedure gets PL_INIT once, then PL_SELECT,
// PL_ACTIVATE, PL_TICK and PL_COMMAND as they happen, each with the dialog object to act on. pl
// lies on the stack and the handlers keep its address, so the timer and the widgets must be gone
// before this returns.
void GtkDialogs::play_list(const PlayListRequest &req, PlayListProc proc) {
    if (plat_terminating() || !proc) return;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkPlayList pl;
    pl.proc = proc;
    GtkWidget *d = gtk_dialog_new();
    pl.dialog = d;
    gtk_window_set_title(GTK_WINDOW(d), U(req.title).c_str());
    gtk_window_set_transient_for(GTK_WINDOW(d), owner);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 10);
    gtk_box_set_spacing(GTK_BOX(area), 6);
    GtkWidget *label = gtk_label_new(U(req.list_label).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
    pl.view = text_list_view(req.rows);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scroll, 360, 180);
    gtk_container_add(GTK_CONTAINER(scroll), pl.view);
    gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);

    struct Btn {
        int id;
        const char *text;
        const std::vector<uint32_t> *px;
    } btns[] = {{PL_PLAY, "Play", &req.play_picture},
                {PL_STOP, "Stop", &req.stop_picture},
                {PL_SAVE_AS, "Save _As...", nullptr},
                {PL_OK, "_OK", nullptr}};
    for (const Btn &b : btns) {
        GtkWidget *w = gtk_dialog_add_button(GTK_DIALOG(d), b.text, b.id);
        // Play and Stop show a picture in place of their text, with the text as tooltip. If no
        // image can be made, the text label stays.
        if (b.px) {
            if (GtkWidget *img = picture(req.picture_w, req.picture_h, *b.px)) {
                gtk_button_set_label(GTK_BUTTON(w), nullptr);
                gtk_button_set_image(GTK_BUTTON(w), img);
                gtk_button_set_always_show_image(GTK_BUTTON(w), TRUE);
            }
            gtk_widget_set_tooltip_text(w, b.text);
        }
        pl.buttons.push_back({b.id, w});
    }
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(pl.view));
    // Connected before PL_INIT, so a row that the procedure selects while initialising is already
    // reported to it as PL_SELECT.
    g_signal_connect(sel, "changed", G_CALLBACK(+[](GtkTreeSelection *, gpointer p) {
                         GtkPlayList *s = static_cast<GtkPlayList *>(p);
                         if (!s->ended) s->proc(*s, PL_SELECT, s->selected());
                     }),
                     &pl);
    g_signal_connect(
        pl.view, "row-activated",
        G_CALLBACK(+[](GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *, gpointer p) {
            GtkPlayList *s = static_cast<GtkPlayList *>(p);
            if (!s->ended) s->proc(*s, PL_ACTIVATE, gtk_tree_path_get_indices(path)[0]);
        }),
        &pl);
    gtk_widget_show_all(area);
    // Runs with all the buttons in place, so the procedure can grey them before the dialog is
    // first shown. If it ends the dialog here, the loop below is skipped and nothing appears.
    proc(pl, PL_INIT, 0);
    // Ticks every 100 ms while a main loop runs, which lets the procedure follow something that
    // goes on while the dialog is idle.
    guint timer = g_timeout_add(
        100,
        +[](gpointer p) -> gboolean {
            GtkPlayList *s = static_cast<GtkPlayList *>(p);
            if (!s->ended) s->proc(*s, PL_TICK, 0);
            return G_SOURCE_CONTINUE;
        },
        &pl);
    // gtk_dialog_run returns at each button press but leaves the dialog alive, so one pass handles
    // one command and the loop shows the same dialog again unless the procedure has ended it.
    while (!pl.ended && !plat_terminating()) {
        int r = gtk_dialog_run(GTK_DIALOG(d));
        // A button answers with its own id, which must be positive to be told apart from GTK's
        // negative responses. Closing the window gives a negative one and reaches the procedure as
        // PL_CANCEL, which may leave the dialog open.
        proc(pl, PL_COMMAND, r > 0 ? r : PL_CANCEL);
    }
    // The timer is not tied to the dialog and would go on calling with the address of pl after it
    // is gone.
    g_source_remove(timer);
    gtk_widget_destroy(d);
}

// Positive, so that it cannot collide with GTK's own response codes, which are negative.
enum { RESPONSE_FIND_NEXT = 1 };

// Turns a response of the Find dialog into a FindReply. Find Next keeps the dialog open and
// reports the boxes as flags: whole word and down ticked, case not, gives FR_FINDNEXT |
// FR_WHOLEWORD | FR_DOWN. Any other response closes it and reports FR_DIALOGTERM.
void GtkDialogs::on_response(GtkDialog *, gint response, gpointer self) {
    GtkDialogs *s = static_cast<GtkDialogs *>(self);
    void (*reply)(const FindReply &) = s->reply_;
    FindReply r{0, ""};
    // Read before the branch below, because destroying the dialog takes the entry with it. The
    // closing reply therefore carries the text as well.
    if (s->entry_) r.text = utf8_to_cp1252(gtk_entry_get_text(GTK_ENTRY(s->entry_)));
    if (response == RESPONSE_FIND_NEXT) {
        r.flags = FR_FINDNEXT;
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->whole_))) r.flags |= FR_WHOLEWORD;
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->match_))) r.flags |= FR_MATCHCASE;
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->down_))) r.flags |= FR_DOWN;
    } else {
        // Cancel, Esc or the close button: the dialog ends.
        r.flags = FR_DIALOGTERM;
        GtkWidget *w = s->find_;
        // Cleared before the destruction, so gtk_find_dialog_open already says false when the
        // reply runs and the callback may open a new Find dialog.
        s->find_ = nullptr;
        if (w) gtk_widget_destroy(w);
    }
    if (reply) reply(r);
}

// Opens the dialog and returns at once; answers come later through on_reply. Only one can exist:
// while it is open a second request returns false and changes nothing, neither the texts nor the
// callback.
bool GtkDialogs::find_open(const FindRequest &req, void (*on_reply)(const FindReply &)) {
    if (find_) return false;
    GtkWindow *owner = parent ? parent() : nullptr;
    GtkWidget *d =
        gtk_dialog_new_with_buttons("Find", owner, GTK_DIALOG_DESTROY_WITH_PARENT, "_Find Next",
                                    RESPONSE_FIND_NEXT, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(d), FALSE);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 8);
    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    GtkWidget *label = gtk_label_new_with_mnemonic("Fi_nd what:");
    entry_ = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry_), req.max_len);
    gtk_entry_set_width_chars(GTK_ENTRY(entry_), 32);
    gtk_entry_set_text(GTK_ENTRY(entry_), U(req.text).c_str());
    // Together with the default response set below, this makes Enter in the entry act as Find
    // Next.
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry_);
    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), entry_, 1, 0, 2, 1);
    whole_ = gtk_check_button_new_with_mnemonic("Match _whole word only");
    match_ = gtk_check_button_new_with_mnemonic("Match _case");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(whole_), (req.flags & FR_WHOLEWORD) != 0);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(match_), (req.flags & FR_MATCHCASE) != 0);
    gtk_grid_attach(GTK_GRID(grid), whole_, 0, 1, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), match_, 0, 2, 2, 1);
    GtkWidget *frame = gtk_frame_new("Direction");
    GtkWidget *dirs = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget *up = gtk_radio_button_new_with_mnemonic(nullptr, "_Up");
    down_ = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(up), "_Down");
    // One of the two radio buttons is set explicitly; activating it releases the other. Only down_
    // is kept as a member, since up is simply its opposite.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON((req.flags & FR_DOWN) ? down_ : up), TRUE);
    gtk_box_pack_start(GTK_BOX(dirs), up, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(dirs), down_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(frame), dirs);
    gtk_grid_attach(GTK_GRID(grid), frame, 2, 1, 1, 2);
    gtk_box_pack_start(GTK_BOX(area), grid, FALSE, FALSE, 0);
    gtk_widget_show_all(area);
    // Has to follow show_all, which would make the frame visible again. The hidden buttons keep
    // their state, so replies still carry the direction that came in with req.flags.
    if (req.flags & FR_HIDEUPDOWN) gtk_widget_hide(frame);
    gtk_dialog_set_default_response(GTK_DIALOG(d), RESPONSE_FIND_NEXT);
    reply_ = on_reply;
    find_ = d;
    g_signal_connect(d, "response", G_CALLBACK(on_response), this);
    // Covers an end without a response, such as the owner window being destroyed, which takes this
    // dialog along. The comparison keeps a late signal of an old dialog from clearing the pointer
    // to a newer one.
    g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget *w, gpointer self) {
                         GtkDialogs *s = static_cast<GtkDialogs *>(self);
                         if (s->find_ == w) s->find_ = nullptr;
                     }),
                     this);
    gtk_widget_show(d);
    gtk_widget_grab_focus(entry_);
    return true;
}

// Closes the dialog from the program's side. Destroying it emits no response, so the callback gets
// no FR_DIALOGTERM, unlike when the user closes it.
void GtkDialogs::find_close() {
    GtkWidget *w = find_;
    find_ = nullptr;
    if (w) gtk_widget_destroy(w);
}

}  // namespace

// parent is stored first, so the backend is complete when the platform receives it. g_dialogs is
// static, so the pointer handed over stays valid while the program runs.
void gtk_dialogs_install(GtkWindow *(*parent)()) {
    g_dialogs.parent = parent;
    plat_set_dialogs(&g_dialogs);
}

bool gtk_find_dialog_open() {
    return g_dialogs.find_ != nullptr;
}
