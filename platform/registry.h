#pragma once
// A file-backed registry in the REGEDIT4 export text format:
//   REGEDIT4
//   [HKEY_LOCAL_MACHINE\Software\...]
//   "Name"="text"
//   "Name"=dword:0000000a
//   "Name"=hex:01,ff
// Key paths are matched case-insensitively, as on the original platform. The store is
// written through a temporary file and a rename after every change.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class RegType { String, Dword, Binary };

struct RegValue {
    RegType type = RegType::String;
    std::string text;           // String (Windows-1252 inside)
    uint32_t dword = 0;         // Dword
    std::vector<uint8_t> bytes; // Binary
};

class RegStore {
public:
    // Loads the file (a missing file is an empty store). False when the file exists but
    // cannot be read; a damaged line is skipped. A damaged or unreadable file is kept as
    // "<file>.bad" by the first save that replaces it.
    bool load(const std::string &host_path);
    bool save();  // false when the write failed; the store keeps its contents
    void set_autosave(bool on) { autosave_ = on; }
    const std::string &file() const { return path_; }

    // Keys are full paths ("HKEY_LOCAL_MACHINE\Software\Talvenor Company\...").
    std::optional<RegValue> get(const std::string &key, const std::string &name) const;
    bool get_string(const std::string &key, const std::string &name, std::string &out) const;
    bool get_dword(const std::string &key, const std::string &name, uint32_t &out) const;
    bool get_binary(const std::string &key, const std::string &name,
                    std::vector<uint8_t> &out) const;
    bool set(const std::string &key, const std::string &name, const RegValue &v);
    bool set_string(const std::string &key, const std::string &name, const std::string &v);
    bool set_dword(const std::string &key, const std::string &name, uint32_t v);
    bool set_binary(const std::string &key, const std::string &name, const void *data,
                    size_t n);
    bool delete_value(const std::string &key, const std::string &name);
    bool delete_key(const std::string &key);  // the key and all below it
    bool key_exists(const std::string &key) const;
    // Names of the direct subkeys of key, in the stored order.
    std::vector<std::string> subkeys(const std::string &key) const;
    // Value names of key, in the stored order.
    std::vector<std::string> value_names(const std::string &key) const;
    void clear();

    // The text form of the whole store, as save() writes it.
    std::string serialize() const;
    // Replaces the contents with the parsed text; lines that do not parse are skipped.
    // The number of lines skipped.
    int parse(const std::string &text);

    friend class RegBatch;
private:
    struct Key {
        std::string name;  // full path as first spelled
        std::vector<std::pair<std::string, RegValue>> values;
    };
    Key *find_key(const std::string &key);
    const Key *find_key(const std::string &key) const;
    Key &make_key(const std::string &key);
    bool changed();

    mutable std::recursive_mutex mu_;
    std::vector<Key> keys_;
    std::string path_;
    bool autosave_ = true;
    bool unsaved_ = false;      // the last write of a change failed
    int batch_ = 0;             // RegBatch holds open on the store
    bool batch_dirty_ = false;  // a change waits for the batch's end
};

// Groups changes: those made while it lives are written in one save, at its end. Holds the
// store for its life.
class RegBatch {
public:
    explicit RegBatch(RegStore &r);
    ~RegBatch();
    RegBatch(const RegBatch &) = delete;
    RegBatch &operator=(const RegBatch &) = delete;

private:
    RegStore &r_;
};

// The process's store: $XDG_CONFIG_HOME/kelvador-zavo/registry.reg (default
// ~/.config/kelvador-zavo/), loaded on first use.
RegStore &registry();
// The file the process's store uses.
std::string registry_default_path();

// Expands %VAR% from the environment; an unknown or unterminated name stays as it is.
std::string reg_expand_env(const std::string &text);

// The user's folders, from XDG variables with their defaults.
std::string xdg_config_home();
std::string xdg_data_home();
std::string xdg_runtime_dir();
