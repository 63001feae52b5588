#pragma once
// The serial port driver. No port ever opens on the PC: opening fails, output to a closed
// port is dropped and receive waits run into their time-outs.

#include <atomic>
#include <cstdint>

// Modem-status bits of GetModemStatus.
enum { MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40 };

// A serial port object with one reader thread. The port objects of the device's links
// derive from it and replace only the reader-thread body.
class SerialPort {
  public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // The reader-thread body. It would run from a successful open, which never happens.
    virtual void ThreadProc();
    // Opens the named port at baud; 1 opened, 0 failed (always 0 on the PC).
    int Open(const char *name, int baud, int flag);
    // Sets the port's speed; nothing while the port is closed.
    void SetBaud(int baud);
    // Write one byte or a NUL-terminated string; nothing while the port is closed.
    void PutByte(uint8_t b);
    void PutString(const char *text);
    unsigned GetModemStatus();
    // 1 when CTS is on. The main port reports it on while the handshake is ignored.
    int IsCtsOn();
    // Drops what the port holds in both directions.
    void Purge();
    // Waits for the next received byte: 1 with the byte, 0 when none can come (the port is
    // closed or shutting down).
    int ReadByte(uint8_t *out);

    void *m_hComm = nullptr;  // the port handle, null while closed
    uint8_t m_open = 0;
    uint8_t m_txIdle = 1;  // no byte on its way
    std::atomic<uint8_t> m_shutdown{0};
    void *m_hThread = nullptr;
};

// The main output port.
extern SerialPort serial_main_port;

// baud_tab: the main port's speeds by index.
constexpr int NUM_BAUD_RATES = 10;
extern const int baud_tab[NUM_BAUD_RATES];

// Sets the main port's speed: index 0..9 = 110, 300, 1200, 2400, 4800, 9600, 19200, 38400,
// 57600, 115200 baud; 10 or more is a failed check.
void serial_set_baud_idx(int index, int flag);

// Empties the receive and send rings of the main output port, clears the flow-control
// state and copies Output ON (settings byte 133, bit 4) into serial_output_mirror.
void serial_reset();
// The output side's copy of Output ON; the Output row keeps it equal on every event.
extern uint8_t serial_output_mirror;
// The receive ring emptied, XOFF-received and stalled cleared.
void serial_rx_flush();
// 1 when the receive ring is empty.
int serial_rx_empty();
// One byte read from the main port (the reader thread's step): XOFF and XON change the flow
// state, every other byte goes into the receive ring.
void serial_rx_byte(uint8_t b);
// The next received byte, skipping ENQ; waits up to ticks (10 ms each, 0 no limit) while the
// idle loop runs. -1 on time-out; 0 when listening and a cancel key was read.
int serial_get_byte(int ticks);
// While set, a cancel key ends a receive wait.
extern int serial_listen_mode;

// Flow-control state of the main port, shared with its reader thread.
extern volatile int serial_xoff_received;
extern volatile int serial_tx_stalled;
// Bytes waiting in the transmit ring.
int serial_tx_pending();

// Test helper: puts the main port's state back to its start.
void serial_reset_for_test();
