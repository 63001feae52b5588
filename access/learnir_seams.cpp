// No infrared link can open on the PC yet: there is nothing to disconnect or reset.
#include "access/learnir.h"

void IrdaLink::Disconnect() {}
void IrdaLink::Reset() {}
