#pragma once
// Memory transfer.
void qvt_menu();
