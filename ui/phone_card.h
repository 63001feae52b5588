#pragma once
// The phone card ("AirCard") the phone menus talk to, as the operations they need. No card
// is ever present in this system: the back end in force answers "nothing" to every one (no
// card, no call, no bands, no messages, nothing sent). Tests put a scripted card in its place.

#include <cstdint>

// The audio levels the menus hand to the card during a call.
enum PhoneLevel { PL_MIC, PL_HEADPHONE, PL_TONE_OUT, PL_TONE_IN };

class PhoneCard {
  public:
    virtual ~PhoneCard() = default;
    virtual int Present() { return 0; }
    virtual int CallActive() { return 0; }
    // Up to max band codes into codes; the number the card reports.
    virtual int Bands(uint16_t *codes, int max) {
        (void)codes, (void)max;
        return 0;
    }
    virtual int CurrentBand() { return 0; }
    virtual void SetBand(int code) { (void)code; }
    virtual void Dial(const char *number) { (void)number; }
    virtual void SendEnd() {}
    // A digit, '*' or '#' sent as a tone during a call.
    virtual void Tone(int ch) { (void)ch; }
    virtual void SetLevel(PhoneLevel which, int value) { (void)which, (void)value; }
    virtual int MessageCount() { return 0; }
    // Message index's sender into out (max bytes with the NUL); 0 when there is none.
    virtual int Sender(int index, char *out, int max) {
        (void)index, (void)max;
        if (max > 0) out[0] = 0;
        return 0;
    }
    // Message index's text into out (max bytes with the NUL); 0 when there is none.
    virtual int ReadMessage(int index, char *out, int max) {
        (void)index, (void)max;
        if (max > 0) out[0] = 0;
        return 0;
    }
    virtual void DeleteMessage(int index) { (void)index; }
    // 1 when the card sent the text to address.
    virtual int SendMessage(const char *address, const char *text) {
        (void)address, (void)text;
        return 0;
    }
};

// The card in force: the no-card back end unless a test set one.
PhoneCard &phone_card();
// Null puts the no-card back end back.
void phone_set_card(PhoneCard *card);
