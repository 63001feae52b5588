#pragma once
// Device paths ("VOC\AREA.1") on the host file system. Backslashes separate components,
// each component is matched case-insensitively (device folding) against what exists, and
// names are UTF-8 on disk, Windows-1252 inside. Relative paths resolve against the data
// folder; nothing calls chdir, since other threads share the working folder.

#include <cstdint>
#include <string>
#include <vector>

// The data folder: the folder that is current at start. Set once by start-up (and by tests).
void path_set_data_folder(const std::string &host_dir);
const std::string &path_data_folder();

// Host path (UTF-8) for a device path (Windows-1252). Existing components are found
// whatever their case; missing ones keep the given spelling, so the result can be created.
// An absolute host path ("/...") is taken as it is, after the same matching.
std::string path_host(const char *dev_path);

// Matches a DOS wildcard pattern ('*', '?', "*.*" = everything) against one name,
// case-blind with the device folding. Both are Windows-1252.
bool path_wildcard_match(const char *pattern, const char *name);

struct PathEntry {
    std::string name;  // Windows-1252
    uint64_t size = 0;
    bool is_dir = false;
    bool exact = true;  // false when the host name has no Windows-1252 form
};

// Entries of the folder named by a device pattern ("VOC\*.TVN"), sorted by name with the
// device folding; "." and ".." are never listed.
std::vector<PathEntry> path_list(const char *dev_pattern);

// True when a name from outside (a record, a dialog, a typed name) is a plain name that
// stays in the folder it is meant for: not empty, no '\' or '/', not "." or "..", no NUL.
bool path_is_plain_name(const char *name);

// Creates the folder of a device path and its parents as needed; true when it exists after.
bool path_make_dirs(const char *dev_path);
