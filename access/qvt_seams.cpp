// Seam until memory transfer is built: no menu opens, no medium is ever found and the
// file-name entry answers Cancel.
#include "access/qvt.h"

void qvt_menu() {}

int qvt_connect(int, int) {
    return 0;
}

// Seam until the memory-transfer load is built: no add-on vocabulary is loaded.
int qvt_load_addon() {
    return 0;
}

int qvt_spell_file_name(char *buf, int, int) {
    if (buf) buf[0] = 0;
    return 0;
}

// Seams until the memory-transfer save is built: no file is chosen and no error is kept.
int qvt_save(int) {
    return 0;
}
int qvt_last_error() {
    return 0;
}
