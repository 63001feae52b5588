// Voices and speech settings: voice prefixes from the settings record's voice words, the
// user's voice definition file, speech start-up and shutdown, speech on and off.

#include "speech/spch_voice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/speech_engine.h"
#include "runtime/globals.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

int spch_edit_slot = 0;
// Set to 1 to make the next spch_set_voice for voice 9 read the definition file; that call clears
// it again, so later calls keep the prefix already built.
int spch_reload_voicedef = 1;
int spch_val_editable = 0;

// The position is the voice number, and v at 9 stands for the user's definition. The size of 11
// counts the terminating zero.
const char spch_voice_letters[11] = "phfdbuwrkv";
// This table and the two below are indexed by the 0 to 9 nibbles of the voice words. The steps are
// uneven, so a value must be looked up, not calculated.
const int spch_rate_wpm[10] = {125, 150, 175, 200, 225, 250, 275, 300, 350, 375};
const int spch_pitch_hz[10] = {60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
const int spch_range_pct[10] = {0, 20, 40, 70, 100, 130, 160, 190, 220, 250};

namespace {
// Default (rate, average pitch, range) indexes per voice; German differs only for PAUL.
const uint8_t kDefaults[10][3] = {{2, 2, 4}, {2, 1, 3}, {2, 3, 4}, {2, 2, 5}, {2, 5, 5},
                                  {3, 6, 5}, {2, 5, 6}, {2, 1, 3}, {2, 8, 8}, {2, 2, 4}};
constexpr int LA_GERMAN = 1;
// The synthesizer of every language row: the engine (type 0).
int lang_synthesizer(int) {
    return 0;
}

// A nibble can hold up to 15 but the tables have ten entries, so 10 to 15 count as 9.
int nib(unsigned v) {
    return v > 9 ? 9 : int(v);
}

// Each area value has a definition file of its own.
std::string voicedef_path() {
    char name[32];
    snprintf(name, sizeof name, "VoiceDef%d.txt", globals.Area.value);
    return path_host(name);
}

// A definition is one short line; no bigger file is taken for one.
constexpr size_t kVoiceDefCap = 64 * 1024;

// Reads the definition: at most 255 bytes, cut after its last ']'. False when missing.
bool read_voicedef(char *out) {
    // The caller's buffer must hold 256 bytes. When the file cannot be read, out is left
    // untouched, which lets spch_edit_voicedef start from its empty text.
    std::vector<uint8_t> data;
    if (!file_read_all(voicedef_path(), data, nullptr, kVoiceDefCap)) return false;
    size_t n = data.size() < 255 ? data.size() : 255;
    memcpy(out, data.data(), n);
    out[n] = 0;
    char *close = strrchr(out, ']');
    if (close) close[1] = 0;
    return true;
}

// The indexes must already lie within 0 to 9. Voice 0 with rate 2, pitch 2 and range 4 gives "[:np
// :rate 175 :dv ap 120 pr 100]".
void standard_prefix(int slot, int voice, int rate, int ap, int pr) {
    snprintf(spch_voice_prefix[slot], sizeof spch_voice_prefix[slot],
             "[:n%c :rate %d :dv ap %d pr %d]", spch_voice_letters[voice], spch_rate_wpm[rate],
             spch_pitch_hz[ap], spch_range_pct[pr]);
}
}  // namespace

// Writes only the settings bytes; spch_set_voice must follow before the prefix changes. Voice 5
// has defaults 3, 6 and 5, so the bytes become 0x35 and 0x56.
void spch_voice_word_default(int slot, int voice) {
    const uint8_t *d = kDefaults[voice > 9 ? 0 : voice];
    uint8_t rate = d[0], ap = d[1], pr = d[2];
    if (voice == 0 && status.language() == LA_GERMAN) pr = 3;
    status.b[127 + 2 * slot] = uint8_t((rate << 4) | (voice & 15));
    status.b[128 + 2 * slot] = uint8_t((pr << 4) | ap);
}

// Both slots get voice 0 with rate and pitch index 2, but slot 1 gets range index 3 (70) where
// slot 0 gets 4 (100). The prefixes are not rebuilt here.
void spch_default_voice() {
    // Types 1 and 2 have no voice tables of their own here: every type gets the engine's.
    status.b[127] = uint8_t((2 << 4) | 0);
    status.b[128] = uint8_t((4 << 4) | 2);
    status.b[129] = uint8_t((2 << 4) | 0);
    status.b[130] = uint8_t((3 << 4) | 2);
}

// Turns a slot's two settings bytes into the markup kept in spch_voice_prefix. Type 1 gets no
// prefix, type 2 gets its own codes (voice 0 at rate 2 gives "&&s1&&t3&&v7"), and other types get
// bracket commands.
void spch_set_voice(int slot) {
    slot &= 1;
    if (spch_synth_type == 1) return;
    int b0 = status.b[127 + 2 * slot], b1 = status.b[128 + 2 * slot];
    int voice = nib(b0 & 15), rate = nib(b0 >> 4), ap = nib(b1 & 15), pr = nib(b1 >> 4);
    if (spch_synth_type == 2) {
        snprintf(spch_voice_prefix[slot], sizeof spch_voice_prefix[slot], "&&s%c&&t%c&&v7",
                 '1' + voice, '1' + rate);
        return;
    }
    if (voice == 9) {
        if (spch_val_editable) {
            if (!spch_reload_voicedef) return;
            // The result is 1 only when a new definition was written. The flag stays 1 until after
            // the redraw, so a voice type row drawn meanwhile does not call back into this
            // function. A cancelled edit then clears it, and the prefix stays as it was.
            int saved = spch_edit_voicedef(slot);
            if (in_menu) menu_redraw(0);
            spch_reload_voicedef = saved;
        }
        if (!spch_reload_voicedef) return;
        spch_reload_voicedef = 0;
        char def[300];
        if (read_voicedef(def)) {
            std::string t = def;
            size_t dv = t.find(":dv ");
            if (dv != std::string::npos) {
                std::string add;
                if (t.find(" ap ") == std::string::npos)
                    add += " ap " + std::to_string(spch_pitch_hz[ap]);
                if (t.find(" pr ") == std::string::npos)
                    add += " pr " + std::to_string(spch_range_pct[pr]);
                // Inserting after ":dv" but before its space fits because each addition starts
                // with a space: "[:np :dv sx 1]" becomes "[:np :dv ap 120 pr 100 sx 1]" for
                // indexes 2 and 4. Values given in the file win over the slot's.
                t.insert(dv + 3, add);
            }
            const std::string tail = "save ]";
            // A definition that does not end in "save ]" is used whole as the prefix. One that
            // does is spoken once to the engine below, and the prefix then only has to select
            // voice v.
            if (t.size() < tail.size() ||
                t.compare(t.size() - tail.size(), tail.size(), tail) != 0) {
                snprintf(spch_voice_prefix[slot], sizeof spch_voice_prefix[slot], "%s", t.c_str());
                return;
            }
            int wpm = spch_rate_wpm[rate];
            // The rate moves out of the definition into the short prefix. For ":rate 200 " the
            // digits give 200 and the command goes with one following space; with no digits the
            // slot's own rate stands.
            size_t r = t.find(":rate ");
            if (r != std::string::npos) {
                size_t d = r + 6, e = d;
                while (e < t.size() && t[e] >= '0' && t[e] <= '9') e++;
                if (e > d) wpm = atoi(t.substr(d, e - d).c_str());
                if (e < t.size() && t[e] == ' ') e++;
                t.erase(r, e - r);
            }
            if (dtk_speak(t.c_str(), TTS_FORCED) == 0) {
                snprintf(spch_voice_prefix[slot], sizeof spch_voice_prefix[slot], "[:nv :rate %d]",
                         wpm);
                return;
            }
            // Refused: PAUL with the slot's own rate and pitch.
            status.b[127 + 2 * slot] = uint8_t(b0 & 0xF0);
            voice = 0;
        }
    }
    // Reached by voices 0 to 8, by a refused definition, now voice 0, and by voice 9 without a
    // readable file, which keeps the letter v.
    standard_prefix(slot, voice, rate, ap, pr);
}

void tts_start() {
    if (spch_disabled) return;
    int lang = int(status.language());
    if (lang_synthesizer(lang) != int(status.get(187, 4, 7)))
        status.set(187, 4, 7, unsigned(lang_synthesizer(lang)));
    spch_synth_type = int(status.get(187, 4, 7));
    spch_reload_voicedef = 1;
    // The engine must run before the prefixes are built, since a saved voice definition is spoken
    // to it from spch_set_voice. The raised flag makes that definition load again after each
    // start.
    if (spch_synth_type == 0) tts_start_engine();
    spch_set_voice(0);
    spch_set_voice(1);
}

void tts_shutdown() {
    if (spch_synth_type == 0 && !spch_disabled) tts_engine_shutdown();
    // No type matches -1, so a second shutdown does not reach the engine.
    spch_synth_type = -1;
}

// Updates the stored synthesizer type but leaves spch_synth_type and the reload flag alone, so
// voice 9 keeps its prefix unless a reload is already due.
void tts_refresh_voices() {
    status.set(187, 4, 7, unsigned(lang_synthesizer(int(status.language()))));
    spch_set_voice(0);
    spch_set_voice(1);
}

void spch_on() {
    // With alt, only msg_speak changes: the settings bit stays as it was and no message appears.
    // spch_off follows the same rule, and then does not cancel running speech either.
    if (menu_alt_once) {
        menu_alt_once = 0;
        msg_speak = 1;
        return;
    }
    status.set_bit(9, 6, true);
    msg_speak = 1;
    show_status_msg(prompt_text(465));
}

void spch_off() {
    if (menu_alt_once) {
        menu_alt_once = 0;
        msg_speak = 0;
        return;
    }
    status.set_bit(9, 6, false);
    msg_speak = 0;
    spch_stop();
    show_status_msg(prompt_text(466));
}

void spch_toggle() {
    // Goes by the settings bit, not msg_speak, so a change made with alt does not affect the
    // direction.
    if (status.bit(9, 6))
        spch_off();
    else
        spch_on();
}

void spch_voice_letter(int index) {
    // Voice 9 is not available here; it and anything out of range become voice 0. Index 3 sends
    // "[:nd]".
    if (index >= 9 || index < 0) index = 0;
    spch_putc('[');
    spch_putc(':');
    spch_putc('n');
    spch_putc(spch_voice_letters[index]);
    spch_putc(']');
}

int spch_voice_count() {
    return spch_synth_type == 1 ? 10 : spch_synth_type == 2 ? 14 : 0;
}

// ---- the user's voice definition ----

namespace {
const char *const kDvParams[] = {"ap", "as", "b4", "b5", "bf", "br", "f4", "f5", "g1", "g2",
                                 "g3", "g4", "g5", "gf", "gh", "gn", "gv", "hr", "hs", "la",
                                 "lx", "nf", "pr", "qu", "ri", "sm", "sr", "sx"};
// The trailing space is part of the match, so ":np]" is not recognised while ":np ]" is.
const char *const kVoiceCmds[] = {":name PAUL ",  ":name HARRY ",  ":name DENNIS ", ":name FRANK ",
                                  ":name BETTY ", ":name URSULA ", ":name WENDY ",  ":name RITA ",
                                  ":name KIT ",   ":np ",          ":nh ",          ":nd ",
                                  ":nf ",         ":nb ",          ":nu ",          ":nw ",
                                  ":nr ",         ":nk "};
}  // namespace

// Checks a definition command by command and returns 1 if it is acceptable. It works on a copy, so
// a rejected text stays as typed, while an accepted one may come back longer and needs room for
// 256 bytes.
int spch_check_dv(char *text, int slot) {
    std::string t = text;
    // Brackets in pairs, never nested.
    int depth = 0;
    for (char c : t) {
        if (c == '[' && ++depth > 1) return 0;
        if (c == ']' && --depth < 0) return 0;
    }
    if (depth) return 0;
    int rate_idx = nib(status.b[127 + 2 * (slot & 1)] >> 4);
    size_t i = t.find(':');
    while (i != std::string::npos) {
        size_t next = std::string::npos;
        bool known = false;
        for (const char *v : kVoiceCmds) {
            size_t n = strlen(v);
            if (t.compare(i, n, v) == 0) {
                size_t j = i + n;
                while (j < t.size() && t[j] == ' ') j++;
                // A voice command takes no argument: only another command or the closing bracket
                // may follow it.
                if (j >= t.size() || (t[j] != ':' && t[j] != ']')) return 0;
                next = t[j] == ':' ? j : t.find(':', j);
                known = true;
                break;
            }
        }
        if (!known && t.compare(i, 4, ":dv ") == 0) {
            size_t j = i + 4;
            for (;;) {
                while (j < t.size() && t[j] == ' ') j++;
                if (j >= t.size()) return 0;
                if (t[j] == ':' || t[j] == ']') break;
                if (t.compare(j, 6, "save ]") == 0) {
                    // Everything after the first "save ]" is dropped unchecked, so the text ends
                    // exactly as spch_set_voice expects of a saved definition.
                    t.erase(j + 6);
                    if (t.size() > 255) return 0;
                    strcpy(text, t.c_str());
                    return 1;
                }
                bool param = false;
                for (const char *p : kDvParams)
                    if (t.compare(j, 2, p) == 0) param = true;
                if (!param) return 0;
                bool sx = t.compare(j, 2, "sx") == 0;
                j += 2;
                while (j < t.size() && t[j] == ' ') j++;
                size_t d = j;
                while (j < t.size() && t[j] >= '0' && t[j] <= '9') j++;
                // Each parameter needs an unsigned number, so "ap -5" fails; sx further accepts
                // just a single 0 or 1.
                if (j == d) return 0;
                if (sx && (j - d != 1 || (t[d] != '0' && t[d] != '1'))) return 0;
            }
            next = t[j] == ':' ? j : t.find(':', j);
            known = true;
        }
        if (!known && (t.compare(i, 4, ":ra ") == 0 || t.compare(i, 6, ":rate ") == 0)) {
            // The short form is spelled out because spch_set_voice searches for ":rate " only.
            // Both forms are then six characters long, which the next step relies on.
            if (t.compare(i, 4, ":ra ") == 0) t.replace(i, 4, ":rate ");
            size_t j = i + 6;
            while (j < t.size() && t[j] == ' ') j++;
            if (j < t.size() && (t[j] == ':' || t[j] == ']')) {
                // A rate without a number takes the slot's own: with index 2, "[:rate ]" becomes
                // "[:rate 175 ]".
                std::string r = std::to_string(spch_rate_wpm[rate_idx]) + " ";
                t.insert(j, r);
                j += r.size();
            } else {
                if (j >= t.size() || t[j] < '1' || t[j] > '9') return 0;
                size_t d = j;
                while (j < t.size() && t[j] >= '0' && t[j] <= '9') j++;
                if (j >= t.size() || (t[j] != ' ' && t[j] != ':' && t[j] != ']')) return 0;
                int v = atoi(t.substr(d, j - d).c_str());
                // Accepts 75 to 600; a leading zero was already refused above.
                if (j - d < 2 || j - d > 3 || v < 75 || v > 600) return 0;
            }
            next = t.find(':', j);
            known = true;
        }
        if (!known) return 0;
        // The insertions can lengthen the text, so the limit is checked after each command.
        if (t.size() > 255) return 0;
        i = next;
    }
    if (t.size() > 255) return 0;
    strcpy(text, t.c_str());
    return 1;
}

// Repeats the entry until the text passes or the user gives up. Cancelling, an empty text and a
// failed write all return 0.
int spch_edit_voicedef(int slot) {
    char text[256] = "";
    bool had_file = read_voicedef(text);
    for (;;) {
        int len = int(strlen(text));
        if (!store_enter_text(255, text, &len, 129, prompt_text(473), 0, 0, 1, 0) || len == 0)
            return 0;
        text[len] = 0;
        // The check may have completed or cut the text, so the file gets its result, not the typed
        // words. On failure the loop offers the same text again.
        if (spch_check_dv(text, slot)) {
            if (!file_write_atomic(voicedef_path(), text, strlen(text))) {
                msgbox_id(MSGBOX_OK, 471);
                return 0;
            }
            return 1;
        }
        if (had_file) msgbox_id(MSGBOX_OK, 472);
    }
}
