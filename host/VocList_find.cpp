// The vocabulary look-up: which key sequences say a word, from the search database, written
// into the Vocabulary Display; and the decoding and drawing of one sequence, which Write
// with Icons shares.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/VocList_wwi.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/settings.h"
#include "speech/digspch.h"
#include "ui/display.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

using namespace vl;

// Takes a typed word to drawn key sequences in four stages. vl_find_vocab_text runs the search:
// vl_lookup_word loads the word's sequence bytes into vl_word_data, vl_list_locations steps
// through them, wwi_find_sequences turns a sequence into matching label and code texts or rejects
// it, and vl_core_sequence_list draws the result. A partial search then walks the word index in
// memory and refills vl_word_data for each further word that holds the text. The stages share
// file-level state, so a look-up must come before a listing, and the next look-up overwrites what
// the last one left.
char vl_search_text[257];
// Sequence bytes of the current word, one sequence after another with 255 between them.
// vl_list_locations reads this rather than taking it as an argument, so it must be filled first.
std::string vl_word_data;

namespace {

constexpr int kMaxLocations = 40;
constexpr int kMaxText = 32;
constexpr uint8_t SEQ_END = 255;
constexpr uint8_t ACT_ELEMENT = 240;  // an activity key element starts at 240 + frame
constexpr uint8_t FN_LEAD = 0xA4, FN_MORE_ITEMS = ',';
constexpr uint8_t LINK_LEAD = 'L';
constexpr const char kTrim[] = ".,!?;:\"\t\r\n ";
constexpr const char kCaption[] = "Find Vocabulary Text";
enum {
    FN_ZOL_MARKER = 18,
    FN_TEXT_MARKER = 116,
    FN_SPEECH_MARKER = 117,
    FN_TEXT_SPEECH_MARKER = 118,
    FN_SERIAL_MARKER = 120,
};

// The word being looked up (small letters, trimmed), and the locations written so far.
char s_word[kMaxText + 1];
int s_locations = 0;

// Decides where the words of a message begin and end. Spaces, control bytes and 0x80 to 0xBF fail;
// from 0xC0 up only 0xD7 and 0xF7 fail, which in Latin-1 are the multiplication and division signs
// among the accented letters.
bool letter_digit_or_punct(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

bool in_trim_set(uint8_t c) {
    // strchr also finds the closing zero of the set, so without the test on c a zero byte would
    // count as a member.
    return c && strchr(kTrim, c) != nullptr;
}

std::string fold(std::string s) {
    for (char &c : s) c = char(text_fold_byte(uint8_t(c)));
    return s;
}

// Trailing spaces, 0x80 bytes and the trim set's characters go.
std::string trim_end(std::string s) {
    while (!s.empty() && (uint8_t(s.back()) == 0x80 || in_trim_set(uint8_t(s.back()))))
        s.pop_back();
    return s;
}

// Reads a record's message and frees the buffer db_read handed over. A failed read and an empty
// record both give "", so callers can't tell them apart.
std::string record_message(int area, const uint8_t *key, int len) {
    uint8_t *buf = nullptr;
    int n = db_read(area, key, len, &buf, nullptr, nullptr, nullptr);
    std::string msg = n > 0 && buf ? std::string(reinterpret_cast<char *>(buf), size_t(n)) : "";
    if (buf) buf_free(&buf);
    return msg;
}

bool record_exists(int area, const uint8_t *key, int len) {
    int r = db_find(area, key, len);
    return r > 0 && (r & 2);
}

struct ActKey {
    int activity, frame, key;
};
// Unpacks a 4-byte activity element: 240 + frame, low six bits of the activity + 1, its higher
// bits + 1, key + 1. The bytes 241, 6, 2, 4 give activity 5 + 1 * 64 = 69, frame 1, key 3. A frame
// of 15 would make the first byte 255, the sequence end, so frames stay at 14 or below.
ActKey act_key_of(const uint8_t *e) {
    return {(e[1] - 1) + (e[2] - 1) * 64, e[0] - ACT_ELEMENT, e[3] - 1};
}

bool holds_more_items(const std::string &msg) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // message.
    for (size_t i = 0; i + 1 < msg.size(); i++)
        if (uint8_t(msg[i]) == FN_LEAD && uint8_t(msg[i + 1]) == FN_MORE_ITEMS) return true;
    return false;
}

// The first key of a frame whose message moves on to the next frame (-1 none).
int more_key(int activity, int frame, KeyData *out) {
    for (int k = 0; k < KEYS_PER_FRAME; k++) {
        KeyData d = read_key(activity, frame, k);
        if (d.exists && holds_more_items(d.msg)) {
            *out = d;
            return k;
        }
    }
    return -1;
}

// A header that can't be read counts as not active, the same as one whose lowest bit is clear.
bool activity_active(int number) {
    uint32_t shown = 0;
    return act_read_header(number, &shown, nullptr, nullptr) >= 0 && (shown & 1);
}

// A link to an activity key behind core icons: the area-2 link record {'L', icons}, or
// the area-6 link the device itself keeps.
bool link_exists(const std::vector<uint8_t> &core) {
    std::vector<uint8_t> k{LINK_LEAD};
    k.insert(k.end(), core.begin(), core.end());
    return record_exists(SPELL_AREA, k.data(), int(k.size())) ||
           record_exists(ACT_AREA, k.data(), int(k.size()));
}

// A plain character after one of the marker functions.
bool marked_text(const std::string &msg) {
    InputItemKeeper keep;
    bool marker = false, found = false;
    std::string copy = msg;
    uint8_t *p = reinterpret_cast<uint8_t *>(copy.data());
    while (*p && !found) {
        uint8_t *q = msg_next_item(p, nullptr);
        // An item that doesn't move the pointer would keep the loop going for ever, so it ends the
        // scan.
        if (q == p) break;
        p = q;
        if (fn_code) {
            int c = fn_code;
            // Worked out afresh at each function, so only the function nearest before the
            // character counts: a marker followed by some other function and then a letter does
            // not qualify.
            marker = c == FN_TEXT_MARKER || c == FN_SPEECH_MARKER || c == FN_TEXT_SPEECH_MARKER ||
                     c == FN_SERIAL_MARKER || c == FN_ZOL_MARKER;
        } else if (marker) {
            found = true;
        }
    }
    return found;
}

void close_find_dialog() {
    if (!hFindDialog) return;
    if (DialogBackend *d = plat_dialogs()) d->find_close();
    hFindDialog = nullptr;
}

// One token of a code text: a core icon, an activity key or a navigation step.
struct Token {
    enum { ICON, ACTIVITY, MORE } kind;
    const uint8_t *bytes;
};
// Splits the text wwi_find_sequences builds, where every part ends in a space: an icon is 2 bytes,
// an activity key 4 + 1, a step to the next frame "MORE ". An icon whose byte is 'M' is followed
// by a space, so it can't be taken for "MORE ". The tokens point into codes, which must outlive
// them.
std::vector<Token> code_tokens(const std::string &codes) {
    std::vector<Token> out;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(codes.data());
    const uint8_t *end = p + codes.size();
    while (p < end) {
        if (end - p >= 5 && memcmp(p, "MORE ", 5) == 0) {
            out.push_back({Token::MORE, p});
            p += 5;
        } else if (*p >= ACT_ELEMENT && end - p >= 5) {
            out.push_back({Token::ACTIVITY, p});
            p += 5;
        } else {
            out.push_back({Token::ICON, p});
            p += 2;
        }
    }
    return out;
}
// Keeps empty pieces, so that label i still belongs to token i when a name is empty. The space
// that ends the last label adds no extra piece. A name must hold no space itself, or the later
// labels would shift.
std::vector<std::string> label_tokens(const std::string &labels) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < labels.size()) {
        size_t sp = labels.find(' ', i);
        if (sp == std::string::npos) sp = labels.size();
        out.push_back(labels.substr(i, sp - i));
        i = sp + 1;
    }
    return out;
}

void write_heading() {
    if (instructions_on()) vl_put_text(kInstructionsSave);
    // Taken after the instructions and before the heading, so the body starts at the heading line.
    vl_body_start = vl_caret_pos();
    put("%s found in the following (maximum 40) Vocabulary Locations - %s\r\n ", vl_search_text,
        area_name_text().c_str());
}

}  // namespace

// ---- the look-up

int vl_find_vocab_text(const char *text, int whole_word, int match_case) {
    std::string typed = text ? text : "";
    if (typed.size() > size_t(kMaxText)) {
        std::string m = fmt("Cannot search for text longer than %d characters.", kMaxText);
        app_message_box(m.c_str(), kCaption, PMB_OK);
        return 0;
    }
    RichText *c = vl_refresh();
    if (!c) {
        vl_set_cursor(IDC_ARROW);
        return 0;
    }
    // Stays off until the search ends with at least one recording in vl_wav_list.
    plat_menu_enable(32706, false);
    memset(vl_wav_list, 0, sizeof vl_wav_list);
    int counter = 0;
    s_locations = 0;
    bool heading = false;

    // The look-up folds and trims its text in place, so it gets a copy; typed keeps the user's
    // spelling for the messages below.
    char word[257];
    snprintf(word, sizeof word, "%s", typed.c_str());
    int len = 0;
    if (vl_lookup_word(word, 1, 0, &len, 0)) {
        write_heading();
        heading = true;
        vl_list_locations(s_word, 1, match_case, &counter);
    }
    // s_word is filled even when the index lacks the exact word, so a partial search can still go
    // on. It is empty when the text was blank, and an empty needle would be found in every word.
    if (!whole_word && s_word[0] && ITAreaStart) {
        // Every other word of the index that holds the text.
        std::string needle = s_word;
        bool stop = false;
        // The index is a chain of groups, one for a first character: 0x80, that character, then a
        // 4-byte distance to the next group, low byte first. A distance of 0 ends the chain.
        for (uint8_t *g = ITAreaStart; !stop && g[0] == 0x80;) {
            uint32_t dist =
                uint32_t(g[2]) | uint32_t(g[3]) << 8 | uint32_t(g[4]) << 16 | uint32_t(g[5]) << 24;
            for (uint8_t *r = g + 6; !stop;) {
                // A record starts with its size in 15 bits, and the top bit marks the last record
                // of the group. The low five bits of byte 3 give the length of the rest of the
                // word. In group 'c', a tail of 2 with "at" makes "cat", and size - 4 - 2 bytes of
                // sequences follow.
                int size = (r[0] | r[1] << 8) & 0x7FFF, tail = r[3] & 31;
                bool last = (r[1] & 0x80) != 0;
                std::string w(1, char(g[1]));
                w.append(reinterpret_cast<char *>(r + 4), size_t(tail));
                std::string folded = fold(w);
                // The exact word is skipped here because it was already looked up above.
                if (folded != fold(needle) && folded.find(fold(needle)) != std::string::npos) {
                    if (!heading) {
                        write_heading();
                        heading = true;
                    }
                    int dlen = size - 4 - tail;
                    // Stands in for a look-up: vl_list_locations reads this word's sequences from
                    // vl_word_data.
                    vl_word_data.assign(reinterpret_cast<char *>(r + 4 + tail),
                                        size_t(dlen > 0 ? dlen : 0));
                    vl_list_locations(w.c_str(), 0, match_case, &counter);
                    vl_put_text("\r\n ");
                    if (s_locations >= kMaxLocations) {
                        stop = true;
                        // With three characters or fewer the search stops at the limit without the
                        // message.
                        if (typed.size() > 3) {
                            std::string m =
                                fmt("More than %d matches found.\n\nTry a more specific search.",
                                    kMaxLocations);
                            app_message_box(m.c_str(), kCaption, PMB_OK);
                        }
                    }
                }
                // A size of 0 would leave r on the same record for ever, so it ends the group as
                // the last-record bit does.
                if (last || size <= 0) break;
                r += size;
            }
            if (dist == 0) break;
            g += dist;
        }
    }
    // Puts back the text as typed, whatever the steps above left there.
    snprintf(vl_search_text, sizeof vl_search_text, "%s", typed.c_str());
    if (s_locations == 0) {
        std::string m = fmt("%s not found.", typed.c_str());
        app_message_box(m.c_str(), kCaption, PMB_OK);
        if (!vl_shown) {
            vl_device_picture.Restore(0, 0);
            plat_window_paint_now();
        }
        vl_close(0);
        return 0;
    }
    vl_enter(1);
    if (vl_wav_count() > 0) plat_menu_enable(32706, true);
    return 1;
}

// Folds and trims text in place, copies it to s_word and loads its sequences into vl_word_data.
// For a plain search it returns 1 if the index has the word; for Write with Icons only if at least
// one sequence can be shown as well. A blank text or one over 32 characters returns 0 and leaves
// s_word empty.
int vl_lookup_word(char *text, int whole_word, int reserved, int *out_len, int for_wwi) {
    (void)whole_word, (void)reserved;
    size_t n = strlen(text);
    if (n >= 1 && n <= 256)
        snprintf(vl_search_text, sizeof vl_search_text, "%s", text);
    else
        vl_search_text[0] = 0;
    close_find_dialog();
    if (for_wwi) wwi_set_current_word(text);
    // Done after vl_search_text is saved, so the heading shows the word as the user typed it.
    for (char *p = text; *p; p++) *p = char(text_fold_byte(uint8_t(*p)));
    while (n > 0 && (text[n - 1] == ' ' || uint8_t(text[n - 1]) == 0x80)) text[--n] = 0;
    char ending = 0;
    // Only one closing character is taken off: "stop!" is looked up as "stop", but "stop!!" as
    // "stop!".
    if (n > 0 && in_trim_set(uint8_t(text[n - 1]))) {
        ending = text[n - 1];
        text[--n] = 0;
    }
    const char *start = text;
    if (!for_wwi)
        while (*start == ' ') start++;
    int len = int(strlen(start));
    s_word[0] = 0;
    if (len == 0 || len > kMaxText) return 0;
    snprintf(s_word, sizeof s_word, "%s", start);
    if (out_len) *out_len = len;
    uint8_t *buf = nullptr;
    int dlen = it_lookup_word(reinterpret_cast<const uint8_t *>(start), len, &buf);
    if (dlen > 0 && buf)
        vl_word_data.assign(reinterpret_cast<char *>(buf), size_t(dlen));
    else
        vl_word_data.clear();
    if (buf) buf_free(&buf);
    if (dlen <= 0) return 0;
    if (!for_wwi) return 1;
    // Gives the caller back its punctuation. The character goes into the place it was cut from, so
    // the buffer needs no extra room.
    if (ending) {
        text[n] = ending;
        text[n + 1] = 0;
    }
    // A sequence that Write with Icons can show.
    const uint8_t *p = reinterpret_cast<const uint8_t *>(vl_word_data.data());
    const uint8_t *end = p + vl_word_data.size();
    bool at_start = true;
    // Only the first byte of each sequence is tested. A core icon there is enough; an activity key
    // is enough only when wwi_core_only is off. Two ends in a row, an empty sequence, are passed
    // over.
    for (; p < end; p++) {
        if (at_start && *p != SEQ_END) {
            if (*p < ACT_ELEMENT) return 1;
            if (!wwi_core_only) return 1;
        }
        at_start = *p == SEQ_END;
    }
    return 0;
}

// Draws the usable sequences in vl_word_data and returns how many it counted. With a counter, the
// limit of 40 covers the whole search through s_locations; without one, it covers this call alone.
int vl_list_locations(const char *word, int whole_word, int match_case, int *counter) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(vl_word_data.data());
    const uint8_t *end = p + vl_word_data.size();
    int written = 0;
    while (p < end && written < kMaxLocations && (!counter || s_locations < kMaxLocations)) {
        const uint8_t *seq = p;
        const uint8_t *q = static_cast<const uint8_t *>(memchr(p, SEQ_END, size_t(end - p)));
        int slen = int((q ? q : end) - seq);
        // counter is the next free place in vl_wav_list. Once it reaches the last place, index is
        // -1 and locations are still listed, but without recordings.
        int index = counter && *counter < WAV_LIST_SIZE - 1 ? *counter : -1;
        // Must come before the drawing, which reads the entry to write the recording's path.
        if (index >= 0) vl_sequence_recording(seq, slen, index);
        std::string labels, codes;
        bool usable = wwi_find_sequences(&p, end, &labels, &codes, word, 0, whole_word, match_case);
        if (usable && !labels.empty()) {
            vl_core_sequence_list(labels, codes, word, index);
            written++;
            if (counter) {
                s_locations++;
                // Moves on only when a recording was found, so the filled entries stand together
                // from the start of the list and an unused place is offered to the next sequence.
                if (index >= 0 && vl_wav_list[index].count) (*counter)++;
            }
        } else {
            if (usable && !counter) written++;
            // The entry was filled before the sequence was judged, so a rejected one must not
            // leave its recording behind.
            if (index >= 0) vl_wav_list[index] = WavEntry{};
        }
    }
    return written;
}

// Fills one vl_wav_list entry from a raw sequence. With an activity key in the sequence, the last
// such key names the recording; otherwise the core icons do. A count of 0 means no recording file
// exists.
void vl_sequence_recording(const uint8_t *seq, int len, int counter) {
    if (counter < 0 || counter >= WAV_LIST_SIZE) return;
    WavEntry &e = vl_wav_list[counter];
    e = WavEntry{};
    const uint8_t *last_act = nullptr;
    std::vector<uint8_t> icons;
    for (int i = 0; i < len;) {
        if (seq[i] >= ACT_ELEMENT) {
            // An element cut short ends the scan; reading on would pass the end of the sequence.
            if (i + 4 > len) break;
            last_act = seq + i;
            i += 4;
        } else {
            if (icons.size() < 5) icons.push_back(uint8_t(seq[i] - 1));
            i++;
        }
    }
    if (!last_act) {
        if (icons.empty()) return;
        memcpy(e.code, icons.data(), icons.size());
        e.count = uint32_t(icons.size());
        e.letter = 'M';
        if (!recording_exists(rsp_file_name(e.code, int(e.count), 'M', 0))) e = WavEntry{};
        return;
    }
    ActKey k = act_key_of(last_act);
    // The activity number is split into high and low byte: 300 becomes 1 and 44.
    e.code[0] = uint8_t(k.activity >> 8);
    e.code[1] = uint8_t(k.activity & 0xFF);
    e.code[2] = uint8_t(k.frame);
    e.code[3] = uint8_t(k.key);
    e.count = 4;
    e.letter = 'A';
    if (!recording_exists(rsp_file_name(e.code, 4, 'A', 0))) {
        e = WavEntry{};
        return;
    }
    KeyData d = read_key(k.activity, k.frame, k.key);
    std::string name = d.label[0] ? d.label : display_text(d.msg, 255);
    snprintf(e.name, sizeof e.name, "%s", name.substr(0, 32).c_str());
}

// Judges the sequence at *data and adds its parts to labels and codes, one label for each code. A
// return of 0 means it can't be used, and the two texts may then hold a half-built sequence, so
// the caller must drop them.
int wwi_find_sequences(const uint8_t **data, const uint8_t *end, std::string *labels,
                       std::string *codes, const char *word, int for_wwi, int whole_word,
                       int match_case) {
    (void)word;
    const uint8_t *p = *data;
    const uint8_t *q = static_cast<const uint8_t *>(memchr(p, SEQ_END, size_t(end - p)));
    const uint8_t *seq_end = q ? q : end;
    *data = q ? q + 1 : end;
    bool usable = true;
    std::vector<uint8_t> core;
    std::string final_msg;
    bool wwi_first_shown = false;

    if (for_wwi && p < seq_end) {
        if (*p >= ACT_ELEMENT) {
            // For Write with Icons, an opening activity key is shown by the icon of its activity,
            // not that of the key. Setting wwi_first_shown also lets the activity pass further
            // down without being active.
            if (wwi_core_only) return 0;
            if (seq_end - p >= 4) {
                ActKey k = act_key_of(p);
                char icon[DB_MAX_ICON_NAME + 1] = {};
                uint32_t shown = 0;
                act_read_header(k.activity, &shown, nullptr, icon);
                *labels += std::string(icon) + " ";
                codes->append(reinterpret_cast<const char *>(p), 4);
                *codes += " ";
                wwi_first_shown = true;
            }
        } else {
            const uint8_t *a = p;
            std::vector<uint8_t> lead;
            while (a < seq_end && *a < ACT_ELEMENT) lead.push_back(uint8_t(*a++ - 1));
            // When the icons before an activity key already say marked text by themselves, the
            // sequence is turned down.
            if (a < seq_end &&
                marked_text(record_message(COMM_AREA, lead.data(), int(lead.size()))))
                return 0;
        }
    }

    bool first = true;
    for (const uint8_t *e = p; e < seq_end && usable;) {
        if (*e < ACT_ELEMENT) {
            int icon = *e - 1;
            core.push_back(uint8_t(icon));
            // Looked up again with each icon added, so after the last one it holds the message of
            // the whole run. With icons 4 and 8 the keys are {4}, then {4, 8}.
            final_msg = record_message(COMM_AREA, core.data(), int(core.size()));
            int key = icon >= 0 && icon < N_ICONS ? icontab[icon][ICONREC_KEY] : 255;
            // A byte of 0 would give icon -1, and an icon whose key has a nonzero semblex entry is
            // refused too; either one drops the whole sequence.
            if (icon < 0 || (key < N_KEYS && keytab[key][KEYREC_SEMBLEX] != 0)) {
                usable = false;
                break;
            }
            *codes += fmt("%c ", *e);
            *labels += fmt("%d ", icon);
            e++;
        } else {
            if (seq_end - e < 4 || wwi_core_only) {
                usable = false;
                break;
            }
            ActKey k = act_key_of(e);
            KeyData d = read_key(k.activity, k.frame, k.key);
            // A key counts only if it exists and has an icon or a message. As the first element it
            // needs an active activity or one already shown above; otherwise the status bit must
            // be on and a link must exist for the core icons gathered so far.
            bool taken = d.exists && (d.icon[0] || !d.msg.empty()) &&
                         ((first && (activity_active(k.activity) || wwi_first_shown)) ||
                          (status.bit(31, 6) && link_exists(core)));
            if (!taken) {
                usable = false;
                break;
            }
            if (!(first && wwi_first_shown)) {
                // A key on a later frame is reached by stepping through the frames before it. For
                // frame 2, frames 0 and 1 each add a MORE step if they have a key that moves on; a
                // frame without one adds nothing.
                for (int f = 0; f < k.frame; f++) {
                    KeyData more;
                    if (more_key(k.activity, f, &more) < 0) continue;
                    *labels += std::string(more.icon[0] ? more.icon : "NULL") + " ";
                    *codes += "MORE ";
                }
                codes->append(reinterpret_cast<const char *>(e), 4);
                *codes += " ";
                *labels += std::string(d.icon[0] ? d.icon : "NULL") + " ";
            }
            final_msg = d.msg;
            e += 4;
        }
        first = false;
    }
    // Only the message of the last element is compared with the search text. With neither option
    // set, being listed under the index word is enough.
    if (usable && (whole_word || match_case))
        usable = vl_sequence_matches(reinterpret_cast<const uint8_t *>(final_msg.c_str()),
                                     whole_word, match_case) != 0;
    return usable ? 1 : 0;
}

// Collects the characters a message puts out as text. Those in a speech-only run or after a serial
// marker are left out, and so is whatever stands before the first or after the last letter, digit
// or punctuation mark. A null msg gives "".
std::string vl_message_words(const uint8_t *msg) {
    std::string out;
    if (!msg) return out;
    InputItemKeeper keep;
    std::string copy(reinterpret_cast<const char *>(msg));
    uint8_t *p = reinterpret_cast<uint8_t *>(copy.data());
    bool speech = false, serial = false;
    while (*p) {
        uint8_t *q = msg_next_item(p, nullptr);
        if (q == p) break;
        p = q;
        if (fn_code) {
            int code = fn_code;
            // Inside a speech run only a text or a text-and-speech marker ends it; all other
            // functions are passed over.
            if (speech) {
                if (code == FN_TEXT_MARKER || code == FN_TEXT_SPEECH_MARKER) speech = false;
                continue;
            }
            // Serial text ends at the next function of another kind, so unlike speech it needs no
            // marker of its own to close it.
            if (serial && code != FN_SERIAL_MARKER) serial = false;
            if (code == FN_SPEECH_MARKER)
                speech = true;
            else if (code == FN_SERIAL_MARKER)
                serial = true;
            continue;
        }
        if (speech || serial) continue;
        uint8_t c = text_fold_byte(uint8_t(cur_char));
        if (out.empty() && !letter_digit_or_punct(c)) continue;
        out += char(c);
    }
    while (!out.empty() && !letter_digit_or_punct(uint8_t(out.back()))) out.pop_back();
    return out;
}

int vl_sequence_matches(const uint8_t *msg, int whole_word, int match_case) {
    std::string words = vl_message_words(msg), search = vl_search_text;
    // Closing punctuation and spaces are taken off both sides, so a typed "stop" fits a key that
    // says "Stop."
    if (whole_word) {
        words = trim_end(words);
        search = trim_end(search);
    }
    if (!whole_word) {
        if (match_case) return words.find(search) != std::string::npos ? 1 : 0;
        return fold(words).find(fold(search)) != std::string::npos ? 1 : 0;
    }
    if (match_case) return words == search ? 1 : 0;
    return crt_stricmp(words.c_str(), search.c_str()) == 0 ? 1 : 0;
}

std::string vl_activity_heading(int number) {
    uint32_t shown = 0;
    act_read_header(number, &shown, nullptr, nullptr);
    if (shown & 1) return fmt("\r\n%s\r\n ", kActivity);
    return fmt("\r\n%s (%s)\r\n ", kActivity, kHidden);
}

// Draws one sequence from the texts wwi_find_sequences made and gathers the messages met on the
// way. A Write with Icons report gets the icons only; the look-up also gets headings, the gathered
// text and the recording's path.
void vl_core_sequence_list(const std::string &labels, const std::string &codes, const char *word,
                           int rec_index) {
    (void)word;
    bool wwi = vl_report_cmd == 32727;
    std::vector<Token> tokens = code_tokens(codes);
    std::vector<std::string> names = label_tokens(labels);
    std::string text;
    // Messages with nothing to display are skipped, so no double spaces arise and text stays empty
    // when no step says anything.
    auto append = [&text](const std::string &msg) {
        std::string t = display_text(msg, 120);
        if (t.empty()) return;
        if (!text.empty()) text += " ";
        text += t;
    };
    auto own_key = [](int activity) {
        char label[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
        uint32_t shown = 0;
        act_read_header(activity, &shown, label, icon);
        vl_put_icon(label, icon);
    };
    if (wwi && !vl_plural_pending) vl_put_text("  ");
    std::vector<uint8_t> core;
    int levels = 0;
    bool began_core = !tokens.empty() && tokens[0].kind == Token::ICON;
    bool reached_activity = false, run_headed = false;
    for (size_t i = 0; i < tokens.size(); i++) {
        const Token &t = tokens[i];
        std::string name = i < names.size() ? names[i] : "";
        if (t.kind == Token::MORE) {
            // The steps come before the key they lead to, so the activity has to be found by
            // looking ahead past them. The heading is written once, before the first step.
            if (!run_headed) {
                size_t j = i;
                while (j < tokens.size() && tokens[j].kind == Token::MORE) j++;
                if (j < tokens.size()) {
                    int a = act_key_of(tokens[j].bytes).activity;
                    vl_put_text("\r\n ");
                    own_key(a);
                    vl_put_text(vl_activity_heading(a).c_str());
                }
                run_headed = true;
            }
            vl_put_icon(nullptr, name == "NULL" ? "" : name.c_str());
            continue;
        }
        std::string location;
        ActKey ak{};
        if (t.kind == Token::ICON) {
            int icon = t.bytes[0] - 1;
            location = icon_key_label(icon);
        } else {
            ak = act_key_of(t.bytes);
            location = fmt("(Key %d) ", ak.key + 1);
            levels++;
            reached_activity = true;
        }
        if (i == 0) {
            // This token stands for the activity itself, so its own icon is drawn and the key's
            // message is not read.
            if (wwi && t.kind == Token::ACTIVITY) {
                own_key(ak.activity);
                continue;
            }
            if (!wwi) {
                if (t.kind == Token::ICON) {
                    put("\r\n%s\r\n ", "Core Sequence");
                } else {
                    vl_put_text("\r\n ");
                    own_key(ak.activity);
                    vl_put_text(vl_activity_heading(ak.activity).c_str());
                }
            }
        }
        if (t.kind == Token::ICON) {
            int icon = t.bytes[0] - 1;
            core.push_back(uint8_t(icon));
            // Every shorter run of icons that has a message adds it too, not just the full
            // sequence.
            std::string m = record_message(COMM_AREA, core.data(), int(core.size()));
            if (!m.empty()) append(m);
            std::string file = icon_file(icon);
            if (!file.empty())
                vl_put_icon(" ", file.c_str());
            else
                put("%s ", icon_name(icon).c_str());
        } else {
            KeyData d = read_key(ak.activity, ak.frame, ak.key);
            append(d.msg);
            vl_put_icon(d.label, d.icon);
        }
        if (!wwi && labels_on()) {
            vl_put_text(location.c_str());
            if (began_core && reached_activity) vl_put_text(" Activity Key ");
        }
    }
    // Ends here for Write with Icons, so neither text nor recording path is written.
    if (wwi) {
        wwi_sequence_written(codes);  // the activity follow-up and the word's separator
        return;
    }
    vl_put_text("\r\n ");
    if (!text.empty())
        vl_put_text(text.c_str());
    else if (levels > it_max_seq_depth())
        put("Complete sequence not shown; more than %d activity levels.", it_max_seq_depth());
    vl_put_text("\r\n ");
    if (rec_index >= 0 && rec_index < WAV_LIST_SIZE && vl_wav_list[rec_index].count) {
        WavEntry &e = vl_wav_list[rec_index];
        const char *path = rsp_file_name(e.code, int(e.count), int(e.letter), 0);
        if (recording_exists(path)) {
            vl_put_text(path);
            vl_put_text("\r\n ");
            // Replaces the name set by vl_sequence_recording with the first 32 bytes of the text
            // just written.
            snprintf(e.name, sizeof e.name, "%s", text.substr(0, 32).c_str());
        }
    }
}
