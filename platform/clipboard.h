#pragma once
// The host's clipboard (the CLIPBOARD selection). The device side speaks Windows-1252 bytes;
// the host holds UTF-8 text, converted here and nowhere else.

#include <string>
#include <string_view>
#include <vector>

// A back end holds UTF-8 text. Each call answers false with an error text when it fails.
class ClipboardBackend {
  public:
    virtual ~ClipboardBackend() = default;
    virtual bool set_text(const std::string &utf8, std::string *error) = 0;
    // *has is false when the clipboard holds no text (that is no failure).
    virtual bool get_text(std::string *utf8, bool *has, std::string *error) = 0;
    // Hands the present content to the desktop's clipboard manager, so it outlives the
    // program.
    virtual void store() {}
};

// nullptr: no display, so every call fails with the "no clipboard" text.
void plat_set_clipboard(ClipboardBackend *b);

// Puts len device bytes on the clipboard: 1, or 0 with *error set.
int plat_clipboard_set(const char *bytes, size_t len, std::string *error);
// The clipboard's text as device bytes (empty when it holds none): 1, or 0 with *error set.
int plat_clipboard_get(std::string *bytes, std::string *error);
// Keeps the clipboard's content past the program's end (at shutdown).
void plat_clipboard_store();

// The conversions at the boundary. Out: every byte keeps its round trip. In: a LF without
// its CR becomes CR LF, a character with no Windows-1252 byte is dropped (as a typed one
// is), and the text ends at a NUL.
std::string clipboard_text_out(std::string_view bytes);
std::string clipboard_text_in(std::string_view utf8);

// The fake for tests: holds the text and can be told to fail.
class FakeClipboard : public ClipboardBackend {
  public:
    bool set_text(const std::string &utf8, std::string *error) override;
    bool get_text(std::string *utf8, bool *has, std::string *error) override;
    void store() override { stored++; }
    std::string text;  // UTF-8
    bool has = false;
    std::string fail_set, fail_get;  // non-empty: the next calls fail with this text
    std::vector<std::string> sets;   // every text set, in order
    int stored = 0;
};
