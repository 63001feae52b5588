#pragma once
// A small PNG writer for pictures a person looks at (screen captures in tests, previews).

#include <cstdint>
#include <string>

// Writes w x h pixels of 0xRRGGBB as an RGB PNG. False when the file cannot be written.
bool png_write_rgb(const std::string &host_path, int w, int h, const uint32_t *px);
