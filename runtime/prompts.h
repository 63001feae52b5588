#pragma once
// The device's texts by prompt id (Windows-1252). Id 0 and every id without a text of its
// own are the empty text.

constexpr int MAX_PROMPTS = 1339;
extern const char *const TXT[MAX_PROMPTS];

// TXT[id] for a valid id, else the empty text.
const char *prompt_text(int id);
