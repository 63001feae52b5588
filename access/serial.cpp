// The serial port object, the main port's rings and flow control, and the receive wait.

#include "access/serial.h"

#include "access/qvt.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/menu.h"
#include "ui/outmenu.h"

SerialPort serial_main_port;

const int baud_tab[NUM_BAUD_RATES] = {110,  300,   1200,  2400,  4800,
                                      9600, 19200, 38400, 57600, 115200};

uint8_t serial_output_mirror = 0;
int serial_listen_mode = 0;
volatile int serial_xoff_received = 0;
volatile int serial_tx_stalled = 0;

namespace {

constexpr int RING = 1024;
constexpr int RING_MASK = RING - 1;
constexpr uint8_t XOFF = 0x13, XON = 0x11, ENQ = 5;

// The receive ring has one writer (the reader thread) and one reader (the main thread).
uint8_t s_rx[RING];
volatile int s_rx_wr = 0, s_rx_rd = 0;
// The transmit ring: filled by the sender, emptied by the reader thread, under the device lock.
uint8_t s_tx[RING];
int s_tx_rd = 0, s_tx_wr = 0;

}  // namespace

// ---- the port object ----

SerialPort::~SerialPort() {
    // Closing an open port is an empty operation here; no port is ever open.
}

void SerialPort::ThreadProc() {
    ASSERT(m_hComm != nullptr);
}

int SerialPort::Open(const char *, int, int) {
    return 0;
}

void SerialPort::SetBaud(int) {
    if (!m_hComm) return;
}

void SerialPort::PutByte(uint8_t) {
    if (!m_hComm) return;
    m_txIdle = 0;
}

void SerialPort::PutString(const char *) {
    if (!m_hComm) return;
    m_txIdle = 0;
}

unsigned SerialPort::GetModemStatus() {
    return 0;
}

int SerialPort::IsCtsOn() {
    if (this == &serial_main_port && hs_ignore) return 1;
    return (GetModemStatus() & MS_CTS_ON) != 0;
}

void SerialPort::Purge() {}

int SerialPort::ReadByte(uint8_t *) {
    return 0;
}

// ---- the main port ----

void serial_set_baud_idx(int index, int) {
    ASSERT_TEXT(index >= 0 && index < NUM_BAUD_RATES, "baud_idx < sizeof(baud_tab) / sizeof(int)");
    if (index < 0 || index >= NUM_BAUD_RATES) return;
    serial_main_port.SetBaud(baud_tab[index]);
}

void serial_reset() {
    {
        LockHold hold(device_lock());
        s_tx_rd = s_tx_wr = 0;
    }
    s_rx_rd = s_rx_wr;
    serial_xoff_received = 0;
    serial_tx_stalled = 0;
    serial_output_mirror = uint8_t(status.bit(133, 4));
}

void serial_rx_flush() {
    s_rx_rd = s_rx_wr;
    serial_xoff_received = 0;
    serial_tx_stalled = 0;
}

int serial_rx_empty() {
    return s_rx_rd == s_rx_wr;
}

void serial_rx_byte(uint8_t b) {
    if (b == XOFF) {
        serial_xoff_received = 1;
        return;
    }
    if (b == XON) {
        serial_xoff_received = 0;
        if (serial_tx_stalled) serial_tx_stalled = 0;
        return;
    }
    int next = (s_rx_wr + 1) & RING_MASK;
    if (next == s_rx_rd) return;  // full: the byte is lost, as on a UART overrun
    s_rx[s_rx_wr] = b;
    s_rx_wr = next;
}

int serial_tx_pending() {
    LockHold hold(device_lock());
    return (s_tx_wr - s_tx_rd) & RING_MASK;
}

namespace {

int take_rx() {
    while (s_rx_rd != s_rx_wr) {
        uint8_t b = s_rx[s_rx_rd];
        s_rx_rd = (s_rx_rd + 1) & RING_MASK;
        if (b != ENQ) return b;
    }
    return -1;
}

}  // namespace

int serial_get_byte(int ticks) {
    int b = take_rx();
    if (b >= 0) return b;
    int t = -1;
    if (ticks) {
        t = timer_alloc();
        if (t < 0) return -1;
        timer_start(t, uint32_t(ticks));
    }
    for (;;) {
        // The idle loop would run the device's work inside a memory transfer's wait.
        if (doing_qvt != 1)
            IdlePump();
        else
            PumpMessages();
        b = take_rx();
        if (b >= 0) break;
        if (serial_listen_mode) {
            int key = ReadKey(1);
            if (key >= 0 && key_is_cancel(key)) {
                b = 0;
                break;
            }
        }
        if (t >= 0 && timer_expired(t)) break;
    }
    if (t >= 0) timer_free(&t);
    return b;
}

void serial_reset_for_test() {
    s_rx_rd = s_rx_wr = 0;
    s_tx_rd = s_tx_wr = 0;
    serial_xoff_received = serial_tx_stalled = 0;
    serial_listen_mode = 0;
    serial_output_mirror = 0;
}
