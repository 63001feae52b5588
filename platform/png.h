#pragma once
// A small PNG writer for pictures a person looks at (screen captures in tests, previews).

#include <cstdint>
#include <string>
#include <vector>

// Writes w x h pixels of 0xRRGGBB as an RGB PNG. False when the file cannot be written.
bool png_write_rgb(const std::string &host_path, int w, int h, const uint32_t *px);
// The same PNG in memory (for pictures inside documents). False for an empty picture or
// when compression fails.
bool png_encode_rgb(int w, int h, const uint32_t *px, std::vector<uint8_t> &out);
