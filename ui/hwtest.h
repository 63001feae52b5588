#pragma once
// The hardware test menus.

// The "Hardware Tests" menu of the maintenance menu.
void hardware_tests_menu();
