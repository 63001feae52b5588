/*
 * Carries text between the device's Windows-1252 bytes and a back end that holds UTF-8. Each
 * clipboard call first asks backend() for the installed back end, which it refuses to a thread
 * other than the main one, then converts on the way out or in. The fake keeps its text in memory
 * and fails on request.
 */
#include "platform/clipboard.h"

#include <atomic>

#include "platform/text.h"
#include "platform/thread.h"

namespace {

constexpr const char *kNoClipboard = "No clipboard is available.";

std::atomic<ClipboardBackend *> g_backend{nullptr};

// The clipboard is the display's, reached only from the main thread.
ClipboardBackend *backend(std::string *error) {
    ClipboardBackend *b = g_backend.load();
    // The fake may be used from any thread, and so may a real back end while plat_main_thread() is
    // 0.
    if (b && plat_main_thread() != 0 && !plat_on_main_thread() && !dynamic_cast<FakeClipboard *>(b))
        b = nullptr;
    if (!b && error) *error = kNoClipboard;
    return b;
}

// Bytes of the UTF-8 sequence starting with lead byte c (1 for a byte that starts none).
size_t sequence_length(std::string_view s, size_t i) {
    unsigned char c = s[i];
    size_t len = c < 0x80             ? 1
                 : (c & 0xE0) == 0xC0 ? 2
                 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4
                                      : 1;
    // A sequence cut short or broken counts as one byte, so the scan resumes right after it: in E2
    // 82 41 the 41 is still read as "A".
    if (i + len > s.size()) return 1;
    for (size_t k = 1; k < len; k++)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return len;
}

}  // namespace

void plat_set_clipboard(ClipboardBackend *b) {
    g_backend.store(b);
}

std::string clipboard_text_out(std::string_view bytes) {
    return cp1252_to_utf8(bytes);
}

std::string clipboard_text_in(std::string_view utf8) {
    size_t nul = utf8.find('\0');
    if (nul != std::string_view::npos) utf8 = utf8.substr(0, nul);
    std::string out;
    out.reserve(utf8.size() + 16);
    for (size_t i = 0; i < utf8.size();) {
        size_t len = sequence_length(utf8, i);
        bool lossy = false;
        // Converting one character at a time lets a lossy one be dropped alone, with the rest
        // kept.
        std::string b = utf8_to_cp1252(utf8.substr(i, len), &lossy);
        i += len;
        if (lossy) continue;
        for (char c : b) {
            // Looks at the output so far, so an existing CR LF is not doubled: "a\nb\r\nc" becomes
            // "a\r\nb\r\nc".
            if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
            out += c;
        }
    }
    return out;
}

int plat_clipboard_set(const char *bytes, size_t len, std::string *error) {
    ClipboardBackend *b = backend(error);
    if (!b) return 0;
    std::string err;
    if (!b->set_text(clipboard_text_out(std::string_view(bytes, len)), &err)) {
        // A back end that fails without a text still gives the caller one.
        if (error) *error = err.empty() ? kNoClipboard : err;
        return 0;
    }
    return 1;
}

int plat_clipboard_get(std::string *bytes, std::string *error) {
    // Cleared first, so a failure leaves no old text behind; an empty result with answer 1 means
    // no text was held.
    bytes->clear();
    ClipboardBackend *b = backend(error);
    if (!b) return 0;
    std::string utf8, err;
    bool has = false;
    if (!b->get_text(&utf8, &has, &err)) {
        if (error) *error = err.empty() ? kNoClipboard : err;
        return 0;
    }
    if (has) *bytes = clipboard_text_in(utf8);
    return 1;
}

void plat_clipboard_store() {
    if (ClipboardBackend *b = backend(nullptr)) b->store();
}

bool FakeClipboard::set_text(const std::string &utf8, std::string *error) {
    // A scripted failure leaves the text and the list of sets as they were.
    if (!fail_set.empty()) {
        *error = fail_set;
        return false;
    }
    text = utf8;
    has = true;
    sets.push_back(utf8);
    return true;
}

bool FakeClipboard::get_text(std::string *utf8, bool *has_text, std::string *error) {
    if (!fail_get.empty()) {
        *error = fail_get;
        return false;
    }
    *utf8 = text;
    *has_text = has;
    return true;
}
