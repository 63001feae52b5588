#pragma once
// The device-wide settings of Voc\KV.INI, section [Globals]: 25 integers and one text,
// each an object that knows its key, limits, default and reset rule.

#include "platform/file.h"
#include "runtime/crt.h"

class IntSetting {
public:
    virtual ~IntSetting() = default;
    virtual int IsResettable() const = 0;
    virtual const char *Name() const = 0;
    void ResetToDefault();
    // Reads its line from the [Globals] section starting at the file's position.
    void Read(HFILE_T hFile);
    // Appends its line to the file being written.
    void Write(AtomicFile &file);
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Default() const = 0;
    // Clamps to [Min, Max], marks the file changed when mark and the value differs.
    int Set(int v, int mark);
    int value = 0;
};

class StrSetting {
public:
    StrSetting();
    ~StrSetting();
    int IsResettable() const { return 1; }
    const char *Name() const { return "SysLockPassword"; }
    void ResetToDefault();
    void Read(HFILE_T hFile);
    void Write(AtomicFile &file);
    int MaxLen() const { return 15; }
    const char *DefaultText() const { return ""; }
    // Copies text of at most MaxLen characters, marking the file changed when mark and the
    // text differs; a longer text is reported and the stored one kept.
    const char *Set(const char *text, int mark);
    char *text;  // 16 bytes

    StrSetting(const StrSetting &) = delete;
    StrSetting &operator=(const StrSetting &) = delete;
};

#define KV_INT_SETTING(cls, key, mn, mx, def, reset)                 \
    class cls : public IntSetting {                                  \
    public:                                                          \
        int IsResettable() const override { return reset; }          \
        const char *Name() const override { return key; }            \
        int Min() const override { return mn; }                      \
        int Max() const override { return mx; }                      \
        int Default() const override { return def; }                 \
    };

KV_INT_SETTING(AreaSetting, "Area", 1, 6, 1, 0)
KV_INT_SETTING(MicGainSetting, "MicGain", 0, 15, 4, 1)
KV_INT_SETTING(BrightnessSetting, "Brightness", 0, 10, 5, 0)
KV_INT_SETTING(ContrastSetting, "Contrast", 0, 10, 6, 0)
KV_INT_SETTING(DataLoggingSetting, "DataLogging", 0, 1, 0, 1)
KV_INT_SETTING(BassSetting, "Bass", 0, 12, 3, 1)
KV_INT_SETTING(TrebleSetting, "Treble", 0, 12, 5, 1)
KV_INT_SETTING(EarBassSetting, "EarBass", 0, 12, 3, 1)
KV_INT_SETTING(EarTrebleSetting, "EarTreble", 0, 12, 5, 1)
KV_INT_SETTING(SystemLockSetting, "SystemLock", 0, 2, 0, 1)
KV_INT_SETTING(Mp3VolumeSetting, "Mp3Volume", 0, 9, 4, 1)
KV_INT_SETTING(Mp3BassSetting, "Mp3Bass", 0, 12, 4, 1)
KV_INT_SETTING(Mp3TrebleSetting, "Mp3Treble", 0, 12, 8, 1)
KV_INT_SETTING(Mp3EarphoneSetting, "Mp3Earphone", 0, 1, 0, 1)
KV_INT_SETTING(Mp3SourceSetting, "Mp3Source", 0, 3, 3, 1)
KV_INT_SETTING(Mp3SpchOptionSetting, "Mp3SpchOption", 0, 2, 0, 1)
KV_INT_SETTING(PhoneDetectSetting, "PhoneDetect", 0, 1, 0, 1)
KV_INT_SETTING(PhoneToneOutSetting, "PhoneToneOut", 1, 9, 4, 1)
KV_INT_SETTING(PhoneToneInSetting, "PhoneToneIn", 1, 9, 4, 1)
KV_INT_SETTING(PhoneHeadPhSetting, "PhoneHeadPh", 0, 10, 0, 1)
KV_INT_SETTING(PhoneMicPhSetting, "PhoneMicPh", 0, 9, 5, 1)
KV_INT_SETTING(KbdLayoutSetting, "KbdLayout", 0, 6, 0, 0)
KV_INT_SETTING(PhoneRingerSetting, "PhoneRinger", 0, 1, 0, 1)
KV_INT_SETTING(PhoneRingerVolSetting, "PhoneRingerVol", 0, 5, 5, 1)
KV_INT_SETTING(PhoneNotifySetting, "PhoneNotify", 0, 1, 0, 1)
#undef KV_INT_SETTING

class Globals {
public:
    // Reads Voc\KV.INI; a missing file or section gives every setting its default.
    void Load();
    // Writes Voc\KV.INI when something changed or force is not 0. A failed write is
    // reported and leaves the changed flag set, so the next save tries again.
    void Save(int force);
    void ResetDefaults(int all);
    void ResetResettable() { ResetDefaults(0); }

    AreaSetting Area;
    MicGainSetting MicGain;
    BrightnessSetting Brightness;
    ContrastSetting Contrast;
    DataLoggingSetting DataLogging;
    BassSetting Bass;
    TrebleSetting Treble;
    EarBassSetting EarBass;
    EarTrebleSetting EarTreble;
    SystemLockSetting SystemLock;
    Mp3VolumeSetting Mp3Volume;
    Mp3BassSetting Mp3Bass;
    Mp3TrebleSetting Mp3Treble;
    Mp3EarphoneSetting Mp3Earphone;
    Mp3SourceSetting Mp3Source;
    Mp3SpchOptionSetting Mp3SpchOption;
    PhoneDetectSetting PhoneDetect;
    PhoneToneOutSetting PhoneToneOut;
    PhoneToneInSetting PhoneToneIn;
    PhoneHeadPhSetting PhoneHeadPh;
    PhoneMicPhSetting PhoneMicPh;
    KbdLayoutSetting KbdLayout;
    PhoneRingerSetting PhoneRinger;
    PhoneRingerVolSetting PhoneRingerVol;
    PhoneNotifySetting PhoneNotify;
    StrSetting SysLockPassword;
};

// The one process-wide instance and its changed flag.
extern Globals globals;
extern int globals_dirty;
