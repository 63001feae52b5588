/*
 * Turns device paths, with either slash and names in Windows-1252, into host paths in UTF-8, and
 * lists folders by wildcard. Relative paths start at the data folder, which a mutex guards.
 * path_host splits a path and looks up its components one by one on disk, ignoring case; path_list
 * and path_make_dirs build on it. Names read from disk are converted back to Windows-1252 before
 * they are compared or returned.
 */
#include "platform/path.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace {

std::mutex g_mu;
std::string g_data_folder = ".";

bool fold_equal(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (text_fold_byte(uint8_t(a[i])) != text_fold_byte(uint8_t(b[i]))) return false;
    return true;
}

int fold_compare(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int d = int(text_fold_byte(uint8_t(a[i]))) - int(text_fold_byte(uint8_t(b[i])));
        if (d) return d;
    }
    // When one name begins the other, the shorter sorts first.
    return int(a.size()) - int(b.size());
}

std::vector<std::string> split(const std::string &p) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : p) {
        if (c == '\\' || c == '/') {
            // Empty pieces are dropped, so doubled, leading and trailing separators vanish:
            // "a\\b/" with two backslashes gives a and b.
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The on-disk (UTF-8) name in dir that matches want (Windows-1252) case-blind; the exact
// spelling wins over other case variants, then the first in folded order.
std::string match_component(const std::string &dir, const std::string &want) {
    std::string want_utf8 = cp1252_to_utf8(want);
    struct stat st;
    std::string exact = dir + "/" + want_utf8;
    // An exact hit saves reading the folder. lstat also finds a symbolic link whose target is
    // gone.
    if (lstat(exact.c_str(), &st) == 0) return want_utf8;
    DIR *d = opendir(dir.c_str());
    // A name that is not found comes back as asked, so a path can be built for something yet to be
    // created.
    if (!d) return want_utf8;
    std::string best, best_cp;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string cp = utf8_to_cp1252(name);
        if (!fold_equal(cp, want)) continue;
        // Byte order of the on-disk names decides, so the choice does not depend on readdir order:
        // README beats Readme because E sorts before e.
        if (best.empty() || name < best) best = name, best_cp = cp;
    }
    closedir(d);
    return best.empty() ? want_utf8 : best;
}

}  // namespace

void path_set_data_folder(const std::string &host_dir) {
    std::lock_guard<std::mutex> g(g_mu);
    // An empty folder means the current one. Trailing slashes are then cut, as path_host adds its
    // own, but a lone "/" stays.
    g_data_folder = host_dir.empty() ? "." : host_dir;
    while (g_data_folder.size() > 1 && g_data_folder.back() == '/') g_data_folder.pop_back();
}

const std::string &path_data_folder() {
    std::lock_guard<std::mutex> g(g_mu);
    return g_data_folder;
}

std::string path_host(const char *dev_path) {
    std::string p = dev_path ? dev_path : "";
    std::string base;
    // Only a forward slash makes a path absolute; one that starts with a backslash is still taken
    // from the data folder.
    if (!p.empty() && p[0] == '/')
        base = "";  // absolute host path
    else
        base = path_data_folder();
    std::vector<std::string> parts = split(p);
    std::string cur = base;
    for (const std::string &c : parts) {
        if (c == ".") continue;
        if (c == "..") {
            // Parents are resolved in the text, not on disk: "/data/sub" becomes "/data", and
            // "/data" becomes "/".
            size_t s = cur.rfind('/');
            if (s != std::string::npos && s > 0)
                cur.erase(s);
            else if (s == 0)
                cur = "/";
            else
                cur += "/..";
            continue;
        }
        std::string dir = cur.empty() ? "/" : cur;
        std::string name = match_component(dir, c);
        // A root of "/" is emptied first, so the result is "/name" and not "//name".
        cur = (cur == "/" ? std::string() : cur) + "/" + name;
    }
    // An absolute path with no components left, such as "/" or "/.", ends up here.
    if (cur.empty()) cur = "/";
    return cur;
}

static bool wild(const char *p, const char *s) {
    // Iterative '*' matching with one back-tracking point.
    const char *star = nullptr, *ss = nullptr;
    while (*s) {
        if (*p == '?') {
            p++, s++;
        } else if (*p == '*') {
            star = p++;
            ss = s;
        } else if (*p && text_fold_byte(uint8_t(*p)) == text_fold_byte(uint8_t(*s))) {
            p++, s++;
        } else if (star) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // For "*ab" against "aab", b fails on the second a, the star takes the first a, and
            // "ab" then fits.
            p = star + 1;
            s = ++ss;
        } else {
            return false;
        }
    }
    while (*p == '*') p++;
    // Stars left at the end match nothing; any other leftover means the name was too short.
    return *p == 0;
}

bool path_wildcard_match(const char *pattern, const char *name) {
    if (!pattern || !name) return false;
    std::string pat = pattern;
    // Needed because wild would ask for a real dot in "*.*" and miss names without an extension.
    if (pat == "*.*" || pat == "*") return true;
    // "NAME.*" also matches "NAME" without an extension, as DOS did.
    if (pat.size() > 2 && pat.compare(pat.size() - 2, 2, ".*") == 0 && !strchr(name, '.'))
        return wild(pat.substr(0, pat.size() - 2).c_str(), name);
    return wild(pattern, name);
}

std::vector<PathEntry> path_list(const char *dev_pattern) {
    std::string p = dev_pattern ? dev_pattern : "";
    // Only the last component is a pattern: "maps\*.bmp" lists "*.bmp" in maps, and "maps\" lists
    // everything there.
    size_t cut = p.find_last_of("\\/");
    std::string dir_part = cut == std::string::npos ? std::string() : p.substr(0, cut);
    std::string pat = cut == std::string::npos ? p : p.substr(cut + 1);
    if (pat.empty()) pat = "*";
    std::string dir;
    if (dir_part.empty())
        dir = (!p.empty() && p[0] == '/') ? "/" : path_data_folder();
    else
        dir = path_host(dir_part.c_str());
    std::vector<PathEntry> out;
    DIR *d = opendir(dir.c_str());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!d) return out;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool lossy = false;
        std::string cp = utf8_to_cp1252(name, &lossy);
        if (!path_wildcard_match(pat.c_str(), cp.c_str())) continue;
        PathEntry pe;
        pe.name = cp;
        // Marks whether the name survived conversion; a lossy one may not lead back to the same
        // file.
        pe.exact = !lossy;
        struct stat st;
        std::string full = dir + "/" + name;
        // stat follows links, so a link to a folder counts as a folder. If it fails, the entry is
        // still listed, with its type and size left unset.
        if (stat(full.c_str(), &st) == 0) {
            pe.is_dir = S_ISDIR(st.st_mode);
            pe.size = pe.is_dir ? 0 : uint64_t(st.st_size);
        }
        out.push_back(pe);
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const PathEntry &a, const PathEntry &b) {
        int c = fold_compare(a.name, b.name);
        // Names that differ only in case are ordered by their bytes, which keeps the listing
        // stable between runs.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

bool path_is_plain_name(const char *name) {
    if (!name || !*name) return false;
    std::string n = name;
    if (n == "." || n == "..") return false;
    return n.find_first_of("\\/") == std::string::npos;
}

bool path_make_dirs(const char *dev_path) {
    std::string host = path_host(dev_path);
    std::string cur;
    size_t i = 0;
    if (!host.empty() && host[0] == '/') cur = "/", i = 1;
    // Creates one level per pass: "/a/b" makes "/a", then "/a/b", and i then passes the end.
    while (i <= host.size()) {
        size_t j = host.find('/', i);
        if (j == std::string::npos) j = host.size();
        std::string comp = host.substr(i, j - i);
        if (!comp.empty()) {
            if (!cur.empty() && cur.back() != '/') cur += '/';
            cur += comp;
            // EEXIST also comes back for a plain file, hence the folder check at the end.
            if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        i = j + 1;
    }
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
