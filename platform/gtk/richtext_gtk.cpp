// The Vocabulary Display's control on GTK. A GtkTextBuffer counts a picture as one
// character and keeps only "\n" as a paragraph end, so its offsets are our character
// indexes. Text is Windows-1252 outside and UTF-8 inside the buffer; every character of
// the code page is one character of the buffer, so the indexes stay the same. GTK 3's text
// view has no undo of its own: the buffer's changes are recorded here.

#include "platform/gtk/richtext_gtk.h"

#include <cstring>
#include <string>

#include "platform/clipboard.h"
#include "platform/richtext.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// Puts a GtkTextView behind the RichText interface and passes its keys, characters and mouse
// events to the owner's hooks. Edits, whether typed, pasted or made by a method, reach the
// buffer's signals, whose handlers record them for undo. Two flags steer those handlers:
// replaying_ mutes the recording while an undo runs, and typing_ sends insertions made during key
// handling through the character hook first. Pictures are RtPicture outside and GdkPixbuf inside,
// and are converted at each crossing.
constexpr gunichar kObjectChar = 0xFFFC;  // what a slice holds in a picture's place
constexpr int kCaretH = 16, kCaretW = 4;

// Other state bits, such as Caps Lock and Num Lock, are dropped, so they cannot upset a comparison
// of the whole mask.
unsigned pk_mods(guint state) {
    unsigned m = 0;
    if (state & GDK_SHIFT_MASK) m |= PK_SHIFT;
    if (state & GDK_CONTROL_MASK) m |= PK_CTRL;
    if (state & GDK_MOD1_MASK) m |= PK_ALT;
    return m;
}

// One code point as its Windows-1252 byte ('?' when it has none).
char cp1252_of(gunichar c) {
    // These ranges have the same values in both sets. The euro sign, U+20AC, takes the longer way
    // below and comes back as 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    char utf8[8] = {0};
    int n = g_unichar_to_utf8(c, utf8);
    std::string b = utf8_to_cp1252(std::string_view(utf8, size_t(n)));
    // Exactly one byte must result: a character that became none or two would shift every index
    // after it.
    return b.size() == 1 ? b[0] : '?';
}

// Copies the pixels, so the result does not depend on the pixbuf's lifetime. Red 0x12, green 0x34
// and blue 0x56 become 0x123456. An alpha channel is stepped over through n and dropped.
std::shared_ptr<const RtPicture> picture_of(GdkPixbuf *pb) {
    auto pic = std::make_shared<RtPicture>();
    pic->w = gdk_pixbuf_get_width(pb);
    pic->h = gdk_pixbuf_get_height(pb);
    int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar *px = gdk_pixbuf_read_pixels(pb);
    pic->px.resize(size_t(pic->w) * size_t(pic->h));
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++) {
            const guchar *p = px + size_t(y) * size_t(stride) + size_t(x) * size_t(n);
            pic->px[size_t(y) * size_t(pic->w) + size_t(x)] =
                uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    return pic;
}

// Holds the scrolled window, the view inside it and the style provider; buf_ belongs to the view
// and carries no reference of ours. The signal handlers are static and get the object back through
// their last argument, so it must not be freed while they are connected.
class GtkRichText : public RichText {
  public:
    GtkRichText();
    ~GtkRichText() override;
    bool can_undo() override { return !undo_.empty(); }
    void undo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void clear() override;
    void select_all() override { set_sel(0, -1); }
    void get_sel(long *start, long *end) override;
    void set_sel(long start, long end) override;
    void replace_sel(const std::string &text) override;
    bool insert_picture(const RtPicture &pic) override;
    long length() override { return gtk_text_buffer_get_char_count(buf_); }
    RtItems range(long start, long end) override;
    // Searches a copy of the whole text in which a picture is one space, so positions in the copy
    // equal buffer offsets.
    long find(const std::string &text, long from, unsigned flags) override {
        return rt_find(range(0, -1), text, from, flags);
    }
    bool pos_from_char(long index, int *x, int *y) override;
    long char_from_pos(int x, int y) override;
    void set_read_only(bool on) override;
    bool modified() override { return gtk_text_buffer_get_modified(buf_); }
    void set_modified(bool on) override { gtk_text_buffer_set_modified(buf_, on); }
    void set_background(uint32_t rgb) override;
    void set_redraw(bool) override {}
    void set_caret(int kind) override;
    void set_hooks(const RichTextHooks &h) override { hooks_ = h; }
    void show(bool on) override { gtk_face_show_instead(scroll_, on); }
    void enable(bool on) override { gtk_widget_set_sensitive(view_, on); }
    void focus() override { gtk_widget_grab_focus(view_); }
    void to_screen(int x, int y, int *sx, int *sy) override {
        *sx = x, *sy = y;
        // A view that is not yet realized has no window; the coordinates then come back unchanged.
        GdkWindow *w = gtk_text_view_get_window(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT);
        if (w) gdk_window_get_root_coords(w, x, y, sx, sy);
    }

  private:
    // An edit of the buffer invalidates its iterators, so positions are kept as offsets and turned
    // into an iterator just before use.
    GtkTextIter iter_at(long index) {
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_offset(buf_, &it, int(index));
        return it;
    }
    void delete_selection();
    void insert_items(long pos, const RtItems &items);

    static void on_insert_text(GtkTextBuffer *, GtkTextIter *at, gchar *text, gint len,
                               gpointer self);
    static void on_insert_pixbuf(GtkTextBuffer *, GtkTextIter *at, GdkPixbuf *pb, gpointer self);
    static void on_delete_range(GtkTextBuffer *, GtkTextIter *start, GtkTextIter *end,
                                gpointer self);
    static void on_mark_set(GtkTextBuffer *, GtkTextIter *, GtkTextMark *mark, gpointer self);
    static gboolean on_key(GtkWidget *w, GdkEventKey *ev, gpointer self);
    static gboolean on_button(GtkWidget *w, GdkEventButton *ev, gpointer self);
    static gboolean on_motion(GtkWidget *w, GdkEventMotion *ev, gpointer self);
    static gboolean on_focus_out(GtkWidget *, GdkEventFocus *, gpointer self);
    static void on_clipboard(GtkTextView *v, gpointer self);
    static gboolean on_draw_after(GtkWidget *w, cairo_t *cr, gpointer self);

    GtkWidget *scroll_ = nullptr, *view_ = nullptr;
    GtkTextBuffer *buf_ = nullptr;
    GtkCssProvider *css_ = nullptr;
    RichTextHooks hooks_;
    RtUndoStack undo_;
    bool replaying_ = false;  // an undo runs: its changes are not recorded
    bool typing_ = false;     // the view's own key handling runs: insertions are typed
    std::string held_back_;   // typed characters let through after some were taken
    bool read_only_ = false;
    int caret_ = RT_CARET_LINE;
};

GtkRichText::GtkRichText() {
    scroll_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll_), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_widget_set_size_request(scroll_, FACE_W, FACE_H);
    // The bar always shows, as a bar, not as an overlay that comes and goes.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroll_), FALSE);
    view_ = gtk_text_view_new();
    buf_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_WORD);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view_), 5);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view_), 0);
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(view_), GTK_STYLE_PROVIDER(css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Loads the first style sheet, which also carries the font, so css_ must exist by now.
    set_background(0xFFFFFF);
    gtk_container_add(GTK_CONTAINER(scroll_), view_);
    gtk_widget_add_events(
        view_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    // The handlers for the two insertions and the deletion run ahead of the buffer's own, while
    // the offsets are those from before the edit and the text to be deleted can still be read.
    g_signal_connect(buf_, "insert-text", G_CALLBACK(on_insert_text), this);
    g_signal_connect(buf_, "insert-pixbuf", G_CALLBACK(on_insert_pixbuf), this);
    g_signal_connect(buf_, "delete-range", G_CALLBACK(on_delete_range), this);
    g_signal_connect(buf_, "mark-set", G_CALLBACK(on_mark_set), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "focus-out-event", G_CALLBACK(on_focus_out), this);
    // The view's own clipboard bindings go through the device's clipboard, as the menus do,
    // so a paste is never taken for typing.
    g_signal_connect(view_, "paste-clipboard", G_CALLBACK(on_clipboard), this);
    g_signal_connect(view_, "copy-clipboard", G_CALLBACK(on_clipboard), this);
    g_signal_connect(view_, "cut-clipboard", G_CALLBACK(on_clipboard), this);
    g_signal_connect_after(view_, "draw", G_CALLBACK(on_draw_after), this);
    // Marks the children as shown and then hides only the outer widget, so showing scroll_ alone
    // brings everything back.
    gtk_widget_show_all(scroll_);
    gtk_widget_hide(scroll_);
    gtk_box_pack_start(GTK_BOX(gtk_face_box()), scroll_, FALSE, FALSE, 0);
}

// The handlers go first, since tearing down the widgets can still emit signals that would reach
// this object. The swap with the face is undone while scroll_ still exists. Destroying scroll_
// takes the view with it, while css_ has a reference of its own to drop.
GtkRichText::~GtkRichText() {
    g_signal_handlers_disconnect_by_data(buf_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_face_show_instead(scroll_, false);
    gtk_widget_destroy(scroll_);
    g_object_unref(css_);
}

// Outside key handling this only records the insertion. During it, each character is offered to
// the hook, and once one is taken the whole insertion is cancelled. If "ab" arrives and the hook
// takes "a", nothing goes in now, "b" is kept in held_back_, and on_key inserts it afterwards.
void GtkRichText::on_insert_text(GtkTextBuffer *b, GtkTextIter *at, gchar *text, gint len,
                                 gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    std::string utf8(text, len < 0 ? strlen(text) : size_t(len));
    if (s->typing_ && s->hooks_.on_char) {
        // Each typed character goes to the hook first, which may take it. What the hook
        // puts itself is not typed: taken for typing, a space it writes would run it again.
        std::string kept;
        bool took = false;
        s->typing_ = false;
        for (const char *p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
            gunichar c = g_utf8_get_char(p);
            // The hook sees a newline as 13. The cast keeps codes above 0x7F positive: e acute
            // arrives as 233, not -23.
            int ch = c == '\n' ? 13 : (unsigned char)cp1252_of(c);
            if (s->hooks_.on_char(ch)) {
                took = true;
            } else {
                kept.append(p, size_t(g_utf8_next_char(p) - p));
            }
        }
        s->typing_ = true;
        if (took) {
            // The hook may have changed the buffer, which would leave this emission's iterator
            // invalid, so the remaining characters wait for on_key.
            g_signal_stop_emission_by_name(b, "insert-text");
            s->held_back_ += kept;
            return;
        }
    }
    // Recording an undo's own changes would push the reverted edit back on the stack, and older
    // edits could never be reached.
    if (s->replaying_) return;
    RtItems items;
    for (const char *p = utf8.c_str(); *p; p = g_utf8_next_char(p))
        items.text += cp1252_of(g_utf8_get_char(p));
    // The offset is where the text will begin; with the length of the items it gives undo the
    // stretch to delete.
    s->undo_.record({true, gtk_text_iter_get_offset(at), items});
}

// Records the picture as one space with the picture at index 0, the form that range() returns, so
// it counts as one character when undone.
void GtkRichText::on_insert_pixbuf(GtkTextBuffer *, GtkTextIter *at, GdkPixbuf *pb, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    if (s->replaying_) return;
    RtItems items;
    items.text = " ";
    items.pictures.push_back({0, picture_of(pb)});
    s->undo_.record({true, gtk_text_iter_get_offset(at), items});
}

// Saves the text and pictures while they are still in the buffer, so that undo can put them back.
void GtkRichText::on_delete_range(GtkTextBuffer *, GtkTextIter *start, GtkTextIter *end,
                                  gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    if (s->replaying_) return;
    long a = gtk_text_iter_get_offset(start), e = gtk_text_iter_get_offset(end);
    // range() turns a reversed pair into an empty one, which would record nothing to restore.
    if (a > e) std::swap(a, e);
    s->undo_.record({false, a, s->range(a, e)});
}

// GTK knows nothing of the caret drawn in on_draw_after, so moving the insert mark must ask for a
// redraw, to wipe it at the old place and paint it at the new. The line caret is left to GTK.
void GtkRichText::on_mark_set(GtkTextBuffer *b, GtkTextIter *, GtkTextMark *mark, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    if (s->caret_ != RT_CARET_LINE && mark == gtk_text_buffer_get_insert(b))
        gtk_widget_queue_draw(s->view_);
}

gboolean GtkRichText::on_key(GtkWidget *w, GdkEventKey *ev, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    // A key that the owner's hook takes ends here and never reaches the view, so it inserts
    // nothing.
    if (s->hooks_.on_key && s->hooks_.on_key(ev->keyval, pk_mods(ev->state))) return TRUE;
    // The view's own handling, with what it inserts marked as typed.
    s->typing_ = true;
    // The class handler is called directly so that typing_ can be set for just the time it runs.
    gboolean handled = GTK_WIDGET_GET_CLASS(w)->key_press_event(w, ev);
    s->typing_ = false;
    if (!s->held_back_.empty()) {
        std::string rest;
        // Emptied before the insertion, which happens with typing_ off: the hook has already let
        // these characters through and must not be asked again.
        rest.swap(s->held_back_);
        gtk_text_buffer_insert_interactive_at_cursor(s->buf_, rest.c_str(), int(rest.size()),
                                                     !s->read_only_);
    }
    return handled;
}

gboolean GtkRichText::on_button(GtkWidget *w, GdkEventButton *ev, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    // Events on the view's other windows are left to GTK, as their coordinates have another
    // origin. Those passed on are relative to the text window, as char_from_pos() expects.
    if (!s->hooks_.on_mouse ||
        ev->window != gtk_text_view_get_window(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_TEXT))
        return FALSE;
    // Stays -1 for buttons other than left and right, which then go on to GTK. GDK sends a double
    // click as press, release, press and then the double press, so the hook sees RT_MOUSE_LDOWN
    // twice before RT_MOUSE_LDBLCLK. A triple press is not reported to it.
    int kind = -1;
    if (ev->type == GDK_BUTTON_PRESS)
        kind = ev->button == 1 ? RT_MOUSE_LDOWN : ev->button == 3 ? RT_MOUSE_RDOWN : -1;
    else if (ev->type == GDK_2BUTTON_PRESS)
        kind = ev->button == 1 ? RT_MOUSE_LDBLCLK : ev->button == 3 ? RT_MOUSE_RDOWN : -1;
    else if (ev->type == GDK_BUTTON_RELEASE)
        kind = ev->button == 1 ? RT_MOUSE_LUP : ev->button == 3 ? RT_MOUSE_RUP : -1;
    else if (ev->type == GDK_3BUTTON_PRESS)
        return !s->read_only_ ? FALSE : TRUE;
    if (kind < 0) return FALSE;
    return s->hooks_.on_mouse(kind, int(ev->x), int(ev->y));
}

gboolean GtkRichText::on_motion(GtkWidget *w, GdkEventMotion *ev, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    if (!s->hooks_.on_mouse ||
        ev->window != gtk_text_view_get_window(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_TEXT))
        return FALSE;
    return s->hooks_.on_mouse(RT_MOUSE_MOVE, int(ev->x), int(ev->y));
}

gboolean GtkRichText::on_focus_out(GtkWidget *, GdkEventFocus *, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    if (s->hooks_.on_focus_out) s->hooks_.on_focus_out();
    // The view must still see the focus leave, so the event is not claimed.
    return FALSE;
}

// Serves three signals and learns from the invocation hint which one is running. The emission is
// stopped before acting, or GTK's own handler would carry out the same command a second time.
void GtkRichText::on_clipboard(GtkTextView *v, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    const char *name = g_signal_name(g_signal_get_invocation_hint(v)->signal_id);
    g_signal_stop_emission_by_name(v, name);
    if (strcmp(name, "paste-clipboard") == 0)
        s->paste();
    else if (strcmp(name, "copy-clipboard") == 0)
        s->copy();
    else
        s->cut();
}

// Our own caret for the 4-pixel kinds, drawn over the view.
gboolean GtkRichText::on_draw_after(GtkWidget *w, cairo_t *cr, gpointer self) {
    GtkRichText *s = static_cast<GtkRichText *>(self);
    // Losing the focus takes this caret away (the owner sets the line caret then).
    if (s->caret_ == RT_CARET_LINE) return FALSE;
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(s->buf_, &it, gtk_text_buffer_get_insert(s->buf_));
    GdkRectangle r;
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(w), &it, &r);
    int x, y;
    // The iterator's location is in buffer coordinates, which take no account of scrolling; the
    // conversion makes the caret move with the text.
    gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_WIDGET, r.x, r.y, &x,
                                          &y);
    cairo_save(cr);
    if (s->caret_ == RT_CARET_GREY)
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    else
        cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x, y, kCaretW, kCaretH);
    cairo_fill(cr);
    cairo_restore(cr);
    return FALSE;
}

// The bounds come in ascending order. Without a selection both are the caret's offset, which is
// why copy and cut stop when end is not above start.
void GtkRichText::get_sel(long *start, long *end) {
    GtkTextIter a, b;
    gtk_text_buffer_get_selection_bounds(buf_, &a, &b);
    *start = gtk_text_iter_get_offset(&a);
    *end = gtk_text_iter_get_offset(&b);
}

void GtkRichText::set_sel(long start, long end) {
    long n = length();
    // Both ends are clamped to the text, and a negative end means its end. With 10 characters, (0,
    // -1) selects 0 to 10, while (7, 3) leaves an empty selection at 7.
    start = start < 0 ? 0 : start > n ? n : start;
    end = end < 0 || end > n ? n : end;
    if (end < start) end = start;
    GtkTextIter a = iter_at(start), b = iter_at(end);
    // The caret (insert mark) goes to the end of the selection, as the control's does.
    gtk_text_buffer_select_range(buf_, &b, &a);
}

// This deletion ignores the view's editable flag. cut, paste and clear therefore test read_only_
// themselves; replace_sel and insert_picture do not, so they also work on a read-only view.
void GtkRichText::delete_selection() {
    GtkTextIter a, b;
    if (gtk_text_buffer_get_selection_bounds(buf_, &a, &b)) gtk_text_buffer_delete(buf_, &a, &b);
}

// Reaches the undo stack as a deletion and then an insertion, each recorded by its own signal.
// Empty text just deletes the selection.
void GtkRichText::replace_sel(const std::string &text) {
    delete_selection();
    std::string utf8 = cp1252_to_utf8(rt_normalize_text(text));
    if (!utf8.empty()) gtk_text_buffer_insert_at_cursor(buf_, utf8.c_str(), int(utf8.size()));
}

bool GtkRichText::insert_picture(const RtPicture &pic) {
    // Converted before the selection is deleted, so a picture that cannot be converted leaves the
    // text as it was.
    GdkPixbuf *pb = gtk_pixbuf_of(pic);
    if (!pb) return false;
    delete_selection();
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_mark(buf_, &at, gtk_text_buffer_get_insert(buf_));
    gtk_text_buffer_insert_pixbuf(buf_, &at, pb);  // the buffer takes its own reference
    g_object_unref(pb);
    return true;
}

RtItems GtkRichText::range(long start, long end) {
    long n = length();
    start = start < 0 ? 0 : start > n ? n : start;
    end = end < 0 || end > n ? n : end < start ? start : end;
    GtkTextIter a = iter_at(start), b = iter_at(end);
    // A slice has one character for each offset, pictures included, so character i always stands
    // at start + i; gtk_text_buffer_get_text would leave the pictures out.
    gchar *slice = gtk_text_buffer_get_slice(buf_, &a, &b, TRUE);
    RtItems r;
    r.text.reserve(size_t(end - start));
    long i = 0;
    for (const gchar *p = slice; *p; p = g_utf8_next_char(p), i++) {
        gunichar c = g_utf8_get_char(p);
        // U+FFFC can also occur as ordinary text, so only one with a pixbuf behind it counts as a
        // picture.
        if (c == kObjectChar) {
            GtkTextIter at = iter_at(start + i);
            if (GdkPixbuf *pb = gtk_text_iter_get_pixbuf(&at)) {
                r.text += ' ';
                // Indexes count from the start of the range: in range(5, 9), a picture at offset 7
                // gets index 2.
                r.pictures.push_back({i, picture_of(pb)});
                continue;
            }
        }
        r.text += cp1252_of(c);
    }
    g_free(slice);
    return r;
}

// Alternates runs of text with pictures, whose indexes must ascend. For "ab cd" with a picture at
// 2, "ab" goes in at pos, the picture at pos + 2 and "cd" at pos + 3; the space is a placeholder
// and is not inserted.
void GtkRichText::insert_items(long pos, const RtItems &items) {
    long i = 0, n = items.size();
    size_t next = 0;
    while (i < n) {
        GtkTextIter at = iter_at(pos + i);
        if (next < items.pictures.size() && items.pictures[next].first == i) {
            if (GdkPixbuf *pb = gtk_pixbuf_of(*items.pictures[next].second)) {
                gtk_text_buffer_insert_pixbuf(buf_, &at, pb);
                g_object_unref(pb);
            }
            next++, i++;
            continue;
        }
        long stop = next < items.pictures.size() ? items.pictures[next].first : n;
        std::string utf8 = cp1252_to_utf8(items.text.substr(size_t(i), size_t(stop - i)));
        gtk_text_buffer_insert(buf_, &at, utf8.c_str(), int(utf8.size()));
        i = stop;
    }
}

void GtkRichText::undo() {
    if (undo_.empty()) return;
    // Operations come off latest first, so the buffer is as it was just after this one and its
    // offsets still fit.
    RtUndoStack::Op op = undo_.pop();
    replaying_ = true;
    // "abc" inserted at 4 is undone by deleting 4 to 7, with the caret left at 4. A deletion is
    // undone by putting its items back and selecting them.
    if (op.insert) {
        GtkTextIter a = iter_at(op.pos), b = iter_at(op.pos + op.items.size());
        gtk_text_buffer_delete(buf_, &a, &b);
        set_sel(op.pos, op.pos);
    } else {
        insert_items(op.pos, op.items);
        set_sel(op.pos, op.pos + op.items.size());
    }
    replaying_ = false;
}

void GtkRichText::copy() {
    long s, e;
    get_sel(&s, &e);
    // With nothing selected the clipboard keeps what it had.
    if (e <= s) return;
    std::string t = rt_write(range(s, e), RT_PLAIN), error;
    plat_clipboard_set(t.data(), t.size(), &error);
}

void GtkRichText::cut() {
    long s, e;
    get_sel(&s, &e);
    if (read_only_ || e <= s) return;
    std::string t = rt_write(range(s, e), RT_PLAIN), error;
    // The selection is deleted only once the clipboard has accepted the text, so a failure leaves
    // it in place.
    if (plat_clipboard_set(t.data(), t.size(), &error)) delete_selection();
}

void GtkRichText::paste() {
    if (read_only_) return;
    std::string t, error;
    // replace_sel deletes the selection even for empty text, so an empty or failed clipboard must
    // not get that far.
    if (plat_clipboard_get(&t, &error) && !t.empty()) replace_sel(t);
}

void GtkRichText::clear() {
    if (!read_only_) delete_selection();
}

bool GtkRichText::pos_from_char(long index, int *x, int *y) {
    // An index equal to the length is valid and means the place after the last character.
    if (index < 0 || index > length()) return false;
    GtkTextIter it = iter_at(index);
    GdkRectangle r;
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &it, &r);
    gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT, r.x, r.y, x,
                                          y);
    return true;
}

long GtkRichText::char_from_pos(int x, int y) {
    int bx, by;
    gtk_text_view_window_to_buffer_coords(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT, x, y, &bx,
                                          &by);
    GtkTextIter it;
    // The result can be ignored: for a point outside the text the iterator is still set, to the
    // nearest position.
    gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(view_), &it, bx, by);
    return gtk_text_iter_get_offset(&it);
}

void GtkRichText::set_read_only(bool on) {
    read_only_ = on;
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), !on);
    // GTK's cursor needs both an editable view and the line kind. set_caret makes the same test,
    // so the two can be called in either order.
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view_), !on && caret_ == RT_CARET_LINE);
}

void GtkRichText::set_background(uint32_t rgb) {
    char css[160];
    // Loading replaces the provider's whole style sheet, so the font is repeated with every
    // colour. The mask and %06x give exactly six digits: 0xFF becomes #0000ff.
    snprintf(css, sizeof css,
             "textview text { background-color: #%06x; } textview { font: 10pt \"DejaVu Sans\"; }",
             rgb & 0xFFFFFF);
    gtk_css_provider_load_from_data(css_, css, -1, nullptr);
}

void GtkRichText::set_caret(int kind) {
    caret_ = kind;
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view_), !read_only_ && kind == RT_CARET_LINE);
    // Needed when our own caret goes as well as when it comes, since it is painted or left out
    // only during a draw.
    gtk_widget_queue_draw(view_);
}

RichText *make_view() {
    // The constructor packs the view into this box, so without one no view is made.
    if (!gtk_face_box()) return nullptr;
    return new GtkRichText();
}

void destroy_view(RichText *r) {
    delete r;
}

}  // namespace

void gtk_richtext_install() {
    plat_set_richtext_maker({make_view, destroy_view});
}

// The reverse of picture_of. The pixel count must match the size, or the loops would read past the
// end of px. The caller owns the returned reference.
GdkPixbuf *gtk_pixbuf_of(const RtPicture &pic) {
    if (pic.w <= 0 || pic.h <= 0 || pic.px.size() != size_t(pic.w) * size_t(pic.h)) return nullptr;
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, pic.w, pic.h);
    if (!pb) return nullptr;
    guchar *px = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < pic.h; y++) {
        // Rows can be padded: 5 pixels take 15 bytes, but GdkPixbuf rounds the row up to 16.
        guchar *row = px + size_t(y) * size_t(stride);
        for (int x = 0; x < pic.w; x++) {
            uint32_t c = pic.px[size_t(y) * size_t(pic.w) + size_t(x)];
            row[x * 3] = guchar(c >> 16);
            row[x * 3 + 1] = guchar(c >> 8);
            row[x * 3 + 2] = guchar(c);
        }
    }
    return pb;
}
