/*
 * Turns engine text with bracketed commands into pieces of SSML or sung units, one voice to a
 * piece. translate walks the text byte by byte: plain characters are escaped into the current
 * piece, and a closed bracket goes to command_block, which changes the voice state, adds a mark or
 * pause, converts phonemes or hands a song to sung_block. That state carries over from text to
 * text, so translate works on a copy and stores it only once the whole text is accepted. Notes are
 * moved into the voice's span last, when the text's sung units are all known.
 */
#include "platform/speech_ssml.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/speech_sing.h"
#include "platform/text.h"

namespace {
struct VoiceRow {
    char letter;
    const char *name;
    int ap, pr;  // the voice's own average pitch (Hz) and range (%)
};
// The engine's voices on eSpeak's American English voice and its variants.
const VoiceRow kVoices[] = {
    {'p', "en-us+m1", 122, 100}, {'h', "en-us+m3", 89, 80},   {'f', "en-us+m2", 155, 90},
    {'d', "en-us+m4", 110, 135}, {'b', "en-us+f1", 208, 140}, {'u', "en-us+f2", 240, 135},
    {'w', "en-us+f3", 200, 175}, {'r', "en-us+f4", 106, 80},  {'k', "en-us+f5", 306, 210},
    {'v', "en-us+m1", 122, 100},
};
const VoiceRow *voice_row(char letter) {
    for (const VoiceRow &v : kVoices)
        if (v.letter == letter) return &v;
    return nullptr;
}
const struct {
    const char *name;
    char letter;
} kNames[] = {{"paul", 'p'},   {"harry", 'h'}, {"frank", 'f'}, {"dennis", 'd'}, {"betty", 'b'},
              {"ursula", 'u'}, {"wendy", 'w'}, {"rita", 'r'},  {"kit", 'k'},    {"val", 'v'}};

// Piecewise-linear calibration tables (engine unit -> eSpeak 0..100).
struct Point {
    int from, to;
};
const Point kPitch[] = {{50, 0}, {90, 25}, {122, 50}, {180, 68}, {240, 84}, {330, 100}};
const Point kRange[] = {{0, 0}, {100, 50}, {250, 100}};
// Values outside the table take its first or last result; between two points the integer division
// drops the fraction. A pitch of 100 Hz lies between 90 and 122, so it gives 25 + (100 - 90) * (50
// - 25) / (122 - 90) = 25 + 7 = 32. The from values must rise, since the first point at or above v
// ends the search.
template <size_t N>
int interpolate(const Point (&t)[N], int v) {
    if (v <= t[0].from) return t[0].to;
    for (size_t i = 1; i < N; i++)
        if (v <= t[i].from)
            return t[i - 1].to +
                   (v - t[i - 1].from) * (t[i].to - t[i - 1].to) / (t[i].from - t[i - 1].from);
    return t[N - 1].to;
}

// Two-letter codes must stay ahead of the one-letter ones, because phonemes_of_arpabet takes the
// first entry that fits: with "t" before "th", the text "th" would give a plain t. The empty entry
// for "q" makes it match and vanish.
const struct {
    const char *arpa, *espeak;
} kPhonemes[] = {
    {"iy", "i:"},  {"ih", "I"},  {"ey", "eI"}, {"eh", "E"},  {"ae", "a"},  {"aa", "A:"},
    {"ao", "O:"},  {"ow", "oU"}, {"uh", "U"},  {"uw", "u:"}, {"rr", "3:"}, {"er", "3:"},
    {"ah", "V"},   {"ax", "@"},  {"ix", "I2"}, {"ay", "aI"}, {"aw", "aU"}, {"oy", "OI"},
    {"yu", "ju:"}, {"el", "@L"}, {"em", "@m"}, {"en", "@n"}, {"lx", "l"},  {"rx", "r"},
    {"dx", "t"},   {"tx", "t"},  {"nx", "N"},  {"hx", "h"},  {"ch", "tS"}, {"jh", "dZ"},
    {"sh", "S"},   {"zh", "Z"},  {"th", "T"},  {"dh", "D"},  {"p", "p"},   {"b", "b"},
    {"t", "t"},    {"d", "d"},   {"k", "k"},   {"g", "g"},   {"f", "f"},   {"v", "v"},
    {"s", "s"},    {"z", "z"},   {"m", "m"},   {"n", "n"},   {"l", "l"},   {"r", "r"},
    {"w", "w"},    {"y", "j"},   {"q", ""},
};

void append_text(std::string &ssml, unsigned char c) {
    switch (c) {
        case '<':
            ssml += "&lt;";
            return;
        case '>':
            ssml += "&gt;";
            return;
        case '&':
            ssml += "&amp;";
            return;
        default:
            break;
    }
    if (c < 0x20 || c == 0x7F) c = ' ';
    char b = char(c);
    ssml += cp1252_to_utf8(std::string_view(&b, 1));
}

// Splits a command block body at ':' into lower-case commands without their colon.
std::vector<std::string> split_commands(const std::string &body) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < body.size()) {
        size_t c = body.find(':', i);
        if (c == std::string::npos) break;
        size_t e = body.find(':', c + 1);
        std::string cmd =
            body.substr(c + 1, e == std::string::npos ? std::string::npos : e - c - 1);
        for (char &ch : cmd) ch = char(tolower((unsigned char)ch));
        out.push_back(cmd);
        i = e == std::string::npos ? body.size() : e;
    }
    return out;
}

// Splits at spaces only and never returns an empty word, so callers may read a word's first
// character unchecked.
std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') j++;
        if (j > i) w.push_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

int number(const std::string &s, int fallback) {
    if (s.empty() || !isdigit((unsigned char)s[0])) return fallback;
    return atoi(s.c_str());
}
}  // namespace

EngineTextTranslator::EngineTextTranslator() = default;

void EngineTextTranslator::clear() {
    st_ = State();
}

int EngineTextTranslator::rate_of_wpm(int wpm) {
    return wpm < 80 ? 80 : wpm > 450 ? 450 : wpm;
}
int EngineTextTranslator::pitch_of_hz(int hz) {
    return interpolate(kPitch, hz);
}
int EngineTextTranslator::range_of_percent(int p) {
    return interpolate(kRange, p);
}

// Scans left to right without regard to case, so "CH'iy" gives "tS'i:". Stress marks keep their
// place ahead of the vowel, and every branch moves i forward, so the loop ends on any input.
std::string EngineTextTranslator::phonemes_of_arpabet(const std::string &a) {
    std::string out;
    size_t i = 0;
    while (i < a.size()) {
        char c = char(tolower((unsigned char)a[i]));
        if (c == '<') {  // duration and pitch of the phoneme before: eSpeak has no such input
            size_t e = a.find('>', i);
            i = e == std::string::npos ? a.size() : e + 1;
            continue;
        }
        if (c == '\'' || c == '"') {
            out += '\'';
            i++;
            continue;
        }
        if (c == '`') {
            out += ',';
            i++;
            continue;
        }
        if (c == ' ' || c == '_') {
            out += c;
            i++;
            continue;
        }
        bool found = false;
        for (const auto &p : kPhonemes) {
            size_t n = strlen(p.arpa);
            if (i + n <= a.size()) {
                bool eq = true;
                for (size_t k = 0; k < n; k++)
                    if (tolower((unsigned char)a[i + k]) != p.arpa[k]) eq = false;
                if (eq) {
                    out += p.espeak;
                    i += n;
                    found = true;
                    break;
                }
            }
        }
        if (!found) i++;  // not a phoneme: dropped
    }
    return out;
}

// An unknown letter falls back to the first row. Voice h with its own 89 Hz and 80 % gets pitch
// (89 - 50) * 25 / 40 = 24 and range 80 * 50 / 100 = 40.
SpeechVoice EngineTextTranslator::voice_of(const State &st) const {
    SpeechVoice v;
    const VoiceRow *row = voice_row(st.letter);
    v.name = row ? row->name : kVoices[0].name;
    v.rate = rate_of_wpm(st.wpm);
    v.pitch = pitch_of_hz(st.ap);
    v.range = range_of_percent(st.pr);
    return v;
}

namespace {
// The piece that text in voice v goes to: the last one when it has that voice or has no
// text yet (it then takes the voice), else a new one.
SpeechPiece &piece_for(std::vector<SpeechPiece> &pieces, const SpeechVoice &v) {
    // A sung piece takes no more text, because the worker plays such a piece from its sung list
    // and never reads its ssml.
    if (pieces.empty() || !pieces.back().sung.empty() ||
        (pieces.back().has_text && !(pieces.back().voice == v)))
        pieces.push_back(SpeechPiece());
    SpeechPiece &p = pieces.back();
    // Marks and pauses alone do not fix the voice, so a voice command after them still governs the
    // piece.
    if (!p.has_text) p.voice = v;
    return p;
}
}  // namespace

// Voice commands only change st; voice_of reads the result when the next text, mark or phoneme
// arrives. Their order counts: [:nh :dv ap 120] first loads h's 89 Hz and 80 %, then changes the
// pitch alone to 120.
void EngineTextTranslator::command_block(const std::string &body, State &st,
                                         std::vector<SpeechPiece> &pieces) {
    size_t first = body.find_first_not_of(' ');
    if (first == std::string::npos) return;
    if (body[first] != ':') {
        // Tested ahead of the phoneme mode, so a pause works with phoneme input off as well.
        if (body.find_first_not_of("_ ") == std::string::npos) {  // [__]: a short pause
            piece_for(pieces, voice_of(st)).ssml += "<break time=\"100ms\"/>";
            return;
        }
        // Only a bracket with both a comma and a '<' is taken as a song. Lengths without notes, as
        // in "ah<200>", go on to plain phonemes, where the <200> is dropped.
        if (st.phonemes && body.find(',') != std::string::npos &&
            body.find('<') != std::string::npos) {
            sung_block(body, st, pieces);
            return;
        }
        if (st.phonemes) {
            std::string ph = phonemes_of_arpabet(body);
            if (ph.find_first_not_of(" _") != std::string::npos) {
                SpeechPiece &p = piece_for(pieces, voice_of(st));
                p.ssml += " [[" + ph + "]] ";
                p.has_text = true;
            }
        }
        return;  // without phoneme input a bracketed text is not spoken
    }
    for (const std::string &cmd : split_commands(body)) {
        std::vector<std::string> w = words(cmd);
        if (w.empty()) continue;
        const std::string &k = w[0];
        if (k.size() == 2 && k[0] == 'n' && voice_row(k[1])) {
            st.letter = k[1];
            st.shifted = false;  // a new voice: a new song
            const VoiceRow *row = voice_row(k[1]);
            st.ap = row->ap, st.pr = row->pr;
            if (k[1] == 'v' && st.user_defined) st.ap = st.user_ap, st.pr = st.user_pr;
        } else if (k == "name" && w.size() > 1) {
            for (const auto &n : kNames)
                if (w[1] == n.name) {
                    st.letter = n.letter;
                    st.ap = voice_row(n.letter)->ap, st.pr = voice_row(n.letter)->pr;
                }
        } else if ((k == "rate" || k == "ra") && w.size() > 1) {
            st.wpm = number(w[1], st.wpm);
        } else if (k == "dv") {
            for (size_t i = 1; i < w.size(); i++) {
                // Saves the values as they stand at this word, so parameters written after it in
                // the same command are not part of the user voice.
                if (w[i] == "save") {
                    st.user_defined = true;
                    st.user_ap = st.ap, st.user_pr = st.pr;
                } else if (i + 1 < w.size() && (w[i] == "ap" || w[i] == "pr")) {
                    int v = number(w[i + 1], -1);
                    if (v >= 0) (w[i] == "ap" ? st.ap : st.pr) = v;
                    i++;
                } else if (i + 1 < w.size() && isdigit((unsigned char)w[i + 1][0])) {
                    i++;  // a parameter eSpeak has no counterpart for
                }
            }
        } else if (k == "index" && w.size() > 2 && w[1] == "mark") {
            int m = number(w[2], -1);
            if (m >= 0) {
                // The id goes into marks in text order, which the worker relies on to tell which
                // marks were skipped when a later one is reported.
                SpeechPiece &p = piece_for(pieces, voice_of(st));
                p.ssml += "<mark name=\"" + std::to_string(m) + "\"/>";
                p.marks.push_back(m);
            }
        } else if (k == "phoneme") {
            for (size_t i = 1; i < w.size(); i++) {
                if (w[i] == "on") st.phonemes = true;
                if (w[i] == "off") st.phonemes = false;
            }
        }
        // :sync, :pr al, :pr pr and unknown commands have no effect here.
    }
}

namespace {
// The longest open sung bracket kept for the next text; a longer one is malformed.
constexpr size_t kHeldMax = 8192;

// Reads "<ms>" or "<ms,note>" at s[i]; false when there is none.
bool read_mark(const std::string &s, size_t &i, int *ms, int *note) {
    // i moves only when a mark was read; on false it stays put and sung_block decides how to go
    // on. "<400,13>" gives ms 400 and note 13, "<400>" gives note 0.
    if (i >= s.size() || s[i] != '<') return false;
    size_t e = s.find('>', i);
    if (e == std::string::npos) return false;
    std::string in = s.substr(i + 1, e - i - 1);
    *ms = atoi(in.c_str());
    size_t comma = in.find(',');
    *note = comma == std::string::npos ? 0 : atoi(in.c_str() + comma + 1);
    i = e + 1;
    return true;
}
}  // namespace

// Builds units by carrying unpitched sounds forward to the next pitched one:
// "s<90>iy<400,13>_<200>" becomes "si:" of 490 ms on note 13, then a rest of 200 ms. A consonant
// is thus synthesised together with its vowel.
void EngineTextTranslator::sung_block(const std::string &body, State &st,
                                      std::vector<SpeechPiece> &pieces) {
    std::vector<SungUnit> units;
    SungUnit cur;  // the unpitched sounds gathered for the next pitched one
    size_t i = 0;
    while (i < body.size()) {
        if (body[i] == ' ') {
            i++;
            continue;
        }
        size_t start = i;
        while (i < body.size() && body[i] != '<') i++;
        std::string sound = body.substr(start, i - start);
        int ms = 0, note = 0;
        if (!read_mark(body, i, &ms, &note)) {
            cur.phonemes += phonemes_of_arpabet(sound);  // a sound without its length
            if (i < body.size()) i++;  // a '<' that never closes: past it, or it stops here
            continue;
        }
        if (sound.find_first_not_of("_ ") == std::string::npos) {  // a rest
            // A rest ends the note before it, so sounds gathered since then close that note:
            // "iy<400,13>s<90>_<200>" gives "i:s" of 490 ms and then the rest.
            if (!cur.phonemes.empty() && !units.empty()) {
                units.back().phonemes += cur.phonemes;
                units.back().ms += cur.ms;
            } else if (!cur.phonemes.empty()) {
                units.push_back(cur);
            }
            cur = SungUnit();
            SungUnit rest;
            rest.ms = ms;
            units.push_back(rest);
            continue;
        }
        cur.phonemes += phonemes_of_arpabet(sound);
        cur.ms += ms;
        // A sound without a note, or with one outside 1..37, stays in cur with its time until a
        // note, a rest or the end of the bracket settles where it goes.
        if (note >= 1 && note <= 37) {
            cur.note = note;
            units.push_back(cur);
            cur = SungUnit();
        }
    }
    if (!cur.phonemes.empty()) {  // trailing unpitched sounds join the last unit
        if (!units.empty() && !units.back().phonemes.empty()) {
            units.back().phonemes += cur.phonemes;
            units.back().ms += cur.ms;
        } else {
            units.push_back(cur);
        }
    }
    if (units.empty()) return;
    SpeechVoice v = voice_of(st);
    // Brackets that follow each other in one voice go on in the same piece. A piece already
    // holding text, marks or pauses is left as it is and a new one begins.
    bool join = !pieces.empty() && !pieces.back().sung.empty() && pieces.back().voice == v;
    if (!join && (pieces.empty() || pieces.back().has_text || !pieces.back().ssml.empty()))
        pieces.push_back(SpeechPiece());
    SpeechPiece &p = pieces.back();
    p.voice = v;
    // Voices p and v share an eSpeak name, so the name alone would not tell which letter's pitch
    // table to use.
    p.letter = st.letter;
    p.has_text = true;
    p.sung.insert(p.sung.end(), units.begin(), units.end());
}

bool EngineTextTranslator::translate(const char *text, std::vector<SpeechPiece> *out) {
    State st = st_;
    std::vector<SpeechPiece> pieces;
    std::string joined = st.held + (text ? text : "");
    st.held.clear();
    const char *p = joined.c_str();
    while (*p) {
        unsigned char c = (unsigned char)*p;
        if (c == '[') {
            const char *e = strchr(p + 1, ']');
            // Only a bracket that can be a song is held: phoneme input on, no command colon, a '<'
            // somewhere and at most kHeldMax bytes left. The text before it still goes out now.
            // Any other open bracket makes the whole text malformed.
            if (!e && st.phonemes && p[1] != ':' && strchr(p, '<') && strlen(p) <= kHeldMax) {
                st.held = p;  // a sung bracket split over two texts
                break;
            }
            if (!e) {
                st_.held.clear();  // a held bracket that never closes is given up
                return false;
            }
            command_block(std::string(p + 1, e), st, pieces);
            p = e + 1;
            continue;
        }
        if (c == 0x0B) {  // the end mark's wrapping
            p++;
            continue;
        }
        SpeechPiece &piece = piece_for(pieces, voice_of(st));
        append_text(piece.ssml, c);
        // Blanks join a piece but leave the song alone, so spaces between two sung brackets do not
        // cause a new octave move to be chosen.
        if (c > ' ') {
            piece.has_text = true;
            st.shifted = false;  // words between songs
        }
        p++;
    }
    // The notes go into the voice's span: the song's octave move is chosen over every note
    // of the first text that holds some, and kept until the voice changes or words come.
    std::vector<SungUnit> notes;
    for (const SpeechPiece &piece : pieces)
        notes.insert(notes.end(), piece.sung.begin(), piece.sung.end());
    if (!notes.empty() && !st.shifted) {
        for (const SpeechPiece &piece : pieces)
            if (!piece.sung.empty()) {
                // One move serves all the notes, so that the tune keeps its intervals, and the
                // voice of the first sung piece decides it. Notes still outside the span are then
                // moved singly below.
                st.shift = sing_song_shift(piece.letter, notes);
                break;
            }
        st.shifted = true;
    }
    for (SpeechPiece &piece : pieces)
        for (SungUnit &u : piece.sung)
            if (u.note > 0) u.note = sing_place_note(piece.letter, u.note, st.shift);
    for (SpeechPiece &piece : pieces) piece.ssml = "<speak>" + piece.ssml + "</speak>";
    st_ = st;
    out->insert(out->end(), pieces.begin(), pieces.end());
    return true;
}
