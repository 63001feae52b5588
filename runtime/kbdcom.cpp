// The keyboard-controller link: packet framing and dispatch, and the battery status that
// its status packets carry.

#include "runtime/kbdcom.h"

#include <mutex>

#include "access/scan.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/digspch.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"

// Turns bytes from the keyboard-controller link into key, switch and battery events. ReadThread
// feeds each byte to OnByte, which collects a packet by its type's length and hands it to
// Dispatch; keys go to KeyPress, switches to the scanning and battery packets to
// KbdStatus::OnPacket. OnPacket stores the figures under a mutex, and the getters and CheckBattery
// work on copies taken under the same mutex.
KbdCom kbd_com;

namespace {

// The battery status, in the controller's field order. The reader thread writes it and
// the main thread reads it, so it is guarded.
struct Status {
    // Stays 0 until a status packet is accepted; until then the getters answer with their
    // no-status values, not the defaults below.
    int valid = 0;
    float voltage = 12.0f;
    uint8_t status_byte = 0;
    uint8_t level = 100;
    uint8_t byte3 = 0;
    uint8_t last_warned = 255;
    int low = 0;
    int dead = 0;
    int charging = 0;
    int high_capacity = 0;
    int flag2 = 0;
};

std::mutex g_mu;
Status g_st;
Event g_got_status{true, false};  // m_hGotStatus
int g_low_box_shown = 0;          // the too-low box, once per low period

Status snapshot() {
    std::lock_guard<std::mutex> g(g_mu);
    return g_st;
}

// Lengths include the type byte. 0 means an unknown type, for which OnByte never completes a
// packet.
int packet_length(int type) {
    switch (type) {
        case 0x20:
        case 0x40:
        case 0x80:
        case 0x85:
        case 0x86:
            return 2;
        case 0x83:
            return 6;
        case 0x84:
            return 14;
        default:
            return 0;
    }
}

bool direct_selection() {
    return status.get(37, 0, 3) == 0;
}

// The location check applies only in direct selection; otherwise every key passes.
bool allowed(int key) {
    return !direct_selection() || scan_location_allowed(key);
}

}  // namespace

int KbdStatus::WaitForStatus(unsigned ms) {
    // No port opens on the PC, so no status can come: answer at once.
    (void)ms;
    return snapshot().valid;
}

int KbdStatus::GetLevel() {
    if (!snapshot().valid && !WaitForStatus(147)) return 255;
    return snapshot().level;
}

float KbdStatus::GetVoltage() {
    if (!snapshot().valid && !WaitForStatus(147)) return -1.0f;
    return snapshot().voltage;
}

int KbdStatus::IsLow() {
    if (!snapshot().valid && !WaitForStatus(147)) return 0;
    return snapshot().low;
}

int KbdStatus::IsCharging() {
    if (!snapshot().valid && !WaitForStatus(147)) return 0;
    return snapshot().charging;
}

int KbdStatus::GetFlag2() {
    if (!snapshot().valid && !WaitForStatus(147)) return 0;
    return snapshot().flag2;
}

// Packets that are too short or of another type return before valid is set, leaving the stored
// status as it was. Type 0x84 stores no figures but still marks the status valid.
void KbdStatus::OnPacket(const uint8_t *pkt, int len) {
    if (!pkt || len < 1) return;
    {
        std::lock_guard<std::mutex> g(g_mu);
        if (pkt[0] == 0x80) {
            if (len < 2) return;
            g_st.status_byte = pkt[1];
        } else if (pkt[0] == 0x83) {
            if (len < 6) return;
            const uint8_t *d = pkt + 1;
            // The first two bytes are millivolts, high byte first: 0x2C 0xEC is 11500, so 11.5 V.
            double v = (d[0] * 256 + d[1]) * 0.001;
            g_st.voltage = float(v);
            g_st.byte3 = d[3];
            g_st.charging = d[4] & 1;
            g_st.high_capacity = (d[4] >> 1) & 1;
            g_st.flag2 = (d[4] >> 2) & 1;
            g_st.low = v < 11.0;
            g_st.dead = v < 10.0;
            double full = g_st.high_capacity ? 12.37 : 12.0;
            // The percentage runs from 10.8 V to the full voltage, is clamped to 0-100 and loses
            // its fraction: 11.5 V gives 58, or 44 with high capacity.
            double pct = (v - 10.8) / (full - 10.8) * 100.0;
            if (pct < 0) pct = 0;
            if (pct > 100) pct = 100;
            g_st.level = uint8_t(pct);
            // Below 5 percent each voltage packet rearms the warning, so the tone no longer waits
            // for a further drop of 2.
            if (g_st.level < 5) g_st.last_warned = 255;
        } else if (pkt[0] != 0x84) {
            return;
        }
        g_st.valid = 1;
    }
    g_got_status.set();
    if (status.bit(9, 7)) status_dirty = 1;
}

void KbdStatus::CheckBattery() {
    // Working on a copy keeps the mutex free while boxes, tones and delays run, so the reader
    // thread can go on storing packets.
    Status s = snapshot();
    if (!s.valid) return;
    if (s.low) {
        if (rsp_recording_busy || scan_running) {
            if (s.charging) {
                db_save_all(0, 1);
            } else if (!g_low_box_shown) {
                // Set before the box opens, so a call made while it is up cannot open a second
                // one.
                g_low_box_shown = 1;
                msgbox_id(MSGBOX_OK, 155);
            }
        }
        if (s.charging) g_low_box_shown = 0;
        // 255 makes the first warning sound at once; after one at 16 percent, 15 is silent and 14
        // sounds again.
        if (!s.charging && s.last_warned - s.level >= 2) {
            io_warning_tone();
            std::lock_guard<std::mutex> g(g_mu);
            g_st.last_warned = s.level;
        }
    } else {
        std::lock_guard<std::mutex> g(g_mu);
        g_st.last_warned = 255;
    }
    if (s.dead && !s.charging) {
        Notice n;
        n.Open(prompt_text(156), 0);
        io_warning_tone();
        timer_delay_ms(2000);
        n.Close();
        PowerOff(0, 0, 0, 1, 0);
    }
}

void KbdStatus::ResetForTest() {
    std::lock_guard<std::mutex> g(g_mu);
    g_st = Status();
    g_got_status.reset();
    g_low_box_shown = 0;
}

void KbdCom::OnByte(int b) {
    // 255 drops whatever has been collected, even in the middle of a packet, and the next byte is
    // taken as a type.
    if (b >= 255) {
        ResetFramer();
        return;
    }
    if (len_ == 0) need_ = packet_length(b);
    if (len_ >= int(sizeof pkt_)) return;
    pkt_[len_++] = uint8_t(b);
    if (need_ > 0 && len_ == need_) {
        uint8_t pkt[sizeof pkt_];
        int n = len_;
        // The packet is copied and the framer emptied first, so Dispatch works on bytes that later
        // input cannot overwrite.
        for (int i = 0; i < n; i++) pkt[i] = pkt_[i];
        ResetFramer();
        Dispatch(pkt, n);
    }
}

void KbdCom::Dispatch(const uint8_t *pkt, int len) {
    if (main_in_startup() || len < 1) return;
    int type = pkt[0];
    if (type == 0x40 || type == 0x20) {
        if (len < 2) return;
        int key = pkt[1];
        bool down = type == 0x40;
        io_restart_backlight_timer();
        if (key == 208) kbd_toolbox_key_held = down ? 1 : 0;
        // With this setting, keys below 208 act on release: the press is ignored, and the release
        // sends both press and release.
        if (status.bit(41, 6) && key < 208) {
            if (!down && allowed(key)) {
                KeyPress(key);
                KeyPress(key | 0x8000);
            }
        } else if (down) {
            if (allowed(key)) KeyPress(key);
        } else {
            // Releases skip the location check, so a key accepted earlier is still let go if the
            // allowed locations have changed since.
            KeyPress(key | 0x8000);
        }
    } else if (type == 0x85 || type == 0x86) {
        if (len < 2) return;
        io_restart_backlight_timer();
        scan_post_switch(pkt[1], type == 0x85 ? 1 : 0);
    } else if (type == 0x80 || type == 0x83 || type == 0x84) {
        KbdStatus::OnPacket(pkt, len);
    }
}

void KbdCom::ReadThread() {
    ASSERT(!m_shutdown);
    ASSERT(m_hComm != NULL);
    if (m_hComm == nullptr) return;
    Purge();
    ResetFramer();
    while (!m_shutdown) {
        while (timer_paused() && !m_shutdown) plat_sleep_ms(10);
        uint8_t b;
        if (!ReadByte(&b)) break;
        OnByte(b);
    }
}
