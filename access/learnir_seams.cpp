// No infrared link can open on the PC yet: there is nothing to disconnect, reset or set,
// and no IrDA device ever answers, so connecting only tells the user so.

#include "access/learnir.h"
#include "runtime/settings.h"
#include "ui/menu.h"

int IrdaLink::Disconnect() {
    return 0;
}
void IrdaLink::Reset() {}
int IrdaLink::IsConnected() {
    return 0;
}
int IrdaLink::ConnectWithNotice() {
    // "No compatible IrDA devices found ... Select Cancel to turn off output"
    if (msgbox_id(MSGBOX_OKCANCEL, 230) == 2) status.set_bit(133, 4, false);
    return 0;
}

void IrLink::SetBaudFromSetting() {}
