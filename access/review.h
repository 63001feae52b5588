#pragma once
// The review and host output file.

// The review path buffer: the device path of the review output file; empty when none.
constexpr int REVIEW_PATH_MAX = 260;
extern char review_path[REVIEW_PATH_MAX];

// Appends text to the review output file: 1 written, 0 when no file is named or it cannot
// be written, -1 when the user cancelled.
int review_file_append(const char *text);
