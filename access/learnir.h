#pragma once
// The infrared transmitter link and the IrDA link.

class IrdaLink {
  public:
    static int Disconnect();
    static void Reset();
    static int IsConnected();
    // Connects, telling the user when no IrDA device answers; the connect result.
    static int ConnectWithNotice();
};

class IrLink {
  public:
    // The transmitter port's speed from settings byte 134, bit 0: 1200 baud when set, else 300.
    static void SetBaudFromSetting();
};
