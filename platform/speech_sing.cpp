/*
 * Fits sung notes to a synthesizer voice: it turns notes into frequencies, frequencies into pitch
 * settings through a table of measured values, and sound samples into a wanted length.
 * sing_song_shift picks one octave shift for a whole song, and sing_place_note applies a shift and
 * then moves a single note that still falls outside the voice. sing_estimate_f0 finds the
 * frequency of samples, and sing_fit_length needs a frequency to drop or repeat whole periods.
 */
#include "platform/speech_sing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// F0 in Hz of a sustained vowel at synthesizer pitch 0, 10, ..., 100 (range 0, rate 175),
// per voice letter, measured with tools/measure_sing_pitch.
struct PitchRow {
    char letter;
    double hz[11];
};
#include "platform/speech_sing_pitch.inc"

// An unknown letter gets the first row.
const PitchRow &row_of(char letter) {
    for (const PitchRow &r : kPitchRows)
        if (r.letter == letter) return r;
    return kPitchRows[0];
}

bool outside(char letter, int note) {
    double lo, hi;
    sing_voice_span(letter, &lo, &hi);
    double hz = sing_note_hz(note);
    // A tenth of a percent of slack keeps rounding from ruling out a note at the very edge.
    return hz < lo * 0.999 || hz > hi * 1.001;
}

}  // namespace

double sing_note_hz(int note) {
    // Note 1 is 65.41 Hz and every 12 notes double it, so note 13 is 130.82 Hz.
    return 65.41 * std::pow(2.0, (note - 1) / 12.0);
}

void sing_voice_span(char letter, double *lo, double *hi) {
    const PitchRow &r = row_of(letter);
    *lo = r.hz[0];
    *hi = r.hz[10];
}

int sing_pitch_for_hz(char letter, double hz) {
    const PitchRow &r = row_of(letter);
    if (hz <= r.hz[0]) return 0;
    if (hz >= r.hz[10]) return 100;
    for (int i = 1; i <= 10; i++) {
        if (hz > r.hz[i]) continue;
        // Log-linear between the measured points.
        double t = std::log(hz / r.hz[i - 1]) / std::log(r.hz[i] / r.hz[i - 1]);
        // Halfway in log terms between the points for 30 and 40, i is 4 and t is 0.5, which gives
        // 35.
        return int(std::lround((i - 1 + t) * 10));
    }
    return 100;
}

int sing_song_shift(char letter, const std::vector<SungUnit> &units) {
    int best = 0, best_out = -1;
    for (int k : {0, -12, 12, -24, 24, -36, 36}) {
        int out = 0;
        for (const SungUnit &u : units)
            if (u.note > 0 && outside(letter, u.note + k)) out++;
        // Strictly fewer, so a tie keeps the shift tried earlier, and a song with no notes keeps
        // 0.
        if (best_out < 0 || out < best_out) best = k, best_out = out;
    }
    return best;
}

// Moves by octaves only when the new note stays within the other limit, so a note may remain
// outside a voice that spans less than an octave.
int sing_place_note(char letter, int note, int shift) {
    int n = note + shift;
    double lo, hi;
    sing_voice_span(letter, &lo, &hi);
    while (sing_note_hz(n) < lo * 0.999 && sing_note_hz(n + 12) <= hi * 1.001) n += 12;
    while (sing_note_hz(n) > hi * 1.001 && sing_note_hz(n - 12) >= lo * 0.999) n -= 12;
    return n;
}

double sing_estimate_f0(const int16_t *s, size_t n, int rate) {
    int min_lag = rate / 500, max_lag = rate / 40;
    if (n < size_t(2 * max_lag)) return 0;
    // Leaves max_lag samples at the end so that s[i + lag] stays inside the input.
    size_t len = n - size_t(max_lag);
    double energy = 0;
    for (size_t i = 0; i < len; i++) energy += double(s[i]) * s[i];
    if (energy <= 0) return 0;
    std::vector<double> r(size_t(max_lag) + 1, 0.0);
    for (int lag = min_lag; lag <= max_lag; lag++) {
        double acc = 0, e2 = 0;
        for (size_t i = 0; i < len; i++) {
            acc += double(s[i]) * s[i + size_t(lag)];
            e2 += double(s[i + size_t(lag)]) * s[i + size_t(lag)];
        }
        r[size_t(lag)] = acc / std::sqrt(energy * e2 + 1e-9);
    }
    // The highest peak, or a whole fraction of its lag that is nearly as high: the period,
    // not a multiple of it.
    int lag = int(std::max_element(r.begin() + min_lag, r.end()) - r.begin());
    double top = r[size_t(lag)];
    // Too weak a repeat counts as no pitch; at max_lag there is no right neighbour for the
    // interpolation.
    if (top < 0.3 || lag >= max_lag) return 0;
    // Tries the shortest period first: a top at lag 400 becomes about 100 if the best of lags 98
    // to 102 reaches 0.9 of it.
    for (int d = 4; d >= 2; d--) {
        int c = lag / d;
        if (c - 2 < min_lag) continue;
        int best = c;
        for (int l = c - 2; l <= c + 2; l++)
            if (r[size_t(l)] > r[size_t(best)]) best = l;
        if (r[size_t(best)] >= 0.9 * top) {
            lag = best;
            break;
        }
    }
    if (lag <= min_lag) return 0;
    // Parabolic interpolation of the peak.
    double a = r[size_t(lag - 1)], b = r[size_t(lag)], c = r[size_t(lag + 1)];
    double d = a - 2 * b + c;
    double off = d != 0 ? 0.5 * (a - c) / d : 0;
    return rate / (lag + off);
}

std::vector<int16_t> sing_fit_length(const std::vector<int16_t> &in, int rate, double hz, int ms) {
    size_t first = 0, last = in.size();
    while (first < last && std::abs(in[first]) < 512) first++;
    while (last > first && std::abs(in[last - 1]) < 512) last--;
    std::vector<int16_t> x(in.begin() + long(first), in.begin() + long(last));
    size_t want = size_t(int64_t(ms) * rate / 1000);
    size_t period = size_t(std::lround(rate / (hz > 0 ? hz : 100.0)));
    if (x.size() < 3 * period || period < 2) {
        x.resize(want, 0);  // too short to hold a period: padded or cut
        return x;
    }
    size_t fade = period / 2;
    auto blend = [fade](int16_t a, int16_t b, size_t i) {
        double t = (i + 0.5) / double(fade);
        return int16_t(std::lround(a * (1 - t) + b * t));
    };
    std::vector<int16_t> out;
    if (want > x.size()) {
        // Repeats the period at the middle; each copy fades in from the sound it replaces.
        size_t mid = x.size() / 2 - period / 2;
        // Rounded to whole periods: 1000 samples with a period of 100 and 1330 wanted give 3
        // copies, so 1300 come out.
        size_t copies = (want - x.size() + period / 2) / period;
        out.assign(x.begin(), x.begin() + long(mid + period));
        for (size_t k = 0; k < copies; k++)
            for (size_t i = 0; i < period; i++)
                out.push_back(i < fade ? blend(x[mid + period + i], x[mid + i], i) : x[mid + i]);
        out.insert(out.end(), x.begin() + long(mid + period), x.end());
    } else {
        // Drops whole periods about the middle, a period kept at both ends.
        size_t drop = (x.size() - want + period / 2) / period;
        // Keeps at least two periods, so a very short want yields more sound than asked for.
        drop = std::min(drop, (x.size() - 2 * period) / period);
        size_t from = x.size() / 2 - drop * period / 2, to = from + drop * period;
        out.assign(x.begin(), x.begin() + long(from));
        for (size_t i = to; i < x.size(); i++)
            out.push_back(i - to < fade ? blend(x[from + i - to], x[i], i - to) : x[i]);
    }
    return out;
}
