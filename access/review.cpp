#include "access/review.h"

#include <cstdio>
#include <cstring>

#include "platform/path.h"
#include "runtime/crt.h"
#include "runtime/io.h"

char review_path[REVIEW_PATH_MAX] = "";

namespace {

// The review folder and the folders of the six user areas.
void make_review_dirs() {
    for (int area = 1; area <= 6; area++) {
        char dir[32];
        snprintf(dir, sizeof dir, "VocabReview\\%d", area);
        path_make_dirs(dir);
    }
}

}  // namespace

int review_file_append(const char *text) {
    if (!review_path[0]) return 0;
    // The output can run long: A1 or a PC key typed meanwhile stops it.
    if (ReadKey(1) == 0) return -1;
    HFILE_T f = crt_open(review_path, "a");
    if (f == CRT_INVALID_HANDLE) {
        make_review_dirs();
        f = crt_open(review_path, "a");
        if (f == CRT_INVALID_HANDLE) return 0;
    }
    const char *out = text;
    size_t n = strlen(text);
    if (n && (text[0] == '\r' || text[0] == '\n')) out = "\r\n", n = 2;
    long wrote = crt_write(f, out, n);
    crt_close(f);
    if (wrote < 0 || size_t(wrote) != n) return 0;
    return 1;
}
