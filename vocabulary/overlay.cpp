// Blank key and icon tables for a keyboard size, and the hit key.

#include "vocabulary/overlay.h"

#include <cstdio>
#include <cstring>

#include "host/Kbd_Olay.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "vocabulary/keytab.h"

int ovl_hit_key = 255;

namespace {

int size_code_now() {
    return int(status.get(9, 0, 2));
}

// Rows and columns of keys of a size code (0 for a size without keys).
void key_grid(int size_code, int *rows, int *cols) {
    *rows = *cols = 0;
    if (size_code < 0 || size_code >= 8) return;
    *rows = kbd_size_table[size_code].cells_down;
    *cols = kbd_size_table[size_code].cells_across;
}

}  // namespace

void ovl_blank_tables(int size_code) {
    int rows, cols;
    key_grid(size_code, &rows, &cols);
    if (rows == 0 || cols == 0) return;
    memset(keytab, 0, sizeof keytab);
    memset(icontab, 0, sizeof icontab);
    const char *icon_word = prompt_text(378);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            int p = (((8 / rows) * r) * 16) | ((16 / cols) * c);
            keytab[p][KEYREC_ICON] = uint8_t(p);
            icontab[p][ICONREC_KEY] = uint8_t(p);
            char name[ICON_NAME_SIZE + 8];
            snprintf(name, sizeof name, "%s_%c%c", icon_word, 'A' + (p & 15), '1' + (p >> 4));
            memcpy(&icontab[p][ICONREC_NAME], name, ICON_NAME_SIZE - 1);
            icontab[p][ICONREC_NAME + ICON_NAME_SIZE - 1] = 0;
        }
    }
}

void ovl_reset() {
    int size_code = size_code_now();
    int rows, cols;
    key_grid(size_code, &rows, &cols);
    ovl_blank_tables(size_code);
    olay_set_blank(rows * cols);
}

void ovl_find_hit_key() {
    ovl_hit_key = 255;
    for (int k = 0; k < N_KEYS; k++) {
        if (keytab[k][KEYREC_SEMBLEX] == HIT_KEY_CODE) {
            ovl_hit_key = k;
            return;
        }
    }
}
