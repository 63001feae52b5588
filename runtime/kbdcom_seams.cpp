// Battery status until the controller link is built: no status packet ever arrives.

#include "runtime/kbdcom.h"

int KbdStatus::GetLevel() {
    return 255;
}
int KbdStatus::IsLow() {
    return 0;
}
int KbdStatus::IsCharging() {
    return 0;
}
int KbdStatus::GetFlag2() {
    return 0;
}
