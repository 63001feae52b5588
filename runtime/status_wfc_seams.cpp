// Seam until the language table exists: English is the only language with a letter set
// (the letters of the English row, "'-abcdefghijklmnopqrstuvwxyz").

#include <cstring>

#include "runtime/settings.h"
#include "runtime/status_wfc.h"

int get_wfc(int c) {
    static const char kEnglish[] = "'-abcdefghijklmnopqrstuvwxyz";
    if (status.language() != 0) return -1;
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c <= 0) return -1;
    const char *p = strchr(kEnglish, c);
    return p ? int(p - kEnglish) : -1;
}
