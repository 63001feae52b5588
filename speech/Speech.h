#pragma once
// The speech pipeline: speech blocks and their 8-slot queue, the speech task, the text feed
// that builds blocks from characters, and the calls into the text-to-speech engine.

#include <atomic>
#include <cstdint>

#include "speech/spch_say.h"

// ---- speech blocks and the queue ----
enum : uint8_t {
    SPB_LAST = 0x01,    // last block of an utterance
    SPB_BUFFER = 0x02,  // the text lies in a work buffer (buf.buffer)
    SPB_PROMPT = 0x04,  // auditory-prompt block
    SPB_SLOT = 0x18,    // voice slot (bits 3-4): 0 main, 1 prompt voice
    SPB_TEXT = 0x20,    // text for the engine (clear: a recording to play)
    SPB_FIRST = 0x80,   // first block of an utterance
};
constexpr int SPB_SLOT_SHIFT = 3;

struct spblk {
    uint8_t flags;
    uint8_t len;  // text bytes (at most 255), or the number of key codes of a recording
    union {
        struct {
            uint8_t *buffer;  // the work buffer holding the text (the block owns it)
            uint8_t *sptr;    // not used
        } buf;
        struct {
            uint8_t letter;  // recording letter 'M', 'A', 'T' or 'E'
            uint8_t ch[6];   // inline text (at most 5 bytes) or the recording's key codes
        } blk;
    };
};

constexpr int SPCH_QUEUE_SLOTS = 8;
constexpr int SPCH_PREFIX_MAX = 255;
// The largest block: prefix, start mark (23), text (255), end mark (18) and a NUL.
constexpr int DECBUF_SIZE = SPCH_PREFIX_MAX + 23 + 255 + 18 + 1;

extern spblk crntsp;                     // the block being spoken or played
extern std::atomic<uint32_t> spch_busy;  // a block has been taken and the ring not found empty
extern std::atomic<uint32_t> spch_mark;  // last index-mark state 0..4
extern char decbuf[DECBUF_SIZE];
extern char spch_voice_prefix[2][SPCH_PREFIX_MAX + 1];
extern uint8_t spch_open;                   // an utterance has been started and not ended
extern std::atomic<uint8_t> audp_speaking;  // 0 none, 1 prompt queued, 3 prompt taken
extern std::atomic<uint32_t> audp_hold;     // spch_enqueue waits for a free slot

// 1 queued, -1 cancelled by the user while the ring was full.
int spch_enqueue(const spblk *blk);
// Takes blocks until the last block of an utterance went to the engine, a recording
// started or the ring is empty. Runs on the main thread only.
void spch_task(int resume);
int spch_queue_buffer(uint8_t *buffer);
int spch_queue_buffer_voice(uint8_t *buffer, int slot);
int spch_queue_recording(const uint8_t *codes, int count, int letter);
// Blocks in the ring (for tests).
int spch_queue_count();

// The engine's callback and its index marks (engine thread).
void tts_callback(int first, int mark, int user, unsigned msg_id);
void tts_index_mark(int mark);

// "DECSpeechTaskMessage": posted from any thread; the main window's pump runs every posted
// message as spch_task(1) through spch_run_posted_tasks (main thread).
void spch_post_task_message();
void spch_run_posted_tasks();
int spch_posted_task_count();

// ---- text-to-speech engine ----
extern int spch_synth_type;  // 0 the engine, 1 and 2 other synthesizers, -1 after shutdown
extern int spch_disabled;    // the engine failed to start: no engine calls from then on
int dtk_startup();
int dtk_speak(const char *text, int flags);
void dtk_reset();
void dtk_shutdown();
void tts_register_messages();
void tts_start_engine();
void tts_engine_shutdown();

// ---- text feed ----
extern uint32_t spch_in_cmd, spch_alt_pron, spch_quote_open;
void spch_init_buffers();
int spch_putc(int ch);
int spch_say_range(const uint8_t *first, const uint8_t *end);
int spch_say_range_blank(const uint8_t *first, const uint8_t *last);
int spch_append_char(int ch);
int spch_append_str(const char *text);
void spch_expand_euro(char *text);
int spch_say_key_char(int ch);
void spch_say_prompt(uint8_t *buffer);
void spch_say_visible_text();
void spch_say_all_text();
void spch_say_sentence(int code);
void spch_say_selection();
// The line being collected (for tests): its text and length.
const char *spch_line_text(int *len);

// ---- voices and speech settings ----
void tts_start();
void tts_shutdown();
void tts_refresh_voices();
void spch_set_voice(int slot);
void spch_on();
void spch_off();
void spch_toggle();
void spch_voice_letter(int index);
int spch_voice_count();
int spch_voice_menu();
void spch_menu(int save);
int spch_check_dv(char *text, int slot);
int spch_edit_voicedef(int slot);
extern int spch_edit_slot;
extern int spch_reload_voicedef;
extern int spch_val_editable;
