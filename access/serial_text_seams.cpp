// Seams until host output is built: nothing is sent or written, and the text stays in the
// message (the position is returned unchanged).
#include "access/serial_text.h"
#include "runtime/buffer.h"

int serial_send_buffer(uint8_t *buf, int, int free_buf) {
    if (free_buf && buf) buf_free(&buf);
    return 0;
}
int serial_send_byte(uint8_t) {
    return 0;
}
uint8_t *serial_text_run(uint8_t *pos, int) {
    return pos;
}
uint8_t *review_text_run(uint8_t *pos) {
    return pos;
}
