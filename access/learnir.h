#pragma once
// The infrared transmitter link.

class IrdaLink {
public:
    static void Disconnect();
    static void Reset();
};
