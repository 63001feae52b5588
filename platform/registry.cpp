/*
 * Keeps registry keys with typed values in memory and mirrors them to a REGEDIT4 text file, UTF-8
 * on disk and Windows-1252 inside. A recursive mutex guards the store. A set or delete that alters
 * it ends in changed(), which saves when autosave is on, or inside a RegBatch leaves one save for
 * the end. Keys form a flat list under their full backslash paths, so subkeys are found by
 * comparing prefixes. The functions at the end find the per-user folders, open the shared store
 * and expand environment names in text.
 */
#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/file.h"
#include "platform/text.h"

namespace {

// Key and value names are equal when they match under the device folding. The size test also keeps
// b[i] in range.
bool key_equal(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (text_fold_byte(uint8_t(a[i])) != text_fold_byte(uint8_t(b[i]))) return false;
    return true;
}

// Makes different spellings of a path meet: "\A\B\" becomes "A\B", and a path of backslashes alone
// becomes empty.
std::string trim_slashes(const std::string &k) {
    size_t a = 0, b = k.size();
    while (a < b && k[a] == '\\') a++;
    while (b > a && k[b - 1] == '\\') b--;
    return k.substr(a, b - a);
}

// Puts a backslash before each backslash and quote, which unquote takes off again: C:\x is written
// as "C:\\x".
std::string quote(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reads a quoted string at s[i] (s[i] == '"'); i moves past the closing quote.
bool unquote(const std::string &s, size_t &i, std::string &out) {
    // Fails when the closing quote is absent; out may then hold part of the text.
    if (i >= s.size() || s[i] != '"') return false;
    out.clear();
    for (i++; i < s.size(); i++) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (c == '"') {
            i++;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The store holds some hundred short lines; a file this large is not one of ours.
constexpr size_t kRegistryCap = size_t(4) << 20;

namespace {
// Only the field that the type selects is compared; the other two do not count.
bool same_value(const RegValue &a, const RegValue &b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case RegType::String:
            return a.text == b.text;
        case RegType::Dword:
            return a.dword == b.dword;
        default:
            return a.bytes == b.bytes;
    }
}
}  // namespace

// The pointer leads into keys_, so do not hold it across a call that adds or removes keys.
RegStore::Key *RegStore::find_key(const std::string &key) {
    std::string k = trim_slashes(key);
    for (Key &x : keys_)
        if (key_equal(x.name, k)) return &x;
    return nullptr;
}

const RegStore::Key *RegStore::find_key(const std::string &key) const {
    return const_cast<RegStore *>(this)->find_key(key);
}

// New keys go to the end, and serialize() writes them in that order.
RegStore::Key &RegStore::make_key(const std::string &key) {
    if (Key *k = find_key(key)) return *k;
    keys_.push_back(Key{trim_slashes(key), {}});
    return keys_.back();
}

// False means that a save was tried and failed. In a batch, without autosave or without a path,
// the answer is true although nothing was written. unsaved_ remembers the failure, so that set()
// tries again even for an equal value.
bool RegStore::changed() {
    if (batch_ > 0) {
        batch_dirty_ = true;
        return true;
    }
    if (!autosave_ || path_.empty()) return true;
    unsaved_ = !save();
    return !unsaved_;
}

// The lock is held for the life of the batch, so other threads wait until it ends, while this
// thread can still call the store because the mutex is recursive.
RegBatch::RegBatch(RegStore &r) : r_(r) {
    r_.mu_.lock();
    r_.batch_++;
}

RegBatch::~RegBatch() {
    // Only the outermost batch saves: two nested ones take batch_ from 2 to 1 to 0. The count must
    // reach 0 before changed() is called, or that call would only mark the batch dirty again.
    if (--r_.batch_ == 0 && r_.batch_dirty_) {
        r_.batch_dirty_ = false;
        r_.changed();
    }
    r_.mu_.unlock();
}

bool RegStore::load(const std::string &host_path) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    // Set before the file is read, so a missing or refused file still leaves an empty store tied
    // to this path.
    path_ = host_path;
    keys_.clear();
    size_t slash = host_path.rfind('/');
    file_allow_links_into(slash == std::string::npos ? "." : host_path.substr(0, slash));
    std::vector<uint8_t> data;
    FileStatus st = file_read(host_path, data, nullptr, kRegistryCap);
    if (st == FileStatus::missing) return true;  // no file yet: an empty store
    if (st == FileStatus::refused) {
        // Keys we do not know must not vanish with it: the first save keeps it aside.
        file_note_refused(host_path);
        return false;
    }
    std::string text = utf8_to_cp1252(std::string(data.begin(), data.end()));
    size_t a = text.find_first_not_of("\r\n");
    bool headed = a != std::string::npos && text.compare(a, 8, "REGEDIT4") == 0;
    // A skipped line or a missing header means that a save would not write back everything the
    // file held, so the file is noted as refused. What did parse stays in use, and an empty file
    // is accepted.
    if (parse(text) > 0 || (!headed && !data.empty())) file_note_refused(host_path);
    return true;
}

bool RegStore::save() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (path_.empty()) return false;
    // Make the folder on first save.
    std::string dir = path_.substr(0, path_.rfind('/'));
    // Creates each parent in turn: for /a/b/registry.reg first /a, then /a/b. The mkdir results
    // are ignored, since existing folders fail as well and a folder that is really absent makes
    // the write below fail.
    for (size_t i = 1; i <= dir.size(); i++)
        if (i == dir.size() || dir[i] == '/') {
            std::string d = dir.substr(0, i);
            ::mkdir(d.c_str(), 0755);
        }
    std::string text = cp1252_to_utf8(serialize());
    std::string err;
    if (!file_write_atomic(path_, text.data(), text.size(), &err)) {
        fprintf(stderr, "registry: %s\n", err.c_str());
        return false;
    }
    return true;
}

std::string RegStore::serialize() const {
    std::lock_guard<std::recursive_mutex> g(mu_);
    std::string out = "REGEDIT4\n";
    for (const Key &k : keys_) {
        out += "\n[" + k.name + "]\n";
        for (const auto &[name, v] : k.values) {
            // The value with the empty name is written as a bare @, which parse() turns back into
            // an empty name.
            out += name.empty() ? std::string("@") : quote(name);
            out += "=";
            // The longest text is "dword:" with eight digits, 14 characters and a null, so it
            // fits.
            char buf[16];
            switch (v.type) {
                case RegType::String: out += quote(v.text); break;
                case RegType::Dword:
                    snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                    out += buf;
                    break;
                case RegType::Binary:
                    out += "hex:";
                    for (size_t i = 0; i < v.bytes.size(); i++) {
                        // The comma goes before each byte except the first: the bytes 1 and 255
                        // give hex:01,ff.
                        snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.bytes[i]);
                        out += buf;
                    }
                    break;
            }
            out += "\n";
        }
    }
    return out;
}

// Replaces the whole content and returns the number of lines it could not use. A bad line is
// counted and passed over, so the lines after it still load. Nothing is saved here.
int RegStore::parse(const std::string &text) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    keys_.clear();
    Key *cur = nullptr;
    size_t pos = 0;
    std::string pending;
    int skipped = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        // At the last line nl is text.size(), so pos moves past the end and stops the loop. Text
        // that ends in a newline gives one more, empty line, which is ignored.
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A hex value may continue on the next line after a trailing backslash.
        if (!pending.empty()) {
            size_t a = line.find_first_not_of(" \t");
            line = pending + (a == std::string::npos ? "" : line.substr(a));
            pending.clear();
        }
        if (!line.empty() && line.back() == '\\' && line.find("=hex:") != std::string::npos) {
            line.pop_back();
            pending = line;
            continue;
        }
        if (line.empty() || line[0] == ';' || line == "REGEDIT4") continue;
        if (line[0] == '[') {
            // The last bracket ends the name, so a key name may itself contain ']'.
            size_t e = line.rfind(']');
            if (e == std::string::npos) {
                // Without a current key, the values below a broken header are counted as skipped
                // instead of landing in the key before it.
                cur = nullptr;
                skipped++;
                continue;
            }
            std::string name = line.substr(1, e - 1);
            // A header such as [-A\B] is passed over without being counted, but value lines below
            // it are, since there is no current key.
            if (!name.empty() && name[0] == '-') {
                cur = nullptr;
                continue;
            }
            // make_key() may move the list's elements, which is harmless here because cur is
            // replaced in the same step.
            cur = &make_key(name);
            continue;
        }
        if (!cur) {
            skipped++;
            continue;
        }
        std::string name;
        size_t i = 0;
        if (line[0] == '@') {
            i = 1;
        } else if (!unquote(line, i, name)) {
            {
                skipped++;
                continue;
            }
        }
        // i now stands just past the @ or the closing quote, where only '=' may follow.
        if (i >= line.size() || line[i] != '=') {
            skipped++;
            continue;
        }
        std::string rest = line.substr(i + 1);
        RegValue v;
        if (!rest.empty() && rest[0] == '"') {
            size_t j = 0;
            if (!unquote(rest, j, v.text)) {
                skipped++;
                continue;
            }
            v.type = RegType::String;
        } else if (rest.rfind("dword:", 0) == 0) {
            std::string h = rest.substr(6);
            // Eight hex digits fill 32 bits, so the shifts below lose nothing; fewer are accepted,
            // and dword:ff gives 15, then 255.
            if (h.empty() || h.size() > 8) {
                skipped++;
                continue;
            }
            uint32_t x = 0;
            bool ok = true;
            for (char c : h) {
                int d = hexval(c);
                if (d < 0) ok = false;
                x = (x << 4) | uint32_t(d < 0 ? 0 : d);
            }
            if (!ok) {
                skipped++;
                continue;
            }
            v.type = RegType::Dword;
            v.dword = x;
        } else if (rest.rfind("hex:", 0) == 0) {
            v.type = RegType::Binary;
            std::string h = rest.substr(4);
            bool ok = true;
            size_t k = 0;
            while (k < h.size()) {
                while (k < h.size() && (h[k] == ',' || h[k] == ' ')) k++;
                if (k >= h.size()) break;
                // Each byte needs two digits, so hex:1,2 rejects the whole value, while hex:01,ff
                // gives 1 and 15 * 16 + 15 = 255. An empty list is a valid value of no bytes.
                if (k + 1 >= h.size() || hexval(h[k]) < 0 || hexval(h[k + 1]) < 0) {
                    ok = false;
                    break;
                }
                v.bytes.push_back(uint8_t(hexval(h[k]) * 16 + hexval(h[k + 1])));
                k += 2;
            }
            if (!ok) {
                skipped++;
                continue;
            }
        } else {
            {
                // Other value forms, such as hex(2):, end up here and are counted, which makes
                // load() note the file.
                skipped++;
                continue;
            }
        }
        // When a name occurs twice in a key, the later value wins but keeps the place and spelling
        // of the first.
        bool replaced = false;
        for (auto &nv : cur->values)
            if (key_equal(nv.first, name)) {
                nv.second = v;
                replaced = true;
            }
        if (!replaced) cur->values.emplace_back(name, v);
    }
    return skipped;
}

// Returns a copy made under the lock, so the caller's value does not change when the store does.
std::optional<RegValue> RegStore::get(const std::string &key, const std::string &name) const {
    std::lock_guard<std::recursive_mutex> g(mu_);
    const Key *k = find_key(key);
    if (!k) return std::nullopt;
    for (const auto &nv : k->values)
        if (key_equal(nv.first, name)) return nv.second;
    return std::nullopt;
}

bool RegStore::get_string(const std::string &key, const std::string &name,
                          std::string &out) const {
    // An absent value and one of another type both give false and leave out untouched, so a caller
    // can put its default there first. The other typed getters work the same way.
    auto v = get(key, name);
    if (!v || v->type != RegType::String) return false;
    out = v->text;
    return true;
}

bool RegStore::get_dword(const std::string &key, const std::string &name, uint32_t &out) const {
    auto v = get(key, name);
    if (!v || v->type != RegType::Dword) return false;
    out = v->dword;
    return true;
}

bool RegStore::get_binary(const std::string &key, const std::string &name,
                          std::vector<uint8_t> &out) const {
    auto v = get(key, name);
    if (!v || v->type != RegType::Binary) return false;
    out = v->bytes;
    return true;
}

bool RegStore::set(const std::string &key, const std::string &name, const RegValue &v) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    // The key is created when it does not exist yet. A value that is found keeps its stored
    // spelling, whatever case the caller used.
    Key &k = make_key(key);
    for (auto &nv : k.values)
        if (key_equal(nv.first, name)) {
            // The same value again leaves the file as it is (unless a write of it failed).
            if (same_value(nv.second, v) && !unsaved_) return true;
            nv.second = v;
            return changed();
        }
    k.values.emplace_back(name, v);
    return changed();
}

bool RegStore::set_string(const std::string &key, const std::string &name, const std::string &s) {
    RegValue v;
    v.type = RegType::String;
    v.text = s;
    return set(key, name, v);
}

bool RegStore::set_dword(const std::string &key, const std::string &name, uint32_t x) {
    RegValue v;
    v.type = RegType::Dword;
    v.dword = x;
    return set(key, name, v);
}

bool RegStore::set_binary(const std::string &key, const std::string &name, const void *data,
                          size_t n) {
    RegValue v;
    v.type = RegType::Binary;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    v.bytes.assign(p, p + n);
    return set(key, name, v);
}

// False means either that there was no such value or that the save after removing it failed.
bool RegStore::delete_value(const std::string &key, const std::string &name) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    Key *k = find_key(key);
    if (!k) return false;
    for (size_t i = 0; i < k->values.size(); i++)
        if (key_equal(k->values[i].first, name)) {
            k->values.erase(k->values.begin() + long(i));
            // Returning at once is enough, because set() and parse() keep names unique within a
            // key.
            return changed();
        }
    return false;
}

bool RegStore::delete_key(const std::string &key) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    std::string k = trim_slashes(key);
    bool any = false;
    for (size_t i = 0; i < keys_.size();) {
        const std::string &n = keys_[i].name;
        // The key goes together with all keys below it. The test for a backslash right after the
        // prefix spares neighbours: deleting A\B removes A\B\C but not A\BC.
        bool below = key_equal(n, k) ||
                     (n.size() > k.size() && n[k.size()] == '\\' && key_equal(n.substr(0, k.size()), k));
        if (below) {
            // The next key moves into slot i, so i must not advance here.
            keys_.erase(keys_.begin() + long(i));
            any = true;
        } else {
            i++;
        }
    }
    // One changed() call covers all removed keys, so they cost one save at most.
    return any ? changed() : false;
}

bool RegStore::key_exists(const std::string &key) const {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (find_key(key)) return true;
    // A key with subkeys exists even without values of its own.
    std::string k = trim_slashes(key);
    for (const Key &x : keys_)
        if (x.name.size() > k.size() && x.name[k.size()] == '\\' &&
            key_equal(x.name.substr(0, k.size()), k))
            return true;
    return false;
}

std::vector<std::string> RegStore::subkeys(const std::string &key) const {
    std::lock_guard<std::recursive_mutex> g(mu_);
    std::string k = trim_slashes(key);
    std::vector<std::string> out;
    for (const Key &x : keys_) {
        // At least one character must follow the backslash, and the size test also keeps the index
        // in range.
        if (x.name.size() <= k.size() + 1 || x.name[k.size()] != '\\') continue;
        if (!key_equal(x.name.substr(0, k.size()), k)) continue;
        // Only the next level is listed: for key A, the stored A\B\C leaves B\C and gives B, even
        // when A\B has no entry of its own.
        std::string rest = x.name.substr(k.size() + 1);
        std::string child = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const std::string &c : out)
            if (key_equal(c, child)) seen = true;
        // Several deeper keys share one child, so it is listed once, in the spelling met first.
        if (!seen && !child.empty()) out.push_back(child);
    }
    return out;
}

// An unknown key gives an empty list, just like a key without values. The default value appears as
// an empty name.
std::vector<std::string> RegStore::value_names(const std::string &key) const {
    std::lock_guard<std::recursive_mutex> g(mu_);
    std::vector<std::string> out;
    if (const Key *k = find_key(key))
        for (const auto &nv : k->values) out.push_back(nv.first);
    return out;
}

// Empties memory only: changed() is not called, so the file keeps its content until a later save.
void RegStore::clear() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    keys_.clear();
}

// A variable that is set but empty counts as unset.
static std::string env_or(const char *name, const std::string &fallback) {
    const char *v = getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

static std::string home() { return env_or("HOME", "/tmp"); }

std::string xdg_config_home() { return env_or("XDG_CONFIG_HOME", home() + "/.config"); }
std::string xdg_data_home() { return env_or("XDG_DATA_HOME", home() + "/.local/share"); }
std::string xdg_runtime_dir() {
    const char *v = getenv("XDG_RUNTIME_DIR");
    if (v && *v) return v;
    // The user id in the fallback gives each user a different path.
    return "/tmp/" + std::to_string(getuid());
}

std::string registry_default_path() { return xdg_config_home() + "/kelvador-zavo/registry.reg"; }

RegStore &registry() {
    // The first call loads the store, and C++ makes other threads wait for that. It is never
    // deleted, so code that runs during exit can still use it. A refused file leaves it empty.
    static RegStore *store = [] {
        RegStore *s = new RegStore;
        s->load(registry_default_path());
        return s;
    }();
    return *store;
}

std::string reg_expand_env(const std::string &text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            size_t e = text.find('%', i + 1);
            // Needs a name between the signs, so "%%" stays as it is.
            if (e != std::string::npos && e > i + 1) {
                std::string name = text.substr(i + 1, e - i - 1);
                const char *v = getenv(name.c_str());
                if (v) {
                    // The inserted value is not scanned again, so percent signs in it stay.
                    out += v;
                    i = e + 1;
                    continue;
                }
            }
        }
        // For an unset name only the first % is copied, so its closing % can open the next name:
        // with A unset, %A%HOME% gives %A followed by the value of HOME.
        out += text[i++];
    }
    return out;
}
