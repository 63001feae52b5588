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

    // Fields other code names directly.
    unsigned language() const { return get(187, 0, 3); }
    void set_language(unsigned v) { set(187, 0, 3, v); }
    unsigned status_bar() const { return get(30, 7, 7); }
    unsigned get_activity() const { return get(31, 0, 0); }
};

// The current record and the three saved records ("SETTINGS 1" to "SETTINGS 3").
extern DeviceSettings status;
extern DeviceSettings saved_settings[3];

// Repairs out-of-range fields of one record in place.
void settings_validate(DeviceSettings *rec);
// Factory values into status, copied over the three saved records; refresh redraws the
// indicator lights.
void settings_factory_defaults(int refresh);
// Brings back the fields a saved record keeps (see settings_copy_saved_fields) and
// re-applies the device. A record without the magic only beeps.
void settings_use_saved(DeviceSettings *saved);
// Converts a record written by an older firmware version to the current layout (112).
void settings_upgrade(DeviceSettings *rec, int version);

// Copies exactly the bits a saved record brings back from src into dst; every other bit of
// dst stays.
void settings_copy_saved_fields(DeviceSettings *dst, const DeviceSettings *src);
