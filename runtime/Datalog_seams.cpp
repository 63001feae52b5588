// Message-execution state and the key highlight until message execution and key input are
// built: the state only holds what it is given (nothing executes yet, so no message is
// current), and there is no highlight to remove.

#include "runtime/exec_seams.h"

namespace {
uint8_t *g_msg = nullptr;
uint8_t *g_read_pos = nullptr;
}  // namespace

uint8_t *msg_current() {
    return g_msg;
}
uint8_t *msg_read_pos() {
    return g_read_pos;
}
void msg_set_read_pos(uint8_t *p) {
    g_read_pos = p;
}
void msg_set_current(uint8_t *msg, uint8_t *read_pos) {
    g_msg = msg;
    g_read_pos = read_pos;
}

void io_key_highlight_off() {}
