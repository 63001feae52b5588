#pragma once
// Turns the engine text of the speech subsystem (Windows-1252 text with in-line commands
// in square brackets) into SSML pieces for eSpeak NG. Commands eSpeak cannot honour are
// parsed and dropped, never spoken:
//   [:nX] / [:name NAME]      voice X of p h f d b u w r k v (v: the saved user voice)
//   [:rate N] / [:ra N]       words per minute, clamped to 80..450
//   [:dv ap N pr N ... save]  average pitch (Hz) and pitch range (%); other parameters are
//                             dropped; "save" keeps the voice as the user voice
//   [:index mark 0N]          <mark name="N"/>
//   [__]                      a short pause
//   [:phoneme arpabet speak on|off], then [phonemes]: ARPAbet to eSpeak phonemes;
//                             durations in <ms> are dropped, but a bracket with notes in
//                             <ms,note> is sung (platform/speech_sing.h): its units go to
//                             the piece's sung list, "_<ms>" a rest; a sung bracket still
//                             open at the end of a text waits for the next text
//   [:sync], [:pr al], [:pr pr] and anything else: dropped
// Text: '<', '>' and '&' escaped, the 0x0B bytes around an end mark dropped, other control
// bytes as blanks, then UTF-8.

#include <string>
#include <vector>

#include "platform/speech_sing.h"

// One run of text in one voice, on eSpeak's scales.
struct SpeechVoice {
    std::string name;  // eSpeak voice and variant, "en-us+m1"
    int rate = 175;    // words per minute, 80..450
    int pitch = 50;    // 0..100
    int range = 50;    // 0..100
    bool operator==(const SpeechVoice &o) const {
        return name == o.name && rate == o.rate && pitch == o.pitch && range == o.range;
    }
};
struct SpeechPiece {
    SpeechVoice voice;
    std::string ssml;        // "<speak>...</speak>"
    std::vector<int> marks;  // the marks of ssml, in text order
    bool has_text = false;   // holds something to say (not only marks)
    // A sung piece: its units in order, notes already placed in the voice's span; the
    // voice letter picks the pitch table.
    std::vector<SungUnit> sung;
    char letter = 'p';
};

class EngineTextTranslator {
  public:
    EngineTextTranslator();
    // Appends the pieces of one engine text; false when the text is malformed (an open
    // '[' without its ']'), in which case nothing is appended and the state is unchanged
    // but for a held sung bracket, which is dropped.
    bool translate(const char *text, std::vector<SpeechPiece> *out);
    // Back to the start-up state (voice p, phonemes off, no user voice).
    void clear();

    // eSpeak scales from the engine's units.
    static int rate_of_wpm(int wpm);
    static int pitch_of_hz(int hz);
    static int range_of_percent(int percent);
    // eSpeak phonemes of an ARPAbet phoneme text ("hx'ehlow" -> "h'Elo"), without [[ ]].
    static std::string phonemes_of_arpabet(const std::string &arpabet);

  private:
    struct State {
        char letter = 'p';
        int wpm = 175, ap = 122, pr = 100;
        bool phonemes = false;
        bool user_defined = false;
        int user_ap = 122, user_pr = 100;
        std::string held;  // an open sung bracket waiting for the next text
        int shift = 0;     // the song's octave move, once its first notes are seen
        bool shifted = false;
    };
    void sung_block(const std::string &body, State &st, std::vector<SpeechPiece> &pieces);
    void command_block(const std::string &body, State &st, std::vector<SpeechPiece> &pieces);
    SpeechVoice voice_of(const State &st) const;
    State st_;
};
