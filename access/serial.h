#pragma once
// The serial port driver. No port ever opens on the PC.

#include <atomic>
#include <cstdint>

// Empties the receive and send rings of the main output port and copies Output ON
// (settings byte 133, bit 4) into serial_output_mirror.
void serial_reset();
// The output side's copy of Output ON; the Output row keeps it equal on every event.
extern uint8_t serial_output_mirror;
// Sets the main port's speed: index 0..9 = 110, 300, 1200, 2400, 4800, 9600, 19200, 38400,
// 57600, 115200 baud; 10 or more is a failed check.
void serial_set_baud_idx(int index, int flag);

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

    // The reader-thread body.
    virtual void ThreadProc();
    // Opens the named port at baud; 1 opened, 0 failed.
    int Open(const char *name, int baud, int flag);
    void PutByte(uint8_t b);
    void PutString(const char *text);
    unsigned GetModemStatus();
    // Drops what the port holds in both directions.
    void Purge();
    // Waits for the next received byte: 1 with the byte, 0 when none can come (the port is
    // closed or shutting down).
    int ReadByte(uint8_t *out);

    void *m_hComm = nullptr;  // the port handle, null while closed
    uint8_t m_open = 0;
    uint8_t m_txIdle = 1;
    std::atomic<uint8_t> m_shutdown{0};
};
