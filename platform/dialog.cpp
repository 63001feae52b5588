/*
 * Keeps the installed dialog back end in an atomic pointer and works out the fake's pop-up size
 * from character counts alone.
 */
#include "platform/dialog.h"

#include <atomic>

namespace {
std::atomic<DialogBackend *> g_backend{nullptr};
}

void plat_set_dialogs(DialogBackend *b) {
    g_backend.store(b);
}
DialogBackend *plat_dialogs() {
    return g_backend.load();
}

void FakeDialogs::measure_popup(const std::string &text, int width, int *w, int *h) {
    // Each line takes as many rows as its characters fill at the width.
    int per_row = width / 8 > 0 ? width / 8 : 1, rows = 0, widest = 0;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        int len = int((nl == std::string::npos ? text.size() : nl) - start);
        // Rounds up, and an empty line still takes a row: at width 80 a row holds 10 characters,
        // so 25 take 3 rows.
        rows += len == 0 ? 1 : (len + per_row - 1) / per_row;
        if (len > widest) widest = len;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    *w = (widest < per_row ? widest : per_row) * 8;
    *h = rows * 16;
}
