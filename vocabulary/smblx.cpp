// The icon-sequence engine: lookup of icon sequences in the core vocabulary, the hit key,
// dependent icons and dependent sequences with their ending programs, one-shot icons,
// activity links and Auto Spell.

#include "vocabulary/smblx.h"

#include <cstring>
#include <vector>

#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "ui/menu.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx_modes.h"

// Turns key presses into icon sequences and sequences into messages. smblx_key adds an icon or a
// hit, looks the sequence up in COMM_AREA and, when nothing matches, tries the ending of a
// dependent icon, then the dependent sequences, then the spelling replay. The sequence, its
// length, its status and its text are shared state that must change together: smblx_add_icon,
// smblx_backspace and clear_impl change the sequence, and smblx_show rebuilds the text from it.
// smblx_peek takes the same path with peek set and then puts the saved sequence and status back.
uint8_t smblx_seq[6] = {255, 255, 255, 255, 255, 255};
int smblx_seq_len = 0;
int smblx_status = SMBLX_EMPTY;
int smblx_msg_len = 0;
char smblx_text[SMBLX_TEXT_MAX + 1];
int smblx_kept_count = 0;
uint8_t smblx_kept_keys[SMBLX_MAX_KEPT];
int smblx_saved_count = 0;
uint8_t smblx_saved_keys[SMBLX_MAX_KEPT];
int smblx_selecting = 0;

namespace {

// Gives a work buffer back when one is held.
void drop(uint8_t **p) {
    if (*p) buf_free(p);
}

// Endings edit the word in place, so the buffer is sized for the finished word and not for the
// stored record. WORD_MAX leaves room for the closing zero.
constexpr int WORD_BUF = 256;
constexpr int WORD_MAX = 254;  // an ending stops the word here
constexpr int TEXT_FIT = 90;   // names are added while they fit in this many characters
constexpr int CALLER_WORD = 63;

int g_text_pos = 0;        // where the status character goes
// smblx_add_icon resets this on entry, so it must be read right after that call. smblx_key uses it
// to forget the keys kept for the sequence that was dropped.
bool g_restarted = false;  // the last smblx_add_icon restarted the sequence with a one-shot

// Bytes the spellable sets add to 0x20..0x7D (without 'A'..'Z') and 0x1B, by language slot.
const uint8_t kSlot1[] = {0xDF, 0xE4, 0xF6, 0xFC};
const uint8_t kSlot2[] = {0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB,
                          0xEE, 0xEF, 0xF4, 0xF9, 0xFB, 0xFC};
const uint8_t kSlot3[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA8, 0xAD, 0xE0, 0xE1, 0xE7,
                          0xE8, 0xE9, 0xED, 0xF1, 0xF2, 0xF3, 0xFA, 0xFC};
const uint8_t kSlot4[] = {0xE4, 0xE5, 0xF6, 0xFC};
const uint8_t kSlot5[] = {0xEB, 0xEF};
const uint8_t kSlot6[] = {0x82, 0x86, 0x91, 0x9B, 0xE5, 0xE6, 0xE9, 0xF8};

bool in_spell_set(uint8_t c, unsigned slot) {
    if (c == 0x1B) return true;
    // Capitals are refused in every slot: 'a' (0x61) passes and 'A' (0x41) does not. Bytes outside
    // this range count only when the table of the slot lists them; slots 6 and 7 share one table,
    // and slots without a table add nothing.
    if (c >= 0x20 && c <= 0x7D) return !(c >= 'A' && c <= 'Z');
    const uint8_t *extra = nullptr;
    size_t n = 0;
    switch (slot) {
        case 1:
            extra = kSlot1, n = sizeof kSlot1;
            break;
        case 2:
            extra = kSlot2, n = sizeof kSlot2;
            break;
        case 3:
            extra = kSlot3, n = sizeof kSlot3;
            break;
        case 4:
            extra = kSlot4, n = sizeof kSlot4;
            break;
        case 5:
            extra = kSlot5, n = sizeof kSlot5;
            break;
        case 6:
        case 7:
            extra = kSlot6, n = sizeof kSlot6;
            break;
        default:
            break;
    }
    for (size_t i = 0; i < n; i++)
        if (extra[i] == c) return true;
    return false;
}

// Lookup status of a sequence: bit 1 stored, bit 0 begins longer stored keys.
int lookup(const uint8_t *seq, int len) {
    if (len <= 0) return 0;
    int r = db_find(COMM_AREA, seq, len);
    // The two low bits have the same values as SMBLX_PREFIX, SMBLX_DONE and SMBLX_BOTH, so the
    // result can be stored as a status directly. A failed search reads as no match.
    return r < 0 ? 0 : (r & 3);
}

int theme_len() {
    // Two bits can also hold 3, but there are only two theme icon bytes, status.b[2] and
    // status.b[3]. The users of this length therefore check for 1 or 2 before they read them.
    return int(status.get(9, 3, 4));
}

bool starts_with_theme(const uint8_t *seq, int len) {
    int t = theme_len();
    if (t < 1 || t > 2 || len < t) return false;
    for (int i = 0; i < t; i++)
        if (seq[i] != status.b[2 + i]) return false;
    return true;
}

char status_char_of(int st) {
    switch (st) {
        case SMBLX_NONE:
            return ' ';
        case SMBLX_DONE:
            return '_';
        case SMBLX_BOTH:
            return char(0xF5);
        // Covers SMBLX_PREFIX and SMBLX_EMPTY, the states in which the sequence still waits for
        // icons.
        default:
            return '>';
    }
}

// Appends the icon's name and a space to the text while it fits.
void add_name(int icon) {
    int n = key_icon_name_len(icon);
    if (n == 0) return;
    // A name that does not fit is left out whole, not cut. At position 80 a name of 9 characters
    // and its space end at 90 and fit; one of 10 is skipped, though a shorter name after it may
    // still be added.
    if (g_text_pos + n + 1 > TEXT_FIT) return;
    char *end = key_icon_name(smblx_text + g_text_pos, smblx_text, SMBLX_TEXT_MAX + 1, icon);
    g_text_pos = int(end - smblx_text);
}

// The ':' after the theme's last name and a space behind it.
void mark_theme_end() {
    // Relies on the space that add_name leaves at the end: "ABC " at position 4 becomes "ABC: " at
    // position 5. When no name was added there is no space to replace and nothing happens.
    if (g_text_pos > 0 && smblx_text[g_text_pos - 1] == ' ' && g_text_pos < TEXT_FIT) {
        smblx_text[g_text_pos - 1] = ':';
        smblx_text[g_text_pos++] = ' ';
        smblx_text[g_text_pos] = 0;
    }
}

void end_dynamic_activity() {
    // -1 means that no dynamic activity is set. The frame is marked as not drawn only on a real
    // change, so repeated calls cost nothing.
    if (act_dynamic != -1) {
        act_dynamic = -1;
        act_frame_drawn = 0;
    }
}

void clear_impl(int prefill, int predict, bool forget_keys) {
    end_dynamic_activity();
    smblx_seq_len = 0;
    // smblx_key passes false while peeking, because smblx_peek does not save the kept keys and
    // could not put them back.
    if (forget_keys) smblx_kept_count = 0;
    smblx_msg_len = 0;
    smblx_text[0] = 0;
    g_text_pos = 0;
    // With prefill the theme icons count as already pressed, so the status comes from a lookup of
    // the theme alone. Without a theme of one or two icons the sequence starts empty even when
    // prefill is set.
    int t = theme_len();
    if (prefill && t >= 1 && t <= 2) {
        for (int i = 0; i < t; i++) {
            smblx_seq[i] = status.b[2 + i];
            add_name(smblx_seq[i]);
        }
        smblx_seq_len = t;
        mark_theme_end();
        smblx_status = lookup(smblx_seq, t);
    } else {
        smblx_status = SMBLX_EMPTY;
    }
    // The byte after the last icon must not keep an old ICON_HIT or ICON_EMPTY, since smblx_show
    // reads it as a mark.
    smblx_seq[smblx_seq_len] = 255;
    if (predict) db_predict_icons(0);
    smblx_status_char();
}

bool one_shot(int icon) {
    return icon < N_ICONS && (icontab[icon][ICONREC_FLAGS] & ICONF_ONE_SHOT);
}

void restart_with(int icon) {
    smblx_seq[0] = uint8_t(icon);
    smblx_seq_len = 1;
    smblx_seq[1] = 255;
    g_restarted = true;
}

// Reads an area-1 record into a fresh 256-byte work buffer; its length, or -1 when it is
// absent or does not fit.
int read_word(const uint8_t *key, int klen, uint8_t **out) {
    *out = static_cast<uint8_t *>(buf_get(CALLER_WORD, WORD_BUF));
    if (!*out) return -1;
    int n = db_read(COMM_AREA, key, klen, out, nullptr, nullptr, nullptr);
    // The size is checked after the read because the ending writes into this buffer up to its last
    // byte. A record of 255 bytes is the longest accepted, leaving one byte for the closing zero.
    if (n <= 0 || n > WORD_BUF - 1 || buf_get_size(*out) < size_t(WORD_BUF)) {
        buf_free(out);
        return -1;
    }
    return n;
}

// Applies the ending stored under ekey to the word of wkey. 1 done (message out), 0 when
// either record is missing, -1 when the ending was refused.
int word_with_ending(const uint8_t *wkey, int wlen, const uint8_t *ekey, int elen, uint8_t **msg) {
    uint8_t *word = nullptr;
    int n = read_word(wkey, wlen, &word);
    if (n < 0) return 0;
    uint8_t *prog = nullptr;
    int pn = db_read(COMM_AREA, ekey, elen, &prog, nullptr, nullptr, nullptr);
    int r = 0;
    // A word and a program of more than 255 bytes together are not tried and give 0, as for a
    // missing record: 200 and 56 bytes make 256 and are left alone.
    if (pn > 0 && n + pn <= WORD_BUF - 1) {
        r = smblx_apply_ending(word, n, prog, pn, msg) ? 1 : -1;
    }
    drop(&prog);
    // On success the word buffer itself is the message and now belongs to the caller; otherwise it
    // is given back here.
    if (r != 1) buf_free(&word);
    return r;
}

// Remembers a key for Auto Spell, or stops remembering.
void remember_key(int key) {
    // Once stopped, the count stays at -1 through later keys, so the kept keys are an unbroken run
    // from the start of the sequence.
    if (smblx_kept_count < 0) return;
    if (smblx_key_spellable(key) && smblx_kept_count < SMBLX_MAX_KEPT) {
        smblx_kept_keys[smblx_kept_count++] = uint8_t(key);
        return;
    }
    // Reached by a key that cannot be spelled or by one more key than fits. The copy lets
    // smblx_backspace resume remembering when that key is deleted again.
    memcpy(smblx_saved_keys, smblx_kept_keys, sizeof smblx_saved_keys);
    smblx_saved_count = smblx_kept_count;
    smblx_kept_count = -1;
}

void activity_link() {
    // The key is 'L' and at most four icons, which fits the six bytes below. Longer or empty
    // sequences have no link and end a dynamic activity that is running.
    if (!status.bit(31, 6) || smblx_status == SMBLX_EMPTY || smblx_seq_len < 1 ||
        smblx_seq_len > 4) {
        end_dynamic_activity();
        return;
    }
    uint8_t key[6];
    key[0] = 'L';
    memcpy(key + 1, smblx_seq, size_t(smblx_seq_len));
    uint8_t *msg = nullptr;
    int n = db_read(ACT_AREA, key, smblx_seq_len + 1, &msg, nullptr, nullptr, nullptr);
    if (n > 0) {
        ASSERT_TEXT(n == 2, "len == 2");
        // The activity number is stored high byte first: bytes 1 and 44 give 256 + 44 = 300.
        if (n == 2) act_set_activity(msg[0] << 8 | msg[1], 1);
    } else {
        end_dynamic_activity();
    }
    drop(&msg);
}

// Keys of every area-1 record that begins with 129 (dependent sequences).
std::vector<std::vector<uint8_t>> dependent_sequences() {
    std::vector<std::vector<uint8_t>> out;
    const uint8_t prefix[1] = {129};
    // All keys are collected before the caller looks at the first, so its own lookups do not run
    // in the middle of the db_first and db_next walk.
    if (db_first(prefix, 1, nullptr, COMM_AREA) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) out.emplace_back(key, key + klen);
    return out;
}

// Step 7 of the lookup: 2 with a message, 1 for a prefix, 0 unmatched.
int try_dependent_sequences(uint8_t **msg) {
    int len = smblx_seq_len;
    const uint8_t *s = smblx_seq;
    bool prefix = false;
    for (const auto &rec : dependent_sequences()) {
        // A record key is 129, a replacement icon a, and then k icons b. When the sequence ends
        // with b, a takes the place of b and the record's ending is applied to the word stored
        // there. With key 129 7 9 3, the sequence 5 9 3 uses the word of 5 7.
        int k = int(rec.size()) - 2;
        if (k < 1) continue;
        uint8_t a = rec[1];
        const uint8_t *b = rec.data() + 2;
        // At least one icon must stand before b. The first record that fits decides: if its word
        // is missing or refuses the ending, the result is 0, even when an earlier record had set
        // prefix.
        if (k < len && memcmp(s + len - k, b, size_t(k)) == 0) {
            uint8_t pa[DB_MAX_ICONS + 1];
            int plen = len - k;
            memcpy(pa, s, size_t(plen));
            pa[plen] = a;
            return word_with_ending(pa, plen + 1, rec.data(), int(rec.size()), msg) == 1 ? 2 : 0;
        }
        // Looks for a sequence that ends with the beginning of b. With key 129 7 9 3, the sequence
        // 5 9 stops at 9; if 5 7 is a stored word, pressing 3 could still complete it, so this
        // counts as a prefix.
        for (int j = len - 1; j >= 0; j--) {
            if (s[j] != b[0]) continue;
            int tail = len - j;
            if (tail > k || memcmp(s + j, b, size_t(tail)) != 0) continue;
            uint8_t pa[DB_MAX_ICONS + 1];
            memcpy(pa, s, size_t(j));
            pa[j] = a;
            if (lookup(pa, j + 1) & 2) prefix = true;
        }
    }
    return prefix ? 1 : 0;
}

// Position of the item that ends at or before pos (items: plain bytes or function items).
int item_start_before(const uint8_t *w, int len, int pos, bool *is_func) {
    // The walk starts at the front because the bytes inside a function item can look like plain
    // ones; only the lead byte tells its length, 2 to 5 bytes. Returns -1 when no item ends by
    // pos.
    int i = 0, last = -1;
    bool last_func = false;
    while (i < len && i < pos) {
        int n = 1;
        bool f = false;
        if (char_class[w[i]] & CC_LEAD) {
            n = 2 + (w[i] & 3);
            f = true;
        }
        if (i + n > pos) break;
        last = i;
        last_func = f;
        i += n;
    }
    if (is_func) *is_func = last_func;
    return last;
}

int item_len_at(const uint8_t *w, int len, int i) {
    int n = (char_class[w[i]] & CC_LEAD) ? 2 + (w[i] & 3) : 1;
    // An item cut off by the end of the word is shortened, so callers do not step past len.
    return i + n > len ? len - i : n;
}

bool is_sep(uint8_t c) {
    return (char_class[c] & CC_SEPARATOR) != 0;
}

int move_left(const uint8_t *w, int len, int pos, bool wordwise) {
    // Passes the separators first and then the word: in "go home" position 7 goes to 3, the start
    // of "home".
    if (wordwise) {
        while (pos > 0 && is_sep(w[pos - 1])) pos--;
        while (pos > 0 && !is_sep(w[pos - 1])) pos--;
        return pos;
    }
    bool f = true;
    int p = pos;
    // Function items are passed without counting as a step, so the cursor stops before the nearest
    // plain byte, or at 0 when there is none.
    while (p > 0 && f) {
        int s = item_start_before(w, len, p, &f);
        if (s < 0) return 0;
        p = s;
    }
    return p;
}

int move_right(const uint8_t *w, int len, int pos, bool wordwise) {
    // Goes to the start of the next word: in "go home" position 0 goes to 3.
    if (wordwise) {
        while (pos < len && !is_sep(w[pos])) pos++;
        while (pos < len && is_sep(w[pos])) pos++;
        return pos;
    }
    while (pos < len && (char_class[w[pos]] & CC_LEAD)) pos += item_len_at(w, len, pos);
    if (pos < len) pos++;
    return pos > len ? len : pos;
}

}  // namespace

void smblx_init() {
    smblx_text[0] = 0;
    g_text_pos = 0;
}

void smblx_status_char() {
    // Leaves room for the character and the closing zero. The write position does not move on, so
    // a later call replaces the character instead of adding another.
    if (g_text_pos > SMBLX_TEXT_MAX - 1) g_text_pos = SMBLX_TEXT_MAX - 1;
    smblx_text[g_text_pos] = status_char_of(smblx_status);
    smblx_text[g_text_pos + 1] = 0;
}

int entry_mode() {
    return int(status.get(10, 1, 2));
}

int smblx_key_spellable(int key) {
    if (key < 0 || key >= N_KEYS) return 0;
    unsigned slot = status.language();
    KeyRead kr;
    keytab_read_spell_layer(key, &kr);
    int ok = 0;
    if (kr.kind == KEYREAD_CHAR) {
        ok = in_spell_set(uint8_t(kr.value), slot);
    } else if (kr.kind == KEYREAD_MESSAGE) {
        // A message counts when all its bytes are in the set; an empty one does not.
        ok = kr.len > 0;
        for (int i = 0; i < kr.len && ok; i++) ok = in_spell_set(kr.msg[i], slot);
    }
    if (kr.msg) buf_free(&kr.msg);
    if (kr.beep) io_beep();
    return ok;
}

void smblx_show(int lookup_again, int) {
    if (entry_mode() != MODE_SEMBLEX) return;
    smblx_text[0] = 0;
    g_text_pos = 0;
    if (smblx_seq_len == 0) {
        smblx_status = SMBLX_EMPTY;
        smblx_status_char();
        return;
    }
    // This byte must be read before the lookup: ICON_EMPTY keeps the status that was already
    // found, and ICON_HIT turns SMBLX_BOTH into SMBLX_DONE because the user chose the shorter
    // sequence.
    uint8_t after = smblx_seq[smblx_seq_len];
    if (lookup_again && after != ICON_EMPTY) {
        smblx_status = lookup(smblx_seq, smblx_seq_len);
        if (smblx_status == SMBLX_BOTH && after == ICON_HIT) smblx_status = SMBLX_DONE;
    }
    bool theme = starts_with_theme(smblx_seq, smblx_seq_len);
    for (int i = 0; i < smblx_seq_len; i++) {
        add_name(smblx_seq[i]);
        if (theme && i == theme_len() - 1) mark_theme_end();
    }
    if (after == ICON_EMPTY) add_name(ICON_EMPTY);
    smblx_status_char();
}

void smblx_clear(int prefill, int predict) {
    clear_impl(prefill, predict, true);
}

int smblx_add_icon(int icon) {
    g_restarted = false;
    if (icon == ICON_HIT) {
        smblx_show(1);
        return smblx_seq_len;
    }
    if (icon == ICON_EMPTY) {
        // The mark goes behind the last icon without being counted, so the length stays the same
        // and the next added icon overwrites it.
        smblx_seq[smblx_seq_len] = ICON_EMPTY;
        smblx_show(0);
        return smblx_seq_len;
    }
    if (icon < 0 || icon >= N_ICONS) {
        io_beep();
        return -1;
    }
    // A full sequence takes no more icons, but a one-shot icon may begin a new one. While
    // smblx_selecting is set even that is refused with a beep.
    if (smblx_seq_len >= DB_MAX_ICONS) {
        if (one_shot(icon) && !smblx_selecting) {
            restart_with(icon);
        } else {
            smblx_show(0);
            io_beep();
            return -1;
        }
    } else {
        smblx_seq[smblx_seq_len++] = uint8_t(icon);
        smblx_seq[smblx_seq_len] = 255;
        // A one-shot icon is first tried as part of the sequence. If 5 12 is neither stored nor
        // the beginning of a stored key, 12 drops the 5 and stands alone; if it is, the sequence
        // goes on as usual.
        if (one_shot(icon) && !smblx_selecting && smblx_seq_len > 1 &&
            lookup(smblx_seq, smblx_seq_len) == 0)
            restart_with(icon);
    }
    smblx_show(1);
    return smblx_seq_len;
}

int smblx_key(int icon, int key, uint8_t **msg, int peek, int want_rec) {
    if (msg) *msg = nullptr;
    uint8_t *out = nullptr;
    // A finished or failed sequence stays visible until the next key, and is cleared only here. A
    // hit after SMBLX_DONE is let through, so it looks up the same sequence and returns its
    // message again.
    if (smblx_status == SMBLX_NONE || (smblx_status == SMBLX_DONE && icon != ICON_HIT))
        clear_impl(1, 0, !peek);

    if (icon == ICON_HIT) {
        int st = lookup(smblx_seq, smblx_seq_len);
        // A hit asks for the sequence as it stands, so a mere prefix counts as no match. A key
        // that also begins longer ones is completed and marked with ICON_HIT.
        if (st == SMBLX_PREFIX) st = SMBLX_NONE;
        if (st == SMBLX_BOTH) {
            st = SMBLX_DONE;
            smblx_seq[smblx_seq_len] = ICON_HIT;
        }
        smblx_status = st;
        smblx_show(0);
    } else {
        if (smblx_add_icon(icon) < 0) return smblx_status;
        if (!peek && g_restarted) smblx_kept_count = 0;
        // Looked up again because smblx_show, called from smblx_add_icon, does nothing outside
        // MODE_SEMBLEX and would leave an old status.
        smblx_status = lookup(smblx_seq, smblx_seq_len);
        if (!peek && key >= 0) remember_key(key);
    }
    if (!peek) activity_link();

    int st = smblx_status;
    if (st == SMBLX_PREFIX || st == SMBLX_BOTH || st == SMBLX_EMPTY) {
        smblx_msg_len = 0;
        if (!peek) db_predict_icons(0);
        return st;
    }
    if (st == SMBLX_DONE) {
        int flag = 0;
        int n = db_read(COMM_AREA, smblx_seq, smblx_seq_len, &out, nullptr, nullptr, &flag);
        ASSERT_TEXT(n >= 0, "len >= 0");
        if (n < 0) n = 0;
        smblx_msg_len = n;
        // A flagged record hands its key to the pending recording and switches speaking off for
        // this message; a peek must not do either.
        if (!peek && flag && want_rec) {
            rec_pending_letter = 'M';
            memcpy(rec_pending_codes, smblx_seq, size_t(smblx_seq_len));
            rec_pending_count = smblx_seq_len;
            msg_speak = 0;
        }
        if (msg)
            *msg = out;
        else
            drop(&out);
        if (!peek) db_predict_icons(0);
        return SMBLX_DONE;
    }

    // No match: a dependent icon applies its ending to the word of its base icon.
    bool unmatched = false;
    // Suppose icon 20 is a dependent icon with base 8. The sequence 4 20 then takes the word
    // stored under 4 8 and applies the ending stored under 128 20 8.
    int last = smblx_seq_len > 0 ? smblx_seq[smblx_seq_len - 1] : 255;
    if (last < N_ICONS && (icontab[last][ICONREC_FLAGS] & ICONF_DEP_ICON) &&
        icontab[last][ICONREC_BASE] < N_ICONS) {
        uint8_t base = icontab[last][ICONREC_BASE];
        uint8_t bseq[DB_MAX_ICONS];
        memcpy(bseq, smblx_seq, size_t(smblx_seq_len));
        bseq[smblx_seq_len - 1] = base;
        int bst = lookup(bseq, smblx_seq_len);
        // A base sequence that also begins longer keys is used only for a hit; otherwise it counts
        // as unmatched and the dependent sequences are not tried.
        if (bst == SMBLX_DONE || (bst == SMBLX_BOTH && icon == ICON_HIT)) {
            const uint8_t ekey[3] = {128, uint8_t(last), base};
            int r = word_with_ending(bseq, smblx_seq_len, ekey, 3, &out);
            if (r == 1) {
                if (msg)
                    *msg = out;
                else
                    drop(&out);
                if (!peek) db_predict_icons(0);
                return SMBLX_DONE;
            }
            // A refused ending settles the matter, while a missing word or ending (0) still lets
            // the dependent sequences try.
            if (r < 0) unmatched = true;
        } else if (bst == SMBLX_BOTH) {
            unmatched = true;
        }
    }
    if (!unmatched) {
        int r = try_dependent_sequences(&out);
        if (r == 2) {
            if (msg)
                *msg = out;
            else
                drop(&out);
            if (!peek) db_predict_icons(0);
            return SMBLX_DONE;
        }
        if (r == 1) {
            // The lookup gave 0, so the prefix status is set by hand and the text is rebuilt
            // without a new lookup, which would undo it.
            smblx_status = SMBLX_PREFIX;
            smblx_msg_len = 0;
            smblx_show(0);
            if (!peek) db_predict_icons(0);
            return SMBLX_PREFIX;
        }
    }

    smblx_msg_len = 0;
    // Set before the steps below, so that the redraw shows it and the next smblx_key starts a new
    // sequence.
    smblx_status = SMBLX_NONE;
    if (peek) return SMBLX_NONE;
    if (status.bit(29, 0) && smblx_kept_count > 0) {
        // The kept keys are copied before the replay and the reset, so smblx_saved_keys still
        // holds them after the count is zero.
        memcpy(smblx_saved_keys, smblx_kept_keys, sizeof smblx_saved_keys);
        smblx_saved_count = smblx_kept_count;
        smblx_replay_as_spelling();
        smblx_kept_count = 0;
        return SMBLX_NONE;
    }
    smblx_add_icon(ICON_EMPTY);
    db_predict_icons(0);
    return SMBLX_NONE;
}

uint8_t *smblx_peek(int key) {
    if (entry_mode() != MODE_SEMBLEX || status.bit(10, 3)) return nullptr;
    if (key < 0 || key >= N_KEYS || keytab[key][KEYREC_SEMBLEX] != 0) return nullptr;
    uint8_t seq[6];
    // smblx_key works on the shared state, so what it changes while peeking is copied first. The
    // text is not saved; smblx_show(0) rebuilds it from the restored sequence and status.
    memcpy(seq, smblx_seq, sizeof seq);
    int len = smblx_seq_len, st = smblx_status, mlen = smblx_msg_len;
    int alt = menu_alt_once;
    uint8_t *msg = nullptr;
    int r = smblx_key(keytab[key][KEYREC_ICON], key, &msg, 1, 0);
    memcpy(smblx_seq, seq, sizeof seq);
    smblx_seq_len = len;
    smblx_status = st;
    smblx_msg_len = mlen;
    menu_alt_once = alt;
    smblx_show(0);
    if (r != SMBLX_DONE) drop(&msg);
    return msg;
}

int smblx_backspace(int no_extras) {
    if (entry_mode() != MODE_SEMBLEX) return 1;
    if (smblx_seq_len > 0) {
        smblx_seq_len--;
        smblx_seq[smblx_seq_len] = 255;
        // Suppose two spellable keys were kept and a third key stopped remembering: the count is
        // -1 and the saved count 2. Deleting the third icon brings the length back to 2, which
        // equals the saved count, so the copy is taken back.
        if (smblx_kept_count > 0) {
            smblx_kept_count--;
        } else if (smblx_seq_len >= 1 && smblx_seq_len == smblx_saved_count) {
            memcpy(smblx_kept_keys, smblx_saved_keys, sizeof smblx_kept_keys);
            smblx_kept_count = smblx_saved_count;
        }
        smblx_show(1);
        db_predict_icons(no_extras);
        if (!no_extras) activity_link();
    } else {
        // With nothing left to delete the sequence is cleared without prefill, so the theme icons
        // do not come back.
        smblx_clear(0, 1);
    }
    return 1;
}

int smblx_apply_ending(uint8_t *word, int word_len, const uint8_t *prog, int prog_len,
                       uint8_t **msg) {
    if (!word || word_len < 0 || word_len > WORD_BUF - 1) return 0;
    // The cursor starts behind the word, so a program without cursor moves adds a suffix. For
    // "try", a program of code 55 and then "ied" deletes the y and inserts at position 2, giving
    // "tried".
    int len = word_len, pos = word_len;
    bool wordwise = false;
    int i = 0;
    while (i < prog_len) {
        uint8_t c = prog[i];
        if (!(char_class[c] & CC_LEAD)) {
            // A zero byte ends the program. A plain byte that no longer fits also ends it, and the
            // word built so far is still returned as a success.
            if (c == 0 || len >= WORD_MAX) break;
            memmove(word + pos + 1, word + pos, size_t(len - pos));
            word[pos++] = c;
            len++;
            i++;
            continue;
        }
        int n = 2 + (c & 3);
        // A lead byte with no code behind it ends the program, and an item cut off by the end of
        // the program is shortened, so nothing is read beyond prog_len.
        if (i + 1 >= prog_len) break;
        if (i + n > prog_len) n = prog_len - i;
        int code = prog[i + 1];
        bool cursor_fn = fn_code >= 50 && fn_code <= 54;
        bool done = false;
        switch (code) {
            case 0:
                done = true;
                break;
            case 50:
                wordwise = !wordwise;
                break;
            case 51:
                pos = 0;
                break;
            case 52:
                pos = move_left(word, len, pos, wordwise && cursor_fn);
                break;
            case 53:
                pos = move_right(word, len, pos, wordwise && cursor_fn);
                break;
            case 54:
                pos = len;
                break;
            case 55: {
                bool f = false;
                int s = item_start_before(word, len, pos, &f);
                // Deletes one plain byte before the cursor. A function item there is left alone,
                // as is anything at the start of the word.
                if (s >= 0 && !f && s == pos - 1) {
                    memmove(word + s, word + pos, size_t(len - pos));
                    len--;
                    pos--;
                }
                break;
            }
            case 56: {
                // Removes the separators before the cursor and the word before them: "go home "
                // with the cursor at the end becomes "go ".
                int s = pos;
                while (s > 0 && is_sep(word[s - 1])) s--;
                while (s > 0 && !is_sep(word[s - 1])) s--;
                memmove(word + s, word + pos, size_t(len - pos));
                len -= pos - s;
                pos = s;
                break;
            }
            default:
                // Other function items are copied into the word to run with the message. One that
                // does not fit refuses the whole ending, since half an item could not be run: at
                // length 250 an item of 3 bytes goes in and one of 4 does not.
                if (len + n >= WORD_MAX) return 0;
                memmove(word + pos + n, word + pos, size_t(len - pos));
                memcpy(word + pos, prog + i, size_t(n));
                pos += n;
                len += n;
                break;
        }
        if (done) break;
        i += n;
    }
    word[len] = 0;
    smblx_status = SMBLX_DONE;
    smblx_msg_len = len;
    smblx_status_char();
    // The message is the caller's own word buffer, edited in place, so there is one buffer to give
    // back and not two.
    if (msg) *msg = word;
    return 1;
}

void smblx_reset_for_test() {
    memset(smblx_seq, 255, sizeof smblx_seq);
    smblx_seq_len = 0;
    smblx_status = SMBLX_EMPTY;
    smblx_msg_len = 0;
    smblx_text[0] = 0;
    g_text_pos = 0;
    smblx_kept_count = 0;
    smblx_saved_count = 0;
    smblx_selecting = 0;
    smblx_typed_since_word = 0;
}
