// Seam until the serial port driver exists: as on every PC, no port opens, so nothing is
// written, the modem lines read 0 and no byte is ever received.

#include "access/serial.h"

SerialPort::~SerialPort() {}

void SerialPort::ThreadProc() {}

int SerialPort::Open(const char *name, int baud, int flag) {
    (void)name;
    (void)baud;
    (void)flag;
    return 0;
}

void SerialPort::PutByte(uint8_t b) {
    (void)b;
    m_txIdle = 0;
}

void SerialPort::PutString(const char *text) {
    (void)text;
    m_txIdle = 0;
}

unsigned SerialPort::GetModemStatus() {
    return 0;
}

void SerialPort::Purge() {}

int SerialPort::ReadByte(uint8_t *out) {
    (void)out;
    return 0;
}
