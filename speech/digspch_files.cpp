// Recording files by name: every recording is a WAV file under RSP\, in the folder of its
// user area, named after the letter of its kind and the key bytes it belongs to.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "speech/digspch.h"

const char *rsp_file_name(const uint8_t *codes, int count, int letter, int area) {
    static char name[64];
    ASSERT(count >= 0 && count <= 5);
    if (count < 0) count = 0;
    if (count > 5) count = 5;
    if (area == 0) area = globals.Area.value;
    int n;
    if (letter == 'E' || letter == 'T')
        n = snprintf(name, sizeof name, "RSP\\%c", letter);
    else
        n = snprintf(name, sizeof name, "RSP\\%d\\%c", area, letter);
    for (int i = 0; i < count; i++)
        n += snprintf(name + n, sizeof name - size_t(n), "%02X", codes[i]);
    snprintf(name + n, sizeof name - size_t(n), ".WAV");
    return name;
}

void rsp_delete(const uint8_t *codes, int count, int letter) {
    std::error_code ec;
    std::filesystem::remove(path_host(rsp_file_name(codes, count, letter, 0)), ec);
}
