#pragma once
// The hardware test menus.

// The "Hardware Tests" menu of the maintenance menu; nothing opens while the random-keys
// test runs.
void hardware_tests_menu();
// The "Shut Up" row of the test menus: stops speech.
void hwtest_shut_up(int event, int position);

// Set while the switch test runs: the idle pump then leaves the switch events to the test.
extern int switch_test_running;
// Set when the Speech/Amp test's "Record Message" made a recording; cleared as it opens.
extern int hwtest_recording_made;
