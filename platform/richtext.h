#pragma once
// The rich-text control that shows the Vocabulary Display. Positions are character
// indexes: a picture is one character and a paragraph end ("\r\n", a lone CR or a lone LF
// when text goes in) is one character, read back as "\n". Texts are Windows-1252. The GTK
// back end is a text view; FakeRichText keeps the document in memory for tests.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Flags of a find request, with the values of the Windows FINDREPLACE record.
enum : unsigned {
    FR_DOWN = 0x1,
    FR_WHOLEWORD = 0x2,
    FR_MATCHCASE = 0x4,
    FR_FINDNEXT = 0x8,
    FR_REPLACE = 0x10,
    FR_REPLACEALL = 0x20,
    FR_DIALOGTERM = 0x40,
    FR_HIDEUPDOWN = 0x4000,
};

// The formats a range is written in, numbered as the save dialog's filters.
enum {
    RT_PLAIN = 1,        // text, CR LF paragraph ends, no pictures
    RT_RTF = 2,          // rich text with the pictures as PNG
    RT_RTF_NO_PICS = 3,  // rich text without the pictures
    RT_TEXTIZED = 4,     // text with a picture as one space
};

// The caret: the view's own 1-pixel one, or ours 4 pixels wide, solid or grey; all 16
// pixels high.
enum { RT_CARET_LINE = 0, RT_CARET_SOLID = 1, RT_CARET_GREY = 2 };

// Mouse events handed to the hook.
enum {
    RT_MOUSE_MOVE,
    RT_MOUSE_LDOWN,
    RT_MOUSE_LDBLCLK,
    RT_MOUSE_LUP,
    RT_MOUSE_RDOWN,
    RT_MOUSE_RUP,
};

struct RtPicture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB, rows top first
};

// A piece of the document: its text with a space in each picture's place, and the
// pictures by their offset in it (ascending).
struct RtItems {
    std::string text;
    std::vector<std::pair<long, std::shared_ptr<const RtPicture>>> pictures;
    long size() const { return long(text.size()); }
    bool is_picture(long i) const;
};

// What the control asks of its owner; each hook answers true to swallow the event.
struct RichTextHooks {
    // A key press before the control's own handling (X keysym, PK_* modifiers).
    bool (*on_key)(unsigned keysym, unsigned mods) = nullptr;
    // A character the user types, before it goes in (13 for Enter).
    bool (*on_char)(int ch) = nullptr;
    bool (*on_mouse)(int kind, int x, int y) = nullptr;
    void (*on_focus_out)() = nullptr;
};

// Text as the control keeps it: a paragraph end of any form becomes "\n", NUL is dropped.
std::string rt_normalize_text(const std::string &text);
// The first match as FakeRichText::find describes it, over a document's items: the device's
// case folding, a picture matching nothing and counting as a non-letter, whole words
// bounded by characters that are neither letters nor digits.
long rt_find(const RtItems &doc, const std::string &what, long from, unsigned flags);
// The items in one of the RT_* formats.
std::string rt_write(const RtItems &range, int format);

// The undo stack of inserts and deletes, pictures included (100 deep).
class RtUndoStack {
  public:
    struct Op {
        bool insert;  // undone by deleting what went in; else by putting back what went
        long pos;
        RtItems items;
    };
    void record(Op op);
    bool empty() const { return ops_.empty(); }
    Op pop();
    void clear() { ops_.clear(); }

  private:
    std::deque<Op> ops_;
};

class RichText {
  public:
    virtual ~RichText() = default;
    virtual bool can_undo() = 0;
    virtual void undo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    // Deletes the selection (nothing when it is empty).
    virtual void clear() = 0;
    virtual void select_all() = 0;
    virtual void get_sel(long *start, long *end) = 0;
    virtual void set_sel(long start, long end) = 0;
    // Puts text in place of the selection; the caret follows it.
    virtual void replace_sel(const std::string &text) = 0;
    // Puts a picture in place of the selection as one character; false when none can be
    // made (the text stays as it was).
    virtual bool insert_picture(const RtPicture &pic) = 0;
    virtual long length() = 0;
    virtual RtItems range(long start, long end) = 0;
    // The first match of text from position from: toward the end with FR_DOWN, else
    // back toward the start; FR_WHOLEWORD and FR_MATCHCASE as in the Find dialog. -1 when
    // there is none.
    virtual long find(const std::string &text, long from, unsigned flags) = 0;
    // The top left of a character in the control's coordinates, and the character at a
    // point (the nearest one).
    virtual bool pos_from_char(long index, int *x, int *y) = 0;
    virtual long char_from_pos(int x, int y) = 0;
    virtual void set_read_only(bool on) = 0;
    virtual bool modified() = 0;
    virtual void set_modified(bool on) = 0;
    virtual void set_background(uint32_t rgb) = 0;
    virtual void set_redraw(bool on) = 0;
    virtual void set_caret(int kind) = 0;
    virtual void set_hooks(const RichTextHooks &h) = 0;
    virtual void show(bool on) = 0;
    virtual void enable(bool on) = 0;
    virtual void focus() = 0;
    // A point of the control in screen coordinates (for windows placed over it).
    virtual void to_screen(int x, int y, int *sx, int *sy) = 0;

    // The range's text, a picture as one space.
    std::string text_range(long start, long end) { return range(start, end).text; }
    std::string write(long start, long end, int format) {
        return rt_write(range(start, end), format);
    }
};

// Making and destroying the control: the GTK back end makes a view in the window's face
// place; tests install a maker of fakes. Without one no control can be made.
struct RichTextMaker {
    RichText *(*make)() = nullptr;
    void (*destroy)(RichText *) = nullptr;
};
void plat_set_richtext_maker(const RichTextMaker &m);
RichText *plat_richtext_create();
void plat_richtext_destroy(RichText *r);

// The test double: the document, the selection, and what was asked of it. Characters are
// 8 pixels wide and lines 16 high, from (0, 0); a picture is as wide as it is.
class FakeRichText : public RichText {
  public:
    bool can_undo() override { return !undo_stack.empty(); }
    void undo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void clear() override;
    void select_all() override { sel_start = 0, sel_end = long(text.size()); }
    void get_sel(long *s, long *e) override { *s = sel_start, *e = sel_end; }
    void set_sel(long s, long e) override;
    void replace_sel(const std::string &t) override;
    bool insert_picture(const RtPicture &pic) override;
    long length() override { return long(text.size()); }
    RtItems range(long start, long end) override;
    long find(const std::string &t, long from, unsigned flags) override;
    bool pos_from_char(long index, int *x, int *y) override;
    long char_from_pos(int x, int y) override;
    void set_read_only(bool on) override { read_only = on; }
    bool modified() override { return changed; }
    void set_modified(bool on) override { changed = on; }
    void set_background(uint32_t rgb) override { background = rgb; }
    void set_redraw(bool on) override { redraw = on; }
    void set_caret(int kind) override { caret = kind; }
    void set_hooks(const RichTextHooks &h) override { hooks = h; }
    void show(bool on) override { shown = on; }
    void enable(bool on) override { enabled = on; }
    void focus() override { ++focuses; }
    // The control stands at (screen_x, screen_y) of the screen.
    void to_screen(int x, int y, int *sx, int *sy) override {
        *sx = x + screen_x, *sy = y + screen_y;
    }
    int screen_x = 0, screen_y = 0;

    // A key typed by the user: the hook first, then the control inserts it.
    void type_char(int ch);

    std::string text;  // a space in each picture's place
    std::vector<std::pair<long, std::shared_ptr<const RtPicture>>> pictures;
    long sel_start = 0, sel_end = 0;
    bool shown = false, enabled = false, read_only = false, changed = false, redraw = true;
    bool fail_pictures = false;
    uint32_t background = 0xFFFFFF;
    int caret = RT_CARET_LINE;
    RichTextHooks hooks;
    RtUndoStack undo_stack;
    int undos = 0, cuts = 0, copies = 0, pastes = 0, clears = 0, focuses = 0;
    struct Find {
        std::string text;
        long from;
        unsigned flags;
    };
    std::vector<Find> finds;

  private:
    void erase(long start, long end, bool record);
    void insert(long pos, const RtItems &items, bool record);
};
