#include "runtime/globals.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"

Globals globals;
int globals_dirty = 0;

namespace {

const char kIniPath[] = "Voc\\KV.INI";
const char kSection[] = "[Globals]";
constexpr int LINE_BUF = 100;  // the line reader takes at most 99 bytes
// The file holds some thirty short lines; every setting rescans it from the section line,
// so a huge file would take minutes to read.
constexpr size_t kIniCap = size_t(1) << 20;

// The integer settings in file order; SysLockPassword follows them.
IntSetting *const kInts[] = {
    &globals.Area,        &globals.MicGain,      &globals.Brightness,  &globals.Contrast,
    &globals.DataLogging, &globals.Bass,         &globals.Treble,      &globals.EarBass,
    &globals.EarTreble,   &globals.SystemLock,   &globals.Mp3Volume,   &globals.Mp3Bass,
    &globals.Mp3Treble,   &globals.Mp3Earphone,  &globals.Mp3Source,   &globals.Mp3SpchOption,
    &globals.PhoneDetect, &globals.PhoneToneOut, &globals.PhoneToneIn, &globals.PhoneHeadPh,
    &globals.PhoneMicPh,  &globals.KbdLayout,    &globals.PhoneRinger, &globals.PhoneRingerVol,
    &globals.PhoneNotify,
};

// Decimal value by the rules of atoi (leading blanks, an optional sign, digits; no digits
// give 0), saturating instead of overflowing.
int parse_int(const char *s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v * 10 + (*s - '0');
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return int(v);
}

// Finds the line of the setting called name from the file's position: the value text
// after the name and one separator character, or nullptr when the file or the section
// ends first. A line that is the name alone gives the empty value.
const char *find_value(HFILE_T hFile, const char *name, char (&buf)[LINE_BUF]) {
    size_t len = strlen(name);
    for (;;) {
        if (!crt_fgets_handle(buf, LINE_BUF, hFile)) return nullptr;
        if (strncmp(buf, name, len) == 0) return buf[len] ? buf + len + 1 : buf + len;
        if (buf[0] == '[') return nullptr;
    }
}

bool write_line(AtomicFile &file, const char *buf) {
    return file.write(buf, strlen(buf));
}

}  // namespace

// ---- IntSetting ----

void IntSetting::ResetToDefault() {
    value = Default();
    globals_dirty = 1;
}

int IntSetting::Set(int v, int mark) {
    if (v < Min()) v = Min();
    if (v > Max()) v = Max();
    if (mark && v != value) globals_dirty = 1;
    value = v;
    return value;
}

void IntSetting::Read(HFILE_T hFile) {
    ASSERT_TEXT(hFile != CRT_INVALID_HANDLE, "hFile != INVALID_HANDLE_VALUE");
    char buf[LINE_BUF];
    const char *v = find_value(hFile, Name(), buf);
    if (!v) {
        ResetToDefault();
        return;
    }
    Set(parse_int(v), 0);
}

void IntSetting::Write(AtomicFile &file) {
    char buf[60];
    int n = snprintf(buf, sizeof buf, "%s=%d\r\n", Name(), value);
    ASSERT_TEXT(n >= 0 && size_t(n) < sizeof buf, "strlen(buf) < sizeof(buf)");
    write_line(file, buf);
}

// ---- StrSetting ----

StrSetting::StrSetting() : text(new char[16]()) {}

StrSetting::~StrSetting() {
    delete[] text;
}

void StrSetting::ResetToDefault() {
    strcpy(text, DefaultText());
    globals_dirty = 1;
}

const char *StrSetting::Set(const char *t, int mark) {
    size_t len = strlen(t);
    if (len > size_t(MaxLen())) {
        ASSERT_TEXT(false, "len <= MaxLen()");
        return text;
    }
    if (mark && strcmp(text, t) != 0) globals_dirty = 1;
    memmove(text, t, len + 1);
    return text;
}

void StrSetting::Read(HFILE_T hFile) {
    ASSERT_TEXT(hFile != CRT_INVALID_HANDLE, "hFile != INVALID_HANDLE_VALUE");
    char buf[LINE_BUF];
    ASSERT_TEXT(sizeof(buf) > size_t(MaxLen()), "sizeof(buf) > MaxLen()");
    const char *v = find_value(hFile, Name(), buf);
    if (!v) {
        ResetToDefault();
        return;
    }
    Set(v, 0);
}

void StrSetting::Write(AtomicFile &file) {
    char buf[100];
    int n = snprintf(buf, sizeof buf, "%s=%s\r\n", Name(), text);
    ASSERT_TEXT(n >= 0 && size_t(n) < sizeof buf, "strlen(buf) < sizeof(buf)");
    write_line(file, buf);
}

// ---- Globals ----

void Globals::Load() {
    globals_dirty = 0;
    HFILE_T h = crt_open(kIniPath, "r", kIniCap);
    if (h == CRT_INVALID_HANDLE) {
        // A file that is there but not taken is kept aside by the save that replaces it.
        std::string host = path_host(kIniPath);
        if (file_probe(host, kIniCap) != FileStatus::missing) file_note_refused(host);
        ResetDefaults(1);
        return;
    }
    char buf[LINE_BUF];
    for (;;) {
        if (!crt_fgets_handle(buf, LINE_BUF, h)) {
            crt_close(h);
            ResetDefaults(1);
            return;
        }
        if (strcmp(buf, kSection) == 0) break;
    }
    long start = crt_tell(h);
    for (IntSetting *s : kInts) {
        crt_seek(h, start, SEEK_SET);
        s->Read(h);
    }
    crt_seek(h, start, SEEK_SET);
    SysLockPassword.Read(h);
    crt_close(h);
}

void Globals::Save(int force) {
    if (!globals_dirty && !force) return;
    AtomicFile file;
    bool opened = file.open(path_host(kIniPath));
    ASSERT_TEXT(opened, "hFile != INVALID_HANDLE_VALUE");
    if (!opened) return;
    write_line(file, "[Globals]\r\n");
    for (IntSetting *s : kInts) s->Write(file);
    SysLockPassword.Write(file);
    // The old file stays until the new one is complete; a failed write keeps the changed
    // flag so that the next save tries again.
    bool ok = file.commit();
    ASSERT_TEXT(ok, "hFile != INVALID_HANDLE_VALUE");
    if (ok) globals_dirty = 0;
}

void Globals::ResetDefaults(int all) {
    for (IntSetting *s : kInts)
        if (all == 1 || s->IsResettable() == 1) s->ResetToDefault();
    if (all == 1 || SysLockPassword.IsResettable() == 1) SysLockPassword.ResetToDefault();
}
