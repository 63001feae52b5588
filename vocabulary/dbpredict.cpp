// Icon prediction (the keys that can continue the current icon sequence), the word search
// that finds where a word is stored, and the thread that flashes the way to its keys.

#include <atomic>
#include <cstring>
#include <vector>

#include "access/scan.h"
#include "access/scan_pump.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx.h"

// Turns the current icon sequence into a mask of lit keys, and a word into the sequence that
// produces it. db_predict_icons marks the icons that can follow, maps them to keys through keytab
// and copies the finished mask here. db_word_search tries stored and derived sequences and hands
// the winner to db_show_sequence, whose thread writes this same mask while it flashes. A
// prediction therefore first waits for that thread to end, and a search puts back the engine state
// it borrowed.
uint8_t db_lit_mask[16];
uint8_t (&icon_predict_mask)[16] = db_lit_mask;
int db_predicted_keys = 300;

namespace {

// Gives a work buffer back when one is held.
void drop(uint8_t **p) {
    if (*p) buf_free(p);
}

constexpr int CALLER_ASSIGNED = 8;
constexpr int CALLER_ICON_MASK = 10;
constexpr int CALLER_SHOW = 61;
constexpr int CALLER_SEARCH = 64;
constexpr int MAX_FLASH_ICONS = 8;

// Column selects the byte and row the bit: key 35 is row 2, column 3, so bit 2 of mask[3] is set.
void set_key(uint8_t *mask, int key) {
    mask[key & 15] |= uint8_t(1u << (key >> 4));
}

int size_code() {
    return int(status.get(9, 0, 2));
}

// Bit 1 of a positive db_find result is what counts as complete here; a result without it is not
// enough. Lengths outside 1..5 are refused before the lookup.
bool stored_complete(const uint8_t *seq, int len) {
    if (len <= 0 || len > DB_MAX_ICONS) return false;
    int r = db_find(COMM_AREA, seq, len);
    return r > 0 && (r & 2);
}

// The first icon of every area-1 group below 128.
void mark_first_icons(uint8_t *icons) {
    // Group headers alone are enough, since a group holds the first key byte its records share.
    // Groups from 128 up, such as the 129 records used below, are passed over.
    uint8_t *p = db_area_start(COMM_AREA);
    if (!p) return;
    MainLink ml;
    for (;;) {
        ml.Read(p);
        if (ml.bEndOfList()) break;
        if (ml.FirstByte() < N_ICONS) icons[ml.FirstByte()] = 1;
        p = ml.Next();
    }
}

bool icon_key_is_icon_key(int icon) {
    int k = icontab[icon][ICONREC_KEY];
    // The range test must come first, as k indexes keytab. A nonzero KEYREC_SEMBLEX value means
    // the key has another assignment in icon mode, so its icon cannot be entered there.
    return k < N_KEYS && keytab[k][KEYREC_SEMBLEX] == 0;
}

// Collects copies of the keys before returning, so callers can run their own lookups without
// depending on the db_first/db_next iteration still being open.
std::vector<std::vector<uint8_t>> records_with_prefix(const uint8_t *prefix, int plen) {
    std::vector<std::vector<uint8_t>> out;
    if (db_first(prefix, plen, nullptr, COMM_AREA) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, plen, key, &klen) == 1) out.emplace_back(key, key + klen);
    return out;
}

// Each record read here is {129, a, b...}: the icons b stand in for the single icon a. An icon of
// b is lit when putting a in their place gives a complete stored sequence.
void mark_dependent_sequences(uint8_t *icons, const uint8_t *seq, int len, unsigned slot) {
    const uint8_t prefix[1] = {129};
    for (const auto &rec : records_with_prefix(prefix, 1)) {
        // k is the number of replacement icons; a record without one has nothing to light.
        int k = int(rec.size()) - 2;
        if (k < 1) continue;
        uint8_t a = rec[1];
        const uint8_t *b = rec.data() + 2;
        uint8_t tmp[DB_MAX_ICONS + 1];
        // Nothing of b is entered yet: if a itself could come next and would complete the
        // sequence, the first icon of b may come next instead.
        if (a < N_ICONS && icons[a] && len < DB_MAX_ICONS) {
            memcpy(tmp, seq, size_t(len));
            tmp[len] = a;
            if (stored_complete(tmp, len + 1) && b[0] < N_ICONS) icons[b[0]] = 1;
        }
        // Part of b may already be entered. With seq {5, 7} and record {129, 9, 7, 8}, j = 1
        // matches the 7, tmp becomes {5, 9}, and if that is complete icon 8 is lit.
        for (int j = len - 1; j >= 0; j--) {
            if (seq[j] != b[0]) continue;
            int tail = len - j;
            // The tail grows as j falls, so once it covers all of b no earlier start can leave an
            // icon to light. In language slot 2 a match from the very first icon is not used.
            if (tail >= k || (slot == 2 && j == 0)) break;
            if (memcmp(seq + j, b, size_t(tail)) != 0) continue;
            memcpy(tmp, seq, size_t(j));
            tmp[j] = a;
            if (stored_complete(tmp, j + 1) && b[tail] < N_ICONS) icons[b[tail]] = 1;
        }
    }
}

// ---- the flash thread ----

std::atomic<uint32_t> g_flash_run{0};
// Stays set after the thread has ended; the object is deleted before the next flash starts or by
// the test join.
PlatThread *g_flash = nullptr;
void (*g_flash_sleep)(unsigned) = nullptr;

// Allocated by db_show_sequence and deleted by the thread once it has copied it, or by the starter
// when the thread cannot start.
struct FlashJob {
    int count;
    uint8_t icons[MAX_FLASH_ICONS];
};

// The run flag is 0 for stop, 1 from the start request until the thread takes over, then the
// thread's id.
bool flash_on() {
    return g_flash_run.load() != 0;
}

// A wait of the flash thread: false when its run flag was cleared.
bool flash_wait(unsigned ms) {
    if (!flash_on()) return false;
    if (g_flash_sleep) {
        g_flash_sleep(ms);
    } else {
        // Sleeps in slices of at most 25 ms so that a stop is noticed soon: a 75 ms wait checks
        // the flag before each of three slices.
        for (unsigned left = ms; left > 0 && flash_on();) {
            unsigned step = left < 25 ? left : 25;
            plat_sleep_ms(step);
            left -= step;
        }
    }
    return flash_on();
}

// The lights draw themselves into the face under the screen lock.
void show_lights() {
    kbd_leds_from_mask();
}

void beep_on_main(void *) {
    io_beep_default();
}
void flash_beep() {
    // Posted rather than called, so the beep runs on the main thread.
    plat_post_to_main(beep_on_main, nullptr);
}

void flash_lights(const uint8_t *mask) {
    memcpy(db_lit_mask, mask, sizeof db_lit_mask);
    show_lights();
}

void flash_clear() {
    memset(db_lit_mask, 0, sizeof db_lit_mask);
    show_lights();
}

void flash_thread(void *arg) {
    FlashJob job = *static_cast<FlashJob *>(arg);
    delete static_cast<FlashJob *>(arg);
    uint32_t expected = 1;
    // Replaces only the 1 set by the starter. A stop that came before this point has left 0, which
    // must survive so that the first wait ends the thread.
    g_flash_run.compare_exchange_strong(expected, plat_thread_id());
    if (RandomKeysMarker) {
        g_flash_run = 0;
        return;
    }
    // The setting is one more than the number of passes: 3 gives two passes. db_show_sequence
    // starts no thread below 2.
    int reps = int(status.get(4, 0, 3)) - 1;
    flash_clear();
    for (int rep = 0; rep < reps; rep++) {
        for (int i = 0; i < job.count; i++) {
            // The early returns need not clear the run flag: they are taken because it is already
            // 0.
            if (!flash_wait(250)) return;
            int icon = job.icons[i];
            if (icon >= N_ICONS) continue;
            int key = icontab[icon][ICONREC_KEY];
            if (key >= N_KEYS) continue;
            key = kbd_key_cell(key, 1);
            int row = key >> 4, col = key & 15;
            // For size codes below 4 a single light first travels from key 0 to the target, one
            // step per unit of the longer distance.
            if (size_code() < 4) {
                int n = row > col ? row : col;
                if (n > 15) n = 15;
                for (int s = 0; s <= n; s++) {
                    if (!flash_on()) return;
                    // Rounds row * s / n to the nearest whole. For row 2, column 5, n is 5: step 1
                    // gives (0, 1), step 3 gives (1, 3), and step 5 lands on (2, 5). n = 0 means
                    // key 0 itself and avoids the division.
                    int r = n ? (row * s * 2 + n) / (2 * n) : 0;
                    int c = n ? (col * s * 2 + n) / (2 * n) : 0;
                    uint8_t m[16] = {};
                    set_key(m, r * 16 + c);
                    flash_lights(m);
                    if (!flash_wait(75)) return;
                }
                flash_beep();
                flash_clear();
            }
            if (!flash_on()) return;
            flash_beep();
            uint8_t lit[16] = {};
            set_key(lit, key);
            // Spread after the single cell is set, so a larger key lights as a whole.
            db_mask_to_keysize(lit);
            flash_lights(lit);
            // The key goes dark and lights again twice, then stays lit for 750 ms before the next
            // icon.
            for (int b = 0; b < 2; b++) {
                if (!flash_wait(250)) return;
                flash_clear();
                if (!flash_wait(250)) return;
                flash_lights(lit);
            }
            if (!flash_wait(750)) return;
            flash_clear();
        }
        if (!flash_wait(1500)) return;
    }
    g_flash_run = 0;
}

// The icon prediction waits for the thread's end in the pump, which its end wakes.
void flash_thread_main(void *arg) {
    // The work sits in a separate function so that its early returns also reach the wake below.
    flash_thread(arg);
    plat_wake();
}

// Differs from flash_on: after a stop request the flag is already 0 while the thread may still be
// on its way out.
bool flash_thread_running() {
    return g_flash && g_flash->running();
}

// Copies the word's letters in upper and lower case (plain ASCII letters only).
void case_copies(const char *src, char *upper, char *lower, int max) {
    // Stops at the first space, so only the first word is taken. Both copies keep the source
    // length, and each needs max + 1 bytes.
    int n = 0;
    while (src[n] && src[n] != ' ' && n < max) {
        char c = src[n];
        upper[n] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        lower[n] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        n++;
    }
    upper[n] = lower[n] = 0;
}

// Stored messages may end in spaces: "dog " counts as 3 bytes and so equals the word "dog".
int trimmed_len(const uint8_t *msg, int n) {
    while (n > 0 && msg[n - 1] == ' ') n--;
    return n;
}

// Each byte may match either copy, so mixed case such as "DoG" is accepted, but the lengths must
// be equal; a longer message that merely begins with the word is not a hit.
bool same_word(const uint8_t *msg, int n, const char *upper, const char *lower, int wl) {
    if (n != wl) return false;
    for (int i = 0; i < n; i++)
        if (msg[i] != uint8_t(upper[i]) && msg[i] != uint8_t(lower[i])) return false;
    return true;
}

// Runs the hit through the engine in peek for a sequence taken as complete; whether the
// word comes out.
bool engine_gives(const uint8_t *seq, int len, const char *upper, const char *lower, int wl) {
    // Overwrites the engine's live sequence and status; db_word_search saves them beforehand and
    // restores them after its last try. The 255 end mark takes a byte beyond the icons, six bytes
    // for the longest sequence.
    memcpy(smblx_seq, seq, size_t(len));
    smblx_seq_len = len;
    smblx_seq[len] = 255;
    smblx_status = SMBLX_DONE;
    uint8_t *msg = nullptr;
    int st = smblx_key(ICON_HIT, -1, &msg, 1, 0);
    bool ok = false;
    if (st == SMBLX_DONE && msg)
        ok = same_word(msg, trimmed_len(msg, int(strlen(reinterpret_cast<char *>(msg)))), upper,
                       lower, wl);
    drop(&msg);
    return ok;
}

// Keeps the shortest sequence offered. On equal length the first one stays, so the order in which
// candidates are tried decides ties.
struct Best {
    uint8_t seq[DB_MAX_ICONS];
    int len = 0;
    void offer(const uint8_t *s, int n) {
        if (n < 1 || n > DB_MAX_ICONS || (len && n >= len)) return;
        memcpy(seq, s, size_t(n));
        len = n;
    }
};

// Every area-1 sequence record whose message begins with letters of the word, with the
// number of bytes that matched.
struct Match {
    std::vector<uint8_t> key;
    int same;
};
std::vector<Match> matching_records(const char *upper, const char *lower) {
    std::vector<Match> out;
    uint8_t key[DB_MAX_WORD];
    // -1 starts the match walk from the beginning; db_match_next then carries the position in key
    // and klen.
    int klen = -1;
    for (;;) {
        int same = db_match_next(COMM_AREA, key, &klen, upper, lower);
        if (same <= 0) break;
        // Drops records whose first byte is not an icon, and bounds the length so that the fixed
        // DB_MAX_ICONS arrays of the search can hold the key.
        if (key[0] < N_ICONS && klen >= 1 && klen <= DB_MAX_ICONS)
            out.push_back({std::vector<uint8_t>(key, key + klen), same});
    }
    return out;
}

// The lit keys to the key lights. Outside icon-sequence entry the lights are redrawn as a
// whole, so that keys lit before a mode change go dark.
void send_to_lights() {
    if (entry_mode() == MODE_SEMBLEX || status.bit(10, 3))
        kbd_leds_from_mask();
    else
        kbd_leds_refresh(nullptr);
}

}  // namespace

void db_mask_to_keysize(uint8_t *mask) {
    ASSERT_TEXT(mask, "array");
    if (!mask) return;
    int code = size_code();
    if (code <= 1 || code > 7) return;
    int h = kbd_size_table[code].cell_h, w = kbd_size_table[code].cell_w;
    uint8_t m = kbd_size_table[code].row_mask;
    // Reads only the first column of each key-wide group, in the rows row_mask allows, and then
    // overwrites the whole group. With cells 2 by 2, a light at column 4, row 2 fills columns 4
    // and 5, rows 2 and 3; a light on another column of the group is lost.
    for (int g = 0; g < 16; g += w) {
        uint8_t kept = uint8_t(mask[g] & m), out = 0;
        for (int r = 0; r < 8; r++)
            if (kept & (1u << r))
                for (int i = 0; i < h && r + i < 8; i++) out = uint8_t(out | (1u << (r + i)));
        for (int c = g; c < g + w && c < 16; c++) mask[c] = out;
    }
}

int db_count_predicted_keys() {
    bool toolbox = status.bit(10, 3);
    if (toolbox) {
        db_predicted_keys = 128;
        return 0;
    }
    bool off = status.get(31, 1, 2) == 0;
    // With this setting nonzero, counting needs prediction on and either icon mode or the setting
    // that lights assigned keys; otherwise 128 is stored and 0 returned.
    if (status.get(45, 1, 7) != 0 &&
        (off || (entry_mode() != MODE_SEMBLEX && !status.bit(40, 7)))) {
        db_predicted_keys = 128;
        return 0;
    }
    int bits = 0;
    for (int c = 0; c < 16; c++)
        for (int r = 0; r < 8; r++) bits += (db_lit_mask[c] >> r) & 1;
    int code = size_code();
    int cells = 1;
    if (code >= 1 && code <= 7) cells = kbd_size_table[code].cell_h * kbd_size_table[code].cell_w;
    // Relies on the mask being spread already: 16 lit cells on 2 by 2 keys make 4 keys. Unspread
    // lights would be divided away.
    db_predicted_keys = bits / cells;
    return db_predicted_keys;
}

void db_lights_off() {
    memset(db_lit_mask, 0, sizeof db_lit_mask);
    send_to_lights();
}

// Builds the mask in a local array in a fixed order: icons that can follow, their keys, selected
// assigned keys, the enabled-key filter, then the spread to key size. It is published and counted
// only when finished.
int db_predict_icons(int no_extras) {
    while (g_flash && !g_flash->wait(100)) PumpMessages();
    if (scan_running) scan_start_method();

    if (status.get(31, 1, 2) == 0 || status.bit(10, 3)) {
        db_predicted_keys = 300;
        db_lights_off();
        return 1;
    }
    uint8_t lit[16] = {};
    uint8_t assigned[16] = {};
    bool predsel = status.bit(40, 7);
    int mode = entry_mode();
    bool at_start = true;
    if (mode == MODE_SEMBLEX) {
        uint8_t *icons = static_cast<uint8_t *>(buf_get(CALLER_ICON_MASK, 256));
        if (!icons) return 1;
        const uint8_t *seq = smblx_seq;
        int len = smblx_seq_len, st = smblx_status;
        int tlen = int(status.get(9, 3, 4));
        uint8_t theme[2] = {status.b[2], status.b[3]};
        bool extras = false, complete = false;
        // At most two theme bytes are held, so a larger length is treated as no theme.
        if (tlen > 2) tlen = 0;
        // An open sequence is continued by its own next icons. Otherwise a set theme supplies the
        // prefix, unless the engine is empty; failing both, the icons that can start a sequence
        // are marked.
        if (len > 0 && (st == SMBLX_PREFIX || st == SMBLX_BOTH)) {
            db_first(seq, len, icons, COMM_AREA);
            // A sequence consisting of exactly the theme still counts as the start, which selects
            // the first status mask below.
            at_start = tlen > 0 && len == tlen && memcmp(seq, theme, size_t(tlen)) == 0;
            extras = true;
            complete = stored_complete(seq, len);
        } else if (tlen > 0 && st != SMBLX_EMPTY) {
            db_first(theme, tlen, icons, COMM_AREA);
            extras = true;
            complete = stored_complete(theme, tlen);
        } else if (!(no_extras && len > 0)) {
            mark_first_icons(icons);
            for (int i = 0; i < N_ICONS; i++) {
                // A record with exactly this two-byte key makes icon i a valid start even when no
                // area-1 sequence begins with it.
                const uint8_t link[2] = {'L', uint8_t(i)};
                if (db_find(ACT_AREA, link, 2) > 0) icons[i] = 1;
            }
        }
        if (extras && !no_extras) {
            // Dependent icons whose base icon continues the sequence to a stored word.
            if (len < DB_MAX_ICONS) {
                uint8_t tmp[DB_MAX_ICONS];
                // The length test above leaves one free place in tmp for the base icon.
                memcpy(tmp, seq, size_t(len));
                for (int d = 0; d < N_ICONS; d++) {
                    if (!(icontab[d][ICONREC_FLAGS] & ICONF_DEP_ICON)) continue;
                    int base = icontab[d][ICONREC_BASE];
                    if (base >= N_ICONS || !icons[base]) continue;
                    // Both icons must sit on keys that enter icons, or the pair could not be
                    // keyed.
                    if (!icon_key_is_icon_key(d) || !icon_key_is_icon_key(base)) continue;
                    tmp[len] = uint8_t(base);
                    if (stored_complete(tmp, len + 1)) icons[d] = 1;
                }
            }
            unsigned slot = status.language();
            if (slot == 1 || slot == 2) mark_dependent_sequences(icons, seq, len, slot);
            if (len >= 1 && len <= 3) {
                // Activity keys are 'L' followed by icons: for sequence {12, 40}, a record 'L',
                // 12, 40, 7 lights icon 7.
                uint8_t link[DB_MAX_ICONS + 1];
                link[0] = 'L';
                memcpy(link + 1, seq, size_t(len));
                uint8_t *amask = icons + 128;  // the upper half is free room for the link mask
                memset(amask, 0, 128);
                if (db_first(link, len + 1, amask, ACT_AREA) > 0)
                    for (int i = 0; i < N_ICONS; i++)
                        if (amask[i]) icons[i] = 1;
            }
        }
        for (int k = 0; k < N_KEYS; k++) {
            int icon = keytab[k][KEYREC_ICON];
            // Keys with another assignment are not lit for their icon; they are noted so that the
            // status masks below can choose among them.
            if (keytab[k][KEYREC_SEMBLEX] != 0) {
                set_key(assigned, k);
                continue;
            }
            if (icon < N_ICONS && (icons[icon] || (icontab[icon][ICONREC_FLAGS] & ICONF_ONE_SHOT)))
                set_key(lit, k);
        }
        // The hit key is offered when what has been entered, or the theme, is already a complete
        // sequence.
        if (!no_extras && ovl_hit_key >= 0 && ovl_hit_key < N_KEYS &&
            (complete || st == SMBLX_DONE || st == SMBLX_BOTH))
            set_key(lit, ovl_hit_key);
        buf_free(&icons);
    } else if (predsel) {
        bool comp = mode == MODE_COMPUTER;
        for (int k = 0; k < N_KEYS; k++)
            if (keytab[k][comp ? KEYREC_COMP : KEYREC_SPELL] != 0) set_key(assigned, k);
    }
    // Each case names the start of a 16-byte column mask in the status record. In MODE_SPELL,
    // column 3 reads status.b[82], and only assigned keys whose bit is set there are lit.
    if (predsel) {
        int base = 0;
        switch (mode) {
            case MODE_SEMBLEX:
                base = at_start ? 47 : 63;
                break;
            case MODE_SPELL:
                base = 79;
                break;
            case MODE_SPELL_WORD:
                base = 95;
                break;
            default:
                base = 111;
                break;
        }
        for (int c = 0; c < 16; c++) lit[c] = uint8_t(lit[c] | (assigned[c] & status.b[base + c]));
    }
    // Applied after every source has added its keys, so a key cleared in these 16 bytes stays dark
    // whatever lit it. It must precede the spread, which would otherwise be cut cell by cell.
    for (int c = 0; c < 16; c++) lit[c] &= status.b[12 + c];
    if (size_code() >= 2) db_mask_to_keysize(lit);
    memcpy(db_lit_mask, lit, sizeof db_lit_mask);
    db_count_predicted_keys();
    send_to_lights();
    return 1;
}

int db_stop_flash() {
    // Only requests the end and does not wait for it. The old value is nonzero, 1 or the thread
    // id, when a flash was active.
    uint32_t old = g_flash_run.exchange(0);
    return int(old);
}

void db_show_sequence(const uint8_t *icons, int count) {
    ASSERT_TEXT(icons, "Icons");
    ASSERT_TEXT(count > 0, "IconCount");
    if (!icons || count <= 0) return;
    char *buf = static_cast<char *>(buf_get(CALLER_SHOW, BUF256));
    if (!buf) return;
    const char *head = prompt_text(252);
    snprintf(buf, BUF256, "%s ", head);
    char *p = buf + strlen(buf);
    for (int i = 0; i < count; i++) {
        // Stops adding names once 64 bytes or fewer remain, so a long sequence is shown shortened.
        if (p - buf + 64 >= int(BUF256)) break;
        p = key_icon_name(p, buf, int(BUF256), icons[i]);
    }
    show_status_msg(buf);
    buf_free(&buf);
    // The names stay on the line: only the message's timer stops.
    if (status_msg_timer >= 0) timer_stop(status_msg_timer);
    status_line_refresh();
    main_turn_refresh();

    // The names are shown in any case; flashing is skipped when the setting gives no pass or an
    // earlier thread has not finished, since one mask and one run flag serve both.
    if (status.get(4, 0, 3) < 2 || flash_on() || flash_thread_running()) return;
    if (g_flash) {
        g_flash->wait(0);
        delete g_flash;
        g_flash = nullptr;
    }
    auto *job = new FlashJob;
    job->count = count < MAX_FLASH_ICONS ? count : MAX_FLASH_ICONS;
    memcpy(job->icons, icons, size_t(job->count));
    g_flash = new PlatThread;
    // Must be set before the start, because the thread swaps its id in only if it finds 1.
    g_flash_run = 1;
    if (!g_flash->start(flash_thread_main, job)) {
        g_flash_run = 0;
        // No thread took the job over, so it is still owned here.
        delete job;
        return;
    }
    if (scan_running) scan_start_method();
}

int db_word_search(const char *word) {
    if (!word) return 0;
    char upper[256], lower[256];
    case_copies(word, upper, lower, 255);
    int wl = int(strlen(upper));
    if (wl == 0) return 0;

    // Five icons and the end mark, everything engine_gives may overwrite in the sequence.
    uint8_t seq[6];
    memcpy(seq, smblx_seq, sizeof seq);
    int len = smblx_seq_len, st = smblx_status, mlen = smblx_msg_len;

    Best best;
    // These records begin with the word's letters and serve all three stages: exact messages,
    // dependent icons, then replacement records. A later stage runs only when the earlier ones
    // found nothing.
    std::vector<Match> matches = matching_records(upper, lower);
    uint8_t *msg = nullptr;
    for (const Match &m : matches) {
        int n =
            db_read(COMM_AREA, m.key.data(), int(m.key.size()), &msg, nullptr, nullptr, nullptr);
        if (n > 0 && same_word(msg, trimmed_len(msg, n), upper, lower, wl))
            best.offer(m.key.data(), int(m.key.size()));
    }
    drop(&msg);

    if (!best.len) {
        for (const Match &m : matches) {
            int kl = int(m.key.size());
            uint8_t last = m.key[size_t(kl - 1)];
            // Tries each dependent icon based on the record's last icon in its place, and lets the
            // engine decide whether that yields the word.
            for (int d = 0; d < N_ICONS; d++) {
                if (!(icontab[d][ICONREC_FLAGS] & ICONF_DEP_ICON) ||
                    icontab[d][ICONREC_BASE] != last)
                    continue;
                uint8_t s[DB_MAX_ICONS];
                memcpy(s, m.key.data(), size_t(kl));
                s[kl - 1] = uint8_t(d);
                if (engine_gives(s, kl, upper, lower, wl)) best.offer(s, kl);
            }
        }
    }
    unsigned slot = status.language();
    if (!best.len && (slot == 1 || slot == 2)) {
        for (const Match &m : matches) {
            int kl = int(m.key.size());
            // Replaces the last icon by the icons of a {129, icon, ...} record: key {5, 9} with
            // record {129, 9, 7, 8} gives {5, 7, 8}.
            const uint8_t prefix[2] = {129, m.key[size_t(kl - 1)]};
            for (const auto &rec : records_with_prefix(prefix, 2)) {
                int k = int(rec.size()) - 2;
                // The last icon is given up for k new ones, so the result has kl - 1 + k icons and
                // must fit s.
                if (k < 1 || kl - 1 + k > DB_MAX_ICONS) continue;
                uint8_t s[DB_MAX_ICONS];
                memcpy(s, m.key.data(), size_t(kl - 1));
                memcpy(s + kl - 1, rec.data() + 2, size_t(k));
                if (engine_gives(s, kl - 1 + k, upper, lower, wl)) best.offer(s, kl - 1 + k);
            }
        }
    }

    if (best.len) db_show_sequence(best.seq, best.len);
    // Restored whether or not the word was found, and before smblx_show, so the user's own
    // unfinished sequence comes back.
    memcpy(smblx_seq, seq, sizeof seq);
    smblx_seq_len = len;
    smblx_status = st;
    smblx_msg_len = mlen;
    smblx_show(0);
    return best.len ? 1 : 0;
}

void db_set_flash_sleep_for_test(void (*sleep_ms)(unsigned ms)) {
    g_flash_sleep = sleep_ms;
}

void db_join_flash_for_test() {
    if (g_flash) {
        // Waits without a time limit and does not clear the run flag first, so a flash runs
        // through all its steps unless it was stopped.
        g_flash->wait(-1);
        delete g_flash;
        g_flash = nullptr;
    }
    g_flash_run = 0;
}
