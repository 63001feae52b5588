#pragma once
// The review and host output file.

// Appends text to the review output file: bytes written, 0 when no file is named, -1 when
// the user cancelled.
int review_file_append(const char *text);
