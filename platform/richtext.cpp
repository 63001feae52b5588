/*
 * Searches, rewrites and edits a document held as a byte string, with a space standing for each
 * picture and a separate list of pictures by offset. The free functions work on an RtItems
 * snapshot, while FakeRichText holds the live text and cuts snapshots from it with range(). Its
 * editing commands go through erase and insert, which move text and picture offsets together.
 * Picture offsets must stay ascending, since is_picture uses a binary search and the RTF writer
 * walks text and pictures side by side.
 */
#include "platform/richtext.h"

#include <algorithm>
#include <cstdio>

#include "platform/clipboard.h"
#include "platform/png.h"
#include "platform/text.h"

namespace {

constexpr size_t kUndoDepth = 100;
// Pictures are written at 96 pixels an inch: 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr size_t kHexLine = 128;

RichTextMaker g_maker;

// Letters of Windows-1252: ASCII, the accented range but for the two signs, and the
// letters among 0x80..0x9F.
bool is_letter(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    switch (c) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
            return true;
    }
    return false;
}

bool word_char(const RtItems &doc, long i) {
    if (doc.is_picture(i)) return false;
    uint8_t c = uint8_t(doc.text[size_t(i)]);
    return is_letter(c) || (c >= '0' && c <= '9');
}

uint8_t fold(uint8_t c, bool match_case) {
    return match_case ? c : text_fold_byte(c);
}

// Encoding comes before any output, so a picture that cannot be encoded leaves out untouched and
// the RTF braces stay balanced. A picture 10 pixels wide gets a goal width of 150 twips.
void append_picture(std::string &out, const RtPicture &pic) {
    std::vector<uint8_t> png;
    if (!png_encode_rgb(pic.w, pic.h, pic.px.data(), png)) return;
    char head[160];
    snprintf(head, sizeof head, "{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\r\n",
             pic.w, pic.h, pic.w * kTwipsPerPixel, pic.h * kTwipsPerPixel);
    out += head;
    static const char hex[] = "0123456789abcdef";
    size_t col = 0;
    for (uint8_t b : png) {
        out += hex[b >> 4];
        out += hex[b & 15];
        col += 2;
        if (col == kHexLine) out += "\r\n", col = 0;
    }
    if (col) out += "\r\n";
    out += "}";
}

std::string write_rtf(const RtItems &r, bool pictures) {
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}"
        "\\deftab720\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    size_t next_pic = 0;
    for (long i = 0; i < r.size(); i++) {
        // The placeholder is skipped even when pictures are off, so no stray space is left in its
        // place.
        if (next_pic < r.pictures.size() && r.pictures[next_pic].first == i) {
            if (pictures) append_picture(out, *r.pictures[next_pic].second);
            next_pic++;
            continue;
        }
        uint8_t c = uint8_t(r.text[size_t(i)]);
        if (c == '\n') {
            out += "\\par\r\n";
        } else if (c == '\t') {
            // The space ends the control word and is not shown; without it, following letters
            // would join the word.
            out += "\\tab ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x80) {
            char esc[8];
            // Two hex digits of the Windows-1252 byte: 0xE9 becomes \'e9.
            snprintf(esc, sizeof esc, "\\'%02x", c);
            out += esc;
        } else if (c >= 0x20) {
            out += char(c);
        }
    }
    out += "}";
    return out;
}

std::string write_text(const RtItems &r, bool picture_spaces) {
    std::string out;
    out.reserve(r.text.size() + 64);
    for (long i = 0; i < r.size(); i++) {
        if (r.is_picture(i)) {
            if (picture_spaces) out += ' ';
            continue;
        }
        char c = r.text[size_t(i)];
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

bool RtItems::is_picture(long i) const {
    auto it = std::lower_bound(pictures.begin(), pictures.end(), i,
                               [](const auto &p, long v) { return p.first < v; });
    return it != pictures.end() && it->first == i;
}

std::string rt_normalize_text(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') i++;
            out += '\n';
        } else if (c != 0) {
            out += c;
        }
    }
    return out;
}

// Returns the start of the match or -1, also for an empty what. An out-of-range from is pulled to
// the nearest end of the document.
long rt_find(const RtItems &doc, const std::string &what, long from, unsigned flags) {
    long n = doc.size(), len = long(what.size());
    if (len == 0) return -1;
    bool mc = flags & FR_MATCHCASE, down = flags & FR_DOWN;
    auto match_at = [&](long p) {
        if (p < 0 || p + len > n) return false;
        for (long i = 0; i < len; i++) {
            // The stored space would otherwise match a space searched for.
            if (doc.is_picture(p + i)) return false;
            if (fold(uint8_t(doc.text[size_t(p + i)]), mc) != fold(uint8_t(what[size_t(i)]), mc))
                return false;
        }
        // Only the neighbours outside the match are tested; the document's ends and pictures count
        // as boundaries.
        if (flags & FR_WHOLEWORD) {
            if (p > 0 && word_char(doc, p - 1)) return false;
            if (p + len < n && word_char(doc, p + len)) return false;
        }
        return true;
    };
    if (from < 0) from = 0;
    if (from > n) from = n;
    if (down) {
        for (long p = from; p + len <= n; p++)
            if (match_at(p)) return p;
    } else {
        // Back toward the start: a match must end at or before from.
        for (long p = from - len; p >= 0; p--)
            if (match_at(p)) return p;
    }
    return -1;
}

std::string rt_write(const RtItems &range, int format) {
    switch (format) {
        case RT_RTF:
            return write_rtf(range, true);
        case RT_RTF_NO_PICS:
            return write_rtf(range, false);
        case RT_TEXTIZED:
            return write_text(range, true);
        default:
            return write_text(range, false);
    }
}

void RtUndoStack::record(Op op) {
    if (op.items.text.empty()) return;
    ops_.push_back(std::move(op));
    if (ops_.size() > kUndoDepth) ops_.pop_front();
}

RtUndoStack::Op RtUndoStack::pop() {
    Op op = std::move(ops_.back());
    ops_.pop_back();
    return op;
}

void plat_set_richtext_maker(const RichTextMaker &m) {
    g_maker = m;
}
RichText *plat_richtext_create() {
    return g_maker.make ? g_maker.make() : nullptr;
}
void plat_richtext_destroy(RichText *r) {
    if (r && g_maker.destroy) g_maker.destroy(r);
}

// ---- the fake

RtItems FakeRichText::range(long start, long end) {
    long n = long(text.size());
    start = std::clamp(start, 0L, n);
    // A negative end means the end of the text. start is clamped first because std::clamp needs
    // its low bound no higher than its high one.
    end = end < 0 ? n : std::clamp(end, start, n);
    RtItems r;
    r.text = text.substr(size_t(start), size_t(end - start));
    for (const auto &p : pictures)
        if (p.first >= start && p.first < end) r.pictures.push_back({p.first - start, p.second});
    return r;
}

void FakeRichText::erase(long start, long end, bool record) {
    if (end <= start) return;
    // Taken before the text goes, since range() reads the live document.
    if (record) undo_stack.record({false, start, range(start, end)});
    text.erase(size_t(start), size_t(end - start));
    // Pictures inside the range go, and later ones shift left: erasing 2 to 5 moves a picture at 7
    // to 4.
    std::vector<std::pair<long, std::shared_ptr<const RtPicture>>> kept;
    for (auto &p : pictures) {
        if (p.first < start)
            kept.push_back(p);
        else if (p.first >= end)
            kept.push_back({p.first - (end - start), p.second});
    }
    pictures = std::move(kept);
    changed = true;
}

// pos must lie between 0 and the text's length, or the string insert throws.
void FakeRichText::insert(long pos, const RtItems &items, bool record) {
    if (items.text.empty()) return;
    text.insert(size_t(pos), items.text);
    long len = items.size();
    // Done before the new pictures join the list, so that only old ones move. One exactly at pos
    // moves too, as the new text goes in front of it.
    for (auto &p : pictures)
        if (p.first >= pos) p.first += len;
    for (const auto &p : items.pictures) pictures.push_back({p.first + pos, p.second});
    std::sort(pictures.begin(), pictures.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    if (record) undo_stack.record({true, pos, items});
    changed = true;
}

// Both directions pass record as false, or undoing would push a new step and the next undo would
// reverse it.
void FakeRichText::undo() {
    ++undos;
    if (undo_stack.empty()) return;
    RtUndoStack::Op op = undo_stack.pop();
    if (op.insert) {
        erase(op.pos, op.pos + op.items.size(), false);
        sel_start = sel_end = op.pos;
    } else {
        insert(op.pos, op.items, false);
        sel_start = op.pos, sel_end = op.pos + op.items.size();
    }
}

void FakeRichText::copy() {
    ++copies;
    if (sel_end > sel_start) {
        std::string t = rt_write(range(sel_start, sel_end), RT_PLAIN), error;
        plat_clipboard_set(t.data(), t.size(), &error);
    }
}

void FakeRichText::cut() {
    ++cuts;
    if (read_only || sel_end <= sel_start) return;
    std::string t = rt_write(range(sel_start, sel_end), RT_PLAIN), error;
    // The text is deleted only once the clipboard has it, so a failed copy loses nothing.
    if (!plat_clipboard_set(t.data(), t.size(), &error)) return;
    erase(sel_start, sel_end, true);
    sel_end = sel_start;
}

void FakeRichText::paste() {
    ++pastes;
    if (read_only) return;
    std::string t, error;
    if (plat_clipboard_get(&t, &error) && !t.empty()) replace_sel(t);
}

void FakeRichText::clear() {
    ++clears;
    if (read_only) return;
    erase(sel_start, sel_end, true);
    sel_end = sel_start;
}

// A negative or too large end means the end of the text, and an end before start collapses to it:
// in ten characters, (0, -1) selects all and (5, 2) puts the caret at 5.
void FakeRichText::set_sel(long s, long e) {
    long n = long(text.size());
    sel_start = s < 0 ? 0 : s > n ? n : s;
    sel_end = e < 0 || e > n ? n : e;
    if (sel_end < sel_start) sel_end = sel_start;
}

// Deletes, then inserts, as two undo steps when something was selected: the first undo removes the
// new text, the second restores the old. read_only is not tested here; paste and type_char test it
// before calling.
void FakeRichText::replace_sel(const std::string &t) {
    RtItems items;
    items.text = rt_normalize_text(t);
    erase(sel_start, sel_end, true);
    insert(sel_start, items, true);
    sel_start = sel_end = sel_start + items.size();
}

bool FakeRichText::insert_picture(const RtPicture &pic) {
    // These checks come before the erase, so a refusal leaves text, selection and undo stack
    // alone.
    if (fail_pictures || pic.w <= 0 || pic.h <= 0 || pic.px.size() != size_t(pic.w) * size_t(pic.h))
        return false;
    RtItems items;
    items.text = " ";
    items.pictures.push_back({0, std::make_shared<RtPicture>(pic)});
    erase(sel_start, sel_end, true);
    insert(sel_start, items, true);
    sel_start = sel_end = sel_start + 1;
    return true;
}

long FakeRichText::find(const std::string &t, long from, unsigned flags) {
    finds.push_back({t, from, flags});
    return rt_find(range(0, -1), t, from, flags);
}

// Walks from the start, adding widths. In "ab\nc" index 3 is at (0, 16), and the index just past
// the last character is valid too. On false, x and y are not written.
bool FakeRichText::pos_from_char(long index, int *x, int *y) {
    if (index < 0 || index > long(text.size())) return false;
    int px = 0, py = 0;
    RtItems all = range(0, -1);
    for (long i = 0; i < index; i++) {
        if (text[size_t(i)] == '\n' && !all.is_picture(i)) {
            px = 0, py += 16;
        } else if (all.is_picture(i)) {
            for (const auto &p : pictures)
                if (p.first == i) px += p.second->w;
        } else {
            px += 8;
        }
    }
    *x = px, *y = py;
    return true;
}

// Keeps the last index whose top left is neither right of nor below the point, so a point past a
// line's end gives its paragraph end. In "ab\ncd", (9, 20) gives 4.
long FakeRichText::char_from_pos(int x, int y) {
    long best = 0;
    for (long i = 0; i <= long(text.size()); i++) {
        int cx, cy;
        pos_from_char(i, &cx, &cy);
        if (cy > y) break;
        if (cy <= y && cx <= x) best = i;
    }
    return best;
}

// The hook sees the character even when the control is read-only. Enter arrives as 13, a lone CR,
// which replace_sel stores as "\n".
void FakeRichText::type_char(int ch) {
    if (hooks.on_char && hooks.on_char(ch)) return;
    if (read_only) return;
    replace_sel(std::string(1, char(ch)));
}
