// The speech queue, the speech task, index marks and the engine calls.

#include "speech/Speech.h"

#include <cstring>

#include "host/quorvel_mixer.h"
#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/speech_engine.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "ui/menu.h"

// The block the task took last, copied out of the ring; its buffer then belongs to the task and no
// longer to the ring.
spblk crntsp;
std::atomic<uint32_t> spch_busy{0};
// The last index mark reached, 0 before the first: 1 and 2 are start and end for slot 0, 3 and 4
// for slot 1.
std::atomic<uint32_t> spch_mark{0};
char decbuf[DECBUF_SIZE];
char spch_voice_prefix[2][SPCH_PREFIX_MAX + 1];
uint8_t spch_open = 0;
std::atomic<uint8_t> audp_speaking{0};
std::atomic<uint32_t> audp_hold{0};
// With 1 nothing is spoken and blocks count as done at once. End marks are sent just for 0; other
// values go on to the next block without waiting.
int spch_synth_type = 0;
int spch_disabled = 0;

namespace {
spblk g_ring[SPCH_QUEUE_SLOTS];
// Next slot to fill and next to take; equal means empty. Both are used under the device lock.
int g_in = 0, g_out = 0;
// Task runs still owed, raised by end marks and worked off by spch_run_posted_tasks.
std::atomic<int> g_posted{0};
// Posted ends of prompt utterances: the main thread runs audp_scan_done for each (it restarts
// scan timers and reads scan state) before the task.
std::atomic<int> g_prompt_ends{0};
unsigned g_msg_index = 0, g_msg_task = 0;
bool g_registered = false;
const char kPhonemesOn[] = "[:phoneme arpabet speak on]";

// One slot stays free to tell full from empty: with 8 slots, g_in 7 and g_out 0 is full at 7
// blocks. The caller holds the device lock.
bool ring_full() {
    return (g_in + 1) % SPCH_QUEUE_SLOTS == g_out;
}
void free_block_buffer(spblk *b) {
    if ((b->flags & SPB_BUFFER) && b->buf.buffer) buf_free(&b->buf.buffer);
}

// The index and task messages' ids, as registered window messages would have them.
void engine_mark(int mark) {
    tts_callback(0, mark, 0, g_msg_index);
}

// Appends at most n bytes of s to decbuf at *pos, always leaving room for the NUL.
void put(int *pos, const char *s, size_t n) {
    size_t room = size_t(DECBUF_SIZE - 1 - *pos);
    if (n > room) n = room;
    memcpy(decbuf + *pos, s, n);
    *pos += int(n);
    decbuf[*pos] = 0;
}
void put(int *pos, const char *s) {
    put(pos, s, strlen(s));
}
}  // namespace

int spch_queue_count() {
    LockHold h(device_lock());
    // Adding the size keeps the difference from going negative: with 8 slots, g_in 1 and g_out 6
    // give 3.
    return (g_in - g_out + SPCH_QUEUE_SLOTS) % SPCH_QUEUE_SLOTS;
}

// Takes over the block's buffer in either outcome: 1 when queued, -1 when the user cancels the
// wait for room, after which the buffer is freed here.
int spch_enqueue(const spblk *blk) {
    bool full;
    {
        LockHold h(device_lock());
        full = ring_full();
    }
    if (full) {
        Notice notice;
        notice.Open(prompt_text(458), 0);
        bool cancel = false;
        for (;;) {
            {
                // The lock covers just this look at the ring and not the wait, because the timer
                // tick needs the same lock.
                LockHold h(device_lock());
                if (!ring_full()) break;
            }
            int key = ReadKey(0);
            if (key < 0) {
                audp_hold = 1;
                IdlePump();
                audp_hold = 0;
                // The end mark arrives as a posted task message: run it here as well, so
                // the wait ends whichever pump delivered it.
                spch_run_posted_tasks();
            } else if (key == 0) {
                cancel = true;
                break;
            } else {
                io_beep();
            }
        }
        if (cancel) {
            // This block never entered the ring, so spch_stop would not free its buffer.
            spblk copy = *blk;
            free_block_buffer(&copy);
            spch_stop();
            notice.Close();
            return -1;
        }
        notice.Close();
    }
    {
        LockHold h(device_lock());
        g_ring[g_in] = *blk;
        g_in = (g_in + 1) % SPCH_QUEUE_SLOTS;
    }
    // A busy task picks the block up when it resumes; an idle one has no end mark coming and must
    // be started here.
    if (!spch_busy) spch_task(0);
    return 1;
}

// Works through the ring until it is empty, a recording plays, or an utterance has to wait for its
// end mark. Waiting leaves spch_busy set. A nonzero resume lets the empty ring release the lights.
void spch_task(int resume) {
    for (;;) {
        {
            LockHold h(device_lock());
            if (g_in == g_out) {
                spch_busy = 0;
                if (resume) io_light_release(3, 3);
                return;
            }
            crntsp = g_ring[g_out];
            g_out = (g_out + 1) % SPCH_QUEUE_SLOTS;
            spch_busy = 1;
            // From here on a block has been taken, so finding the ring empty later in this loop
            // must release the lights too.
            resume = 1;
            ASSERT_TEXT(!(crntsp.flags & SPB_BUFFER) || crntsp.buf.buffer,
                        "!crntsp.buf.buffer || crntsp.buf.sptr");
        }
        mixer_set_volume(status.b[7] > 20 ? 20 : status.b[7]);
        int slot = (crntsp.flags & SPB_SLOT) >> SPB_SLOT_SHIFT;
        if (!(crntsp.flags & SPB_TEXT)) {
            if ((crntsp.flags & SPB_PROMPT) && io_light_source())
                io_light_request(2, 2);
            else
                io_light_request(3, 2);
            // Nonzero ends this run with spch_busy still set; on zero the next block is taken at
            // once.
            if (rsp_play_start(&crntsp)) return;
            continue;
        }
        if (crntsp.flags & SPB_PROMPT) audp_speaking = 3;
        int pos = 0;
        decbuf[0] = 0;
        bool marks = spch_synth_type != 1;
        if ((crntsp.flags & SPB_FIRST) && marks) {
            put(&pos, spch_voice_prefix[slot & 1]);
            char m[32];
            // The digit is computed: slot 0 gives mark 01 and slot 1 gives 03. The end marks below
            // become 02 and 04 the same way.
            snprintf(m, sizeof m, "[:index mark 0%c][:sync]", '1' + 2 * (slot & 1));
            put(&pos, m);
        }
        const uint8_t *text = (crntsp.flags & SPB_BUFFER) ? crntsp.buf.buffer : crntsp.blk.ch;
        int len = crntsp.len;
        if (!(crntsp.flags & SPB_BUFFER) && len > 5) len = 5;
        put(&pos, reinterpret_cast<const char *>(text), size_t(len));
        // text points into this buffer, so it can be freed only after put has copied it.
        if (crntsp.flags & SPB_BUFFER) buf_free(&crntsp.buf.buffer);
        bool last = crntsp.flags & SPB_LAST;
        if (last && spch_synth_type == 0) {
            // The end mark always fits: the text was cut to leave room for it.
            char m[32];
            int n = snprintf(m, sizeof m, "\x0B[:index mark 0%c]\x0B", '2' + 2 * (slot & 1));
            // The mark is 18 bytes long, so a pos beyond DECBUF_SIZE - 19 is pulled back over the
            // text. Losing the mark would leave the task waiting for an end that is not reported.
            if (pos + n > DECBUF_SIZE - 1) pos = DECBUF_SIZE - 1 - n;
            decbuf[pos] = 0;
            put(&pos, m);
        }
        // Cleared before the engine gets the text, so a mark reported during speaking is not
        // wiped.
        spch_mark = 0;
        spch_expand_euro(decbuf);
        if (spch_synth_type == 1 || spch_disabled) {
            // Nothing speaks the block: it counts as spoken at once, and its end mark is
            // handled here, so the ring drains.
            if (last) {
                if (slot & 1) audp_scan_done();
                spch_mark = 2 + 2 * (slot & 1);
            }
            continue;
        }
        dtk_speak(decbuf, TTS_QUEUED);
        // The end mark posts a task run, and spch_task(1) then carries on with the next block.
        if (last && spch_synth_type == 0) return;
    }
}

int spch_queue_buffer(uint8_t *buffer) {
    return spch_queue_buffer_voice(buffer, 0);
}

int spch_queue_buffer_voice(uint8_t *buffer, int slot) {
    spblk b{};
    b.flags =
        uint8_t(SPB_LAST | SPB_BUFFER | SPB_TEXT | SPB_FIRST | ((slot & 1) << SPB_SLOT_SHIFT));
    // The search stops at the buffer's size even without a NUL. The length field is one byte, so a
    // text of 300 bytes is spoken up to byte 255.
    size_t n = buffer ? strnlen(reinterpret_cast<char *>(buffer), buf_get_size(buffer)) : 0;
    b.len = uint8_t(n > 255 ? 255 : n);
    b.buf.buffer = buffer;
    return spch_enqueue(&b);
}

int spch_queue_recording(const uint8_t *codes, int count, int letter) {
    spblk b{};
    ASSERT_TEXT(count <= int(sizeof b.blk.ch), "numcodes <= sizeof(spblk.blk.ch)");
    if (count > int(sizeof b.blk.ch)) count = int(sizeof b.blk.ch);
    // Without SPB_TEXT the task sends the block to rsp_play_start and not to the engine.
    b.flags = 0;
    b.len = uint8_t(count);
    b.blk.letter = uint8_t(letter);
    if (count > 0) memcpy(b.blk.ch, codes, size_t(count));
    return spch_enqueue(&b);
}

// Silences both sources first and empties the ring afterwards, so marks that arrive during the
// reset are dropped with the posted runs. The engine calls are made without the device lock.
void spch_stop() {
    io_light_release(3, 3);
    spch_busy = 0;
    spch_mark = 0;
    rsp_stop();
    if (spch_synth_type != 1 && !spch_disabled) {
        dtk_reset();
        dtk_speak(kPhonemesOn, TTS_FORCED);
    }
    {
        LockHold h(device_lock());
        while (g_out != g_in) {
            free_block_buffer(&g_ring[g_out]);
            g_out = (g_out + 1) % SPCH_QUEUE_SLOTS;
        }
        g_posted = 0;  // end marks of what was just dropped
        g_prompt_ends = 0;
    }
    spch_in_cmd = 0;
    spch_open = 0;
    audp_speaking = 0;
    // Cleared a second time, as a mark may have come in since the first.
    spch_mark = 0;
}

void tts_callback(int first, int mark, int user, unsigned msg_id) {
    (void)first, (void)user;
    if (msg_id == g_msg_index) tts_index_mark(mark);
}

// Odd marks start an utterance and switch lights; even marks end it and just post, so the next
// block is started from a pump and not inside the engine's callback.
void tts_index_mark(int mark) {
    switch (mark) {
        case 1:
            io_light_request(3, 1);
            spch_mark = 1;
            break;
        case 2:
            spch_mark = 2;
            spch_post_task_message();
            break;
        case 3:
            if (io_light_source()) {
                io_light_release(1, 1);
                io_light_request(2, 1);
            } else {
                io_light_request(3, 1);
            }
            spch_mark = 3;
            break;
        case 4:
            // Counted before the post, so whoever sees the posted run also finds the prompt's end.
            g_prompt_ends++;
            spch_mark = 4;
            spch_post_task_message();
            break;
        default:
            break;
    }
}

void spch_post_task_message() {
    // Raised before the wake, so the woken thread finds the run.
    g_posted++;
    plat_wake();
}

void spch_run_posted_tasks() {
    while (g_posted.load() > 0) {
        // Taken off before the work, so a nested call does not handle the same run twice.
        g_posted--;
        if (g_prompt_ends.load() > 0) {
            g_prompt_ends--;
            audp_scan_done();
        }
        spch_task(1);
    }
}

int spch_posted_task_count() {
    return g_posted.load();
}

// ---- engine calls ----

void tts_register_messages() {
    if (g_registered) return;
    // Ids in the range of registered window messages.
    g_msg_index = 0xC001 + 1;
    g_msg_task = 0xC001 + 3;
    g_registered = true;
}

int dtk_startup() {
    return plat_speech_engine()->startup(engine_mark);
}
int dtk_speak(const char *text, int flags) {
    return plat_speech_engine()->speak(text, flags);
}
void dtk_reset() {
    plat_speech_engine()->reset();
}
void dtk_shutdown() {
    plat_speech_engine()->shutdown();
}

void tts_start_engine() {
    tts_register_messages();
    int r = dtk_startup();
    if (r == TTS_OK) {
        dtk_speak(kPhonemesOn, TTS_FORCED);
        return;
    }
    const char *text = r == TTS_NO_DICTIONARY
                           ? "Can't find DECtalk Dictionary dtalk_US.dic, Shutting Down !"
                       : r == TTS_NO_WAVE_DEVICE ? "No wave device present,\n Shutting Down!"
                                                 : "Error Initializing Text To Speech System";
    plat_message_box(text, "", PMB_OK);
    // From now on spch_task treats text blocks as spoken without calling the engine, so the queue
    // still drains.
    spch_disabled = 1;
}

void tts_engine_shutdown() {
    // The engine's shutdown waits (a bounded time) for its worker's end: no pause after it.
    dtk_shutdown();
}
