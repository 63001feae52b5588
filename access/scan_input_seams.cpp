// Until switch scanning exists switch events go nowhere and there is nothing to set up.
#include "access/scan.h"

void scan_startup_reset() {}
void scan_reconfigure(int) {}
void scan_post_switch(int, int) {}
bool scan_switch_ring_empty() { return true; }
