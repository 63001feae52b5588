#include "ui/iconpic.h"

#include <cstring>
#include <string>

#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "ui/iconpic_draw.h"

namespace {

constexpr unsigned ICON_BUF_CALLER = 109;

char s_icon_path[ICON_PATH_MAX];

// The decoded picture that draw_icon blits from; one serves every picture.
uint8_t s_icon_bits[ICON_PIXELS_SIZE];

// Group folder by the name's second character; a lower-case ASCII letter counts as its
// upper case. Bytes compare unsigned, so characters above 0x7F go to the last group.
const char *icon_group_folder(uint8_t c) {
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
    if (c < 'E') return "AD\\";
    if (c <= 'H') return "EH\\";
    if (c <= 'N') return "IN\\";
    if (c <= 'S') return "OS\\";
    return "TZ\\";
}

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

long read_full(HFILE_T f, uint8_t *dst, size_t n) {
    size_t got = 0;
    while (got < n) {
        long r = crt_read(f, dst + got, n - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    return long(got);
}

// RLE8 without the position jump, bottom row first. Every pair and literal run must lie
// inside the input, and every run inside its row of the output: a damaged file can
// neither read nor write out of bounds. Only the end code (0, 1) is success.
int icon_decode(const uint8_t *d, size_t n, uint8_t *px) {
    int row = ICON_HEIGHT - 1, col = 0;
    size_t i = 0;
    while (n - i >= 2) {
        uint8_t a = d[i], b = d[i + 1];
        i += 2;
        if (a > 0) {
            if (row < 0 || col + a > ICON_STRIDE) return 0;
            memset(px + size_t(row) * ICON_STRIDE + col, b, a);
            col += a;
        } else if (b == 0) {
            // End of line: on to the start of the row above.
            row--;
            col = 0;
        } else if (b == 1) {
            return 1;
        } else if (b == 2) {
            return 0;
        } else {
            size_t padded = size_t(b) + (b & 1);
            if (n - i < padded) return 0;
            if (row < 0 || col + b > ICON_STRIDE) return 0;
            memcpy(px + size_t(row) * ICON_STRIDE + col, d + i, b);
            col += b;
            i += padded;
        }
    }
    return 0;
}

}  // namespace

const char *icon_file_path(const char *name) {
    s_icon_path[0] = 0;
    if (!name || !path_is_plain_name(name)) return s_icon_path;
    size_t n = strlen(name);
    std::string p = "Icons\\";
    if (name[n - 1] == '!') p += "PCS\\";
    p += name[0];
    p += '\\';
    p += icon_group_folder(uint8_t(name[1]));
    p += name;
    p += ".TVN";
    size_t tilde = p.find('\xF1');
    if (tilde != std::string::npos) p[tilde] = '~';
    ASSERT_TEXT(p.size() < sizeof(s_icon_path), "strlen(fname) < sizeof(fname)");
    size_t keep = p.size() < sizeof(s_icon_path) ? p.size() : sizeof(s_icon_path) - 1;
    memcpy(s_icon_path, p.data(), keep);
    s_icon_path[keep] = 0;
    return s_icon_path;
}

int read_icon_file(const char *path, uint8_t *pixels) {
    if (!path || !*path || !pixels) return 0;
    HFILE_T f = crt_open(path, "r");
    if (f == CRT_INVALID_HANDLE) return 0;
    uint8_t hdr[ICON_HEADER_SIZE];
    if (read_full(f, hdr, sizeof hdr) != long(sizeof hdr) || le32(hdr + 6) != ICON_WIDTH ||
        le32(hdr + 10) != ICON_HEIGHT) {
        crt_close(f);
        return 0;
    }
    uint32_t len = le32(hdr + 14);
    if (len > ICON_DATA_MAX) {
        crt_close(f);
        return 0;
    }
    uint8_t *data = static_cast<uint8_t *>(buf_get(ICON_BUF_CALLER, ICON_DATA_MAX));
    if (!data) {
        crt_close(f);
        return 0;
    }
    long got = read_full(f, data, len);
    crt_close(f);
    int ok = got == long(len) && icon_decode(data, len, pixels);
    buf_free(&data);
    return ok;
}

void draw_icon(int x, int y, const char *name, double scale) {
    if (!(scale > 0)) return;
    if (!read_icon_file(icon_file_path(name), s_icon_bits)) {
        // The box the picture would cover, corners inclusive.
        int x2 = x - int(1 - ICON_WIDTH * scale);
        int y2 = y - int(1 - ICON_HEIGHT * scale);
        iconpic_fill_white(x, y, x2, y2);
        return;
    }
    iconpic_blit(x, y, int(ICON_WIDTH * scale), int(ICON_HEIGHT * scale), s_icon_bits);
}
