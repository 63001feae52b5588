#pragma once
// The keyboard-controller link and the battery status it reports.

// The last battery status from the keyboard controller.
class KbdStatus {
  public:
    static int GetLevel();    // charge level, 255 when no status has arrived
    static int IsLow();       // 0 when no status
    static int IsCharging();  // 0 when no status
    static int GetFlag2();    // battery full; 0 when no status
};
