// The program's registry key: base key, preferences, recent files, window position and
// installation values.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace {

const char kDefaultBaseKey[] = "Software\\Talvenor Company\\Kelvador ZAVO";

std::string hklm(const std::string &key) {
    return "HKEY_LOCAL_MACHINE\\" + key;
}
std::string base_sub(const char *sub) {
    return hklm(reg_base_key) + "\\" + sub;
}

// Copies text into a buffer of cap bytes, cut to fit.
char *copy_out(char *buf, size_t cap, const std::string &text) {
    size_t n = text.size() < cap - 1 ? text.size() : cap - 1;
    memcpy(buf, text.data(), n);
    buf[n] = 0;
    return buf;
}

// A 1-byte preference: binary values give their first byte, dwords their value; a value
// of another type (or an empty binary) counts as missing.
bool read_flag(const std::string &key, const char *name, unsigned *out, RegType *type) {
    std::optional<RegValue> v = registry().get(key, name);
    if (!v) return false;
    if (v->type == RegType::Binary && !v->bytes.empty()) {
        *out = v->bytes[0];
    } else if (v->type == RegType::Dword) {
        *out = v->dword;
    } else {
        return false;
    }
    *type = v->type;
    return true;
}

void write_flag(const std::string &key, const char *name, unsigned value, RegType type) {
    if (type == RegType::Dword) {
        registry().set_dword(key, name, value);
    } else {
        uint8_t b = uint8_t(value);
        registry().set_binary(key, name, &b, 1);
    }
}

struct Pref {
    const char *name;
    unsigned dflt;
    int menu_id;  // 0: no menu row
    const char *label_on, *label_off;
};

const Pref kShowTips = {"ShowTips", 1, 32737, "&Turn Welcome Message Off",
                        "&Turn Welcome Message On"};
const Pref kShowInstructions = {"ShowInstructions", 1, 32769, "Turn Vocabulary &Instructions Off",
                                "Turn Vocabulary &Instructions On"};
const Pref kShowSequenceChoices = {"ShowSequenceChoices", 1, 32764, "Turn &Sequence Choices Off",
                                   "Turn &Sequence Choices On"};
const Pref kShowLabels = {"ShowLabels", 1, 32726, "Turn &Vocabulary Output Labels Off",
                          "Turn &Vocabulary Output Labels On"};
const Pref kActivationBeeps = {"ActivationBeeps", 0, 32790, "Turn &Activation Beeps Off",
                               "Turn &Activation Beeps On"};
const Pref kShowKeyBg = {"ShowKeyBGinWwI", 1, 0, nullptr, nullptr};
const Pref kShowIconsOnly = {"ShowIconsOnlyinWwI", 0, 0, nullptr, nullptr};
const Pref kShowCoreOnly = {"ShowCoreOnlyinWwI", 0, 0, nullptr, nullptr};
const Pref kShowPhrases = {"ShowPhrasesinWwI", 1, 0, nullptr, nullptr};

void set_label(const Pref &p, unsigned result) {
    if (p.menu_id) plat_menu_set_label(p.menu_id, result ? p.label_on : p.label_off);
}

// The common read (init 1) and toggle (init 0) rule.
unsigned pref_rule(const Pref &p, int init) {
    std::string key = base_sub("Preferences");
    unsigned v = 0;
    RegType type = RegType::Binary;
    unsigned result = p.dflt;
    if (read_flag(key, p.name, &v, &type)) {
        result = v;
        if (!init) {
            result = v ? 0 : 1;
            write_flag(key, p.name, result, type);
        }
    } else if (init) {
        write_flag(key, p.name, p.dflt, RegType::Binary);
    }
    set_label(p, result);
    return result;
}

const char *recent_name(int id) {
    switch (id) {
        case 32716:
            return "QVTfile";
        case 32721:
            return "BMPfile";
        case 32736:
            return "RTFfile";
        default:
            return nullptr;
    }
}

}  // namespace

// RegKey.txt holds one short line.
constexpr size_t kRegKeyCap = 64 * 1024;

char reg_base_key[260] = "Software\\Talvenor Company\\Kelvador ZAVO";
unsigned bShowLabels = 1;

void app_read_base_key() {
    copy_out(reg_base_key, sizeof reg_base_key, kDefaultBaseKey);
    std::vector<uint8_t> data;
    if (!file_read_all(path_host("RegKey.txt"), data, nullptr, kRegKeyCap)) return;
    // The key's last component becomes the window class and title: printable characters
    // only, at most the field's length.
    std::string line;
    for (size_t i = 0; i < data.size() && line.size() < sizeof reg_base_key - 1; i++) {
        uint8_t c = data[i];
        if (c == '\r' || c == '\n') break;
        if (c >= 0x20 && c != 0x7F) line.push_back(char(c));
    }
    // An empty first line would put every value directly below HKEY_LOCAL_MACHINE.
    if (!line.empty()) copy_out(reg_base_key, sizeof reg_base_key, line);
}

std::string app_class_name() {
    const char *slash = strrchr(reg_base_key, '\\');
    return slash ? slash + 1 : reg_base_key;
}

void pref_show_tips(int init) {
    // On at start-up, or turned on from the menu: the Welcome dialog opens.
    if (pref_rule(kShowTips, init)) app_show_welcome();
}

int pref_show_instructions(int init) {
    return int(pref_rule(kShowInstructions, init));
}
int pref_show_sequence_choices(int init) {
    return int(pref_rule(kShowSequenceChoices, init));
}

int pref_show_labels(int init) {
    bShowLabels = pref_rule(kShowLabels, init);
    return int(bShowLabels);
}

int pref_activation_beeps(int init) {
    std::string key = base_sub("Preferences");
    unsigned v = 0;
    RegType type = RegType::Binary;
    unsigned result;
    if (read_flag(key, kActivationBeeps.name, &v, &type)) {
        result = init ? v : (v ? 0 : 1);
        if (!init) write_flag(key, kActivationBeeps.name, result, type);
    } else {
        // Missing: reading stores "off", toggling stores "on".
        result = init ? 0 : 1;
        write_flag(key, kActivationBeeps.name, result, RegType::Binary);
    }
    set_label(kActivationBeeps, result);
    return int(result);
}

int pref_activation_beeps_on() {
    return pref_activation_beeps(1);
}

int pref_show_key_bg_wwi(int init) {
    return int(pref_rule(kShowKeyBg, init));
}
int pref_show_icons_only_wwi(int init) {
    return int(pref_rule(kShowIconsOnly, init));
}
int pref_show_core_only_wwi(int init) {
    return int(pref_rule(kShowCoreOnly, init));
}

int pref_show_phrases_wwi(int init) {
    std::string key = base_sub("Preferences");
    if (!registry().key_exists(key)) return 0;  // opened, never created
    unsigned v = 0;
    RegType type = RegType::Binary;
    if (read_flag(key, kShowPhrases.name, &v, &type)) {
        if (init) return int(v);
        unsigned result = v ? 0 : 1;
        write_flag(key, kShowPhrases.name, result, type);
        return int(result);
    }
    if (!init) return 0;
    write_flag(key, kShowPhrases.name, kShowPhrases.dflt, RegType::Binary);
    return int(kShowPhrases.dflt);
}

int pref_icon_display_size(int value, int init) {
    std::string key = base_sub("Preferences");
    uint32_t v = 0;
    bool have = registry().get_dword(key, "IconDisplaySize", v);
    if (init) {
        if (have) return int(v);
        registry().set_dword(key, "IconDisplaySize", 4);
        return 4;
    }
    if (have) registry().set_dword(key, "IconDisplaySize", uint32_t(value));
    return value;
}

void reg_set_recent_folder(const char *path, int id) {
    const char *name = recent_name(id);
    if (name && path) registry().set_string(base_sub("recent"), name, path);
}

char *reg_get_recent_folder(char *buf, int id) {
    buf[0] = 0;
    const char *name = recent_name(id);
    std::string v;
    if (!name || !registry().get_string(base_sub("recent"), name, v)) return nullptr;
    return copy_out(buf, 261, v);
}

char *reg_my_docs_dir(int read, char *buf) {
    if (read) {
        buf[0] = 0;
        std::string v;
        // A short (8.3) form means nothing here: the path is kept as it is.
        if (!registry().get_string(base_sub("recent"), "MyDocsDir", v)) return nullptr;
        return copy_out(buf, 261, v);
    }
    if (buf[0]) registry().set_string(base_sub("recent"), "MyDocsDir", buf);
    return buf;
}

int reg_window_pos(KvRect *r, int load) {
    std::string key = base_sub("recent");
    if (load) {
        uint32_t v = 0;
        if (!registry().get_dword(key, "WindowUpperLextX", v)) return 0;
        r->left = int32_t(v);
        r->right = r->left + 742;
        if (!registry().get_dword(key, "WindowUpperLextY", v)) return 0;
        r->top = int32_t(v);
        r->bottom = r->top + 577;
        return 1;
    }
    // The client area's origin, from the window's outer rectangle; one write for both.
    RegBatch batch(registry());
    registry().set_dword(key, "WindowUpperLextX", uint32_t(r->left + 3));
    registry().set_dword(key, "WindowUpperLextY", uint32_t(r->top + 41));
    return 1;
}

namespace {
std::string install_value(const char *key, const char *name, size_t max_len) {
    std::string v;
    if (!registry().get_string(hklm(key ? key : reg_base_key) + "\\Install", name, v)) return "";
    if (v.size() > max_len) v.resize(max_len);
    return v;
}
}  // namespace

std::string reg_install_location(const char *key) {
    // The short (8.3) form of the original platform has no counterpart: the path as stored.
    return install_value(key, "Location", 260);
}

std::string reg_install_program_name(const char *key) {
    return install_value(key, "Program Name", 48);
}

char *reg_install_root(char *buf) {
    std::string path = reg_install_location();
    for (int i = 0; i < 2; i++) {
        size_t cut = path.find_last_of("/\\");
        if (cut == std::string::npos) break;
        path.resize(cut);
    }
    return copy_out(buf, 261, path);
}

void app_install_dectalk_dict() {
    // The original copied the DECtalk engine's dictionary into the system folder and
    // registered it for the engine. eSpeak NG reads nothing of the kind, so nothing is
    // copied or written.
}
