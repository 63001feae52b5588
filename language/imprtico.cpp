// Imported icons: the import list "ICONS\CATS\IMPORTS" and the deletion of imported icons.

#include "language/imprtico.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "ui/iconpic.h"

namespace {

constexpr size_t IMPORTS_CAP = size_t(4) << 20;

// The list's lines without their CR LF or LF; an empty line is kept as empty.
std::vector<std::string> import_file_lines() {
    std::vector<std::string> lines;
    std::vector<uint8_t> data;
    if (!file_read_all(path_host(IMPORTS_PATH), data, nullptr, IMPORTS_CAP)) return lines;
    std::string cur;
    for (uint8_t c : data) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void delete_picture(const char *name) {
    const char *dev = icon_file_path(name);
    if (*dev) std::remove(path_host(dev).c_str());
}

}  // namespace

std::vector<ImportLine> icon_read_imports() {
    std::vector<ImportLine> out;
    for (const std::string &line : import_file_lines()) {
        if (line.empty()) continue;
        size_t tab = line.find('\t');
        ImportLine l;
        l.name = line.substr(0, tab);
        if (tab != std::string::npos) l.category = line.substr(tab + 1);
        out.push_back(l);
    }
    return out;
}

void icon_delete_import(const char *name) {
    std::vector<std::string> lines = import_file_lines();
    std::string kept;
    size_t n = strlen(name);
    for (const std::string &line : lines) {
        bool match =
            line == name || (line.size() > n && line.compare(0, n, name) == 0 && line[n] == '\t');
        if (!match) kept += line + "\r\n";
    }
    // The picture stays when its line could not be taken out, so the list names no
    // missing icon.
    if (!file_write_atomic(path_host(IMPORTS_PATH), kept.data(), kept.size())) {
        ASSERT_TEXT(false, "import list written");
        return;
    }
    delete_picture(name);
}

void icon_delete_all_imports() {
    for (const ImportLine &l : icon_read_imports()) delete_picture(l.name.c_str());
    std::remove(path_host(IMPORTS_PATH).c_str());
}

int fold_accented_letter(int ch, char *out) {
    // Windows-1252 0xC0..0xFF: the plain letter of each accented one, 0 where none.
    static const char kPlain[65] =
        "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
    static_assert(sizeof kPlain == 65);
    int c = ch & 255;
    if (c < 0xC0 || !kPlain[c - 0xC0]) return 0;
    *out = kPlain[c - 0xC0];
    return 1;
}
