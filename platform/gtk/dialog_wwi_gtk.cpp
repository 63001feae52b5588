/*
 * Builds and runs three modal dialogs: check boxes with a stepped picture size and live preview, a
 * list of rows composed of pictures and texts, and a drop-down list beside a picture. Each
 * function makes its frame with new_dialog, fills it from the request, blocks in gtk_dialog_run,
 * reads the answer from the widgets and then destroys them. In the options dialog the widgets'
 * signals lead to refresh, which asks the request's update callback for a new text and preview.
 * None of the functions tests for program termination, so the caller has to do that first.
 */
#include "platform/gtk/dialog_wwi_gtk.h"

#include <string>
#include <vector>

#include "platform/gtk/richtext_gtk.h"
#include "platform/text.h"

namespace {

std::string U(const std::string &cp1252) {
    return cp1252_to_utf8(cp1252);
}

// Always gives a widget: when no pixbuf can be made the image is empty, so callers can place it
// without a test. The image keeps its own reference to the pixbuf.
GtkWidget *image_of(const RtPicture &pic) {
    GdkPixbuf *pb = gtk_pixbuf_of(pic);
    GtkWidget *img = pb ? gtk_image_new_from_pixbuf(pb) : gtk_image_new();
    if (pb) g_object_unref(pb);
    return img;
}

// The common frame: OK and a second button labelled cancel, a fixed size, and OK as the default.
// The caller fills the content area and destroys the dialog.
GtkWidget *new_dialog(GtkWindow *owner, const std::string &title, const char *cancel) {
    GtkWidget *d =
        gtk_dialog_new_with_buttons(U(title).c_str(), owner, GTK_DIALOG_MODAL, "_OK",
                                    GTK_RESPONSE_OK, cancel, GTK_RESPONSE_CANCEL, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(d), FALSE);
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 10);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    return d;
}

// The options dialog's widgets, so that each change can draw the size and preview again.
struct Options {
    // Borrowed from the caller, whose request outlives the dialog because the function blocks
    // until it ends.
    const IconOptionsRequest *req;
    std::vector<GtkWidget *> boxes;
    GtkWidget *size, *preview;
    int index;
};

// Collects the present state of the boxes in request order, lets the callback turn it and the
// index into a text and a picture, and shows both. Without a callback both come out empty. It
// needs size and preview to exist already.
void refresh(Options *o) {
    std::vector<bool> on;
    for (GtkWidget *b : o->boxes) on.push_back(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
    std::string text;
    RtPicture pic;
    if (o->req->update) o->req->update(on, o->index, &text, &pic);
    gtk_entry_set_text(GTK_ENTRY(o->size), U(text).c_str());
    gtk_editable_set_position(GTK_EDITABLE(o->size), -1);
    GdkPixbuf *pb = gtk_pixbuf_of(pic);
    gtk_image_set_from_pixbuf(GTK_IMAGE(o->preview), pb);
    if (pb) g_object_unref(pb);
}

}  // namespace

// Returns 1 for OK and 0 otherwise. *on and *index, either of which may be null, receive the final
// state after Cancel too, so the caller must look at the result before using them.
int gtk_icon_options(GtkWindow *owner, const IconOptionsRequest &req, std::vector<bool> *on,
                     int *index) {
    GtkWidget *d = new_dialog(owner, req.title, "_Cancel");
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    Options o{&req, {}, nullptr, nullptr, req.index};
    GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget *checks = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    for (const OptionCheck &c : req.checks) {
        GtkWidget *b = gtk_check_button_new_with_label(U(c.label).c_str());
        // Set before the signal is connected: a box that starts ticked would otherwise emit
        // \"toggled\" and run refresh while size and preview are still null.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), c.on);
        if (c.redraws)
            g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton *, gpointer self) {
                                 refresh(static_cast<Options *>(self));
                             }),
                             &o);
        o.boxes.push_back(b);
        gtk_box_pack_start(GTK_BOX(checks), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(hbox), checks, FALSE, FALSE, 0);

    // The picture size: a read-only text and two arrows; up lowers the index.
    GtkWidget *right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget *label = gtk_label_new("Icon size:");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(right), label, FALSE, FALSE, 0);
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    o.size = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(o.size), FALSE);
    gtk_entry_set_width_chars(GTK_ENTRY(o.size), 20);
    gtk_box_pack_start(GTK_BOX(row), o.size, FALSE, FALSE, 0);
    GtkWidget *arrows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget *up = gtk_button_new_from_icon_name("pan-up-symbolic", GTK_ICON_SIZE_BUTTON);
    GtkWidget *down = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(up, "size-up");
    gtk_widget_set_name(down, "size-down");
    g_signal_connect(up, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         Options *s = static_cast<Options *>(self);
                         // The index is held within 0 to 10: up at 0 and down at 10 leave it where
                         // it is, and the display is merely drawn again. The starting value from
                         // the request is not limited here.
                         if (s->index > 0) s->index--;
                         refresh(s);
                     }),
                     &o);
    g_signal_connect(down, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         Options *s = static_cast<Options *>(self);
                         if (s->index < 10) s->index++;
                         refresh(s);
                     }),
                     &o);
    gtk_box_pack_start(GTK_BOX(arrows), up, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(arrows), down, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), arrows, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), row, FALSE, FALSE, 0);
    // The preview stands 2 pixels in from its frame's corner.
    GtkWidget *frame = gtk_frame_new(nullptr);
    gtk_widget_set_size_request(frame, 208, 208);
    o.preview = gtk_image_new();
    gtk_widget_set_halign(o.preview, GTK_ALIGN_START);
    gtk_widget_set_valign(o.preview, GTK_ALIGN_START);
    gtk_widget_set_margin_start(o.preview, 2);
    gtk_widget_set_margin_top(o.preview, 2);
    gtk_container_add(GTK_CONTAINER(frame), o.preview);
    gtk_box_pack_start(GTK_BOX(right), frame, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), right, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), hbox, FALSE, FALSE, 0);
    // The first drawing, now that the entry and the preview exist; from here on the signals keep
    // them current.
    refresh(&o);
    gtk_widget_show_all(area);
    GtkWidget *ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    if (ok) gtk_widget_grab_focus(ok);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    if (on) {
        on->clear();
        for (GtkWidget *b : o.boxes)
            on->push_back(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
    }
    if (index) *index = o.index;
    gtk_widget_destroy(d);
    return r == GTK_RESPONSE_OK ? 1 : 0;
}

// Returns the index of the chosen row, or -1 when the dialog was cancelled or no row was selected.
int gtk_choose_sequence(GtkWindow *owner, const SequenceChoiceRequest &req) {
    GtkWidget *d = new_dialog(owner, req.title, "_Cancel");
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    GtkWidget *prompt = gtk_label_new(U(req.prompt).c_str());
    gtk_label_set_xalign(GTK_LABEL(prompt), 0.0f);
    gtk_box_pack_start(GTK_BOX(area), prompt, FALSE, FALSE, 0);
    GtkWidget *list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
    // With single-click activation a mere click on a row would emit \"row-activated\" and close
    // the dialog through the handler below; this way it takes a double-click or Enter.
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), FALSE);
    int widest = 0;
    for (const auto &items : req.rows) {
        GtkWidget *fixed = gtk_fixed_new();
        int right = 0;
        for (const SequenceItem &it : items) {
            GtkWidget *w;
            // An item is a text if it has one, otherwise a picture. right grows to the furthest
            // edge in the row, counting a text as 74 pixels wide whatever its length: a picture 73
            // wide at x = 80 gives 153, a text at x = 160 then 234.
            if (it.text.empty()) {
                w = image_of(it.picture);
                right = std::max(right, it.x + it.picture.w);
            } else {
                w = gtk_label_new(U(it.text).c_str());
                gtk_widget_set_size_request(w, -1, req.row_height);
                right = std::max(right, it.x + 74);
            }
            gtk_fixed_put(GTK_FIXED(fixed), w, it.x, 2);
        }
        gtk_widget_set_size_request(fixed, right, req.row_height);
        widest = std::max(widest, right);
        // Position -1 appends, so list rows keep the order of req.rows and a row's index can be
        // returned directly. The list box wraps the widget in a row of its own.
        gtk_list_box_insert(GTK_LIST_BOX(list), fixed, -1);
    }
    g_signal_connect(list, "row-activated",
                     G_CALLBACK(+[](GtkListBox *, GtkListBoxRow *, gpointer dialog) {
                         gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                     }),
                     d);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    // The width follows the widest row plus 24, held within 320 to 700: 234 gives 320, 500 gives
    // 524, 900 gives 700. The height allows 4 extra pixels per row and 8 in all, up to 360: three
    // rows of 64 take 212, six would take 416 and are cut to 360 and scrolled.
    gtk_widget_set_size_request(scroll, std::min(std::max(widest + 24, 320), 700),
                                std::min(int(req.rows.size()) * (req.row_height + 4) + 8, 360));
    gtk_container_add(GTK_CONTAINER(scroll), list);
    gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);
    if (GtkListBoxRow *first = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0))
        gtk_list_box_select_row(GTK_LIST_BOX(list), first);
    gtk_widget_show_all(area);
    gtk_widget_grab_focus(list);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    int chosen = -1;
    if (r == GTK_RESPONSE_OK)
        if (GtkListBoxRow *sel = gtk_list_box_get_selected_row(GTK_LIST_BOX(list)))
            chosen = gtk_list_box_row_get_index(sel);
    gtk_widget_destroy(d);
    return chosen;
}

// Returns the index of the item shown in the drop-down list after OK, otherwise -1. The first item
// starts selected; with no items nothing is active, and OK gives -1 as well.
int gtk_choose_key(GtkWindow *owner, const KeyChoiceRequest &req) {
    GtkWidget *d = new_dialog(owner, req.title, req.cancel.c_str());
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget *combo = gtk_combo_box_text_new();
    for (const std::string &t : req.items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), U(t).c_str());
    if (!req.items.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_widget_set_valign(combo, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(hbox), combo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), image_of(req.key), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), hbox, FALSE, FALSE, 0);
    gtk_widget_show_all(area);
    gtk_widget_grab_focus(combo);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    int chosen = r == GTK_RESPONSE_OK ? gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) : -1;
    gtk_widget_destroy(d);
    return chosen;
}
