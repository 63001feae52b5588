#pragma once
// The hidden debugging menu (F6).
void debug_menu();
