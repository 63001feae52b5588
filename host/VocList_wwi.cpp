// Write with Icons: the options dialog, the typing rules that write each ended word's key
// pictures behind it, automatic phrases, the choice between sequences, the completion of a
// word through an activity row, and the plural request with its English rules.

#include "host/VocList_wwi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/dialog.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"

namespace {

constexpr size_t kMaxWord = 256;    // the current word, its ending character included
constexpr int kRingSize = 5;        // words of the phrase ring
constexpr size_t kRingWord = 41;    // characters of one ring word
constexpr int kMaxChoices = 40;     // sequences offered for one word
constexpr long kWindowBefore = 25;  // characters read before the mark or the caret
constexpr long kWindowMax = 256;
constexpr int kMaxRowItems = 128;  // key links offered in the row choices
constexpr uint8_t kSeqEnd = 255;   // between the sequences of the word data
constexpr uint8_t kActivityKey = 240;
constexpr uint8_t LINK_LEAD = 'L';
// FN_DELETE_CHAR (55) is the menu engine's; the other codes an activity key may hold.
constexpr uint8_t FN_DELETE_WORD = 56, FN_PLURAL = 63, FN_SET_ACTIVITY = 78;
constexpr int AREA_CORE = 1, AREA_KEYS = 2, AREA_ACTIVITIES = 6;

// Where a typed word's start is looked for, going back.
const char kStops[] = ".,!?;:\"\t\r\n ";
// What the plural request sets aside.
const char kMarks[] = ".,!?;:\"";
// Enders of a word that also end the line.
bool is_line_end(int c) {
    return c == '\r' || c == '\n';
}
bool in_set(const char *set, int c) {
    return c != 0 && strchr(set, c) != nullptr;
}
bool is_ender(int c) {
    return in_set("\t !\",.:;?", c) || is_line_end(c);
}

const double kScales[11] = {0.4, 0.5, 0.6, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5};
// By key background (columns 1, 3) and the non-US flag (columns 2, 3).
const char *const kSizes[4][11] = {
    {"0.31 in - 3/8 x", "0.41 in - 1/2 x", "0.50 in - 5/8 x", "0.59 in - 3/4 x", "0.81 in - 1 x",
     "0.97 in - 1 1/4 x", "1.19 in - 1 1/2 x", "1.38 in - 1 3/4 x", "1.56 in - 2 x",
     "1.75 in - 2 1/4 x", "1.94 in - 2 1/2 x"},
    {"0.34 in - 3/8 x", "0.42 in - 1/2 x", "0.50 in - 5/8 x", "0.63 in - 3/4 x", "0.83 in - 1 x",
     "1.04 in - 1 1/4 x", "1.25 in - 1 1/2 x", "1.45 in - 1 3/4 x", "1.67 in - 2 x",
     "1.87 in - 2 1/4 x", "2.07 in - 2 1/2 x"},
    {"7.87 mm - 3/8 x", "10.41 mm - 1/2 x", "12.7 mm - 5/8 x", "14.99 mm - 3/4 x", "20.57 mm - 1 x",
     "24.64 mm - 1 1/4 x", "30.23 mm - 1 1/2 x", "35.05 mm - 1 3/4 x", "39.62 mm - 2 x",
     "44.45 mm - 2 1/4 x", "49.28 mm - 2 1/2 x"},
    {"8.64 mm - 3/8 x", "10.67 mm - 1/2 x", "12.7 mm - 5/8 x", "16 mm - 3/4 x", "21.08 mm - 1 x",
     "26.42 mm - 1 1/4 x", "31.75 mm - 1 1/2 x", "36.83 mm - 1 3/4 x", "42.42 mm - 2 x",
     "47.5 mm - 2 1/4 x", "52.58 mm - 2 1/2 x"},
};

// The dialog's check boxes in their order, with the preference each one shows.
enum { OPT_INSTRUCTIONS, OPT_KEY_BG, OPT_ICONS_ONLY, OPT_CORE_ONLY, OPT_CHOICES, OPT_PHRASES };
struct OptionRow {
    const char *label;
    int (*pref)(int init);
    bool redraws;
};
const OptionRow kOptions[] = {
    {"Instructions on page", pref_show_instructions, true},
    {"Icon on Key Background", pref_show_key_bg_wwi, true},
    {"Icons Only (no typed words)", pref_show_icons_only_wwi, true},
    {"Core Only (NO Activity keys)", pref_show_core_only_wwi, false},
    {"Icon Sequence choices", pref_show_sequence_choices, true},
    {"Automatic phrase handling", pref_show_phrases_wwi, true},
};

struct Choice {
    long offset;  // of the sequence in the word data
    std::string labels, codes;
};

struct State {
    std::string word;
    std::string ring[kRingSize];
    long ring_start[kRingSize] = {-1, -1, -1, -1, -1};
    int ring_count = 0;
    int phrase_words = 0;
    long caret = 0;
    bool phrases = false;
    std::vector<Choice> choices;
    std::string labels, codes;
    VlActivity activity{};
    bool has_activity = false;
};
State s;

const WwiLookups kReal = {vl_lookup_word,    wwi_find_sequences, vl_core_sequence_list,
                          vl_sequence_icons, vl_report_activity, vl_message_words};
const WwiLookups *look = &kReal;

// The look-up folds and trims its text in place; the caller's word stays as typed.
int lookup(const std::string &text, int *len) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    return look->lookup_word(copy.data(), 1, 0, len, 1);
}

void ring_clear() {
    for (int k = 0; k < kRingSize; k++) {
        s.ring[k].clear();
        s.ring_start[k] = -1;
    }
    s.ring_count = 0;
}

// A ring word keeps its ending character when it is cut.
std::string ring_word(const std::string &w) {
    if (w.size() <= kRingWord) return w;
    return w.substr(0, kRingWord - 1) + w.back();
}

void free_links(VlActivity *a) {
    while (VlKeyLink *l = a->links) {
        a->links = l->next;
        delete l;
    }
}

// The word without its ending character, as the display shows it.
std::string shown_word(const std::string &w) {
    if (!w.empty() && is_ender(uint8_t(w.back()))) return w.substr(0, w.size() - 1);
    return w;
}

// One record's message (empty when absent), with its label and icon when asked.
std::vector<uint8_t> read_record(int area, const std::vector<uint8_t> &key, bool *found,
                                 std::string *label = nullptr, std::string *icon = nullptr) {
    uint8_t *buf = nullptr;
    char lab[DB_MAX_LABEL + 1] = {}, ic[DB_MAX_ICON_NAME + 1] = {};
    int flag = 0;
    int n = db_read(area, key.data(), int(key.size()), &buf, lab, ic, &flag);
    std::vector<uint8_t> out;
    if (found) *found = n > 0;
    if (n > 0 && n <= DB_MAX_MESSAGE && buf) out.assign(buf, buf + n);
    if (buf) buf_free(&buf);
    if (label) *label = lab;
    if (icon) *icon = ic;
    return out;
}

// A message with its terminating zero, for the readers that walk to it.
std::vector<uint8_t> terminated(std::vector<uint8_t> m) {
    m.push_back(0);
    return m;
}

// The walk of a message's function items: code, first and second parameter.
template <typename F>
void walk_items(const std::vector<uint8_t> &msg, F on_item) {
    for (size_t i = 0; i < msg.size();) {
        uint8_t b = msg[i];
        if (b >= 0xA4 && b <= 0xA6) {
            size_t params = b & 3;
            if (i + 1 + params >= msg.size()) break;  // a cut item
            uint8_t code = msg[i + 1];
            uint8_t p1 = params >= 1 ? msg[i + 2] : 0, p2 = params >= 2 ? msg[i + 3] : 0;
            on_item(code, p1, p2);
            i += 2 + params;
        } else {
            i++;
        }
    }
}

int activity_of_params(uint8_t a, uint8_t b) {
    return (int(b) - 64) * 64 + (int(a) - 64);
}

// A key's message as the reports write it: its words, else its display text.
std::string message_text(const std::vector<uint8_t> &msg) {
    std::vector<uint8_t> m = terminated(msg);
    std::string words = look->message_words(m.data());
    if (!words.empty()) return words.substr(0, 255);
    char text[256] = {};
    msg_to_text(m.data(), sizeof text, text, 2);
    return text;
}

std::string message_words(const std::vector<uint8_t> &msg) {
    std::vector<uint8_t> m = terminated(msg);
    return look->message_words(m.data());
}

// A picture of the face taken after a key was drawn in the icon row: w x h from (x, y),
// stretched by scale unless it is 1.0.
RtPicture face_picture(int x, int y, int w, int h, double scale) {
    RtPicture pic;
    pic.w = scale == 1.0 ? w : int(w * scale);
    pic.h = scale == 1.0 ? h : int(h * scale);
    if (pic.w <= 0 || pic.h <= 0) return pic;
    pic.px.resize(size_t(pic.w) * size_t(pic.h));
    ScreenDC dc;
    const uint32_t *face = dc.px();
    for (int py = 0; py < pic.h; py++)
        for (int px = 0; px < pic.w; px++) {
            int fx = x + px * w / pic.w, fy = y + py * h / pic.h;
            pic.px[size_t(py) * size_t(pic.w) + size_t(px)] =
                face[size_t(fy) * SCREEN_W + size_t(fx)];
        }
    return pic;
}

void draw_icon_row_key(const char *label, const char *icon) {
    int was_in_menu = in_menu;
    in_menu = 0;
    act_draw_key(2, 0, label, icon);
    in_menu = was_in_menu;
}

int layout_lift() {
    return status.bit(30, 7) ? 28 : 0;
}

// ---- the options dialog

void options_update(const std::vector<bool> &on, int index, std::string *size_text,
                    RtPicture *preview) {
    index = std::clamp(index, 0, 10);
    int key_bg = on.size() > OPT_KEY_BG && on[OPT_KEY_BG] ? 1 : 0;
    vl_icon_scale = kScales[index];
    vl_key_background = key_bg;
    *size_text = wwi_size_text(index, key_bg, bNonUSInput ? 1 : 0);
    draw_icon_row_key(nullptr, "VERB_M1");
    int lift = layout_lift();
    *preview = key_bg ? face_picture(50, 182 - lift, 80, 80, vl_icon_scale)
                      : face_picture(53, 185 - lift, 74, 62, vl_icon_scale);
}

// The elements of a code text: core icons take 2 bytes, activity keys and "MORE " 5.
int element_count(const std::string &codes) {
    int n = 0;
    for (size_t i = 0; i < codes.size(); n++)
        i += codes.compare(i, 5, "MORE ") == 0 || uint8_t(codes[i]) >= kActivityKey ? 5 : 2;
    return n;
}

// The core icons of a code text before its first activity key or navigation step.
std::vector<uint8_t> core_icons(const std::string &codes) {
    std::vector<uint8_t> icons;
    for (size_t i = 0; i < codes.size(); i += 2) {
        uint8_t b = uint8_t(codes[i]);
        if (b == 0 || b >= kActivityKey || codes.compare(i, 5, "MORE ") == 0) break;
        icons.push_back(uint8_t(b - 1));
    }
    return icons;
}

// The activity an activity-key token names and its frame and key; false when out of range.
bool activity_token(const std::string &codes, size_t i, int *number, int *frame, int *key) {
    if (i + 4 > codes.size()) return false;
    *frame = uint8_t(codes[i]) - kActivityKey;
    *number = (uint8_t(codes[i + 2]) - 1) * 64 + (uint8_t(codes[i + 1]) - 1);
    *key = uint8_t(codes[i + 3]) - 1;
    return *number >= 0 && *number < MAX_ACTIVITIES && *frame >= 0 && *frame < MAX_FRAMES &&
           *key >= 0 && *key < KEYS_PER_FRAME;
}

std::vector<std::string> tokens(const std::string &labels) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < labels.size()) {
        size_t j = labels.find(' ', i);
        if (j == std::string::npos) j = labels.size();
        if (j > i) out.push_back(labels.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// One row of the choice dialog: each element a key picture 74 pixels right of the one
// before, a core icon without a picture as its name.
std::vector<SequenceItem> choice_row(const Choice &c) {
    std::vector<SequenceItem> row;
    std::vector<std::string> labels = tokens(c.labels);
    int x = 0;
    size_t t = 0;
    for (size_t i = 0; i < c.codes.size(); t++) {
        SequenceItem item{x, "", {}};
        const std::string label = t < labels.size() ? labels[t] : "";
        uint8_t b = uint8_t(c.codes[i]);
        if (c.codes.compare(i, 5, "MORE ") == 0) {
            item.picture = vl::dialog_key_picture(nullptr, label.c_str());
            i += 5;
        } else if (b >= kActivityKey) {
            int number, frame, key;
            char lab[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
            if (activity_token(c.codes, i, &number, &frame, &key))
                act_read_key(number, frame, key, nullptr, lab, icon, nullptr);
            item.picture = vl::dialog_key_picture(lab, icon);
            i += 5;
        } else {
            std::string file = vl::icon_file(b - 1);
            if (file.empty())
                item.text = vl::icon_name(b - 1);
            else
                item.picture = vl::dialog_key_picture(nullptr, file.c_str());
            i += 2;
        }
        row.push_back(item);
        x += item.text.empty() ? 74 : 74 + 15;
    }
    return row;
}

// The word data's sequence at offset, decoded into the label and code texts.
bool decode_at(long offset, std::string *labels, std::string *codes) {
    const uint8_t *data = reinterpret_cast<const uint8_t *>(vl_word_data.data());
    const uint8_t *end = data + vl_word_data.size();
    if (offset < 0 || data + offset >= end) return false;
    const uint8_t *p = data + offset, *cut = p;
    while (cut < end && *cut != kSeqEnd) cut++;
    labels->clear();
    codes->clear();
    return look->find_sequences(&p, cut, labels, codes, s.word.c_str(), 1, 1, 0) != 0;
}

}  // namespace

// ---- sizes

const char *wwi_size_text(int index, int key_background, int non_us) {
    index = std::clamp(index, 0, 10);
    return kSizes[(key_background ? 1 : 0) + (non_us ? 2 : 0)][index];
}

double wwi_scale_of(int index) {
    return kScales[std::clamp(index, 0, 10)];
}

int wwi_options_proc() {
    if (!vl_shown) vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
    IconOptionsRequest req;
    req.title = "Write with Icons";
    for (const OptionRow &o : kOptions) req.checks.push_back({o.label, o.pref(1) != 0, o.redraws});
    req.index = std::clamp(pref_icon_display_size(0, 1), 0, 10);
    req.update = options_update;
    DialogBackend *d = plat_dialogs();
    std::vector<bool> on;
    int index = req.index;
    if (!d || !d->icon_options(req, &on, &index)) return 0;
    index = std::clamp(index, 0, 10);
    vl_icon_scale = kScales[index];
    for (size_t k = 0; k < std::size(kOptions) && k < on.size(); k++)
        if ((kOptions[k].pref(1) != 0) != on[k]) kOptions[k].pref(0);
    vl_key_background = pref_show_key_bg_wwi(1);
    pref_icon_display_size(index, 0);
    return 1;
}

// ---- state

void wwi_reset() {
    s.word.clear();
    ring_clear();
    s.phrase_words = 0;
    s.choices.clear();
    s.labels.clear();
    s.codes.clear();
    vl_phrase_start = vl_phrase_end = -1;
    vl_plural_pending = 0;
    if (s.has_activity) free_links(&s.activity);
    s.activity = VlActivity{};
    s.activity.number = -1;
    s.has_activity = false;
    wwi_core_only = pref_show_core_only_wwi(1);
}

void wwi_set_current_word(const char *word) {
    s.word = word ? std::string(word, strnlen(word, kMaxWord)) : std::string();
}

WwiState wwi_state() {
    WwiState w;
    w.word = s.word;
    for (int k = 0; k < kRingSize; k++) {
        w.ring[k] = s.ring[k];
        w.ring_start[k] = s.ring_start[k];
    }
    w.ring_count = s.ring_count;
    w.phrase_words = s.phrase_words;
    w.caret = s.caret;
    w.labels = s.labels;
    w.codes = s.codes;
    w.activity = s.has_activity ? s.activity.number : -1;
    return w;
}

void wwi_set_lookups(const WwiLookups *lookups) {
    look = lookups ? lookups : &kReal;
}

// ---- typing

int wwi_type_char(int ch) {
    RichText *c = vl_richedit;
    ch &= 0xFF;
    if (!c || !is_ender(ch)) return 0;
    bool line_end = is_line_end(ch);
    // 1.
    s.phrases = pref_show_phrases_wwi(1) != 0;
    bool phrases = s.phrases;
    long i, sel_end;
    c->get_sel(&i, &sel_end);
    // 2. The character reaches the hook before the control takes it, so the window ends at
    // the caret for a line end too.
    bool marks = vl_phrase_start >= 0;
    long from;
    if (marks) {
        if (vl_phrase_end < 0) return 0;
        from = std::max(0L, vl_phrase_start - kWindowBefore);
    } else {
        from = std::max(0L, i - kWindowBefore);
    }
    long to = i;
    if (to - from > kWindowMax || to <= from) return 0;
    // 3.
    std::string win = c->text_range(from, to);
    c->set_sel(i, i);
    long place;
    if (marks) {
        s.phrases = false;
        place = vl_phrase_start - from;
        vl_phrase_start = vl_phrase_end = -1;
        vl_show_caret();
    } else {
        place = long(win.size()) - 1;
    }
    if (place < 0 || place >= long(win.size())) return 0;
    // 4.
    if (in_set(kStops, uint8_t(win[size_t(place)]))) return 0;
    long start = -1;
    for (long p = place - 1; p >= 0; p--)
        if (in_set(kStops, uint8_t(win[size_t(p)]))) {
            start = p + 1;
            break;
        }
    if (start < 0) {
        if (from != 0) return 0;
        start = 0;
    }
    std::string word = win.substr(size_t(start));
    if (word.empty() || word.size() >= kMaxWord) return 0;
    // 5. Every ending character is a punctuation mark or white space, so it goes in as it
    // is (a line end has to stay one: it chooses the separator).
    word += char(ch);
    // 6.
    if (!it_search_db_ready()) return 0;
    // 7.
    int written = 0;
    s.caret = i + 1;
    if (s.phrases) {
        written = wwi_phrases(word.c_str(), int(word.size()), line_end ? 1 : 0);
        if (in_set(".,!?;:", ch)) ring_clear();
    } else {
        int len = 0;
        if (lookup(word, &len))
            written = wwi_write_word(word.c_str(), nullptr, 0, s.caret);
        vl_word_data.clear();
        s.phrases = phrases;
        ring_clear();
    }
    // 8.
    if (!written) {
        vl_plural_pending = 0;
        return 0;
    }
    if (vl_plural_pending) {
        vl_plural_pending = 0;
        if (it_plural_key_len > 0) {
            // The plural key's pictures follow the word's own; the caret keeps its place
            // behind them while the word in front becomes its plural.
            long end, e;
            c->get_sel(&end, &e);
            long before = c->length();
            wwi_plural();
            end += c->length() - before;
            c->set_sel(end, end);
            look->sequence_icons(nullptr, it_plural_key, it_plural_key_len, 0, 1, 0);
        }
        vl_put_text("    ");
    }
    long a, b;
    c->get_sel(&a, &b);
    c->set_sel(b, b);
    return 1;
}

int wwi_phrases(const char *word, int length, int end_of_line) {
    std::string w = ring_word(std::string(word, size_t(std::max(length, 0))));
    long start = s.caret - length;
    // 1.
    int last = s.ring_count - 1;
    if (last >= 0 && start == s.ring_start[last]) {
        if (crt_stricmp(w.c_str(), s.ring[last].c_str()) != 0) s.ring[last] = w;
    } else {
        if (last >= 0 && s.caret < s.ring_start[last]) ring_clear();
        if (s.ring_count == kRingSize) {
            for (int k = 1; k < kRingSize; k++) {
                s.ring[k - 1] = s.ring[k];
                s.ring_start[k - 1] = s.ring_start[k];
            }
            s.ring_count--;
        }
        s.ring[s.ring_count] = w;
        s.ring_start[s.ring_count] = start;
        s.ring_count++;
    }
    // 2.
    std::string phrase;
    for (int k = 0; k < s.ring_count; k++) phrase += s.ring[k];
    s.phrase_words = s.ring_count;
    // 3.
    for (int k = 0; k < s.ring_count; k++, s.phrase_words--) {
        int len = 0;
        if (lookup(phrase, &len)) {
            phrase.back() = ' ';
            s.word = phrase;
            int written = wwi_write_word(word, phrase.c_str(), s.ring_start[k], s.caret);
            if (written) {
                if (end_of_line) vl_put_text("\r\n ");
                s.ring[k] = ring_word(phrase);
                for (int j = k + 1; j < kRingSize; j++) {
                    s.ring[j].clear();
                    s.ring_start[j] = -1;
                }
                s.ring_count = k + 1;
            }
            return written;
        }
        if (phrase.empty() || phrase.back() != ' ') phrase += ' ';
        phrase.erase(0, std::min(phrase.size(), s.ring[k].size()));
    }
    return 0;
}

int wwi_write_word(const char *word, const char *phrase, long phrase_start, long caret) {
    RichText *c = vl_richedit;
    // 1.
    std::string text = phrase ? phrase : word;
    s.labels.clear();
    s.codes.clear();
    // 2.
    if (!wwi_choose_sequence()) return 0;
    // 3.
    // The phrase's last character stands for the ending character, which is never written.
    if (phrase && c) {
        c->set_sel(phrase_start, caret - 1);
        c->clear();
        vl_put_text(shown_word(phrase).c_str());
    }
    // 4.
    std::string root;
    if (wwi_root_word(s.codes, &root)) {
        wwi_remove_word(shown_word(text).c_str());
        vl_put_text(root.c_str());
        char ender = text.empty() ? ' ' : text.back();
        text = root + ender;
        s.word = text;
    }
    // 5.
    look->core_sequence_list(s.labels, s.codes, text.c_str(), -1);
    // 6.
    if (pref_show_icons_only_wwi(1)) wwi_remove_word(shown_word(text).c_str());
    return 1;
}

int wwi_choose_sequence() {
    long last = -1;
    int n = wwi_list_choices(0, &last);
    if (n == 0) return 0;
    long chosen = last;
    if (n >= 2 || (s.phrases && s.phrase_words >= 2)) {
        chosen = wwi_choice_proc();
        if (chosen < 0) return 0;
    }
    // Decoding it again alone leaves its texts in the label and code texts.
    decode_at(chosen, &s.labels, &s.codes);
    return 1;
}

int wwi_list_choices(int fill, long *last) {
    if (fill) s.choices.clear();
    const uint8_t *data = reinterpret_cast<const uint8_t *>(vl_word_data.data());
    const uint8_t *end = data + vl_word_data.size();
    const uint8_t *p = data;
    int usable = 0;
    while (p < end && usable < kMaxChoices) {
        const uint8_t *seq = p;
        std::string labels, codes;
        int ok = look->find_sequences(&p, end, &labels, &codes, s.word.c_str(), 1, 1, 0);
        if (p <= seq) break;  // a decoder that does not move on ends the walk
        if (p < end && *p == kSeqEnd) p++;
        if (!ok) continue;
        usable++;
        if (last) *last = long(seq - data);
        if (!fill) continue;
        Choice ch{long(seq - data), labels, codes};
        int count = element_count(codes);
        auto at = std::find_if(s.choices.begin(), s.choices.end(),
                               [&](const Choice &o) { return element_count(o.codes) > count; });
        s.choices.insert(at, ch);
    }
    return usable;
}

long wwi_choice_proc() {
    if (!vl_shown) vl_device_picture.Save(0, 0, SCREEN_W, SCREEN_H);
    long last = -1;
    wwi_list_choices(1, &last);
    if (s.choices.empty()) return -1;
    bool one_word = !s.phrases || s.phrase_words < 2;
    if (one_word && (s.choices.size() == 1 || !pref_show_sequence_choices(1)))
        return s.choices[0].offset;
    SequenceChoiceRequest req;
    req.title = "Icon Sequence Selection";
    char prompt[512];
    snprintf(prompt, sizeof prompt, "Select sequence for word / phrase:   %s", s.word.c_str());
    req.prompt = prompt;
    req.row_height = 66;
    for (const Choice &ch : s.choices) req.rows.push_back(choice_row(ch));
    DialogBackend *d = plat_dialogs();
    int r = d ? d->choose_sequence(req) : -1;
    if (r < 0 || r >= int(s.choices.size())) {
        if (!vl_shown) vl_device_picture.Restore(0, 0);
        return -1;
    }
    return s.choices[size_t(r)].offset;
}

int wwi_root_word(const std::string &codes, std::string *out) {
    std::vector<uint8_t> icons = core_icons(codes);
    // Only a core part that more elements follow.
    if (icons.empty() || size_t(element_count(codes)) <= icons.size()) return 0;
    bool found = false;
    std::vector<uint8_t> msg = read_record(AREA_CORE, icons, &found);
    if (!found || msg.empty()) return 0;
    std::vector<uint8_t> m = terminated(msg);
    std::string words = look->message_words(m.data());
    if (words.empty()) return 0;
    *out = words;
    return 1;
}

void wwi_remove_word(const char *word) {
    RichText *c = vl_richedit;
    if (!c || !word || !word[0]) return;
    long caret, e;
    c->get_sel(&caret, &e);
    char what[kMaxWord + 1];
    snprintf(what, sizeof what, "%s", word);
    FindRecord fr{FR_FINDNEXT | FR_WHOLEWORD | FR_REPLACE, 1, what, int(sizeof what), ""};
    long before = c->length();
    app_find_next(&fr);
    long removed = before - c->length();
    c->set_sel(caret - removed, caret - removed);
}

// ---- the end of a drawn sequence

void wwi_sequence_written(const std::string &codes) {
    // The follow-up: only a sequence that starts with a core icon has one.
    std::vector<uint8_t> icons = core_icons(codes);
    if (!icons.empty()) {
        int number = -1;
        bool has_msg = false;
        std::vector<uint8_t> msg = read_record(AREA_CORE, icons, &has_msg);
        std::vector<uint8_t> key{LINK_LEAD};
        key.insert(key.end(), icons.begin(), icons.end());
        // 1.
        if (!wwi_core_only && has_msg) {
            bool linked = false;
            std::vector<uint8_t> link = read_record(AREA_KEYS, key, &linked);
            if (linked && link.size() == 1) {
                number = link[0];
            } else if (linked && link.size() == 2) {
                number = (link[1] - 1) * 64 + (link[0] - 1);
            } else if (!linked) {
                // The link this system writes: area 6, high byte first.
                std::vector<uint8_t> own = read_record(AREA_ACTIVITIES, key, &linked);
                if (linked && own.size() == 2) number = own[0] << 8 | own[1];
            }
        }
        // 2.
        if (number < 0 && has_msg)
            walk_items(msg, [&](uint8_t code, uint8_t a, uint8_t b) {
                if (code == FN_SET_ACTIVITY) number = activity_of_params(a, b);
            });
        // 3.
        if (number >= 0 && number < MAX_ACTIVITIES && act_position_of(number) >= 0) {
            if (s.has_activity) free_links(&s.activity);
            s.activity = VlActivity{};
            s.activity.number = number;
            s.activity.pos = -1;
            act_read_header(number, nullptr, s.activity.name, s.activity.icon);
            s.has_activity = true;
            if (!vl_plural_pending) wwi_row_choice_proc();
        }
    }
    // The separator stands in the ending character's place.
    if (vl_plural_pending) return;
    char last = s.word.empty() ? ' ' : s.word.back();
    if (is_line_end(uint8_t(last)))
        vl_put_text("\r\n ");
    else if (last == '\t')
        vl_put_text("\t");
    else
        vl_put_text("        ");
}

// ---- activity rows

void wwi_row_choice_proc() {
    while (s.has_activity) {
        VlActivity *a = &s.activity;
        free_links(a);
        look->report_activity(a, nullptr, 0);
        if (!a->links) return;
        KeyChoiceRequest req;
        req.title = "Activity Row Choices";
        req.cancel = "No Activity Key";
        req.items.push_back(" ");
        std::vector<VlKeyLink *> links;
        for (VlKeyLink *l = a->links; l && int(links.size()) < kMaxRowItems; l = l->next) {
            const char *label = l->label;
            while (*label == ' ') label++;
            std::string text = label;
            if (text.empty()) {
                char lab[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
                uint8_t *buf = nullptr;
                int n = act_read_key(a->number, l->frame, l->key, &buf, lab, icon, nullptr);
                std::vector<uint8_t> msg;
                if (n > 0 && buf) msg.assign(buf, buf + n);
                if (buf) buf_free(&buf);
                text = message_text(msg);
                snprintf(l->label, sizeof l->label, "%s", text.c_str());
            }
            req.items.push_back(text);
            links.push_back(l);
        }
        draw_icon_row_key(nullptr, a->icon);
        req.key = face_picture(50, 182 - layout_lift(), 80, 80, 1.0);
        DialogBackend *d = plat_dialogs();
        int r = d ? d->choose_key(req) : -1;
        if (r < 0) {
            free_links(a);
            return;
        }
        if (r == 0 || r > int(links.size())) return;
        VlKeyLink link = *links[size_t(r - 1)];
        link.next = nullptr;
        vl_put_icon(link.label, link.icon);
        if (pref_show_icons_only_wwi(1)) return;
        int before = a->number;
        wwi_apply_row_key(&link);
        // A SET ACTIVITY of the key chains to the next activity's rows.
        if (!s.has_activity || s.activity.number == before) return;
    }
}

void wwi_apply_row_key(const VlKeyLink *link) {
    if (!link || !s.has_activity) return;
    RichText *c = vl_richedit;
    int number = s.activity.number;
    std::vector<uint8_t> msg;
    if (link->frame >= 0 && link->frame < MAX_FRAMES && link->key >= 0 &&
        link->key < KEYS_PER_FRAME) {
        uint8_t *buf = nullptr;
        int n = act_read_key(number, link->frame, link->key, &buf, nullptr, nullptr, nullptr);
        if (n > 0 && buf) msg.assign(buf, buf + n);
        if (buf) buf_free(&buf);
    }
    std::string word = shown_word(s.word);
    size_t removed = 0;
    bool plural = false, edits = false;
    std::string suffix;
    int next = -1;
    walk_items(msg, [&](uint8_t code, uint8_t a, uint8_t b) {
        if (code == FN_DELETE_CHAR) {
            removed++;
            edits = true;
        } else if (code == FN_DELETE_WORD) {
            removed += word.size();
            edits = true;
        } else if (code == FN_PLURAL) {
            // The suffix stands in place of the characters its kind replaces, less the
            // ending character the shown word does not have.
            int kind = 0;
            suffix = wwi_plural_suffix((word + ' ').c_str(), &kind);
            removed += size_t(std::max(kind - 1, 0));
            plural = true;
        } else if (code == FN_SET_ACTIVITY) {
            next = activity_of_params(a, b);
        }
    });
    // A key that only edits the word adds no text: its display text would name the
    // functions themselves.
    std::string add = plural ? suffix : edits ? message_words(msg) : message_text(msg);
    std::string text = word.substr(0, word.size() - std::min(removed, word.size())) + add;
    if (c && !word.empty()) {
        long caret, e;
        c->get_sel(&caret, &e);
        char what[kMaxWord + 1];
        snprintf(what, sizeof what, "%s", word.c_str());
        FindRecord fr{FR_FINDNEXT | FR_WHOLEWORD | FR_REPLACE, 1, what, int(sizeof what),
                      text.c_str()};
        long before = c->length();
        app_find_next(&fr);
        // The caret stays behind the pictures, moved by the word's change.
        long moved = c->length() - before;
        c->set_sel(caret + moved, caret + moved);
    }
    if (next >= 0 && next < MAX_ACTIVITIES && act_position_of(next) >= 0) {
        free_links(&s.activity);
        s.activity = VlActivity{};
        s.activity.number = next;
        s.activity.pos = -1;
        act_read_header(next, nullptr, s.activity.name, s.activity.icon);
        s.word = text + ' ';
    }
}

// ---- plurals

void wwi_plural() {
    RichText *c = vl_richedit;
    std::string word = s.word;
    if (word.empty()) return;
    std::string mark;
    if (in_set(kMarks, uint8_t(word.back()))) {
        mark = word.substr(word.size() - 1);
        word.pop_back();
    }
    int kind = 1;
    std::string suffix = wwi_plural_suffix(word.c_str(), &kind);
    // The kind counts the ending character; a set-aside mark has taken its place already.
    size_t cut = size_t(std::max(mark.empty() ? kind : kind - 1, 0));
    std::string stem = word.substr(0, word.size() - std::min(cut, word.size()));
    std::string plural = stem + suffix + mark + "  ";
    std::string typed = shown_word(s.word);
    if (!c || typed.empty()) return;
    char what[kMaxWord + 1];
    snprintf(what, sizeof what, "%s", typed.c_str());
    FindRecord fr{FR_FINDNEXT | FR_WHOLEWORD | FR_REPLACE, 1, what, int(sizeof what),
                  plural.c_str()};
    app_find_next(&fr);
}

std::string wwi_plural_suffix(const char *word, int *kind) {
    std::string w = word ? word : "";
    size_t space = w.find_first_of(" \t\r\n");
    if (space != std::string::npos) w.resize(space);
    for (char &ch : w) ch = char(toupper(uint8_t(ch)));
    // The rules in their order: the ending's set, whether only two letters are tested.
    struct Rule {
        const char *set;
        bool two_only;
        const char *suffix;
        int kind;
    };
    static const Rule kRules[] = {
        {"Y", false, "ies", 2},
        {"AY EY IY OY UY ZO", true, "s", 1},
        {"O S X Z CH SH ZZ", false, "es", 1},
        {"FE", true, "ves", 3},
        {"LF", true, "lves", 3},
    };
    for (size_t n : {size_t(2), size_t(1)}) {
        if (w.size() < n) continue;
        std::string e = w.substr(w.size() - n);
        for (const Rule &r : kRules)
            if ((n == 2 || !r.two_only) && strstr(r.set, e.c_str())) {
                *kind = r.kind;
                return r.suffix;
            }
    }
    *kind = 1;
    return "s";
}
