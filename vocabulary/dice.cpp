// ROLL DICE, the dice-count menu and RANDOM CHOICE.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_keys.h"

namespace {

// Replay values set by dice_script_for_test. While this is non-empty, dice_random draws from it
// and dice_seed leaves rand alone.
std::vector<int> g_script;
size_t g_script_at = 0;
// Shared between dice_menu and its row callback, which receives only an event and a position. It
// stays within 1 to 6.
int g_dice_count = 1;

bool speech_is_on() {
    return status.bit(9, 6);
}

// The first byte of msg (length len) that is not part of a function item, or len.
int first_text_byte(const uint8_t *msg, int len) {
    // A lead byte's low two bits give the item's extra length, so an item takes 2 to 5 bytes: low
    // bits of 1 mean a step of 3.
    int i = 0;
    while (i < len && (char_class[msg[i]] & CC_LEAD)) i += 2 + (msg[i] & 3);
    // The last step can go past len when an item is cut short, so the result is clamped.
    return i < len ? i : len;
}

// Walks the items as first_text_byte does, but only answers whether a byte lies outside them. An
// empty message has none.
bool has_text(const uint8_t *msg, int len) {
    for (int i = 0; i < len;) {
        if (!(char_class[msg[i]] & CC_LEAD)) return true;
        i += 2 + (msg[i] & 3);
    }
    return false;
}

const DevMenuRow kDiceRows[] = {
    {dice_count_row, 139, 0x00, 1, 23},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, 0},
};

}  // namespace

void dice_seed() {
    if (!g_script.empty()) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // The seed is the millisecond part of the clock, 0 to 999.
    srand(unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));
}

int dice_random() {
    // The counter only grows and the modulo wraps it: with three values, the fourth draw gives the
    // first one again.
    if (!g_script.empty()) return g_script[g_script_at++ % g_script.size()];
    return rand();
}

void dice_script_for_test(const int *values, int count) {
    // A count of 0 empties the script, which puts dice_random back on rand.
    g_script.assign(values, values + count);
    g_script_at = 0;
}

void roll_dice(int n) {
    if (n <= 0) return;
    dice_seed();
    for (int i = 0; i < n; i++) {
        // The remainder 0 to 5 becomes '1' to '6'; a draw of 13 leaves 1 and gives '2'.
        char digit = char('1' + dice_random() % 6);
        char text[3] = {digit, ' ', 0};
        if (crntedit) crntedit->TypeText(text);
        if (speech_is_on()) {
            spch_putc(digit);
            spch_flush(1);
        }
    }
}

void dice_count_row(int event, int position) {
    // Both events step forward, and 6 wraps to 1. Any other event just redraws the current count.
    if (event == ME_ACTIVATE || event == ME_BACK)
        g_dice_count = g_dice_count >= 6 ? 1 : g_dice_count + 1;
    char text[4];
    snprintf(text, sizeof text, "%d", g_dice_count);
    menu_draw_value(position, text);
}

int dice_menu() {
    // menu_run is given another table, so the caller's menu globals are kept here and put back
    // afterwards.
    const DevMenuRow *table = menutab;
    int rows = menu_rows, first = menu_first;
    g_dice_count = 1;
    menu_run(kDiceRows, 3, prompt_text(148), 1, 1, 0);
    menutab = table, menu_rows = rows, menu_first = first;
    return g_dice_count;
}

// Returns the chosen key as frame * 8 + key, or -1 when the activity has no frames or no key with
// text or a recording.
int random_choice(int a) {
    int frames = act_frame_count(a);
    if (frames <= 0) return -1;
    // This pass must find one usable key first, because the drawing loop below has no other way to
    // end.
    bool usable = false;
    for (int f = 0; f < frames && !usable; f++) {
        for (int k = 0; k < 8 && !usable; k++) {
            uint8_t *msg = nullptr;
            uint32_t recorded = 0;
            int len = act_read_key(a, f, k, &msg, nullptr, nullptr, &recorded);
            usable = len >= 0 && (recorded || (msg && has_text(msg, len)));
            if (msg) buf_free(&msg);
        }
    }
    if (!usable) return -1;

    dice_seed();
    for (;;) {
        // With two frames r runs from 0 to 15, and 13 means frame 1, key 5. Unusable keys are
        // drawn again, so a test script needs a value that lands on a usable one.
        int r = dice_random() % (frames * 8);
        int frame = r / 8, key = r % 8;
        uint8_t *msg = nullptr;
        uint32_t recorded = 0;
        int len = act_read_key(a, frame, key, &msg, nullptr, nullptr, &recorded);
        bool text = len > 0 && msg && has_text(msg, len);
        if (!text && !recorded) {
            if (msg) buf_free(&msg);
            continue;
        }
        if (text) {
            uint8_t *work = static_cast<uint8_t *>(buf_get(160, BUF8K));
            if (work) {
                // Copies the first run of plain text only: item, "hi", item, "x" gives "hi". The
                // limit leaves room for the closing 0.
                int n = 0;
                // Items before the text are skipped; the first item after it ends the copy.
                for (int i = first_text_byte(msg, len); i < len && n < int(BUF8K) - 1; i++) {
                    if (char_class[msg[i]] & CC_LEAD) break;
                    work[n++] = msg[i];
                }
                work[n] = 0;
            }
            buf_free(&msg);
            if (work) {
                // Data logging is off while the message runs, then returns to its earlier value.
                int logging = globals.DataLogging.value;
                globals.DataLogging.Set(0, 0);
                ExecuteMessage(work, 0);
                globals.DataLogging.Set(logging, 0);
            }
        } else if (msg) {
            buf_free(&msg);
        }
        if (!recorded) return r;
        // A recording still pending is queued first, since its codes are overwritten below.
        if (rec_pending_letter)
            spch_queue_recording(rec_pending_codes, rec_pending_count, rec_pending_letter);
        msg_speak = 0;
        rec_pending_letter = 'A';
        // The activity number is split into high and low byte: 300 is stored as 1 and 44.
        rec_pending_codes[0] = uint8_t(a >> 8);
        rec_pending_codes[1] = uint8_t(a);
        rec_pending_codes[2] = uint8_t(frame);
        rec_pending_codes[3] = uint8_t(key);
        rec_pending_count = 4;
        if (speech_is_on()) spch_queue_recording(rec_pending_codes, 4, 'A');
        rec_pending_letter = 0;
        return r;
    }
}
