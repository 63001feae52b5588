// Seams until recorded speech exists: nothing is recorded, imported, played or moved.

#include "speech/digspch.h"

int rsp_record(int) {
    return 0;
}
int rsp_import(int) {
    return 0;
}
int rsp_queue_temp(int) {
    return 0;
}
int rsp_take_temp(int, const uint8_t *, int, int) {
    return 0;
}
