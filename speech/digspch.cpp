// Recorded speech: recording file names, the files kept in step with the keys, import, and
// playback on a thread of its own through the speech queue.

#include "speech/digspch.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "access/qvt.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "platform/wave_io.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "speech/Speech.h"
#include "speech/digspch_rec.h"
#include "speech/g711.h"
#include "speech/gsm610.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int kSlots = 5;
// Five slots of 44100 bytes fill the 220500 bytes of the recorder's buffer exactly, so changing
// either constant means changing RSP_BUFFER_BYTES too.
constexpr size_t kSlotBytes = 44100;
constexpr size_t kMaxPath = 59;  // the longest recording path the device uses

// Each call of rsp_file_name overwrites this buffer. The playback thread builds its name in a
// local array instead, so it cannot disturb a name the main thread is still using.
char g_name[64];
// The file being played is A-law (or mu-law) and is decoded while playing.
std::atomic<int> g_decode{0};

// The name of a recording into out (at least 64 bytes).
void make_name(char *out, const uint8_t *codes, int count, int letter, int area) {
    // The count is clamped as well as asserted, so a bad count gives a shortened name; a negative
    // one gives the letter alone.
    ASSERT_TEXT(count <= DB_MAX_ICONS, "numcodes <= DB_MAX_ICONS");
    if (count > DB_MAX_ICONS) count = DB_MAX_ICONS;
    if (count < 0) count = 0;
    int n;
    if (letter == 'E' || letter == 'T') {
        n = snprintf(out, 64, "RSP\\%c", letter);
    } else {
        if (area <= 0) area = globals.Area.value;
        n = snprintf(out, 64, "RSP\\%c\\%c", '0' + area, letter);
    }
    // Each code adds two hex digits: letter 'M' in area 1 with the codes 10 and 31 gives
    // RSP\1\M0A1F.WAV.
    for (int i = 0; i < count; i++) n += snprintf(out + n, size_t(64 - n), "%02X", codes[i]);
    snprintf(out + n, size_t(64 - n), ".WAV");
}

uint16_t le16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}
// The top byte is widened to unsigned before its shift, because a value of 0x80 or more would
// otherwise reach the sign bit of an int.
uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Stays set after the thread has ended; the next rsp_play_start joins and deletes it.
PlatThread *g_thread = nullptr;

}  // namespace

// ---- the recorder object ----

RspRecorder &rsp_recorder() {
    static RspRecorder r;
    return r;
}

// ---- names and files ----

const char *rsp_file_name(const uint8_t *codes, int count, int letter, int area) {
    make_name(g_name, codes, count, letter, area);
    return g_name;
}

bool rsp_make_folder(int letter, int area) {
    char dir[16];
    if (letter == 'E' || letter == 'T') return path_make_dirs("RSP");
    if (area <= 0) area = globals.Area.value;
    snprintf(dir, sizeof dir, "RSP\\%c", '0' + area);
    return path_make_dirs(dir);
}

// The result of the removal is ignored, so deleting a key that has no recording does nothing.
void rsp_delete(const uint8_t *codes, int count, int letter) {
    std::remove(path_host(rsp_file_name(codes, count, letter, 0)).c_str());
}

// Builds a wildcard from the arguments: letter 'M', first key 26 and area 2 give RSP\2\M1A*.*. A
// first key without a letter is ignored, so letter 0 selects the whole folder.
void rsp_delete_all(int letter, int first_key, int area) {
    if (area <= 0) area = globals.Area.value;
    char pattern[32];
    int n = snprintf(pattern, sizeof pattern, "RSP\\%d\\", area);
    if (letter) n += snprintf(pattern + n, sizeof pattern - size_t(n), "%c", letter);
    if (letter && first_key >= 0)
        n += snprintf(pattern + n, sizeof pattern - size_t(n), "%02X", first_key & 0xFF);
    snprintf(pattern + n, sizeof pattern - size_t(n), "*.*");
    for (const PathEntry &e : path_list(pattern)) {
        if (e.is_dir) continue;
        std::string dev = "RSP\\" + std::to_string(area) + "\\" + e.name;
        ASSERT(dev.size() <= kMaxPath);
        if (dev.size() > kMaxPath) continue;
        std::remove(path_host(dev.c_str()).c_str());
    }
}

// Both areas must be actual numbers, since 0 is not replaced by the current area in these paths.
// Recordings that exist only in the target folder stay there.
void rsp_copy_area(int from, int to) {
    char pattern[32];
    snprintf(pattern, sizeof pattern, "RSP\\%d\\*.*", from);
    std::vector<PathEntry> files = path_list(pattern);
    if (files.empty()) return;
    // The letter only selects the kind of folder here: anything but 'E' or 'T' makes the area's
    // own one.
    rsp_make_folder('M', to);
    for (const PathEntry &e : files) {
        if (e.is_dir || !path_is_plain_name(e.name.c_str())) continue;
        std::string src = "RSP\\" + std::to_string(from) + "\\" + e.name;
        std::string dst = "RSP\\" + std::to_string(to) + "\\" + e.name;
        std::vector<uint8_t> bytes;
        if (!file_read_all(path_host(src.c_str()), bytes)) continue;  // skipped
        file_write_atomic(path_host(dst.c_str()), bytes.data(), bytes.size());
    }
}

int rsp_take_temp(int temp_no, const uint8_t *codes, int count, int letter) {
    // Playback is stopped and waited for first, so that the thread is not reading one of the two
    // files while they are renamed.
    spch_stop();
    rsp_wait_playback();
    uint8_t t = uint8_t(temp_no);
    // The host path is kept in its own string because the next call of rsp_file_name reuses the
    // static buffer.
    std::string temp = path_host(rsp_file_name(&t, 1, 'E', 0));
    rsp_make_folder(letter, 0);
    std::string key = path_host(rsp_file_name(codes, count, letter, 0));
    // Renamed over the old recording, so a failed rename keeps it.
    return std::rename(temp.c_str(), key.c_str()) == 0 ? 1 : 0;
}

int rsp_queue_temp(int temp_no) {
    if (RandomKeysMarker) return 0;
    uint8_t t = uint8_t(temp_no);
    return spch_queue_recording(&t, 1, 'E');
}

// ---- the WAV parser ----

bool rsp_parse_wav(const uint8_t *p, size_t size, RspWave *w) {
    *w = RspWave{};
    // This minimum applies to headerless files too, so fewer than 12 bytes are refused whatever
    // they hold.
    if (size < 12) return false;
    if (memcmp(p, "RIFF", 4) != 0) {
        // Headerless: 8-bit sound at 8000 samples per second from the first byte.
        w->tag = 1, w->channels = 1, w->rate = 8000, w->align = 1, w->bits = 8;
        w->data = 0, w->length = size;
        return true;
    }
    // Chunks after "WAVE", each bounded by the file and padded to an even size.
    bool have_fmt = false;
    size_t off = 12;
    while (off + 8 <= size) {
        const uint8_t *c = p + off;
        size_t len = le32(c + 4);
        size_t body = off + 8;
        // A chunk that claims more than the file holds is cut to what is there: in a 100-byte
        // file, a body at offset 44 claiming 5000 bytes counts as 56. The loop condition keeps
        // body within size, so the subtraction cannot wrap.
        if (len > size - body) len = size - body;
        if (memcmp(c, "fmt ", 4) == 0) {
            // The fields read below end 16 bytes into the body. As the length is already clipped,
            // this check also catches a file that breaks off inside the chunk.
            if (len < 16) return false;
            w->tag = le16(c + 8);
            w->channels = le16(c + 10);
            w->rate = int(le32(c + 12));
            w->align = le16(c + 20);
            w->bits = le16(c + 22);
            have_fmt = true;
        } else if (memcmp(c, "data", 4) == 0) {
            // The format has to come before the samples; a data chunk met first makes the file
            // unreadable.
            if (!have_fmt) return false;
            w->data = body;
            w->length = len;
            return true;
        }
        // An odd length is followed by one padding byte, so a chunk of 5 bytes advances by 6.
        off = body + len + (len & 1);
    }
    return false;
}

bool rsp_wave_playable(const RspWave &w) {
    // A channel count of zero would make the frame size zero in the playback thread, which divides
    // by it.
    if (w.channels == 0 || w.rate <= 0 || w.align == 0) return false;
    switch (w.tag) {
        case RSP_TAG_PCM:
            return w.bits == 8 || w.bits == 16;
        case RSP_TAG_ALAW:
        case RSP_TAG_MULAW:
            return w.bits == 8;
        case RSP_TAG_GSM:
            return w.channels == 1 && w.align == GSM_BLOCK_BYTES;
        default:
            return false;
    }
}

// ---- playback ----

namespace {

void resume_queue() {
    // The mark is set before the message is posted, so the speech task finds it already at 2 when
    // it handles the message.
    spch_mark = 2;
    spch_post_task_message();
}

// Decodes n companded bytes at the start of buf into 16-bit samples over the same buffer,
// from the last byte backwards so that nothing is overwritten before it is read.
void decode_in_place(uint8_t *buf, size_t n, bool alaw) {
    // The buffer must have room for 2 * n bytes. With n = 3, byte 2 expands into bytes 4 and 5,
    // byte 1 into 2 and 3, and byte 0 is read before 0 and 1 are written.
    for (size_t i = n; i-- > 0;) {
        int16_t s = alaw ? g711_alaw_decode(buf[i]) : g711_ulaw_decode(buf[i]);
        buf[2 * i] = uint8_t(s & 0xFF);
        buf[2 * i + 1] = uint8_t((s >> 8) & 0xFF);
    }
}

// Plays the block that rsp_play_start left in the recorder: loads the whole file, opens the output
// in the decoded format, then feeds it slot by slot until the data ends, a write fails or a stop
// is asked for.
void rsp_play_thread(void *) {
    PlatThread::set_current_priority(ThreadPriority::AboveNormal);
    RspRecorder &r = rsp_recorder();
    r.stop = 0;
    g_decode = 0;
    char name[64];
    make_name(name, r.blk.blk.ch, r.blk.len, r.blk.blk.letter, 0);

    std::vector<uint8_t> file;
    RspWave w;
    bool ok = file_read_all(path_host(name), file) && rsp_parse_wav(file.data(), file.size(), &w) &&
              rsp_wave_playable(w);
    WaveFormat out_fmt;
    bool gsm = false;
    if (ok) {
        bool companded = w.tag == RSP_TAG_ALAW || w.tag == RSP_TAG_MULAW;
        gsm = w.tag == RSP_TAG_GSM;
        // Holds the format tag rather than a plain flag, so the loop can tell A-law from mu-law.
        g_decode = companded ? w.tag : 0;
        out_fmt.bits = companded || gsm ? 16 : w.bits;
        out_fmt.channels = w.channels;
        out_fmt.rate = w.rate;
        r.format = w;
    }
    WaveOutput *out = plat_wave_output();
    if (!ok || !out || !out->open(out_fmt)) {
        // A missing or unplayable recording must still resume the queue, because rsp_play_start
        // has already reported success and nothing else announces the end.
        if (!r.stop) resume_queue();
        return;
    }
    spch_mark = 1;

    // Whole frames (GSM: whole blocks) of the file per slot; companded bytes become two
    // bytes each, a GSM block 640.
    size_t in_frame =
        gsm ? GSM_BLOCK_BYTES : size_t(w.channels) * size_t(g_decode ? 1 : w.bits / 8);
    // Companded sound doubles in size when decoded in place, so only 22050 bytes are read to fill
    // a slot of 44100.
    size_t read_size = g_decode ? kSlotBytes / 2 : kSlotBytes;
    read_size -= read_size % in_frame;
    // A trailing partial frame is left out: 1001 bytes of 16-bit stereo play as 1000.
    size_t end = w.data + w.length - (w.length % in_frame);
    size_t piece = size_t(out_fmt.rate / 10) * size_t(out_fmt.frame_bytes());  // 100 ms
    // A rate below 10 makes the division above zero, and a zero step would keep the write loop
    // from advancing.
    if (piece == 0) piece = size_t(out_fmt.frame_bytes());
    std::unique_ptr<Gsm610Decoder> gsm_dec;
    std::vector<int16_t> gsm_out;
    // One decoder serves the whole file, since GSM 6.10 carries its filter state from one frame to
    // the next.
    if (gsm) gsm_dec.reset(new Gsm610Decoder);
    size_t pos = w.data;
    int slot = 0;
    bool failed = false;
    while (!r.stop && !failed) {
        size_t n = end - pos < read_size ? end - pos : read_size;
        if (n == 0) break;
        uint8_t *buf = r.buffer + size_t(slot) * kSlotBytes;
        memcpy(buf, file.data() + pos, n);
        pos += n;
        const uint8_t *play = buf;
        size_t bytes = n;
        if (g_decode) {
            decode_in_place(buf, n, g_decode == RSP_TAG_ALAW);
            bytes = 2 * n;
        } else if (gsm) {
            size_t blocks = n / GSM_BLOCK_BYTES;
            // GSM grows far too much to be decoded inside its slot, so its samples go to a
            // separate vector.
            gsm_out.assign(blocks * GSM_BLOCK_SAMPLES, 0);
            for (size_t b = 0; b < blocks; b++)
                gsm_dec->decode(buf + b * GSM_BLOCK_BYTES, gsm_out.data() + b * GSM_BLOCK_SAMPLES);
            play = reinterpret_cast<const uint8_t *>(gsm_out.data());
            bytes = gsm_out.size() * 2;
        }
        // At most 100 ms per write, so a stop is seen between writes.
        for (size_t at = 0; at < bytes && !r.stop; at += piece) {
            size_t m = bytes - at < piece ? bytes - at : piece;
            if (!out->write(play + at, m)) {
                failed = true;
                break;
            }
        }
        // A short read was the last one. Data that ends exactly on a full slot leaves through the
        // n == 0 test on the next round.
        if (n < read_size) break;
        slot = (slot + 1) % kSlots;
    }
    while (!r.stop && !failed && out->pending_frames() > 0) r.event.wait(100);
    out->drop();
    out->close();
    // After a stop nothing is posted, so a recording that was cut off does not push the queue
    // onward.
    if (!r.stop) resume_queue();
}

}  // namespace

int rsp_play_start(const spblk *blk) {
    if (RandomKeysMarker) return 0;
    // An earlier thread has posted its end (or was stopped): join it first, so that only
    // one thread ever uses the recorder.
    if (g_thread) {
        g_thread->wait(3000);
        delete g_thread;
        g_thread = nullptr;
    }
    RspRecorder &r = rsp_recorder();
    // The block is copied before the thread starts, so the caller's own need not outlive this
    // call.
    r.blk = *blk;
    // Clears a signal left by an earlier stop, which would otherwise cut short the first wait for
    // the output to run empty.
    r.event.reset();
    g_thread = new PlatThread;
    bool started = g_thread->start(rsp_play_thread, nullptr);
    ASSERT_TEXT(started, "m_hThread != NULL");
    if (!started) {
        delete g_thread;
        g_thread = nullptr;
        return 0;
    }
    return 1;
}

void rsp_stop() {
    RspRecorder &r = rsp_recorder();
    // Only asks for the end and returns at once; rsp_wait_playback does the waiting. The flag is
    // set before the event, so a thread woken from its final wait already sees it.
    r.stop = 1;
    r.event.set();
}

void rsp_wait_playback() {
    if (g_thread) g_thread->wait(3000);
}

// ---- import ----

namespace {

// Files whose playback is not there: MP3, WMA and RIFF files of other encodings.
bool import_playable(const std::vector<uint8_t> &f) {
    if (f.size() >= 3 && memcmp(f.data(), "ID3", 3) == 0) return false;
    // An MPEG audio frame opens with eleven set bits, which is 0xFF followed by 0xE0 or more.
    if (f.size() >= 2 && f[0] == 0xFF && f[1] >= 0xE0) return false;
    static const uint8_t kAsf[8] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
    if (f.size() >= 8 && memcmp(f.data(), kAsf, 8) == 0) return false;
    if (f.size() >= 4 && memcmp(f.data(), "RIFF", 4) == 0) {
        // Only encodings that playback takes: PCM of 8 or 16 bits, A-law, mu-law, GSM 6.10.
        RspWave w;
        if (rsp_parse_wav(f.data(), f.size(), &w) && !rsp_wave_playable(w)) return false;
    }
    return true;
}

}  // namespace

int rsp_import(int temp_no) {
    key_highlight_off();
    if (RandomKeysMarker || !io_check_memory()) return 0;
    OpenFileRequest req;
    req.title = prompt_text(308);
    req.filters = {{"Sound Files (*.wav;*.mp3;*.wma)", "*.wav;*.mp3;*.wma"}};
    std::string chosen = plat_open_file_dialog(req);
    // An empty path means no file was chosen, and the temporary recording stays as it was.
    if (chosen.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!file_read_all(chosen, bytes)) return 0;
    // Checked before anything is written, so a refused file leaves the earlier temporary recording
    // in place.
    if (!import_playable(bytes)) {
        msgbox(MSGBOX_OK, "This sound file format cannot be played.");
        return 0;
    }
    uint8_t t = uint8_t(temp_no);
    rsp_make_folder('E', 0);
    // The bytes are stored unconverted under a .WAV name, whatever the source was called; playback
    // works out the format from the contents.
    return file_write_atomic(path_host(rsp_file_name(&t, 1, 'E', 0)), bytes.data(), bytes.size())
               ? 1
               : 0;
}
