// Key and icon details of the read-only reports: written below the pictures or shown in a
// pop-up while the right button is held on a key, and the rationale of an icon.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/quorvel.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/digspch.h"
#include "ui/display.h"
#include "ui/iconpic.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

using namespace vl;

namespace {

// A rationale is stored in two records of at most 127 characters each, so 254 is the longest text.
// A buffer for it needs 255 bytes to hold the terminator as well.
constexpr int kRationaleMax = 254, kRationaleSplit = 127;
constexpr uint8_t FN_LEAD = 0xA4;
enum { P_SEMBLEX = 357, P_SPELL = 358, P_COMPUTER = 359, P_ICON = 374, P_TOOL = 375 };

// Where the listing of every key's details stands in the document (-1 before one).
long s_details_start = -1, s_details_end = -1;

// The buffer that db_read hands back is copied by length, so zero bytes inside a message survive,
// and it is then freed here. A missing record and an empty message both come back as "", so
// callers cannot tell them apart.
std::string record_message(int area, const uint8_t *key, int len) {
    uint8_t *buf = nullptr;
    int n = db_read(area, key, len, &buf, nullptr, nullptr, nullptr);
    std::string msg = n > 0 && buf ? std::string(reinterpret_cast<char *>(buf), size_t(n)) : "";
    if (buf) buf_free(&buf);
    return msg;
}

std::string function_message(uint8_t code) {
    const char m[3] = {char(FN_LEAD), char(code), 0};
    // The length is given explicitly because a function code of 0 would otherwise end the string
    // after the lead byte.
    return std::string(m, 2);
}

// A layer assignment: the function code or character of a key byte, or its long message.
std::string layer_text(int key, uint8_t value, bool is_function, uint8_t long_lead) {
    if (is_function) {
        // LONG_FUNC in the key byte means that the message stands in a record of its own, keyed by
        // the lead byte of the layer and the key number. With lead 4, key 18 is read from the
        // record {4, 18}; the lead keeps the layers of one key apart.
        if (value == LONG_FUNC) {
            const uint8_t k[2] = {long_lead, uint8_t(key)};
            return display_text(record_message(SPELL_AREA, k, 2), 1025);
        }
        return display_text(function_message(value), 1025);
    }
    // A value of 0 gives an empty string, which makes vl_icon_info leave out the line for this
    // layer.
    return value ? std::string(1, char(value)) : "";
}

// The document and pop-up formats by recording (W), rationale (R) and picture file (F).
const char *icon_format(bool w, bool r, bool f, bool doc) {
    static const char *const document[8] = {
        // W R F, index w * 4 + r * 2 + f
        "\r\n Icon Name: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: %s\n ",
        "\r\n Icon File: %s\n Icon Name: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: "
        "%s\n ",
        "\r\n Icon Name: %s\n Rationale: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: "
        "%s\n ",
        "\r\n Icon File: %s\n Icon Name: %s\n Rationale: %s\n Location: %c%d Row %d Column %d\n "
        "Icon or Tool?: %s\n ",
        "\r\n Icon Name: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: %s\n WAV File: "
        "%s\n ",
        "\r\n Icon File: %s\n Icon Name: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: "
        "%s\n WAV File: %s\n ",
        "\r\n Icon Name: %s\n Rationale: %s\n Location: %c%d Row %d Column %d\n Icon or Tool?: "
        "%s\n WAV File: %s\n ",
        "\r\n Icon File: %s\n Icon Name: %s\n Rationale: %s\n Location: %c%d Row %d Column %d\n "
        "Icon or Tool?: %s\n WAV File: %s\n ",
    };
    // The pop-up table must keep the index order and the conversions of the document table,
    // because icon_text passes the same arguments to either one.
    static const char *const popup[8] = {
        "Icon Name:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n",
        "Icon File:%s\n Icon Name:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n",
        "Icon Name:%s\n Rationale:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n",
        "Icon File:%s\n Icon Name:%s\n Rationale:%s\n Location:%c%d Row %d Column %d\n Icon or "
        "Tool?:%s\n",
        "Icon Name:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n WAV File:%s\n",
        "Icon File:%s\n Icon Name:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n WAV "
        "File:%s\n",
        "Icon Name:%s\n Rationale:%s\n Location:%c%d Row %d Column %d\n Icon or Tool?:%s\n WAV "
        "File:%s\n",
        "Icon File:%s\n Icon Name:%s\n Rationale:%s\n Location:%c%d Row %d Column %d\n Icon or "
        "Tool?:%s\n WAV File:%s\n",
    };
    // With a recording and a picture file but no rationale the index is 4 + 0 + 1 = 5, the format
    // with file, name, location, kind and WAV file.
    int i = (w ? 4 : 0) + (r ? 2 : 0) + (f ? 1 : 0);
    return doc ? document[i] : popup[i];
}

// Formats with the arguments that are present, in the table's order.
std::string icon_text(const char *format, bool w, bool r, bool f, const std::string &file,
                      const std::string &name, const char *rationale, char letter, int number,
                      int row, int col, const char *kind, const char *recording) {
    // Each optional argument leads or follows the fixed run; the formats are ours.
    if (f && r && w)
        return fmt(format, file.c_str(), name.c_str(), rationale, letter, number, row, col, kind,
                   recording);
    // The case with all three was returned above, so w is false here. The tests run from more
    // arguments to fewer, and each relies on the earlier ones having returned; changing their
    // order would pair a format with the wrong arguments.
    if (f && r)
        return fmt(format, file.c_str(), name.c_str(), rationale, letter, number, row, col, kind);
    if (f && w)
        return fmt(format, file.c_str(), name.c_str(), letter, number, row, col, kind, recording);
    if (f) return fmt(format, file.c_str(), name.c_str(), letter, number, row, col, kind);
    if (r && w)
        return fmt(format, name.c_str(), rationale, letter, number, row, col, kind, recording);
    if (r) return fmt(format, name.c_str(), rationale, letter, number, row, col, kind);
    if (w) return fmt(format, name.c_str(), letter, number, row, col, kind, recording);
    return fmt(format, name.c_str(), letter, number, row, col, kind);
}

// This is the VlMeasure callback for the two placement functions. Both sizes are set to 0 first,
// so they are defined even when there is no dialog backend.
void measure(const std::string &text, int width, int *w, int *h) {
    *w = *h = 0;
    if (DialogBackend *d = plat_dialogs()) d->measure_popup(text, width, w, h);
}

void copy_text(char *dst, size_t size, const std::string &src) {
    snprintf(dst, size, "%s", src.c_str());
}

}  // namespace

// ---- rationales

std::string vl_read_rationale(int icon) {
    // The first half of the text is keyed by '4' and the icon number, the second half by '5' and
    // the same number. A missing half reads as "", so a short rationale needs no special case.
    const uint8_t k1[2] = {'4', uint8_t(icon)}, k2[2] = {'5', uint8_t(icon)};
    std::string text = record_message(SPELL_AREA, k1, 2) + record_message(SPELL_AREA, k2, 2);
    return text.substr(0, kRationaleMax);
}

// Replaces the rationale of an icon and returns 1, or 0 when a half could not be stored. An empty
// text just removes both records. A text of 200 characters is split into 127 and 73; one of 127 or
// fewer uses the first record alone.
int vl_store_rationale(int icon, const std::string &text_in) {
    const uint8_t k1[2] = {'4', uint8_t(icon)}, k2[2] = {'5', uint8_t(icon)};
    // Both old halves have to be read before the deletes below, as they are the only copy from
    // which a failed store can be undone.
    std::string old1 = record_message(SPELL_AREA, k1, 2), old2 = record_message(SPELL_AREA, k2, 2);
    std::string text = text_in.substr(0, kRationaleMax);
    // Both records go before the new text is written. A new text of 100 characters does not touch
    // the second record, so an old second half left there would be joined to it at the next read.
    db_delete(SPELL_AREA, k1, 2);
    db_delete(SPELL_AREA, k2, 2);
    if (text.empty()) return 1;
    auto store = [](const uint8_t *k, const std::string &part) {
        return db_store(SPELL_AREA, k, 2, reinterpret_cast<const uint8_t *>(part.data()),
                        int(part.size()), nullptr, nullptr, 0);
    };
    std::string first = text.substr(0, kRationaleSplit),
                rest = text.size() > size_t(kRationaleSplit) ? text.substr(kRationaleSplit) : "";
    // The second half is tried only after the first was stored, and only when there is one.
    bool ok = store(k1, first) == DB_OK && (rest.empty() || store(k2, rest) == DB_OK);
    if (ok) return 1;
    // Area 2 is full: the old rationale comes back whole.
    db_delete(SPELL_AREA, k1, 2);
    db_delete(SPELL_AREA, k2, 2);
    if (!old1.empty()) store(k1, old1);
    if (!old2.empty()) store(k2, old2);
    return 0;
}

// ---- the key list

VlKeyNode *vl_find_key(int location) {
    if (location < 0 || location >= N_KEYS) return nullptr;
    // The search goes through the icon number and not the location, since a large key covers
    // several locations but has one node, at its top-left corner. If several nodes carry the icon,
    // the first in list order is returned.
    int icon = keytab[location][KEYREC_ICON];
    for (VlKeyNode *n = vl_key_list; n; n = n->next)
        if (n->icon == icon) return n;
    return nullptr;
}

// Builds the details of one key as text, then either writes them at the caret of the document or
// shows them in a pop-up. In a document, count is the next free slot of vl_wav_list and moves on
// when the icon has a recording; it may be null.
void vl_icon_info(VlKeyNode *node, int in_document, int *count) {
    if (!node) return;
    unsigned size = status.get(9, 0, 2);
    int loc = node->row * 16 + node->col, row = 0, col = 0;
    int k = olay_key_to_grid(loc, int(size), &row, &col);
    // Only the top-left location of a key maps to itself. A node that does not fit the present
    // keyboard size is dropped here without any output.
    if (k != loc) return;
    const uint8_t *key = keytab[k];
    int icon = node->icon;
    bool has_icon = icon < N_ICONS;
    std::string name = has_icon ? icon_name(icon) : "", file = has_icon ? icon_file(icon) : "";
    // Each location has one flag, picked by column and row; a clear flag means the key is hidden.
    bool hidden = !status.bit(12 + node->col, node->row);

    // The recording of the icon.
    std::string recording;
    if (has_icon) {
        uint8_t code = uint8_t(icon);
        const char *path = rsp_file_name(&code, 1, 'M', 0);
        if (recording_exists(path)) recording = path;
    }
    bool w = !recording.empty(), r = node->rationale && node->rationale[0], f = !file.empty();
    // The highest slot that can be filled is WAV_LIST_SIZE - 2, so the last entry stays zeroed as
    // vl_list_key_details left it. When the list is full the text is still written, just without
    // an entry.
    if (w && in_document && count && *count >= 0 && *count < WAV_LIST_SIZE - 1) {
        WavEntry &e = vl_wav_list[*count];
        e = WavEntry{};
        e.code[0] = uint8_t(icon);
        e.count = 1;
        e.letter = 'M';
        copy_text(e.name, sizeof e.name, name);
        (*count)++;
    }
    // The three flags choose the format and the argument list, so both calls must get the same
    // values. Row 2, column 3 is location 35 and is shown as D3: the letter comes from the column,
    // the number is the row plus one.
    std::string text =
        icon_text(icon_format(w, r, f, in_document != 0), w, r, f, file, name,
                  r ? node->rationale : "", char('A' + node->col), node->row + 1, row + 1, col + 1,
                  prompt_text(node->tool ? P_TOOL : P_ICON), recording.c_str());

    // The kind of icon (function keys have none).
    int kind = 0;
    if (!node->tool && has_icon) {
        uint8_t flags = icontab[icon][ICONREC_FLAGS];
        // The dependent flag wins when both flags are set.
        kind = (flags & ICONF_DEP_ICON) ? 2 : (flags & ICONF_ONE_SHOT) ? 1 : 0;
    }
    if (hidden) text += fmt(" %s\n", kHidden);
    std::string dependent;
    if (kind == 2) {
        int base = icontab[icon][ICONREC_BASE];
        text += fmt(" %s\n", "Dependent Icon");
        text += fmt("%s %s\n", "Depends on:", base < N_ICONS ? icon_name(base).c_str() : "");
        // The message of a dependent icon is keyed by 128, the icon and its base. The first byte
        // lies outside 0 to 127, the range that the core sequence reports walk, so these records
        // do not turn up there.
        const uint8_t dk[3] = {128, uint8_t(icon), uint8_t(base)};
        dependent = display_text(record_message(COMM_AREA, dk, 3), 1025);
    } else {
        text += fmt(" %s\n", kind == 1 ? "Single Meaning Icon" : "Normal Icon");
    }

    // What the key does in each layer.
    uint8_t code = key[KEYREC_SEMBLEX];
    std::string semblex = dependent;
    // The message of a dependent icon takes precedence; the key's own function is looked up only
    // when there is none. Long messages of this layer use lead byte 0, beside 4 and 8 for the two
    // layers below.
    if (semblex.empty() && code) {
        if (code == LONG_FUNC) {
            const uint8_t lk[2] = {0, uint8_t(k)};
            semblex = display_text(record_message(SPELL_AREA, lk, 2), 1025);
        } else {
            semblex = display_text(function_message(code), 1025);
        }
    }
    if (!semblex.empty()) text += fmt(" %s: ", prompt_text(P_SEMBLEX)) + semblex + "\n";
    uint8_t flags = key[KEYREC_FLAGS];
    std::string spell = layer_text(k, key[KEYREC_SPELL], (flags & KEYF_SPELLFUN) != 0, 4);
    if (!spell.empty()) text += fmt(" %s: ", prompt_text(P_SPELL)) + spell + "\n";
    std::string comp = layer_text(k, key[KEYREC_COMP], (flags & KEYF_COMPFUN) != 0, 8);
    if (!comp.empty()) text += fmt(" %s: ", prompt_text(P_COMPUTER)) + comp + "\n";

    if (in_document) {
        // The picture goes in before the text because both are written at the caret, and the
        // details belong below it.
        if (f) {
            vl_put_text("\r\n");
            vl_put_icon(" ", file.c_str());
        }
        text += "\n ";
        vl_put_text(text.c_str());
        return;
    }
    int kx, ky;
    vl_key_origin(k, &kx, &ky);
    // The rectangle is in the coordinates of the text control; vl_show_popup turns it into screen
    // coordinates.
    VlRect rc = vl_key_popup_rect(kx, ky, vl_overlay_x(), vl_overlay_y(), size, text, measure);
    vl_show_popup(text.c_str(), rc.left, rc.top, rc.right, rc.bottom);
}

// Writes the details of every node in vl_key_list, which must have been built before. With again
// set, the earlier listing is selected so that the new one takes its place; otherwise the listing
// goes to the end of the document.
void vl_list_key_details(int again) {
    RichText *c = vl_richedit;
    if (!c) return;
    // A remembered range that ends past the present text belongs to a document that is gone, so it
    // is not used.
    if (!again || s_details_start < 0 || s_details_end > c->length()) {
        s_details_start = c->length();
        c->set_sel(s_details_start, s_details_start);
    } else {
        c->set_sel(s_details_start, s_details_end);
    }
    vl_put_text("\r\n ");
    // The nodes fill the list again from slot 0, so entries of an earlier listing have to be
    // cleared first.
    memset(vl_wav_list, 0, sizeof vl_wav_list);
    int count = 0;
    for (VlKeyNode *n = vl_key_list; n; n = n->next) vl_icon_info(n, 1, &count);
    // The end is taken from the caret after the last node was written; the next call with again
    // set needs it to select exactly this listing.
    s_details_end = vl_caret_pos();
    c->set_sel(0, 0);
}

// ---- activity keys

VlKeyLink *vl_find_link(long index, VlActivity **activity) {
    for (VlActivity *a = vl_activity_list; a; a = a->next) {
        // The picture of an activity answers to its own position and the one after it. The result
        // is null both here and when nothing is found, so the caller tells the cases apart by
        // activity, which must be set to null before the call. A pos of -1 means not shown.
        if (a->pos >= 0 && (index == a->pos || index == a->pos + 1)) {
            *activity = a;
            return nullptr;
        }
        for (VlKeyLink *l = a->links; l; l = l->next)
            if (l->pos >= 0 && l->pos == index) {
                *activity = a;
                return l;
            }
    }
    return nullptr;
}

// Without a link this gives the details of the activity itself, otherwise those of one of its
// keys. The key is read from the database again by activity, frame and key number.
void vl_activity_key_info(long index, VlActivity *activity, VlKeyLink *link, int in_document,
                          int *count) {
    if (!activity) return;
    std::string text;
    if (!link) {
        if (!vl_activity_list || index < 0 || index != vl_activity_list->pos) return;
        int position = act_position_of(activity->number);
        if (activity->icon[0])
            text = fmt("Activity Name: %s\nActivity Position: %d\nActivity ID: %d\nIcon File: %s%s",
                       activity->name, position, activity->number, activity->icon, ".TVN");
        else
            text = fmt("Activity Name: %s\nActivity Position: %d\nActivity ID: %d\nIcon File: none",
                       activity->name, position, activity->number);
    } else {
        uint8_t *buf = nullptr;
        char label[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
        uint32_t recorded = 0;
        int n =
            act_read_key(activity->number, link->frame, link->key, &buf, label, icon, &recorded);
        std::string msg = n > 0 && buf ? std::string(reinterpret_cast<char *>(buf), size_t(n)) : "";
        if (buf) buf_free(&buf);
        // The buffer is already freed at this point, so leaving early for a key that does not
        // exist loses no memory.
        if (n < 0) return;
        std::string message = display_text(msg, 299);
        // The recording of an activity key is named by four bytes: the activity number with its
        // high byte first, then frame and key. Activity 300, frame 2, key 5 gives 1, 44, 2, 5. The
        // same bytes go into the WAV entry below.
        const uint8_t codes[4] = {uint8_t(activity->number >> 8), uint8_t(activity->number),
                                  uint8_t(link->frame), uint8_t(link->key)};
        const char *path = rsp_file_name(codes, 4, 'A', 0);
        bool w = recording_exists(path), f = link->icon[0] != 0;
        std::string recording = w ? path : "";
        char name[DB_MAX_LABEL + 1] = {}, hicon[DB_MAX_ICON_NAME + 1] = {};
        uint32_t shown = 0;
        act_read_header(activity->number, &shown, name, hicon);
        const char *lab = link->label;
        int fr = link->frame + 1, ky = link->key + 1;
        // The lines that apply; in a document each stands indented on a line of its own.
        std::vector<std::string> lines = {fmt("Activity Name: %s", name),
                                          fmt("Key Label: %s", lab)};
        if (f) lines.push_back(fmt("Icon File: %s%s", link->icon, ".TVN"));
        lines.push_back(fmt("Location: Row %d Key %d", fr, ky));
        if (w) lines.push_back(fmt("WAV File: %s", recording.c_str()));
        lines.push_back(fmt("Message: %s", message.c_str()));
        for (size_t i = 0; i < lines.size(); i++) {
            if (in_document)
                text += (i ? " " : "\r\n ") + lines[i] + "\n";
            else
                text += (i ? "\n" : "") + lines[i];
        }
        if (in_document) {
            text += " ";
            if (w && count && *count >= 0 && *count < WAV_LIST_SIZE - 1) {
                WavEntry &e = vl_wav_list[*count];
                e = WavEntry{};
                memcpy(e.code, codes, 4);
                e.count = 4;
                e.letter = 'A';
                copy_text(e.name, sizeof e.name, link->label);
                (*count)++;
            }
            vl_put_icon(link->label, link->icon);
            vl_put_text(text.c_str());
            return;
        }
    }
    if (in_document) {
        vl_put_text(text.c_str());
        return;
    }
    RichText *c = vl_richedit;
    if (!c) return;
    int x = 0, y = 0, nx = 0, ny = 0;
    c->pos_from_char(index, &x, &y);
    if (c->pos_from_char(index + 1, &nx, &ny) && ny == y) {
        x = nx;  // the picture's right edge
    } else if (index > 0 && c->pos_from_char(index - 1, &nx, &ny) && ny == y) {
        // With no next character on the line, the width is taken from the step before it: a
        // picture at 200 whose neighbour starts at 120 is assumed to end at 280.
        x = 2 * x - nx;
    }
    VlRect rc = vl_char_popup_rect(x, y, text, measure);
    vl_show_popup(text.c_str(), rc.left, rc.top, rc.right, rc.bottom);
}

// ---- pop-up placement

VlRect vl_key_popup_rect(int kx, int ky, int ox, int oy, unsigned size_code,
                         const std::string &text, VlMeasure measure_text) {
    // When the pop-up flips to the left it keeps this distance from the key's x position, twice as
    // much for size codes above 1.
    int dx = size_code <= 1 ? 43 : 86;
    int right_limit = ox + 702, bottom_limit = oy + 299;
    int w = 0, h = 0;
    // The text's natural size within the overlay picture's width.
    measure_text(text, 702, &w, &h);
    VlRect r{kx + 6, ky, kx + 6 + w, ky + h};
    // A pop-up that would pass the picture's right or bottom edge goes left of the key or
    // above it, its size kept.
    if (r.right > right_limit) {
        // With ox 0, kx 600, size code 0 and a text 200 wide, the right edge would be 806, past
        // 702. The pop-up then runs from 357 to 557.
        r.right = kx - dx;
        r.left = r.right - w;
    }
    if (r.bottom > bottom_limit) {
        r.bottom = ky - 6;
        r.top = r.bottom - h;
    }
    return r;
}

VlRect vl_char_popup_rect(int x, int y, const std::string &text, VlMeasure measure_text) {
    int left = x > 742 ? x - 80 : x, top = y < 0 ? 1 : y;
    int w = 0, h = 0;
    measure_text(text, 742, &w, &h);
    VlRect r{left - 1, top - 1, left - 1 + w, top - 1 + h};
    // Past the face's right edge it goes left of the key picture (80 pixels wide), and
    // past its bottom it rises.
    if (x > 743 || r.right > 742) {
        // At x 700 with a text 100 wide the right edge would be 799, so the pop-up ends at 700 -
        // 80 - 6 = 614 and starts at 514. For x above 743, left already has the 80 taken off, so
        // it is not subtracted twice.
        r.right = (x > 743 ? left : x - 80) - 6;
        r.left = r.right - w;
    }
    if (r.bottom > 577) {
        r.bottom = 577;
        r.top = r.bottom - h;
    }
    // The left and top limits come last, so they win: a pop-up too large for the face starts at 0
    // and keeps its size, even if it then passes the far edge.
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    return r;
}

int vl_show_popup(const char *text, int left, int top, int right, int bottom) {
    DialogBackend *d = plat_dialogs();
    RichText *c = vl_richedit;
    if (!d || !c) return -1;
    int sl, st, sr, sb;
    c->to_screen(left, top, &sl, &st);
    c->to_screen(right, bottom, &sr, &sb);
    return d->popup(text, sl, st, sr, sb);
}

// ---- the Icon Rationale dialog

namespace {

// The dialog's callback receives only the text, so the node being edited is kept here. It is set
// only while the dialog runs.
VlKeyNode *s_rationale_node = nullptr;

// The node owns its rationale, allocated with new[] to match the delete[] here and in
// vl_free_keys. A null pointer stands for no rationale.
void set_rationale(VlKeyNode *node, const std::string &text) {
    delete[] node->rationale;
    node->rationale = nullptr;
    if (text.empty()) return;
    node->rationale = new char[kRationaleMax + 1];
    copy_text(node->rationale, kRationaleMax + 1, text);
}

void save_rationale(const std::string &text) {
    VlKeyNode *node = s_rationale_node;
    if (!node || node->icon >= N_ICONS) return;
    std::string now = text.substr(0, kRationaleMax);
    // After a failure the list is still refreshed below, from what the database holds and not from
    // the text that was typed.
    if (!vl_store_rationale(node->icon, now))
        app_message_box("Not enough memory to store this sequence", "", PMB_OK);
    // Rationales belong to icons: every location of the icon shows what is stored now.
    std::string stored = vl_read_rationale(node->icon);
    for (VlKeyNode *n = vl_key_list; n; n = n->next)
        if (n->icon == node->icon) set_rationale(n, stored);
    RichText *c = vl_richedit;
    // The report is read-only; the lock is lifted for the rewrite and set again afterwards.
    if (c) c->set_read_only(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vl_list_key_details(1);
    if (c) c->set_read_only(true);
}

}  // namespace

void vl_icon_rationale_dialog(VlKeyNode *node) {
    DialogBackend *d = plat_dialogs();
    if (!node || !d) return;
    RationaleRequest req;
    std::string file = icon_file(node->icon), name = icon_name(node->icon);
    std::vector<uint8_t> pixels(ICON_PIXELS_SIZE, 0);
    req.picture.w = ICON_WIDTH;
    req.picture.h = ICON_HEIGHT;
    // The picture starts out white and stays so when the icon file cannot be read.
    req.picture.px.assign(size_t(ICON_WIDTH) * ICON_HEIGHT, 0xFFFFFF);
    if (read_icon_file(icon_file_path(file.empty() ? "BLANK" : file.c_str()), pixels.data()))
        for (int y = 0; y < ICON_HEIGHT; y++)
            for (int x = 0; x < ICON_WIDTH; x++)
                req.picture.px[size_t(y * ICON_WIDTH + x)] =
                    palette_rgb(pixels[size_t(y * ICON_STRIDE + x)]);
    if (!file.empty())
        req.facts = fmt("Icon Name:%s\nIcon File:%s%s\nLocation:(R%dC%d)\nRationale:", name.c_str(),
                        file.c_str(), ".TVN", node->row + 1, node->col + 1);
    else
        req.facts = fmt("Icon Name:%s\nIcon File:none\nLocation:(R%dC%d)\nRationale:", name.c_str(),
                        node->row + 1, node->col + 1);
    req.text = node->rationale ? node->rationale : "";
    req.max_len = kRationaleMax;
    s_rationale_node = node;
    d->rationale(req, save_rationale);
    // Cleared because the nodes can be freed once the dialog is closed; save_rationale does
    // nothing without a node.
    s_rationale_node = nullptr;
}
