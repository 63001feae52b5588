/*
 * Connects the platform's pump, message box, window and single-instance hooks to GTK 3 on X11.
 * plat_gtk_prepare comes before plat_gtk_init, which opens the display and installs the backends;
 * the window is created after that. Input signals become calls to the WindowHandlers, and painting
 * goes the other way: dirty rectangles are collected after each pump step and the face's pixels
 * are drawn when GTK asks. The menu bar appears first and its popups are filled later, so the menu
 * methods work on either stored rows or real items. Termination signals and close requests first
 * answer open dialogs, so that nested loops unwind.
 */
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <glib-unix.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gtk/clipboard_gtk.h"
#include "platform/gtk/dialog_gtk.h"
#include "platform/gtk/filedialog_gtk.h"
#include "platform/gtk/picture_gtk.h"
#include "platform/gtk/richtext_gtk.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/inject_xtest.h"
#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// Program strings are cp1252 and GTK takes UTF-8, so text for GTK or the terminal passes through
// here.
std::string U(const std::string &cp1252) { return cp1252_to_utf8(cp1252); }

// Menu labels: '&' marks the mnemonic ('_' for GTK), "&&" is a literal '&'.
std::string mnemonic_label(const std::string &label) {
    // The accelerator part after the tab is cut off, as make_item shows it separately. "Save
    // &As\tF2" gives "Save _As", and "A && B_c" gives "A & B__c", where the doubled underscore is
    // GTK's literal one.
    std::string text = label.substr(0, label.find('\t'));
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                i++;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return U(out);
}

// The accelerator text after '\t' ("Ctrl+Shift+S", "F2", "Del") as a key and modifiers.
bool parse_accel_text(const std::string &label, guint *key, GdkModifierType *mods) {
    // "Save\tCtrl+Shift+S" gives the key s with the control and shift masks. On false *key is not
    // written, though *mods may be, so callers use neither unless the result is true.
    size_t tab = label.find('\t');
    if (tab == std::string::npos) return false;
    std::string t = label.substr(tab + 1);
    *mods = GdkModifierType(0);
    size_t pos = 0;
    for (;;) {
        size_t plus = t.find('+', pos);
        if (plus == std::string::npos) break;
        std::string m = t.substr(pos, plus - pos);
        if (m == "Ctrl") *mods = GdkModifierType(*mods | GDK_CONTROL_MASK);
        if (m == "Shift") *mods = GdkModifierType(*mods | GDK_SHIFT_MASK);
        if (m == "Alt") *mods = GdkModifierType(*mods | GDK_MOD1_MASK);
        pos = plus + 1;
    }
    std::string k = t.substr(pos);
    // "F2" reads 2 and yields GDK_KEY_F1 + 1. The length test keeps a lone "F" out, which is then
    // taken as the letter key.
    if (k.size() >= 2 && k[0] == 'F' && isdigit((unsigned char)k[1])) {
        *key = GDK_KEY_F1 + guint(atoi(k.c_str() + 1) - 1);
    } else if (k == "Del") {
        *key = GDK_KEY_Delete;
    } else if (k.size() == 1) {
        *key = gdk_unicode_to_keyval(guint32(g_ascii_tolower(k[0])));
    } else {
        return false;
    }
    return true;
}

// Bits such as Caps Lock, Num Lock and the mouse buttons are dropped here, because on_key compares
// modifiers for exact equality.
unsigned pk_mods(guint state) {
    unsigned m = 0;
    if (state & GDK_SHIFT_MASK) m |= PK_SHIFT;
    if (state & GDK_CONTROL_MASK) m |= PK_CTRL;
    if (state & GDK_MOD1_MASK) m |= PK_ALT;
    return m;
}

// ---- pump

class GtkPump : public PumpBackend {
public:
    void pump(bool peek) override;
    // Ends a blocking iteration of the default main context, so a pump(false) waiting for events
    // returns.
    void wake() override { g_main_context_wakeup(nullptr); }
};

// ---- message boxes

GtkWidget *g_face_window = nullptr;  // owner of the boxes
// Called once: on_draw hands it to an idle and clears it on the first frame that had pixels.
void (*g_after_first_frame)() = nullptr;

class HostBox : public MsgBoxBackend {
public:
    int show(const std::string &text, const std::string &caption, int flags) override;
};

// ---- the window

class GtkFaceWindow : public WindowBackend {
public:
    bool create(const std::string &title, int x, int y, bool centred,
                const std::vector<MenuRow> &menu, const WindowHandlers &h) override;
    void destroy() override;
    bool exists() override { return win_ != nullptr; }
    void set_title(const std::string &t) override {
        if (win_) gtk_window_set_title(GTK_WINDOW(win_), U(t).c_str());
    }
    bool face_origin(int *x, int *y) override;
    bool area_visible(int x, int y, int w, int h) override;
    void screen_size(int *w, int *h) override;
    void invalidate(int x, int y, int w, int h) override {
        if (area_) gtk_widget_queue_draw_area(area_, x, y, w, h);
    }
    void paint_now() override;
    void present() override {
        if (!win_) return;
        gtk_window_deiconify(GTK_WINDOW(win_));
        gtk_window_present(GTK_WINDOW(win_));
    }
    void menu_set(const std::vector<MenuRow> &rows) override;
    void menu_show(bool on) override;
    // Same path as the window's own close button, for on_gdk_event when GTK would drop the
    // request.
    void close_requested() {
        if (h_.on_close) h_.on_close(0);
    }
    void cancel_menus() {
        if (menubar_) gtk_menu_shell_cancel(GTK_MENU_SHELL(menubar_));
    }
    bool menu_shown() override { return menubar_ && gtk_widget_get_visible(menubar_); }
    void menu_set_label(int id, const std::string &label) override;
    void menu_enable(int id, bool on) override {
        // Each change made outside menu_set clears this flag; otherwise setting the original rows
        // again would be taken for "nothing to do" and the change would stay.
        as_built_ = false;
        auto it = items_.find(id);
        if (it != items_.end())
            gtk_widget_set_sensitive(it->second, on);
        else if (LazyRow *r = lazy_find(id))
            r->grayed = !on;
    }
    void menu_enable_popup(int index, bool on) override {
        as_built_ = false;
        // The index counts only the popups directly on the bar, not its commands or separators.
        if (index >= 0 && index < int(tops_.size())) gtk_widget_set_sensitive(tops_[index], on);
    }
    void menu_enable_subpopup(int index, int position, bool on) override;
    void menu_delete(int id) override {
        as_built_ = false;
        auto it = items_.find(id);
        if (it == items_.end()) {
            lazy_erase(id);
            return;
        }
        // Destroying the item also takes it out of its menu. The map entry must go with it, as it
        // is a bare pointer.
        gtk_widget_destroy(it->second);
        items_.erase(it);
    }
    void menu_append(int popup_index, int id, const std::string &label) override;
    void accel_set(const std::vector<Accel> &t) override { accels_ = t; }
    void plat_beep(int) override {
        if (GdkDisplay *d = gdk_display_get_default()) gdk_display_beep(d);
    }
    void set_busy_cursor(bool on) override;
    bool has_focus() override { return win_ && gtk_window_has_toplevel_focus(GTK_WINDOW(win_)); }
    GtkWidget *box() const { return box_; }
    void show_instead(GtkWidget *w, bool on);

    void flush_dirty();
    void build_submenus();

private:
    // A row of a popup whose items are made when first needed.
    struct LazyRow {
        // Popup and PopupEnd rows are stored too, so that build_submenus can rebuild the nesting.
        // The label is an owned copy, since a MenuRow only points at its text.
        MenuRow::Kind kind;
        int id;
        std::string label;
        bool grayed;
    };
    // The menu is already attached to its item on the bar and still empty. While lazy_ is not
    // empty, entry i belongs to the same popup as tops_[i].
    struct LazyPopup {
        GtkWidget *menu;
        std::vector<LazyRow> rows;
    };
    GtkWidget *make_item(const MenuRow &row);
    static gboolean on_menubar_button(GtkWidget *, GdkEventButton *, gpointer self);
    // The row an item of that id is made from, while the popups wait (the last one, as the
    // item of an id is the last one made).
    LazyRow *lazy_find(int id);
    void lazy_erase(int id);
    void build_later();
    static gboolean on_draw(GtkWidget *, cairo_t *cr, gpointer self);
    static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer self);
    static gboolean on_key(GtkWidget *, GdkEventKey *ev, gpointer self);
    static gboolean on_button(GtkWidget *, GdkEventButton *ev, gpointer self);
    static gboolean on_motion(GtkWidget *, GdkEventMotion *ev, gpointer self);
    static gboolean on_focus(GtkWidget *, GdkEventFocus *ev, gpointer self);
    static void on_item(GtkMenuItem *item, gpointer self);

    GtkWidget *win_ = nullptr, *box_ = nullptr, *menubar_ = nullptr, *area_ = nullptr;
    // The rows the menu bar was built from, while nothing changed it since: a menu set to
    // the same rows again keeps its items.
    std::vector<std::tuple<int, int, std::string, bool>> built_;
    bool as_built_ = false;
    // Command id to its widget. When two rows share an id the one made last is found, and
    // lazy_find searches backwards to agree with that.
    std::map<int, GtkWidget *> items_;
    std::vector<GtkWidget *> tops_;
    // The menu bar's popups are filled after the first frame (or as soon as anything asks for
    // one of their items): only the bar itself is made before the window shows.
    std::vector<LazyPopup> lazy_;
    // Source id of the waiting idle, 0 when none is queued.
    guint lazy_idle_ = 0;
    std::vector<Accel> accels_;
    WindowHandlers h_;
};

GtkPump g_pump;
HostBox g_box;
GtkFaceWindow g_window;

// With peek at most one iteration runs and it does not block; without it the call sleeps until
// something happens. Either way, whatever the handlers made dirty is queued for drawing before
// returning.
void GtkPump::pump(bool peek) {
    if (peek) {
        if (g_main_context_pending(nullptr)) gtk_main_iteration_do(FALSE);
    } else {
        gtk_main_iteration_do(TRUE);
    }
    g_window.flush_dirty();
}

// Yes/No has no Cancel button, so closing it counts as No; a box with only OK gives OK.
int cancel_answer(int kind) {
    bool has_cancel = kind == PMB_OKCANCEL || kind == PMB_YESNOCANCEL;
    return has_cancel ? IDCANCEL : (kind == PMB_YESNO ? IDNO : IDOK);
}

int HostBox::show(const std::string &text, const std::string &caption, int flags) {
    if (plat_terminating()) {
        // Ending: the box is not shown, and answers as its Close button would.
        int answer = cancel_answer(flags & PMB_TYPEMASK);
        // Written to stderr so the message is not lost although no box appears.
        fprintf(stderr, "[%s] %s (answered %d)\n", U(caption).c_str(), U(text).c_str(), answer);
        return answer;
    }
    GtkMessageType type = GTK_MESSAGE_OTHER;
    // These bits select the icon; a value not listed keeps GTK_MESSAGE_OTHER, which has none.
    switch (flags & 0xF0) {
        case PMB_ICONERROR: type = GTK_MESSAGE_ERROR; break;
        case PMB_ICONQUESTION: type = GTK_MESSAGE_QUESTION; break;
        case PMB_ICONWARNING: type = GTK_MESSAGE_WARNING; break;
        case PMB_ICONINFORMATION: type = GTK_MESSAGE_INFO; break;
    }
    GtkWindow *parent = g_face_window ? GTK_WINDOW(g_face_window) : nullptr;
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
    GtkWidget *d = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                          U(text).c_str());
    gtk_window_set_title(GTK_WINDOW(d), U(caption).c_str());
    int kind = flags & PMB_TYPEMASK;
    struct B {
        const char *label;
        int answer;
    };
    std::vector<B> buttons;
    if (kind == PMB_OKCANCEL)
        buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
    else if (kind == PMB_YESNO)
        buttons = {{"_Yes", IDYES}, {"_No", IDNO}};
    else if (kind == PMB_YESNOCANCEL)
        buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
    else
        buttons = {{"_OK", IDOK}};
    // The answer codes serve directly as response ids. GTK's own codes are negative, so closing
    // the box can be told apart from a button.
    for (const B &b : buttons) gtk_dialog_add_button(GTK_DIALOG(d), b.label, b.answer);
    int def = plat_msgbox_default_answer(flags);
    gtk_dialog_set_default_response(GTK_DIALOG(d), def);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    // Reached by the close button or Escape, and also when cancel_modal_windows answers the box
    // during a power-off.
    if (r == GTK_RESPONSE_DELETE_EVENT || r == GTK_RESPONSE_NONE) {
        // Closing the box answers Cancel where there is one, else its only answer.
        r = cancel_answer(kind);
    }
    return r;
}

// A second call while the window exists changes nothing, not even the handlers, and reports
// success. The handlers are stored first because showing the window already triggers drawing and
// focus events.
bool GtkFaceWindow::create(const std::string &title, int x, int y, bool centred,
                           const std::vector<MenuRow> &menu, const WindowHandlers &h) {
    if (win_) return true;
    h_ = h;
    win_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_face_window = win_;
    gtk_window_set_title(GTK_WINDOW(win_), U(title).c_str());
    // A fixed window takes its size from its contents, so it shrinks and grows as the menu bar is
    // hidden or shown.
    gtk_window_set_resizable(GTK_WINDOW(win_), FALSE);
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(win_), box_);
    menubar_ = gtk_menu_bar_new();
    gtk_box_pack_start(GTK_BOX(box_), menubar_, FALSE, FALSE, 0);
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, FACE_W, FACE_H);
    // A drawing area gets no button events unless asked. Motion is asked for only while the left
    // button is held, so on_motion reports drags and not plain pointer movement.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_BUTTON1_MOTION_MASK);
    gtk_box_pack_start(GTK_BOX(box_), area_, FALSE, FALSE, 0);
    g_signal_connect(area_, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(win_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(win_, "key-press-event", G_CALLBACK(on_key), this);
    g_signal_connect(win_, "key-release-event", G_CALLBACK(on_key), this);
    g_signal_connect(win_, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(win_, "focus-out-event", G_CALLBACK(on_focus), this);
    g_signal_connect(menubar_, "button-press-event", G_CALLBACK(on_menubar_button), this);
    if (centred) {
        gtk_window_set_position(GTK_WINDOW(win_), GTK_WIN_POS_CENTER);
    } else {
        // A first guess: x and y are meant for the face, not for the window's corner, and the
        // difference is corrected below once the layout is known.
        gtk_window_move(GTK_WINDOW(win_), x, y);
    }
    menu_set(menu);
    gtk_widget_show_all(win_);
    // Settle the first layout so the face can be put exactly where it was saved.
    for (int i = 0; i < 200 && !gtk_widget_get_mapped(area_); i++) gtk_main_iteration_do(FALSE);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // menu_set queued nothing because the bar was not mapped yet, so the popups are scheduled
    // here, after the first events have been handled.
    build_later();
    if (!centred) {
        int fx, fy;
        // Shifts the window by the face's error. If 100,80 was asked for, the window sits at
        // 100,80 and the face came out at 105,130, the window moves to 95,30.
        if (face_origin(&fx, &fy) && (fx != x || fy != y)) {
            int wx, wy;
            gtk_window_get_position(GTK_WINDOW(win_), &wx, &wy);
            gtk_window_move(GTK_WINDOW(win_), wx + (x - fx), wy + (y - fy));
        }
    }
    return true;
}

void GtkFaceWindow::destroy() {
    // The stored rows and the idle go first: the idle holds a pointer to this object and would
    // otherwise still run after the widgets are given up.
    lazy_.clear();
    if (lazy_idle_) g_source_remove(lazy_idle_);
    lazy_idle_ = 0;
    // Withdrawn, not torn down: the process ends right after, and freeing the menu bar's
    // hundreds of items would only hold up the exit.
    if (win_) gtk_widget_hide(win_);
    g_face_window = nullptr;
    // With these null, exists() is false and the other methods return early or do nothing, so late
    // calls do no harm.
    win_ = box_ = menubar_ = area_ = nullptr;
    as_built_ = false;
    items_.clear();
    tops_.clear();
}

// Gives the screen position of the face's top left corner. It fails before the area is realized,
// when there is no GDK window to ask, and the outputs are then left unset.
bool GtkFaceWindow::face_origin(int *x, int *y) {
    if (!area_ || !gtk_widget_get_realized(area_)) return false;
    GdkWindow *gw = gtk_widget_get_window(area_);
    // Only X11 gives windows a position in global screen coordinates.
    if (!GDK_IS_X11_WINDOW(gw)) return false;
    GtkAllocation a;
    gtk_widget_get_allocation(area_, &a);
    int ox, oy;
    gdk_window_get_origin(gw, &ox, &oy);
    // A drawing area without a window of its own draws inside its parent's.
    if (!gtk_widget_get_has_window(area_)) ox += a.x, oy += a.y;
    *x = ox;
    *y = oy;
    return true;
}

// True only if the whole rectangle lies within one monitor. On a 1920 wide screen at 0, x = 1800
// with w = 300 ends at 2100 and fails; a rectangle straddling two monitors fails as well.
bool GtkFaceWindow::area_visible(int x, int y, int w, int h) {
    GdkDisplay *d = gdk_display_get_default();
    if (!d) return false;
    for (int i = 0; i < gdk_display_get_n_monitors(d); i++) {
        GdkRectangle g;
        gdk_monitor_get_geometry(gdk_display_get_monitor(d, i), &g);
        if (x >= g.x && y >= g.y && x + w <= g.x + g.width && y + h <= g.y + g.height)
            return true;
    }
    return false;
}

void GtkFaceWindow::screen_size(int *w, int *h) {
    GdkDisplay *d = gdk_display_get_default();
    GdkMonitor *m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    // Not every setup names a primary monitor; the first one is used then, and a fixed size if
    // there is none at all.
    if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    if (!m) {
        *w = 1024, *h = 768;
        return;
    }
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    *w = g.width;
    *h = g.height;
}

void GtkFaceWindow::paint_now() {
    if (!area_) return;
    // Pending rectangles must reach GTK before the updates are processed, or the forced paint
    // would miss them.
    flush_dirty();
    // Draw what is queued now, as the device's immediate paint asks.
    GdkWindow *gw = gtk_widget_get_window(area_);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (gw) gdk_window_process_updates(gw, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void GtkFaceWindow::flush_dirty() {
    // take_dirty gives one rectangle per call until it returns false. Queuing them only marks the
    // areas; the pixels are read later in on_draw.
    if (!area_ || !h_.take_dirty) return;
    int x, y, w, hh;
    while (h_.take_dirty(&x, &y, &w, &hh)) gtk_widget_queue_draw_area(area_, x, y, w, hh);
}

gboolean GtkFaceWindow::on_draw(GtkWidget *, cairo_t *cr, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    // Without a lock handler there is nothing to show, and GTK goes on with its own drawing.
    if (!s->h_.lock_face) return FALSE;
    const uint32_t *px = s->h_.lock_face();
    if (px) {
        // The face's 0xRRGGBB words are cairo's RGB24 layout on this machine.
        cairo_surface_t *surf = cairo_image_surface_create_for_data(
            (unsigned char *)px, CAIRO_FORMAT_RGB24, FACE_W, FACE_H, FACE_W * 4);
        // The surface uses the face's memory directly without copying it, so painting has to
        // finish before the face is unlocked below. The unlock also runs when no pixels came back,
        // to pair with the lock.
        cairo_set_source_surface(cr, surf, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(surf);
    }
    if (s->h_.unlock_face) s->h_.unlock_face();
    if (px && g_after_first_frame) {
        // After the frame is flushed to the server: an idle runs once the paint cycle ends.
        g_idle_add_full(
            G_PRIORITY_HIGH_IDLE,
            [](gpointer fn) {
                reinterpret_cast<void (*)()>(fn)();
                return G_SOURCE_REMOVE;
            },
            reinterpret_cast<gpointer>(g_after_first_frame), nullptr);
        // The idle already has the pointer as its data, so clearing it here only keeps later
        // frames from scheduling it again.
        g_after_first_frame = nullptr;
    }
    return TRUE;
}

gboolean GtkFaceWindow::on_delete(GtkWidget *, GdkEvent *, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    if (s->h_.on_close) s->h_.on_close(0);
    return TRUE;  // the device side decides; the window stays until it ends
}

void GtkFaceWindow::set_busy_cursor(bool on) {
    // There is no GDK window until the widget is realized, and the request is dropped then.
    GdkWindow *gw = win_ ? gtk_widget_get_window(win_) : nullptr;
    if (!gw) return;
    GdkCursor *c = on ? gdk_cursor_new_from_name(gdk_window_get_display(gw), "wait") : nullptr;
    // A null cursor restores the default. The window holds its own reference, so ours is released
    // afterwards.
    gdk_window_set_cursor(gw, c);
    if (c) g_object_unref(c);
}

// Puts w in the face's place or takes it away again. w is expected to sit in the same box; nothing
// is added or removed here, only shown and hidden.
void GtkFaceWindow::show_instead(GtkWidget *w, bool on) {
    if (!area_ || !w) return;
    if (on) {
        gtk_widget_hide(area_);
        gtk_widget_show(w);
    } else {
        // The focus is cleared before hiding, so keys stop going to w and reach the face again.
        if (gtk_widget_get_visible(w) && win_) gtk_window_set_focus(GTK_WINDOW(win_), nullptr);
        gtk_widget_hide(w);
        gtk_widget_show(area_);
    }
}

// Keys go to a text view in the face's place (the Vocabulary Display) when it has the focus.
bool text_view_focused(GtkWidget *win) {
    GtkWidget *f = win ? gtk_window_get_focus(GTK_WINDOW(win)) : nullptr;
    return f && GTK_IS_TEXT_VIEW(f) && gtk_widget_get_visible(f);
}

// Tries a key in a fixed order: accelerators, menu mnemonics, a focused text view, then the
// device. TRUE ends GTK's handling of the event, while FALSE lets the window pass it on to the
// menu or the text view.
gboolean GtkFaceWindow::on_key(GtkWidget *w, GdkEventKey *ev, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    bool down = ev->type == GDK_KEY_PRESS;
    // A key may open a menu (its mnemonic) before the menus were filled.
    if (down) s->build_submenus();
    unsigned mods = pk_mods(ev->state);
    // With Shift held the keyval is the capital, so it is lowered before the lookup; the
    // accelerator table must therefore hold lower case keysyms. The device still gets the original
    // keyval further down.
    guint key = gdk_keyval_to_lower(ev->keyval);
    if (down) {
        for (const Accel &a : s->accels_) {
            if (a.keysym == key && a.mods == mods) {
                if (s->h_.on_command) s->h_.on_command(a.id);
                // While the Find dialog is open, Del also reaches the key handling.
                if (!(key == GDK_KEY_Delete && gtk_find_dialog_open())) return TRUE;
                // Leaves the table only; the same press then goes on to the code below as an
                // ordinary key.
                break;
            }
        }
        // Alt combinations open the menus by their mnemonics.
        if ((mods & PK_ALT) && s->menubar_ && gtk_widget_get_visible(s->menubar_)) return FALSE;
    }
    if (text_view_focused(s->win_)) return FALSE;
    int ch = 0;
    // ch is the key's cp1252 character, or 0 if it has none. The editing keys get their control
    // codes by hand; é gives 233 and the euro sign 128. Characters outside cp1252 and combinations
    // with Ctrl or Alt leave 0, and the key itself is still reported.
    guint32 uc = gdk_keyval_to_unicode(ev->keyval);
    if (ev->keyval == GDK_KEY_BackSpace) ch = 8;
    else if (ev->keyval == GDK_KEY_Tab) ch = 9;
    else if (ev->keyval == GDK_KEY_Return || ev->keyval == GDK_KEY_KP_Enter) ch = 13;
    else if (ev->keyval == GDK_KEY_Escape) ch = 27;
    else if (uc >= 32 && !(mods & (PK_CTRL | PK_ALT))) {
        char utf8[8] = {0};
        g_unichar_to_utf8(uc, utf8);
        bool lossy = false;
        std::string b = utf8_to_cp1252(utf8, &lossy);
        if (!lossy && b.size() == 1) ch = (unsigned char)b[0];
    }
    if (s->h_.on_key) s->h_.on_key(down, ev->keyval, ev->hardware_keycode, mods, ch);
    return TRUE;
}

gboolean GtkFaceWindow::on_button(GtkWidget *, GdkEventButton *ev, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    // GTK sends double and triple clicks as extra events beside the normal presses, so dropping
    // them here loses no press.
    if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return TRUE;
    if (ev->button != 1 && ev->button != 3) return TRUE;
    if (s->h_.on_button)
        s->h_.on_button(int(ev->button), ev->type == GDK_BUTTON_PRESS, int(ev->x), int(ev->y));
    return TRUE;
}

gboolean GtkFaceWindow::on_motion(GtkWidget *, GdkEventMotion *ev, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    // During a drag the pointer may leave the face, so the handler must expect negative
    // coordinates and ones beyond FACE_W and FACE_H.
    if (s->h_.on_motion) s->h_.on_motion(int(ev->x), int(ev->y));
    return TRUE;
}

gboolean GtkFaceWindow::on_focus(GtkWidget *, GdkEventFocus *ev, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    if (s->h_.on_focus) s->h_.on_focus(ev->in);
    // FALSE lets GTK do its own focus handling, which has_focus and the text view rely on.
    return FALSE;
}

void GtkFaceWindow::on_item(GtkMenuItem *item, gpointer self) {
    GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
    // The id was attached to the widget by make_item under the same key.
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kv-id"));
    if (s->h_.on_command) s->h_.on_command(id);
}

// Shared by the bar, the filling of the popups and menu_append, so that every command item gets
// its id, its handler and its entry in items_.
GtkWidget *GtkFaceWindow::make_item(const MenuRow &row) {
    GtkWidget *item = gtk_menu_item_new_with_mnemonic(mnemonic_label(row.label).c_str());
    guint key;
    GdkModifierType mods;
    if (parse_accel_text(row.label, &key, &mods)) {
        GtkWidget *child = gtk_bin_get_child(GTK_BIN(item));
        // Only displays the shortcut beside the label. The key itself works through accels_ in
        // on_key, so the two have to be kept in step by the caller.
        if (GTK_IS_ACCEL_LABEL(child)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
    }
    g_object_set_data(G_OBJECT(item), "kv-id", GINT_TO_POINTER(row.id));
    g_signal_connect(item, "activate", G_CALLBACK(on_item), this);
    gtk_widget_set_sensitive(item, !row.grayed);
    items_[row.id] = item;
    return item;
}

// Fills the popups before the click opens one; FALSE then lets the menu bar handle the click as
// usual.
gboolean GtkFaceWindow::on_menubar_button(GtkWidget *, GdkEventButton *, gpointer self) {
    static_cast<GtkFaceWindow *>(self)->build_submenus();
    return FALSE;
}

void GtkFaceWindow::menu_set(const std::vector<MenuRow> &rows) {
    if (!menubar_) return;
    // Holds copies of the labels, with a null label as "", so that the comparison does not depend
    // on the caller's strings still existing.
    std::vector<std::tuple<int, int, std::string, bool>> key;
    for (const MenuRow &r : rows) key.emplace_back(r.kind, r.id, r.label ? r.label : "", r.grayed);
    if (as_built_ && key == built_) return;
    built_ = std::move(key);
    as_built_ = true;
    // GTK returns a copy of the child list, so items can be destroyed while walking it. The maps
    // below held pointers into these items and are cleared with them.
    GList *kids = gtk_container_get_children(GTK_CONTAINER(menubar_));
    for (GList *k = kids; k; k = k->next) gtk_widget_destroy(GTK_WIDGET(k->data));
    g_list_free(kids);
    items_.clear();
    tops_.clear();
    lazy_.clear();
    // The bar's own rows are made now; the rows inside each of its popups wait.
    int depth = 0;
    for (const MenuRow &r : rows) {
        // Depth follows the nesting inside a bar popup. For Popup, Command, Popup, Command,
        // PopupEnd, PopupEnd it goes 1, 1, 2, 2, 1, 0: the inner end is stored, while the last one
        // closes the bar popup and is not.
        if (depth > 0) {
            if (r.kind == MenuRow::Popup) depth++;
            if (r.kind == MenuRow::PopupEnd && --depth == 0) continue;
            lazy_.back().rows.push_back({r.kind, r.id, r.label ? r.label : "", r.grayed});
            continue;
        }
        switch (r.kind) {
            case MenuRow::Command:
                gtk_menu_shell_append(GTK_MENU_SHELL(menubar_), make_item(r));
                break;
            case MenuRow::Separator:
                gtk_menu_shell_append(GTK_MENU_SHELL(menubar_), gtk_separator_menu_item_new());
                break;
            case MenuRow::Popup: {
                GtkWidget *item = gtk_menu_item_new_with_mnemonic(mnemonic_label(r.label).c_str());
                GtkWidget *sub = gtk_menu_new();
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
                gtk_widget_set_sensitive(item, !r.grayed);
                gtk_menu_shell_append(GTK_MENU_SHELL(menubar_), item);
                tops_.push_back(item);
                // Pushed together with tops_, which keeps both at the same index.
                lazy_.push_back({sub, {}});
                depth = 1;
                break;
            }
            case MenuRow::PopupEnd:
                break;
        }
    }
    gtk_widget_show_all(menubar_);
    // Before the window shows, its first frame goes first (create asks then).
    if (gtk_widget_get_mapped(menubar_)) build_later();
}

// At most one idle is queued, and none when nothing waits. The low priority lets input and drawing
// go first.
void GtkFaceWindow::build_later() {
    if (!lazy_idle_ && !lazy_.empty())
        lazy_idle_ = g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer self) {
                GtkFaceWindow *s = static_cast<GtkFaceWindow *>(self);
                // Cleared before the source goes away, so destroy() will not try to remove an id
                // that is no longer valid.
                s->lazy_idle_ = 0;
                s->build_submenus();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
}

// The pointer goes into lazy_ and is good only until rows are added, erased or built.
GtkFaceWindow::LazyRow *GtkFaceWindow::lazy_find(int id) {
    for (auto p = lazy_.rbegin(); p != lazy_.rend(); ++p)
        for (auto r = p->rows.rbegin(); r != p->rows.rend(); ++r)
            if (r->kind == MenuRow::Command && r->id == id) return &*r;
    return nullptr;
}

void GtkFaceWindow::lazy_erase(int id) {
    for (auto p = lazy_.rbegin(); p != lazy_.rend(); ++p)
        for (auto r = p->rows.rbegin(); r != p->rows.rend(); ++r)
            if (r->kind == MenuRow::Command && r->id == id) {
                // A reverse iterator's base() is one past its element, so the step back is needed:
                // for row 2, r.base() is row 3 and std::next(r).base() is row 2, the one to erase.
                p->rows.erase(std::next(r).base());
                return;
            }
}

// Builds all waiting popups at once. The swap empties lazy_ first, so from here on the menu
// methods use the real items, and a second call or a leftover idle finds nothing to do.
void GtkFaceWindow::build_submenus() {
    std::vector<LazyPopup> todo;
    todo.swap(lazy_);
    for (const LazyPopup &p : todo) {
        // The top of the stack is the menu that receives the next item: a Popup row pushes its
        // submenu and PopupEnd returns to the parent.
        std::vector<GtkWidget *> stack = {p.menu};
        for (const LazyRow &lr : p.rows) {
            MenuRow r{lr.kind, lr.id, lr.label.c_str(), lr.grayed};
            GtkWidget *parent = stack.back();
            switch (r.kind) {
                case MenuRow::Command:
                    gtk_menu_shell_append(GTK_MENU_SHELL(parent), make_item(r));
                    break;
                case MenuRow::Separator:
                    gtk_menu_shell_append(GTK_MENU_SHELL(parent), gtk_separator_menu_item_new());
                    break;
                case MenuRow::Popup: {
                    GtkWidget *item =
                        gtk_menu_item_new_with_mnemonic(mnemonic_label(r.label).c_str());
                    GtkWidget *sub = gtk_menu_new();
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
                    gtk_widget_set_sensitive(item, !r.grayed);
                    gtk_menu_shell_append(GTK_MENU_SHELL(parent), item);
                    stack.push_back(sub);
                    break;
                }
                case MenuRow::PopupEnd:
                    // The popup's own menu stays on the stack, so an extra end cannot leave it
                    // empty.
                    if (stack.size() > 1) stack.pop_back();
                    break;
            }
        }
        gtk_widget_show_all(p.menu);
    }
}

void GtkFaceWindow::menu_show(bool on) {
    if (!menubar_) return;
    if (on)
        gtk_widget_show(menubar_);
    else
        gtk_widget_hide(menubar_);
}

// While the rows wait, only the text before the tab is replaced: "Start\tF2" set to "Stop\tF5"
// becomes "Stop\tF2".
void GtkFaceWindow::menu_set_label(int id, const std::string &label) {
    as_built_ = false;
    auto it = items_.find(id);
    if (it == items_.end()) {
        // The accelerator the item was made with stays, as it does on a made item.
        if (LazyRow *r = lazy_find(id)) {
            size_t tab = r->label.find('\t');
            r->label = label.substr(0, label.find('\t')) +
                       (tab == std::string::npos ? "" : r->label.substr(tab));
        }
        return;
    }
    gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), mnemonic_label(label).c_str());
    // Makes GTK read the underscore from mnemonic_label as the mnemonic rather than show it.
    gtk_menu_item_set_use_underline(GTK_MENU_ITEM(it->second), TRUE);
}

// Enables the nested popup at a position inside a bar popup; a position that holds a command or
// separator, or nothing, is ignored.
void GtkFaceWindow::menu_enable_subpopup(int index, int position, bool on) {
    if (index < 0 || index >= int(tops_.size())) return;
    if (!lazy_.empty()) {
        // The position counts the popup's own rows; a nested popup's rows are inside it.
        int depth = 0, at = -1;
        // For Command, Popup, Command, PopupEnd, Command the rows at depth 0 get positions 0, 1
        // and 2; the inner command is not counted, just as it is not among the menu's children
        // once built.
        for (LazyRow &r : lazy_[size_t(index)].rows) {
            if (r.kind == MenuRow::PopupEnd) {
                depth--;
                continue;
            }
            if (depth == 0 && ++at == position && r.kind == MenuRow::Popup) r.grayed = !on;
            if (r.kind == MenuRow::Popup) depth++;
        }
        return;
    }
    GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(tops_[index]));
    if (!sub) return;
    GList *kids = gtk_container_get_children(GTK_CONTAINER(sub));
    // A negative position is caught first, since the cast to guint would make it a huge number.
    GList *item = position >= 0 ? g_list_nth(kids, guint(position)) : nullptr;
    if (item && GTK_IS_MENU_ITEM(item->data) &&
        gtk_menu_item_get_submenu(GTK_MENU_ITEM(item->data)))
        gtk_widget_set_sensitive(GTK_WIDGET(item->data), on);
    g_list_free(kids);
}

void GtkFaceWindow::menu_append(int popup_index, int id, const std::string &label) {
    as_built_ = false;
    if (popup_index < 0 || popup_index >= int(tops_.size())) return;
    if (!lazy_.empty()) {
        // Added after the last stored row, where all nested popups are closed, so the command
        // lands in the bar popup itself and is built with the rest.
        lazy_[size_t(popup_index)].rows.push_back({MenuRow::Command, id, label, false});
        return;
    }
    GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(tops_[popup_index]));
    if (!sub) return;
    MenuRow r{MenuRow::Command, id, label.c_str(), false};
    GtkWidget *item = make_item(r);
    gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
    // The menu's other items were shown when it was filled; a later one has to be shown by itself.
    gtk_widget_show(item);
}

// ---- signals and the single instance

// Answers every open dialog as its Close button would and closes open menus, so that the
// waits they run return and the power-off can go on.
void cancel_modal_windows() {
    // A response ends the gtk_dialog_run loop that waits on the dialog. Each run returns only as
    // its caller's loop unwinds, not inside this walk. Hidden dialogs are passed over, as nobody
    // waits for them.
    GList *tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_DELETE_EVENT);
    g_list_free(tops);
    g_window.cancel_menus();
}

// While a dialog or a menu holds the grab, GTK drops the window manager's close request
// for the face. It is taken here instead: the dialog or menu is answered as its Close
// button would, and the close goes on as it would without it.
void on_gdk_event(GdkEvent *ev, gpointer) {
    // Steps in only for the face's own close request while a widget in a different top-level
    // window holds the grab. Without such a grab GTK delivers the event normally and on_delete
    // handles it.
    if (ev->type == GDK_DELETE && g_face_window &&
        ev->any.window == gtk_widget_get_window(g_face_window) && gtk_grab_get_current() &&
        gtk_widget_get_toplevel(gtk_grab_get_current()) != g_face_window) {
        cancel_modal_windows();
        g_window.close_requested();
        return;
    }
    // This handler replaces GTK's own, so every other event must be passed on or the interface
    // would stop responding.
    gtk_main_do_event(ev);
}

// GLib calls this from the main loop and not from the signal context, so GTK calls are allowed.
// The flag is set first: a message box asked for while the waits unwind then answers itself
// instead of opening.
gboolean on_signal(gpointer) {
    plat_set_terminating();
    cancel_modal_windows();
    if (void (*h)() = plat_terminate_handler()) h();
    return G_SOURCE_CONTINUE;
}

void (*g_raise)() = nullptr;
// Stays open for as long as the program runs, since closing it would release the lock.
int g_lock_fd = -1;
std::string g_sock_path;

gboolean on_instance_socket(gint fd, GIOCondition, gpointer) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) return G_SOURCE_CONTINUE;
    char buf[16] = {0};
    // Reads one byte less than the zeroed buffer holds, so the text is always terminated for
    // strncmp.
    ssize_t n = read(c, buf, sizeof buf - 1);
    close(c);
    if (n > 0 && strncmp(buf, "raise", 5) == 0 && g_raise) g_raise();
    // Keeps the source installed, so the program can be raised again later.
    return G_SOURCE_CONTINUE;
}

std::string instance_base(const std::string &class_name) {
    std::string dir = xdg_runtime_dir();
    // The result is not checked, as the folder normally exists already; if it cannot be made,
    // opening the lock file fails and single_instance copes with that.
    mkdir(dir.c_str(), 0700);
    std::string name;
    // Slashes would split the name into folders: "A/B" becomes "A_B".
    for (char c : class_name) name += (c == '/' || c == '\\') ? '_' : c;
    return dir + "/" + cp1252_to_utf8(name);
}

// True means this process should run; false means another one holds the lock and was asked to come
// forward. The lock decides, not the socket file, because the kernel drops it however a process
// ends and a leftover file cannot block the next start.
bool single_instance(const std::string &class_name, void (*on_raise)()) {
    std::string base = instance_base(class_name);
    g_lock_fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (g_lock_fd < 0) return true;  // no lock to be had: run on our own
    g_sock_path = base + ".sock";
    if (flock(g_lock_fd, LOCK_EX | LOCK_NB) != 0) {
        // Another instance holds it: ask it to come to the front.
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        strncpy(a.sun_path, g_sock_path.c_str(), sizeof a.sun_path - 1);
        if (s >= 0 && connect(s, (sockaddr *)&a, sizeof a) == 0) {
            // The listener compares only the first five bytes, so the newline does not matter. The
            // result is ignored, as this process ends its attempt either way.
            ssize_t w = write(s, "raise\n", 6);
            (void)w;
        }
        if (s >= 0) close(s);
        close(g_lock_fd);
        g_lock_fd = -1;
        return false;
    }
    g_raise = on_raise;
    // Holding the lock proves that a socket file found here is a leftover, and bind would fail
    // while it exists.
    unlink(g_sock_path.c_str());
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strncpy(a.sun_path, g_sock_path.c_str(), sizeof a.sun_path - 1);
    // If any step fails the program still runs; a second start will then simply not bring it to
    // the front.
    if (s >= 0 && bind(s, (sockaddr *)&a, sizeof a) == 0 && listen(s, 4) == 0)
        g_unix_fd_add(s, G_IO_IN, on_instance_socket, nullptr);
    else if (s >= 0)
        close(s);
    return true;
}

}  // namespace

// Null before the window is created and again after it is destroyed.
GtkWidget *gtk_face_box() {
    return g_window.box();
}

void gtk_face_show_instead(GtkWidget *w, bool on) {
    g_window.show_instead(w, on);
}

// Must run before plat_gtk_init, because the choice of backend and GDK's settings count only until
// the display is opened.
void plat_gtk_prepare() {
    gdk_set_allowed_backends("x11");
    // The face is drawn by cairo in memory and nothing draws with OpenGL, yet GDK probes it
    // when the display opens, which loads the GL driver (Mesa and LLVM where there is no GPU).
    // GDK reads GDK_GL here, with its other settings; the variable goes again before the
    // threads that read the environment start, and programs started from here never see it.
    bool set_gl = !g_getenv("GDK_GL");
    // A value the user has set is respected, and is neither replaced nor removed afterwards.
    if (set_gl) g_setenv("GDK_GL", "disable", TRUE);
    gdk_parse_args(nullptr, nullptr);
    if (set_gl) g_unsetenv("GDK_GL");
}

// Register it before the window is created; set later, it waits for the next frame that is drawn.
// A new function replaces one not yet called.
void plat_gtk_after_first_frame(void (*fn)()) {
    g_after_first_frame = fn;
}

bool plat_gtk_init() {
    // Fails when no display can be opened, and nothing has been installed at that point.
    if (!gtk_init_check(nullptr, nullptr)) return false;
    // The menu bar's text needs fontconfig's configuration, which takes a while to read:
    // read it while GTK loads its theme (beside the display's opening it slowed that more).
    std::thread([] { FcInit(); }).detach();
    // gtk_init_check switches to the user's locale, so this has to follow it: number parsing and
    // printing then keep the decimal point in every language.
    setlocale(LC_NUMERIC, "C");
    // F10 belongs to the device, not to the menu bar.
    g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", nullptr, NULL);
    // The platform gets pointers to file-level objects, which last as long as the program.
    plat_set_pump(&g_pump);
    plat_set_msgbox(&g_box);
    plat_set_window(&g_window);
    gtk_clipboard_install();
    gtk_file_dialog_install(nullptr);  // parented to the active window when it opens
    gtk_picture_loader_install();
    gtk_richtext_install();
    gtk_injector_install();
    // Passed as a function because the face window does not exist yet; it is looked up when a
    // dialog needs an owner, and may be null then.
    gtk_dialogs_install(
        [] { return g_face_window ? GTK_WINDOW(g_face_window) : (GtkWindow *)nullptr; });
    plat_set_single_instance_service(single_instance);
    // Set after GTK's initialization, which installs its own event handler and would otherwise
    // replace this one.
    gdk_event_handler_set(on_gdk_event, nullptr, nullptr);
    g_unix_signal_add(SIGTERM, on_signal, nullptr);
    g_unix_signal_add(SIGHUP, on_signal, nullptr);
    return true;
}
