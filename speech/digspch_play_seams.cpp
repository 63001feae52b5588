// Seams until recorded speech exists: no recording plays, so a recording block is skipped.

#include "speech/digspch.h"

int rsp_play_start(const spblk *) {
    return 0;
}
void rsp_stop() {}
