#pragma once
// The rich-text control that shows the Vocabulary Display. Positions are character
// indexes; texts are Windows-1252. The GTK back end is a text view; FakeRichText keeps the
// text in memory for tests.

#include <string>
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
    // The first match of text from position from: toward the end with FR_DOWN, else
    // back toward the start; FR_WHOLEWORD and FR_MATCHCASE as in the Find dialog. -1 when
    // there is none.
    virtual long find(const std::string &text, long from, unsigned flags) = 0;
    virtual void show(bool on) = 0;
    virtual void enable(bool on) = 0;
    virtual void focus() = 0;
};

// The test double: the text, the selection, and what was asked of it.
class FakeRichText : public RichText {
  public:
    bool can_undo() override { return undo_ok; }
    void undo() override { ++undos; }
    void cut() override { ++cuts; }
    void copy() override { ++copies; }
    void paste() override { ++pastes; }
    void clear() override {
        text.erase(size_t(sel_start), size_t(sel_end - sel_start));
        sel_end = sel_start;
        ++clears;
    }
    void select_all() override { sel_start = 0, sel_end = long(text.size()); }
    void get_sel(long *s, long *e) override { *s = sel_start, *e = sel_end; }
    void set_sel(long s, long e) override {
        long n = long(text.size());
        sel_start = s < 0 ? 0 : s > n ? n : s;
        sel_end = e < 0 || e > n ? n : e;
        if (sel_end < sel_start) sel_end = sel_start;
    }
    void replace_sel(const std::string &t) override {
        text.replace(size_t(sel_start), size_t(sel_end - sel_start), t);
        sel_start = sel_end = sel_start + long(t.size());
    }
    long find(const std::string &t, long from, unsigned flags) override;
    void show(bool on) override { shown = on; }
    void enable(bool on) override { enabled = on; }
    void focus() override { ++focuses; }

    std::string text;
    long sel_start = 0, sel_end = 0;
    bool undo_ok = false, shown = false, enabled = false;
    int undos = 0, cuts = 0, copies = 0, pastes = 0, clears = 0, focuses = 0;
    struct Find {
        std::string text;
        long from;
        unsigned flags;
    };
    std::vector<Find> finds;
};
