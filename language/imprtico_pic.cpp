// Icon import: 8-bit BMP files read and converted to the device palette, other pictures
// through the platform's loader, fitted to 74 x 62 and encoded as icon files.

#include <algorithm>
#include <cstring>

#include "language/imprtico.h"
#include "platform/picture.h"
#include "ui/display.h"

// Turns pictures into 74 x 62 icons of device palette indexes. import_read_bmp parses an 8-bit
// BMP, then remaps its colours, scales the indexes and copies them from work to bits.
// import_load_picture instead asks the platform for pixels at the size dib_placement chose and
// matches each one to the palette. Either route leaves work as bottom-up rows with 255 as the
// filler, which is the form icon_encode reads, so one of them has to succeed before encoding.
IconDib icon_dib;

namespace {

constexpr int W = ICON_WIDTH, H = ICON_HEIGHT;
constexpr int MAX_SIDE = 4096;

struct ImportPalette {
    uint8_t c[256][3];
};
// Components lose their two low bits, so 255 becomes 63. The level tables and the colour table of
// a BMP use the same 0 to 63 scale, which lets match compare them directly. Entry 245 is then
// overridden and does not follow the device palette.
ImportPalette make_palette() {
    ImportPalette p{};
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) p.c[i][k] = uint8_t(device_palette[i][k] >> 2);
    p.c[245][0] = 60;
    p.c[245][1] = 63;
    p.c[245][2] = 63;
    return p;
}
// Built on the first call, which the initializer of import_palette can trigger before main runs.
const ImportPalette &palette() {
    static const ImportPalette p = make_palette();
    return p;
}

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

// A value snapped to a list of levels.
int snap(int v, const int *levels, int n) {
    if (v <= levels[0]) return levels[0];
    for (int i = 1; i < n; i++) {
        int lo = levels[i - 1], hi = levels[i];
        if (v == hi) return hi;
        // From the middle of a gap the value goes up. Between 12 and 25 half the gap is 6, so 18
        // becomes 25 and 17 becomes 12.
        if (v < hi) return v - (hi - lo) / 2 >= lo ? hi : lo;
    }
    return levels[n - 1];
}
// Levels must ascend, because snap walks them in order. The helpers below state the lengths by
// hand, so a level added here needs its count changed there.
const int kGrey[] = {0, 4, 8, 17, 21, 29, 34, 42, 46, 55, 63};
const int kRamp[] = {0, 4, 8, 12, 17, 21, 25, 29, 34, 38, 42, 46, 51, 55, 59, 63};
const int kCube[] = {0, 12, 25, 38, 51, 63};
int snap_grey(int v) {
    return snap(v, kGrey, 11);
}
int snap_ramp(int v) {
    return snap(v, kRamp, 16);
}
int snap_cube(int v) {
    return snap(v, kCube, 6);
}

// The first palette index within a tolerance of a colour, -1 none.
int match(const uint8_t rgb[3], int tol) {
    for (int j = 0; j < 256; j++) {
        const uint8_t *p = palette().c[j];
        // The tolerance holds for each component separately: with 2, a colour that is off by 2 in
        // all three still matches.
        if (std::abs(p[0] - rgb[0]) <= tol && std::abs(p[1] - rgb[1]) <= tol &&
            std::abs(p[2] - rgb[2]) <= tol)
            return j;
    }
    return -1;
}

// ---- resizing the work pixels, one axis at a time ----

struct Pixels {
    int w, h;
    std::vector<uint8_t> px;  // bottom-up rows of (w + 3) & ~3
    int stride() const { return (w + 3) & ~3; }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(stride()) + size_t(x)]; }
};

Pixels from_dib(const IconDib &d) {
    return {d.width, d.height, d.work};
}
void to_dib(IconDib &d, Pixels &&p) {
    d.width = p.w;
    d.height = p.h;
    d.work = std::move(p.px);
}

// Source position for each target position along an axis from s to t.
std::vector<int> axis_map(int s, int t) {
    std::vector<int> src(size_t(t), 0);
    if (t < s) {
        // Shrinking works with a ratio in hundredths: from 148 to 74 it is 200, so target 10 reads
        // source 20.
        for (int i = 0; i < t; i++) src[size_t(i)] = std::min(s - 1, (s * 100 / t) * i / 100);
    } else {
        for (int j = 0; j < s; j++) {
            // Growing writes each source position over a short stretch, and the next one
            // overwrites the excess. From 37 to 74 the ratio is 200: source 0 fills targets 0 to
            // 2, source 1 starts at 3 and source 2 at 5.
            int p = (t * 100 / s) * j / 100;
            if (p != 0) p++;
            for (int k = 0; k < t / s + 1 && p + k < t; k++) src[size_t(p + k)] = j;
        }
    }
    return src;
}

// Picks one source pixel for each target and never averages, since the values are palette indexes
// and a mean of two indexes would be an unrelated colour.
Pixels resize(const Pixels &in, int w, int h) {
    Pixels out{w, h, {}};
    out.px.assign(size_t(out.stride()) * size_t(h), 255);
    std::vector<int> xs = axis_map(in.w, w), ys = axis_map(in.h, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out.px[size_t(y) * size_t(out.stride()) + size_t(x)] =
                in.at(xs[size_t(x)], ys[size_t(y)]);
    return out;
}

// Widens to w x h with index 255 around, the picture centred ((t - s) / 2 first; for rows,
// the lowest rows).
Pixels border(const Pixels &in, int w, int h) {
    Pixels out{w, h, {}};
    out.px.assign(size_t(out.stride()) * size_t(h), 255);
    // The input must not exceed the target on either axis, or the offsets turn negative. An odd
    // remainder leaves the larger margin on the right and at the top: width 71 gets 1 column on
    // the left and 2 on the right.
    int ox = (w - in.w) / 2, oy = (h - in.h) / 2;
    for (int y = 0; y < in.h; y++)
        for (int x = 0; x < in.w; x++)
            out.px[size_t(y + oy) * size_t(out.stride()) + size_t(x + ox)] = in.at(x, y);
    return out;
}

void copy_to_bits(IconDib *d) {
    memset(d->bits, 255, sizeof d->bits);
    for (int y = 0; y < H && y < d->height; y++)
        memcpy(d->bits + size_t(y) * ICON_STRIDE, d->work.data() + size_t(y) * size_t(d->stride()),
               size_t(std::min(W, d->width)));
}

// RLE8 into a buffer of stride x height; false when a run or the input goes out of bounds.
bool decode_rle8(const uint8_t *d, size_t n, uint8_t *out, size_t size) {
    size_t i = 0, pos = 0;
    while (i + 2 <= n) {
        uint8_t a = d[i], b = d[i + 1];
        i += 2;
        if (a) {
            if (pos + a > size) return false;
            memset(out + pos, b, a);
            pos += a;
        } else if (b == 0) {
            // End of line: rounding up to a multiple of four reaches the next row once the full
            // width has been written, so 74 goes to 76. A position already on a multiple stays.
            pos = (pos + 3) & ~size_t(3);
        } else if (b == 1) {
            return true;
        } else if (b == 2) {
            if (i + 2 > n) return false;
            i += 2;  // a position jump is skipped without moving
        } else {
            if (i + b > n || pos + b > size) return false;
            memcpy(out + pos, d + i, b);
            pos += b;
            // Literal runs are padded to an even length in the input, so 3 pixels take up 4 bytes.
            i += b + (b & 1);
        }
    }
    return true;
}

}  // namespace

const uint8_t (&import_palette)[256][3] = palette().c;

// Takes components on the 0 to 255 scale and multiplies the palette's by 4 to compare squared
// distances. The strict comparison keeps the lowest index among equals.
int import_nearest_index(int r, int g, int b) {
    int best = 0;
    long best_d = -1;
    for (int j = 0; j < 256; j++) {
        const uint8_t *p = palette().c[j];
        long dr = r - p[0] * 4, dg = g - p[1] * 4, db = b - p[2] * 4;
        long dist = dr * dr + dg * dg + db * db;
        if (best_d < 0 || dist < best_d) {
            best = j;
            best_d = dist;
        }
    }
    return best;
}

void dib_snap_colour(uint8_t rgb[3]) {
    // Components ordered largest, middle, smallest; ties: blue, green, red in that order,
    // the first of equal ones counting as the larger.
    int order[3] = {2, 1, 0};
    std::stable_sort(order, order + 3, [&](int a, int b) { return rgb[a] > rgb[b]; });
    int L = rgb[order[0]], M = rgb[order[1]], S = rgb[order[2]];
    if (S < 2) S = 0;
    // Grey is judged by neighbouring components, so the largest and smallest may differ by 2. For
    // 30, 30, 29 the middle value 30 snaps to 29 and all three become 29.
    if (M - S < 2 && L - M < 2) {
        if (S == 0) {
            M = 0;
            L = L < 2 ? 0 : 4;
        } else {
            L = M = S = snap_grey(M);
        }
    } else if (S == 0) {
        // One component dominates: 40, 3, 1 becomes 42, 0, 0. The limit agrees with snap_cube,
        // where 6 is the lowest value that rounds up to 12.
        if (M < 6) {
            M = 0;
            L = L < 2 ? 0 : snap_ramp(L);
        } else {
            M = snap_cube(M);
            L = snap_cube(L);
        }
    } else {
        L = snap_cube(L);
        M = snap_cube(M);
        S = snap_cube(S);
    }
    rgb[order[0]] = uint8_t(L);
    rgb[order[1]] = uint8_t(M);
    rgb[order[2]] = uint8_t(S);
}

void dib_convert_colours(IconDib *d) {
    bool saw245 = false, saw255 = false;
    for (int e = 0; e < d->colour_count; e++) {
        // Table entries are stored blue, green, red; the matching code wants red first.
        uint8_t rgb[3] = {d->table[e][2], d->table[e][1], d->table[e][0]};
        int j = -1;
        // The tolerance grows only after the whole palette has failed, so an exact match at a high
        // index beats a near one at a low index.
        for (int tol = 0; tol <= 2 && j < 0; tol++) j = match(rgb, tol);
        if (j >= 0) {
            saw245 |= j == 245;
            saw255 |= j == 255;
        } else {
            dib_snap_colour(rgb);
            j = match(rgb, 0);
            if (j < 0) j = import_nearest_index(rgb[0] * 4, rgb[1] * 4, rgb[2] * 4);
        }
        // The fourth byte of an entry holds its new index for now. The pixels must be remapped
        // through it before the loop below replaces the table and clears that byte.
        d->table[e][3] = uint8_t(j);
    }
    // Indexes past the colour count have no entry: white.
    for (int e = d->colour_count; e < 256; e++) d->table[e][3] = 255;
    for (uint8_t &p : d->work) p = d->table[p][3];
    for (int e = 0; e < 256; e++) {
        d->table[e][0] = palette().c[e][2];
        d->table[e][1] = palette().c[e][1];
        d->table[e][2] = palette().c[e][0];
        d->table[e][3] = 0;
    }
    // Judged by table entries that matched within the tolerance, whether or not a pixel uses them;
    // snapped colours do not count.
    if (saw245 && saw255) d->fold_white = 0;
}

void dib_scale(IconDib *d, int keep_aspect) {
    Pixels p = from_dib(*d);
    if (!keep_aspect) {
        if (p.w != W || p.h != H) p = resize(p, W, H);
        to_dib(*d, std::move(p));
        return;
    }
    if (p.w == W && p.h == H) return;
    // Scale factors in percent, and the smaller one decides. 148 x 62 gives 50 and 100, so the
    // picture becomes 74 x 31 and border adds the remaining rows. The lower limit of 1 matters for
    // extreme shapes: 4096 x 1 would otherwise get height 0.
    int fx = 7400 / p.w, fy = 6200 / p.h;
    if (fx >= fy) {
        int w = std::max(1, std::min(W, p.w * fy / 100));
        p = resize(p, w, H);
        if (w < W) p = border(p, W, H);
    } else {
        int h = std::max(1, std::min(H, p.h * fx / 100));
        p = resize(p, W, h);
        if (h < H) p = border(p, W, H);
    }
    to_dib(*d, std::move(p));
}

// Everything is built in a local IconDib and moved into d at the end, so a refused file leaves d
// as it was.
int import_read_bmp(IconDib *d, const std::vector<uint8_t> &f, int keep_aspect) {
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || le32(&f[14]) != 40) return 0;
    int32_t w = int32_t(le32(&f[18])), h = int32_t(le32(&f[22]));
    int bits = f[28] | f[29] << 8;
    uint32_t comp = le32(&f[30]), used = le32(&f[46]);
    // A negative height, which marks a top-down BMP, is refused here too, so the rows are
    // bottom-up from this point on.
    if (bits != 8 || w < 1 || w > MAX_SIDE || h < 1 || h > MAX_SIDE || used > 256) return 0;
    if (comp != 0 && comp != 1) return 0;
    int count = used ? int(used) : 256;
    size_t table_at = 54, rows_at = table_at + size_t(count) * 4;
    if (rows_at > f.size()) return 0;
    IconDib n;
    n.width = w;
    n.height = h;
    n.bit_count = bits;
    n.compression = int(comp);
    n.colors_used = used;
    n.colour_count = count;
    n.fold_white = d->fold_white;
    for (int e = 0; e < count; e++)
        for (int k = 0; k < 3; k++)
            n.table[e][k] = uint8_t(f[table_at + size_t(e) * 4 + size_t(k)] >> 2);
    size_t size = size_t(n.stride()) * size_t(h);
    n.work.assign(size, 0);
    if (comp == 0) {
        // rows_at was checked against the file size above, so this subtraction cannot wrap.
        if (f.size() - rows_at < size) return 0;
        memcpy(n.work.data(), f.data() + rows_at, size);
    } else if (!decode_rle8(f.data() + rows_at, f.size() - rows_at, n.work.data(), size)) {
        return 0;
    }
    // Colours come before scaling because the border is filled with device index 255. In the other
    // order that filler would be remapped through the file's own table.
    dib_convert_colours(&n);
    dib_scale(&n, keep_aspect);
    *d = std::move(n);
    copy_to_bits(d);
    return 1;
}

void dib_placement(IconDib *d, int w, int h, int keep_aspect) {
    int pw = W, ph = H;
    if (keep_aspect) {
        // A picture that fits and nearly fills one axis keeps its size, so 70 x 50 is only
        // centred. Others are scaled up or down: 37 x 31 doubles to 74 x 62. Width and height must
        // not be zero when the aspect is kept.
        if (w < 75 && h < 63 && (w >= 70 || h >= 58)) {
            pw = w;
            ph = h;
        } else {
            double s = std::min(double(W) / w, double(H) / h);
            pw = std::max(1, std::min(W, int(w * s)));
            ph = std::max(1, std::min(H, int(h * s)));
        }
    }
    d->place_w = pw;
    d->place_h = ph;
    d->place_x = pw < W ? (W - pw) / 2 : 0;
    d->place_y = ph < H ? (H - ph) / 2 : 0;
}

// The general loader: the picture scaled to its placement, alpha over white, each pixel the
// nearest import-palette entry.
int import_load_picture(IconDib *d, const std::string &host_path, int keep_aspect) {
    int w, h;
    if (!plat_picture_size(host_path, &w, &h)) return 0;
    dib_placement(d, w, h, keep_aspect);
    std::vector<uint8_t> rgba;
    // A failed load has already changed the placement fields, but bits and work still hold the
    // earlier picture.
    if (!plat_picture_load(host_path, d->place_w, d->place_h, rgba)) return 0;
    memset(d->bits, 255, sizeof d->bits);
    for (int y = 0; y < d->place_h; y++)
        for (int x = 0; x < d->place_w; x++) {
            const uint8_t *p = &rgba[(size_t(y) * size_t(d->place_w) + size_t(x)) * 4];
            int a = p[3];
            int c[3];
            // Blends with white and rounds: black at alpha 128 gives 127, and alpha 0 gives 255
            // for any colour.
            for (int k = 0; k < 3; k++) c[k] = (p[k] * a + 255 * (255 - a) + 127) / 255;
            int row = H - 1 - (d->place_y + y);  // bottom-up
            d->bits[size_t(row) * ICON_STRIDE + size_t(d->place_x + x)] =
                uint8_t(import_nearest_index(c[0], c[1], c[2]));
        }
    d->width = W;
    d->height = H;
    d->work.assign(d->bits, d->bits + sizeof d->bits);
    return 1;
}

// Writes the header, the run-length coded rows and the end mark, and returns the total length. No
// buffer size is passed in, so the caller must provide enough room.
size_t icon_encode(const IconDib *d, uint8_t *out) {
    size_t n = ICON_HEADER_SIZE;
    int stride = d->stride();
    auto literal = [&](const uint8_t *px, int from, int to) {
        int len = to - from;
        // One or two pixels are written as runs of length 1, because a zero followed by 1 or 2
        // means end of picture or a position jump, not a literal.
        if (len >= 3) {
            out[n++] = 0;
            out[n++] = uint8_t(len);
            memcpy(out + n, px + from, size_t(len));
            n += size_t(len);
            if (len & 1) out[n++] = 0;
        } else {
            for (int i = from; i < to; i++) {
                out[n++] = 1;
                out[n++] = px[i];
            }
        }
    };
    for (int r = 0; r < H; r++) {
        const uint8_t *px = d->work.data() + size_t(r) * size_t(stride);
        int p = 0;
        bool ended = false;
        // A run is sought only where three pixels remain, which keeps px[i + 2] inside the row.
        // Pixels left over after the last run go out through the literal call below the loop.
        while (p < W - 2) {
            int i = p;
            while (i < W - 2 && !(px[i] == px[i + 1] && px[i] == px[i + 2])) i++;
            if (i >= W - 2) break;
            literal(px, p, i);
            int e = i;
            while (e < W && px[e] == px[i]) e++;
            out[n++] = uint8_t(e - i);
            out[n++] = px[i];
            p = e;
            if (e >= W) {
                ended = true;
                break;
            }
        }
        if (!ended && p < W) literal(px, p, W);
        out[n++] = 0;
        out[n++] = 0;
    }
    out[n++] = 0;
    out[n++] = 1;
    out[0] = 'T';
    out[1] = 'V';
    put_le32(out + 2, ICON_HEADER_SIZE);
    put_le32(out + 6, W);
    put_le32(out + 10, H);
    // The length of the coded data, without the header, is known only now, so the header is filled
    // in last.
    put_le32(out + 14, uint32_t(n - ICON_HEADER_SIZE));
    return n;
}
