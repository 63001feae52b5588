// Recording from the wave input into the temporary recording: A-law WAV written by a
// writer thread while the main thread keeps capture and the level bar going.

#include <cstdio>
#include <cstring>
#include <string>

#include "access/qvt.h"
#include "access/scan_pump.h"
#include "host/quorvel.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "platform/wave_io.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/digspch.h"
#include "speech/digspch_rec.h"
#include "speech/g711.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"

int rsp_recording_busy = 0;

namespace {

constexpr int kRate = 11025;
constexpr int kCapBuffers = 50;
constexpr int kCapSamples = 2205;  // 0.2 s, 4410 bytes
constexpr int kPiece = 441;        // frames per read of the capture thread
constexpr int kHeaderBytes = 58;
constexpr int kBarLength = 20;

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

}  // namespace

void rsp_wav_header(uint8_t *h, uint32_t data_bytes) {
    memcpy(h, "RIFF", 4);
    put32(h + 4, kHeaderBytes - 8 + data_bytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 18);
    put16(h + 20, RSP_TAG_ALAW);
    put16(h + 22, 1);
    put32(h + 24, kRate);
    put32(h + 28, kRate);
    put16(h + 32, 1);
    put16(h + 34, 8);
    put16(h + 36, 0);
    memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, data_bytes);
    memcpy(h + 50, "data", 4);
    put32(h + 54, data_bytes);
}

namespace {

// ---- the file writer: three buffers, the writer thread polling every 10 ms ----

constexpr size_t kWriterBytes = 0x40000;

struct WavWriter {
    uint8_t *buf[3] = {};
    size_t count[3] = {};
    std::atomic<int> dirty[3] = {};
    std::atomic<int> fill{0}, next{1}, handled{2};
    FILE *file = nullptr;
    PlatThread thread;
    Event done{true, false};
    std::atomic<int> run{0};
};

void writer_thread(void *arg) {
    WavWriter &w = *static_cast<WavWriter *>(arg);
    while (w.run) {
        int h = w.handled;
        if (w.dirty[h]) {
            size_t n = fwrite(w.buf[h], 1, w.count[h], w.file);
            ASSERT(n == w.count[h]);
            w.count[h] = 0;
            w.dirty[h] = 0;
        }
        if (!w.dirty[h] && (h + 1) % 3 != w.fill) {
            w.next = h;
            w.handled = (h + 1) % 3;
        }
        plat_sleep_ms(10);
    }
    w.done.set();
}

bool writer_start(WavWriter &w, FILE *f) {
    for (auto &b : w.buf) b = new uint8_t[kWriterBytes];
    w.file = f;
    w.run = 1;
    return w.thread.start(writer_thread, &w);
}

// The writer frees a buffer within 10 ms of writing it; should the input outrun the disk,
// the filling side waits for it rather than refilling a buffer that is still to be written.
void writer_switch(WavWriter &w) {
    while (w.next == w.fill || w.dirty[w.next]) plat_sleep_ms(1);
    w.fill = w.next.load();
}

void writer_put(WavWriter &w, const uint8_t *p, size_t n) {
    while (n > 0) {
        int f = w.fill;
        size_t m = kWriterBytes - w.count[f];
        if (m > n) m = n;
        memcpy(w.buf[f] + w.count[f], p, m);
        w.count[f] += m;
        p += m, n -= m;
        if (w.count[f] == kWriterBytes) {
            w.dirty[f] = 1;
            writer_switch(w);
        }
    }
}

void writer_stop(WavWriter &w) {
    // The partly filled buffer goes to the writer once the filling side moves on.
    while (w.dirty[w.handled]) plat_sleep_ms(10);
    int f = w.fill;
    if (w.count[f]) w.dirty[f] = 1;
    writer_switch(w);
    while (w.dirty[0] || w.dirty[1] || w.dirty[2]) plat_sleep_ms(10);
    w.run = 0;
    while (!w.done.wait(70)) {
    }
    w.thread.wait(-1);
    for (auto &b : w.buf) delete[] b, b = nullptr;
}

// ---- capture: our thread reads the input into the queued 0.2 s buffers ----

struct Capture {
    WaveInput *in = nullptr;
    int16_t *samples = nullptr;  // kCapBuffers x kCapSamples in the recorder's buffer
    std::atomic<int> queued[kCapBuffers] = {};
    std::atomic<int> full[kCapBuffers] = {};
    std::atomic<long> position{0};  // bytes captured into buffers
    std::atomic<int> run{0};
    PlatThread thread;
};

void capture_thread(void *arg) {
    Capture &c = *static_cast<Capture *>(arg);
    RspRecorder &r = rsp_recorder();
    int cur = 0, filled = 0;
    int16_t scratch[kPiece];
    while (c.run) {
        if (!c.queued[cur]) {
            // No buffer waits: what comes now is lost, as with a device out of buffers.
            if (c.in->read(scratch, kPiece) < 0) plat_sleep_ms(10);
            continue;
        }
        long n = c.in->read(c.samples + cur * kCapSamples + filled, size_t(kPiece));
        if (n < 0) {
            plat_sleep_ms(10);
            continue;
        }
        filled += int(n);
        c.position.fetch_add(2 * n);
        if (filled == kCapSamples) {
            c.queued[cur] = 0;
            c.full[cur] = 1;
            r.event.set();
            cur = (cur + 1) % kCapBuffers;
            filled = 0;
        }
    }
}

// "Recording" above the level bar, with bars '|' over the '-'.
void show_level(Notice &notice, int bars, int *shown) {
    if (bars == *shown) return;
    *shown = bars;
    char bar[kBarLength + 1];
    for (int i = 0; i < kBarLength; i++) bar[i] = i < bars ? '|' : '-';
    bar[kBarLength] = 0;
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, "%s\r\n%s", prompt_text(643), bar);
    notice.SetText(text);
}

int level_bars(const Capture &c) {
    long pos = c.position.load() - 100;
    if (pos <= 0) return 0;
    long s = pos / 2;
    int b = int((s / kCapSamples) % kCapBuffers);
    int in_buf = int(s % kCapSamples);
    if (in_buf <= 25) return -1;
    const int16_t *p = c.samples + b * kCapSamples + in_buf - 25;
    int peak = 0;
    for (int i = 0; i < 25; i++) {
        int v = p[i] < 0 ? -p[i] : p[i];
        if (v > peak) peak = v;
    }
    int bars = (peak + 1300) * kBarLength / 32768;
    return bars > kBarLength ? kBarLength : bars;
}

}  // namespace

int rsp_record(int temp_no) {
    if (RandomKeysMarker || !io_check_memory()) return 0;
    if (status.bit(41, 6)) {
        // The key that started the recording acts on its release: the user starts anew.
        io_stop_key_repeat();
        app_message_box("Select OK, then speak. Press and release any key to stop.", "", PMB_OK);
    }
    uint8_t t = uint8_t(temp_no);
    rsp_make_folder('E', 0);
    std::string host = path_host(rsp_file_name(&t, 1, 'E', 0));
    FILE *f = fopen(host.c_str(), "wb");
    if (!f) return 0;
    io_stop_key_repeat();
    spch_stop();
    rsp_wait_playback();  // the playback slots and the capture buffers are one buffer
    uint8_t header[kHeaderBytes];
    rsp_wav_header(header, 0);
    fwrite(header, 1, sizeof header, f);

    RspRecorder &r = rsp_recorder();
    Capture cap;
    cap.in = plat_wave_input();
    if (!cap.in || !cap.in->open(kRate)) {
        fclose(f);
        std::remove(host.c_str());
        return 0;
    }
    cap.samples = reinterpret_cast<int16_t *>(r.buffer);
    for (int i = 0; i < kCapBuffers - 1; i++) cap.queued[i] = 1;
    r.event.reset();

    int highlighted = key_hl.on;
    key_hl.on = 0;
    Notice notice;
    int shown = -1;
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, "%s\r\n%s", prompt_text(643), "--------------------");
    notice.Open(text, 0);
    shown = 0;
    PlatThread::set_current_priority(ThreadPriority::AboveNormal);
    WavWriter writer;
    bool writing = writer_start(writer, f);
    ASSERT(writing);
    int was_busy = rsp_recording_busy, was_qvt = doing_qvt;
    rsp_recording_busy = 1;
    doing_qvt = 1;
    cap.run = 1;
    cap.thread.start(capture_thread, &cap);
    timer_delay_ms(150);

    uint32_t data = 0;
    long limit = 2 * io_free_memory(0);
    int next = 0;
    uint8_t alaw[kCapSamples];
    // Writes the buffers the capture has filled, in order. Nothing past the limit is kept,
    // however far the input ran ahead.
    auto drain = [&] {
        while (cap.full[next] && 2 * long(data) < limit - 100) {
            const int16_t *s = cap.samples + next * kCapSamples;
            for (int i = 0; i < kCapSamples; i++) alaw[i] = g711_alaw_encode(s[i]);
            if (writing) writer_put(writer, alaw, kCapSamples);
            data += kCapSamples;
            cap.full[next] = 0;
            // The capture fills the buffers in turn with 49 of them queued: the one
            // before (buffer 49 at first) goes back, this one after the next is taken.
            cap.queued[(next + kCapBuffers - 1) % kCapBuffers] = 1;
            next = (next + 1) % kCapBuffers;
        }
    };
    for (;;) {
        scan_dispatch_switch();
        for (int i = 0; i < 10; i++) PumpMessages();
        if (r.event.wait(70)) drain();
        if (cap.position.load() >= limit - 100) break;
        int key = ReadKey(1);
        if (key < -1) break;  // a release ends it; presses are read and ignored
        int bars = level_bars(cap);
        if (bars >= 0) show_level(notice, bars, &shown);
    }

    // What was captured before the release is the user's: the buffers the loop had not
    // reached yet are written too.
    cap.run = 0;
    cap.thread.wait(-1);
    drain();
    if (writing) writer_stop(writer);
    cap.in->close();
    rsp_recording_busy = was_busy;
    doing_qvt = was_qvt;
    PlatThread::set_current_priority(ThreadPriority::Normal);
    notice.Close();

    if (highlighted) {
        key_hl.on = 1;
        key_highlight_off();
    }
    if (data == 0) {
        fclose(f);
        std::remove(host.c_str());
        return 0;
    }
    rsp_wav_header(header, data);
    fseek(f, 0, SEEK_SET);
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    ok = fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}
