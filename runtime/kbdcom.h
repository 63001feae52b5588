#pragma once
// The keyboard-controller link and the battery status it reports. On the PC its port never
// opens, so no packet arrives and the status stays invalid; the framer and the handling
// are complete all the same.

#include <cstdint>

#include "access/serial.h"

// The last battery status from the keyboard controller.
class KbdStatus {
  public:
    static int GetLevel();      // charge level in percent, 255 when no status has arrived
    static float GetVoltage();  // volts, -1.0 when no status
    static int IsLow();         // 0 when no status
    static int IsCharging();    // 0 when no status
    static int GetFlag2();      // battery full; 0 when no status
    // Low- and dead-battery handling; run by every idle turn.
    static void CheckBattery();
    // Waits at most ms for a status packet: 1 when one is valid, 0 when none came.
    static int WaitForStatus(unsigned ms);
    // A status packet: its type byte (0x80, 0x83, 0x84) and what follows.
    static void OnPacket(const uint8_t *pkt, int len);

    // Test helper: back to the state before any packet.
    static void ResetForTest();
};

// The keyboard-controller link: a serial port whose reader thread frames packets.
class KbdCom : public SerialPort {
  public:
    void ThreadProc() override { ReadThread(); }
    void ReadThread();
    // One received byte into the framer; a complete packet is dispatched.
    void OnByte(int b);
    // A complete packet (type byte first).
    void Dispatch(const uint8_t *pkt, int len);
    void ResetFramer() { len_ = 0, need_ = 0; }

  private:
    uint8_t pkt_[20] = {};
    int len_ = 0;   // bytes held
    int need_ = 0;  // length of the packet being framed; 0 for a type without one
};

extern KbdCom kbd_com;
