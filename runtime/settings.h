#pragma once
// The device settings record: 194 bytes of bit fields packed from bit 0 upward in each
// byte, multi-byte numbers little-endian. It is a file format (STATUS.X), so fields are
// reached by byte and bit, never through C++ bit-fields.

#include <cstdint>

constexpr int SETTINGS_SIZE = 194;
constexpr uint8_t SETTINGS_MAGIC = 165;

struct DeviceSettings {
    uint8_t b[SETTINGS_SIZE];

    // Bits lo..hi (inclusive, 0 = least significant) of byte n.
    unsigned get(int n, int lo, int hi) const {
        unsigned w = unsigned(hi - lo + 1);
        return (b[n] >> lo) & ((1u << w) - 1u);
    }
    void set(int n, int lo, int hi, unsigned v) {
        unsigned w = unsigned(hi - lo + 1);
        uint8_t mask = uint8_t(((1u << w) - 1u) << lo);
        b[n] = uint8_t((b[n] & ~mask) | ((v << lo) & mask));
    }
    bool bit(int n, int k) const { return (b[n] >> k) & 1u; }
    void set_bit(int n, int k, bool on) { set(n, k, k, on ? 1u : 0u); }
    uint16_t u16(int n) const { return uint16_t(b[n] | (b[n + 1] << 8)); }
    void set_u16(int n, uint16_t v) {
        b[n] = uint8_t(v);
        b[n + 1] = uint8_t(v >> 8);
    }
};

// The current record and the three saved records ("SETTINGS 1" to "SETTINGS 3").
extern DeviceSettings status;
extern DeviceSettings saved_settings[3];
