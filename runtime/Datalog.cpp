/*
 * Keeps a time-stamped text log in one fixed memory block and carries it to and from a disk file
 * that starts with a header of prompt texts. The constructor loads the file; Add appends entries,
 * dropping the oldest lines when room runs short; Write replaces the file, from Export or from the
 * destructor. Three fields tie these steps together: the text length, the position of the newest
 * day line's date, and a changed flag that lets Write skip the disk. Code that shifts or replaces
 * the text must refresh the date position, or Add compares today's date with the wrong bytes.
 */
#include "runtime/Datalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/exec.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "vocabulary/user_area.h"

namespace {

constexpr int P_ERROR_OPENING = 1102;  // "Error opening file %s."
constexpr int P_CAUTION = 1252;
constexpr int P_RECORD_ON = 1253;
constexpr int P_RECORD_OFF = 1254;
constexpr int P_DAY_LINE = 1255;  // "*[YY-MM-DD=%s]*"
constexpr int P_SWITCH_AREA = 1268;
constexpr int P_SAVED_TO = 1269;
constexpr int P_CLEAR_ASK = 631;
constexpr int DAY_DATE_AT = 11;  // the date's offset in a day line
constexpr int DATE_LEN = 8;      // "YY-MM-DD"

// The header's texts, each followed by its line ends; the sixth text is empty.
struct HeaderLine {
    int prompt;
    const char *ends;
};
constexpr HeaderLine k_header[] = {
    {P_CAUTION, "\r\n"}, {1256, "\r\n"}, {1257, "\r\n\r\n"},
    {1258, "\r\n"},      {1259, "\r\n"}, {1260, "\r\n\r\n"},
};

// Load skips exactly this many bytes, so the sum must match what Write puts before the log text. A
// changed prompt text or line end moves the point where the log is taken to start in a file saved
// earlier.
size_t header_size() {
    size_t n = 0;
    for (const HeaderLine &h : k_header) n += strlen(prompt_text(h.prompt)) + strlen(h.ends);
    return n;
}

// For 2007 tm_year is 107, which gives 7 and prints as "07". Adding 100 before the second
// remainder keeps a negative tm_year in range: -1 becomes 99.
void date_text(const struct tm &t, char (&out)[40]) {
    // Two-digit year: year - 1900 before 2000, year - 2000 after.
    snprintf(out, sizeof out, "%02d-%02d-%02d", (t.tm_year % 100 + 100) % 100, t.tm_mon + 1,
             t.tm_mday);
}

// Reads up to n bytes; the count read, -1 on an error.
long read_full(int fd, char *buf, size_t n) {
    // One read may return fewer bytes than asked, so the loop goes on until n bytes or the end of
    // the file. An error discards the count even when earlier reads succeeded.
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += size_t(r);
    }
    return long(got);
}

// The format must take exactly one string. The message box gets the text as it stands, while
// stderr gets it converted to UTF-8; snprintf cuts a long text to the box's limit.
void report(int in_display, const char *format, const char *arg) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, format, arg);
    if (in_display)
        msgbox(MSGBOX_OK, text);
    else
        fprintf(stderr, "%s\n", cp1252_to_utf8(text).c_str());
}

bool logging_on() {
    return globals.DataLogging.value != 0;
}

}  // namespace

// Being a global object, it loads the file before main starts and writes it after main ends, so
// the prompt, path and file helpers it calls must work at both times.
DataLog datalog;

DataLog::DataLog() {
    m_pszData = static_cast<char *>(calloc(DATALOG_SIZE, 1));
    ASSERT(m_pszData);
    m_bDirty = 0;
    if (!Load()) {
        Clear(1);
        // An empty start is no change: writing it would remove a file that could not be read.
        m_bDirty = 0;
    }
    FindLastDay();
}

DataLog::~DataLog() {
    // A power-off that saves nothing leaves the log file as it was, too.
    if (!main_nosave()) Write(0);
    free(m_pszData);
    m_pszData = nullptr;
}

// A day line has its first LF as its 23rd byte. An earlier LF gives another pointer and a missing
// one gives null, so both fail the comparison; fewer than 23 remaining bytes fail before anything
// is read.
bool DataLog::IsDayLine(uint32_t pos) const {
    if (pos + DATALOG_DAY_LINE_LEN > m_nLength) return false;
    const char *p = m_pszData + pos;
    if (memcmp(p, "*[YY", 4) != 0) return false;
    const void *lf = memchr(p, '\n', DATALOG_DAY_LINE_LEN);
    return lf == p + DATALOG_DAY_LINE_LEN - 1;
}

// Walks from line to line and lets each match overwrite the one before, so the newest day line
// wins. A last line without an LF ends the walk.
void DataLog::FindLastDay() {
    m_nDayPos = -1;
    if (!m_pszData) return;
    uint32_t p = 0;
    while (p < m_nLength) {
        if (IsDayLine(p)) m_nDayPos = long(p) + DAY_DATE_AT;
        const char *lf = static_cast<const char *>(memchr(m_pszData + p, '\n', m_nLength - p));
        p = lf ? uint32_t(lf - m_pszData) + 1 : m_nLength;
    }
}

void DataLog::Trim() {
    // The walk starts at the second byte, so the first line never counts as a day line met
    // here; the last day line met is copied to the front.
    uint32_t p = 1;
    while (p < m_nLength && p < DATALOG_TRIM) {
        const char *lf = static_cast<const char *>(memchr(m_pszData + p, '\n', m_nLength - p));
        // The next line must be found before the copy below: for a day line near the front, the
        // copied bytes overlap it, and a later search could stop at the copied LF.
        uint32_t next = lf ? uint32_t(lf - m_pszData) + 1 : m_nLength;
        if (IsDayLine(p)) memmove(m_pszData, m_pszData + p, DATALOG_DAY_LINE_LEN);
        p = next;
    }
    uint32_t front = IsDayLine(0) ? DATALOG_DAY_LINE_LEN : 0;
    if (p < front) p = front;
    // Whole lines go, so the cut may pass DATALOG_TRIM. If the last dropped line starts at 9980
    // and is 40 bytes long, p is 10020; with a day line kept in front, the rest moves to offset 23
    // and the log shrinks by 9997 bytes.
    uint32_t rest = m_nLength - p;
    memmove(m_pszData + front, m_pszData + p, rest);
    uint32_t old_len = m_nLength;
    m_nLength = front + rest;
    memset(m_pszData + m_nLength, 0, old_len - m_nLength);
    FindLastDay();
}

int DataLog::Add(const char *text, const char *kind) {
    if (!m_pszData) return 0;
    if (!text) text = "";
    if (!kind) kind = "";
    m_bDirty = 1;
    struct tm now = clock_local();

    size_t tlen = strlen(text);
    // The 50 spare bytes cover a 23-byte day line, the clock, spaces, quotes and line end (14
    // bytes together) and a kind of up to 8 bytes.
    if (tlen + m_nLength + 50 > DATALOG_SIZE) Trim();
    // A text that cannot fit even then is cut, never written past the buffer.
    size_t room = DATALOG_SIZE - m_nLength;
    size_t klen = strnlen(kind, 8);
    // Without this return the unsigned subtraction below could wrap to a huge length.
    if (room < 50 + klen) return 0;
    if (tlen > room - 50 - klen) tlen = room - 50 - klen;

    char date[40];
    date_text(now, date);
    // The test for -1 comes first, as there is no date to compare then. Any different date starts
    // a new day line, even an earlier one after the clock was set back.
    if (m_nDayPos < 0 || memcmp(m_pszData + m_nDayPos, date, DATE_LEN) != 0) {
        int n = snprintf(m_pszData + m_nLength, DATALOG_SIZE - m_nLength, prompt_text(P_DAY_LINE),
                         date);
        m_nDayPos = long(m_nLength) + DAY_DATE_AT;
        m_nLength += uint32_t(n);
        m_pszData[m_nLength++] = '\r';
        m_pszData[m_nLength++] = '\n';
    }

    char clock_text[16];
    snprintf(clock_text, sizeof clock_text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    std::string entry = clock_text;
    entry += ' ';
    // The two recording texts stand bare after the time, as in "12:34:56 text"; other entries read
    // 12:34:56 CTL "text".
    if (strcmp(text, prompt_text(P_RECORD_ON)) == 0 ||
        strcmp(text, prompt_text(P_RECORD_OFF)) == 0) {
        entry += text;
    } else {
        entry.append(kind, klen);
        entry += " \"";
        entry.append(text, tlen);
        entry += '"';
    }
    entry += "\r\n";
    memcpy(m_pszData + m_nLength, entry.data(), entry.size());
    m_nLength += uint32_t(entry.size());
    return int(entry.size());
}

// Only memory is emptied here. The changed flag together with length 0 makes the next Write delete
// the file.
void DataLog::Clear(int no_confirm) {
    if (!no_confirm && msgbox(MSGBOX_YESNO, prompt_text(P_CLEAR_ASK)) != 6) return;  // Yes
    if (m_pszData) memset(m_pszData, 0, m_nLength);
    m_nLength = 0;
    m_bDirty = 1;
    m_nDayPos = -1;
}

int DataLog::Load() {
    // Both names are set before any early return, because Write needs the path even when nothing
    // could be loaded.
    snprintf(m_szFileName, sizeof m_szFileName, "%s%s", "VOC\\", "DATA.LOG");
    m_strHostPath = path_host(m_szFileName);
    if (!m_pszData) return 0;
    // Any size: only the first DATALOG_SIZE bytes after the header are read.
    FileStatus found;
    int fd = file_open_read(m_strHostPath, nullptr, SIZE_MAX, &found);
    if (fd < 0) {
        // A log there but unreadable is kept aside before the next write replaces it.
        if (found == FileStatus::refused) file_note_refused(m_strHostPath);
        return 0;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    size_t hsize = header_size();
    std::vector<char> head(hsize);
    long got = read_full(fd, head.data(), hsize);
    const char *caution = prompt_text(P_CAUTION);
    off_t skip = 0;
    // A file without the caution text in its first bytes is read from offset 0 as bare log text.
    // With it, the whole header is skipped: 600 bytes behind a 400-byte header leave 200 to read.
    if (got > 0 && memmem(head.data(), size_t(got), caution, strlen(caution))) skip = off_t(hsize);
    long n = -1;
    if (lseek(fd, skip, SEEK_SET) == skip) {
        off_t avail = st.st_size > skip ? st.st_size - skip : 0;
        size_t want = avail < off_t(DATALOG_SIZE) ? size_t(avail) : DATALOG_SIZE;
        n = read_full(fd, m_pszData, want);
    }
    ::close(fd);
    if (n < 0) return 0;
    m_nLength = uint32_t(n);
    FindLastDay();
    // An empty file, or one holding just the header, counts as not loaded.
    return m_nLength > 0;
}

int DataLog::Write(int in_display) {
    if (!m_bDirty) return 1;
    m_bDirty = 0;
    if (m_nLength == 0 || !m_pszData) {
        // A cleared log stays cleared: the old file goes, none is made.
        if (::unlink(m_strHostPath.c_str()) == 0 || errno == ENOENT) return 1;
        m_bDirty = 1;
        report(in_display, prompt_text(P_ERROR_OPENING), m_szFileName);
        return 0;
    }
    AtomicFile f;
    bool ok = f.open(m_strHostPath);
    for (const HeaderLine &h : k_header) {
        const char *t = prompt_text(h.prompt);
        ok = ok && f.write(t, strlen(t)) && f.write(h.ends, strlen(h.ends));
    }
    // The chained tests stop at the first failure, so commit is reached only when the header and
    // the text were written in full.
    ok = ok && f.write(m_pszData, m_nLength) && f.commit();
    if (!ok) {
        f.abandon();
        m_bDirty = 1;
        report(in_display, prompt_text(P_ERROR_OPENING), m_szFileName);
        return 0;
    }
    return 1;
}

void DataLog::Export() {
    if (RandomKeysMarker || m_nLength == 0) return;
    io_key_highlight_off();

    SaveFileRequest req;
    req.title = "Save As";
    req.default_name = "kvzol.txt";
    char filter[64];
    snprintf(filter, sizeof filter, "%s (*.*)", "All Files");
    req.filter_name = filter;
    req.filter_pattern = "*.*";
    req.start_folder = path_data_folder();
    req.confirm_overwrite = true;
    std::string chosen = plat_save_file_dialog(req);
    if (chosen.empty()) return;

    // Write does nothing for an unchanged log, so the flag is forced to make the file match memory
    // before it is copied.
    m_bDirty = 1;
    if (!Write(1)) return;  // reported; a stale copy would pass for the log
    std::string shown = utf8_to_cp1252(chosen);
    std::vector<uint8_t> bytes;
    if (!file_read_all(m_strHostPath, bytes) ||
        !file_write_atomic(chosen, bytes.data(), bytes.size())) {
        report(1, "Error creating %s", shown.c_str());
        return;
    }
    report(1, prompt_text(P_SAVED_TO), shown.c_str());
}

void datalog_user_area(int new_area) {
    if (!logging_on()) return;
    char from[AREA_NAME_LEN + 1], to[AREA_NAME_LEN + 1];
    // The old name comes from globals.Area, so after the switch both names would be the same.
    area_get_name(globals.Area.value, from);
    area_get_name(new_area, to);
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_SWITCH_AREA), from, to);
    datalog.Add(text, "CTL");
}

uint8_t *datalog_key_text() {
    uint8_t *pos = msg_read_pos();
    if (!logging_on() || !msg_current() || !pos || *pos == 0) return pos;
    // The text runs to the first byte from 0xA4 to 0xA6 or to the ending zero. With "ab", 0xA4,
    // 18, "c", the entry is "ab" and reading goes on at "c". If such a byte comes first, nothing
    // is logged and the position stays.
    uint8_t *end = pos;
    while (*end && (*end < 0xA4 || *end > 0xA6)) end++;
    if (end == pos) return pos;
    std::string text(reinterpret_cast<const char *>(pos), size_t(end - pos));
    datalog.Add(text.c_str(), "CTL");
    if (end[0] == 0xA4 && end[1] == 18) end += 2;  // a second marker is passed over
    msg_set_read_pos(end);
    return end;
}
