#pragma once
// The language activity log: one time-stamped line per executed message, with day lines,
// marker texts, user-area switches and the moments logging was switched on or off. Held as
// text in memory and kept in VOC\DATA.LOG behind a short caution header.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/crt.h"

constexpr uint32_t DATALOG_SIZE = 250000;
// Lines that start within this many bytes are dropped when the log is full.
constexpr uint32_t DATALOG_TRIM = 10000;
constexpr int DATALOG_DAY_LINE_LEN = 23;  // "*[YY-MM-DD=07-04-23]*" CR LF

class DataLog {
  public:
    DataLog();
    ~DataLog();
    DataLog(const DataLog &) = delete;
    DataLog &operator=(const DataLog &) = delete;

    // Appends one entry (a day line first when the day changed); the entry's byte count.
    int Add(const char *text, const char *kind);
    // Empties the log; unless no_confirm, only after Yes to "Delete all logged data?".
    void Clear(int no_confirm);
    // Writes the file when the log changed. in_display reports a failure in a device box,
    // else on stderr (at exit). 1 when nothing was left to write, 0 when writing failed; a
    // failure keeps the log changed, so a later write tries again.
    int Write(int in_display);
    // The export of the data-logging menu: the log file copied to a file the user chooses.
    void Export();
    // Reads the log file of the data folder; 1 when it held log text. The path read here is
    // the one written later.
    int Load();

    uint32_t Length() const { return m_nLength; }
    std::string_view Text() const { return std::string_view(m_pszData, m_pszData ? m_nLength : 0); }
    int Destination() const { return m_nDestination; }
    void SetDestination(int d) { m_nDestination = d; }

  private:
    void FindLastDay();
    bool IsDayLine(uint32_t pos) const;
    void Trim();

    uint32_t m_nLength = 0;
    uint32_t m_bDirty = 0;
    char *m_pszData = nullptr;
    char m_szFileName[MAX_PATH + 1] = {};
    long m_nDayPos = -1;  // start of the last day line's date, -1 when none
    int m_nDestination = 0;
    std::string m_strHostPath;  // m_szFileName on the host
};

// The one log, built before the program's window exists and written at exit.
extern DataLog datalog;

// Logs "Switch User Area from %s to %s" when logging is on; called before a switch.
void datalog_user_area(int new_area);
// Function 18 ZOL-MARKER: logs the executing message's text up to its next function item
// and moves the read position past that text (and past a second marker); the new read
// position.
uint8_t *datalog_key_text();
