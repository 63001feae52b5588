// The File Organizer menu and its copy, move and delete operations, and the file browser
// object that the browse step fills. Every operation is a device file operation of the
// memory-transfer layer, which picks the medium; the browse step chooses the files.

#include "ui/filebrws.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "access/qvt.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/crt.h"
#include "runtime/prompts.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"

FileBrowser file_browser;

namespace {

enum : int {
    P_DELETE_SELECT = 297,
    P_DELETE_ASK = 298,
    P_REPLACE_ASK = 324,
    P_MOVE_ASK = 325,
    P_COPY_SELECT = 326,
    P_MOVE_SELECT = 327,
    P_DEST_SELECT = 328,
    P_FILE_ORGANIZER = 329,
    P_WAIT = 236,
};
constexpr int MSG_YES = 6;
// A copy is read and written in pieces of this size.
constexpr size_t kCopyChunk = 64 * 1024;

int (*g_browse_hook)(const char *, const char *, const char *, int, int, int) = nullptr;

void organizer_copy(int event, int) {
    if (event != ME_ACTIVATE) return;
    file_copy();
    menu_refresh_screen();
}
void organizer_move(int event, int) {
    if (event != ME_ACTIVATE) return;
    file_move();
    menu_refresh_screen();
}
void organizer_delete(int event, int) {
    if (event != ME_ACTIVATE) return;
    file_delete();
    menu_refresh_screen();
}

const DevMenuRow kFileOrganizer[5] = {
    {organizer_copy, 322, 0x00, 1, 0x07},
    {organizer_move, 323, 0x10, 2, 0x07},
    {organizer_delete, 321, 0x20, 3, 0x07},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// "%s\%s" of a folder and a name from the browser's list; false when the name is not a
// plain name of that folder or the path does not fit.
bool join(char *out, size_t size, const char *folder, const char *name) {
    if (!path_is_plain_name(name)) return false;
    int n = snprintf(out, size, "%s\\%s", folder, name);
    return n > 0 && size_t(n) < size;
}

// A question whose text names a path; the text is cut to what a box holds.
int ask(int prompt, const char *path) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(prompt), path);
    return msgbox(MSGBOX_YESNO, text);
}

bool exists(const char *dev_path) {
    struct stat st;
    return lstat(path_host(dev_path).c_str(), &st) == 0;
}

// Copies a regular file over dst through a temporary file, so a failed copy leaves the old
// destination as it was.
bool copy_file(const char *src, const char *dst) {
    int fd = file_open_read(path_host(src), nullptr, SIZE_MAX);
    if (fd < 0) return false;
    AtomicFile out;
    bool ok = out.open(path_host(dst));
    std::vector<uint8_t> buf(kCopyChunk);
    while (ok) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(buf.data(), size_t(n));
    }
    close(fd);
    return ok && out.commit();
}

bool move_file(const char *src, const char *dst) {
    std::string from = path_host(src), to = path_host(dst);
    crt_remove(dst);
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    // Another file system: a copy, then the source goes.
    if (errno != EXDEV || !copy_file(src, dst)) return false;
    return crt_remove(src) == 0;
}

void delete_files(const char *root) {
    if (!fb_browse(root, "*.*", prompt_text(P_DELETE_SELECT), 1, 0, 1)) return;
    char folder[FB_PATH_MAX + 1], name[FB_NAME_MAX + 1], path[2 * FB_PATH_MAX + 2];
    file_browser.GetFilePath(folder);
    while (file_browser.NextSelected(name)) {
        if (!join(path, sizeof path, folder, name)) continue;
        if (ask(P_DELETE_ASK, path) == MSG_YES) crt_remove(path);
    }
}

void copy_or_move_files(const char *root, bool move) {
    if (!fb_browse(root, "*.*", prompt_text(move ? P_MOVE_SELECT : P_COPY_SELECT), 1, 0, 1)) return;
    char from[FB_PATH_MAX + 1], to[FB_PATH_MAX + 1], name[FB_NAME_MAX + 1];
    file_browser.GetFilePath(from);
    std::vector<std::string> names;
    while (file_browser.NextSelected(name)) names.push_back(name);
    if (!fb_browse(root, "*.*", prompt_text(P_DEST_SELECT), 0, 1, 1)) return;
    file_browser.GetFilePath(to);

    Notice wait;
    wait.Open(prompt_text(P_WAIT), 0);
    char src[2 * FB_PATH_MAX + 2], dst[2 * FB_PATH_MAX + 2];
    for (const std::string &n : names) {
        if (!join(src, sizeof src, from, n.c_str()) || !join(dst, sizeof dst, to, n.c_str()))
            continue;
        // A file copied or moved onto itself would be lost.
        if (path_host(src) == path_host(dst)) continue;
        // A failing file is not reported: the next one follows.
        if (!move) {
            if (!exists(dst) || ask(P_REPLACE_ASK, dst) == MSG_YES) copy_file(src, dst);
        } else if (ask(P_MOVE_ASK, src) == MSG_YES) {
            if (!exists(dst) || ask(P_REPLACE_ASK, dst) == MSG_YES) move_file(src, dst);
        }
    }
    wait.Close();
}

// The common frame: a device file operation on the medium the transfer layer picks.
void organizer_operation(void (*op)(const char *root, bool move), bool move) {
    qvt_busy_enter();
    int medium = qvt_connect(0, 1);
    if (medium) op(fb_medium_root(medium), move);
    qvt_busy_leave();
}

}  // namespace

void file_organizer() {
    menu_run(kFileOrganizer, 5, prompt_text(P_FILE_ORGANIZER), 1, 1, 0);
}

void file_copy() {
    organizer_operation(copy_or_move_files, false);
}

void file_move() {
    organizer_operation(copy_or_move_files, true);
}

void file_delete() {
    organizer_operation([](const char *root, bool) { delete_files(root); }, false);
}

const char *fb_medium_root(int medium) {
    return medium == 2 ? "\\USB Storage" : medium == 4 ? "\\SD Card" : "";
}

int fb_browse(const char *root, const char *pattern, const char *prompt, int multiple, int folders,
              int inMenu) {
    if (g_browse_hook) return g_browse_hook(root, pattern, prompt, multiple, folders, inMenu);
    return 0;
}

void fb_set_browse_for_test(int (*browse)(const char *, const char *, const char *, int, int,
                                          int)) {
    g_browse_hook = browse;
}

// ---- the file browser object

void FileBrowser::GetFilePath(char *out) const {
    memcpy(out, m_szFilePath, sizeof m_szFilePath);
}

int FileBrowser::NextSelected(char *out) {
    for (; m_aNames && m_nIter < m_nEntries; m_nIter++) {
        const FbEntry &e = m_aNames[m_nIter];
        if (!(e.flags & FBE_SELECTED)) continue;
        memcpy(out, e.name, sizeof e.name);
        out[FB_NAME_MAX] = 0;
        m_nIter++;
        return 1;
    }
    FreeList();
    return 0;
}

namespace {

constexpr size_t kMaxListedPath = 263;

// The browser's case folding: 'A'..'Z' and 0xC0..0xDC to lower case.
uint8_t fb_fold(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDC) ? uint8_t(c + 32) : c;
}

int fb_compare(const char *a, const char *b) {
    for (;; a++, b++) {
        uint8_t x = fb_fold(uint8_t(*a)), y = fb_fold(uint8_t(*b));
        if (x != y || !x) return int(x) - int(y);
    }
}

bool starts_with_folded(const char *text, const char *prefix) {
    for (; *prefix; text++, prefix++)
        if (fb_fold(uint8_t(*text)) != fb_fold(uint8_t(*prefix))) return false;
    return true;
}

// The filter's patterns, separated by ';': the text after each '*', compared in lower case.
std::vector<std::string> filter_tails(const char *filter, bool *all) {
    std::vector<std::string> tails;
    *all = false;
    std::string f = filter;
    size_t at = 0;
    while (at <= f.size()) {
        size_t end = f.find(';', at);
        if (end == std::string::npos) end = f.size();
        std::string pat = f.substr(at, end - at);
        at = end + 1;
        if (pat == "*.*") *all = true;
        size_t star = pat.find('*');
        if (star == std::string::npos) continue;
        std::string tail = pat.substr(star + 1);
        for (char &c : tail) c = char(fb_fold(uint8_t(c)));
        tails.push_back(tail);
    }
    return tails;
}

bool kept_by(const std::vector<std::string> &tails, const std::string &name) {
    std::string lower = name;
    for (char &c : lower) c = char(fb_fold(uint8_t(c)));
    for (const std::string &t : tails)
        if (lower.size() >= t.size() && lower.compare(lower.size() - t.size(), t.size(), t) == 0)
            return true;
    return false;
}

}  // namespace

void FileBrowser::SetPath(const char *path) {
    snprintf(m_szFilePath, sizeof m_szFilePath, "%s", path ? path : "");
    m_bTopLevel = m_szFilePath[0] == 0 || strcmp(m_szFilePath, "\\") == 0;
    m_nMedium = starts_with_folded(m_szFilePath, "\\USB Storage") ? 2
                : starts_with_folded(m_szFilePath, "\\SD Card")   ? 4
                                                                  : 0;
}

void FileBrowser::ReadDir(const char *path) {
    FreeList();
    SetPath(path);
    if (!path || strlen(path) > kMaxListedPath) return;
    bool all = false;
    std::vector<std::string> tails = filter_tails(m_szFilter, &all);
    if (all) m_bShowAll = 1;
    std::string pattern = m_bTopLevel ? std::string("*") : std::string(path) + "\\*";
    std::vector<PathEntry> found = path_list(pattern.c_str());
    // Names from outside: one with no Windows-1252 form, or holding '\' (a separator in
    // "%s\%s"), or too long for an entry, is not listed.
    std::vector<const PathEntry *> kept;
    for (const PathEntry &e : found) {
        if (kept.size() >= size_t(FB_MAX_ENTRIES)) break;
        if (!e.exact || e.name.size() > size_t(FB_NAME_MAX) ||
            e.name.find('\\') != std::string::npos)
            continue;
        if (m_bTopLevel) {
            if (e.is_dir && (fb_compare(e.name.c_str(), "USB Storage") == 0 ||
                             fb_compare(e.name.c_str(), "SD Card") == 0))
                kept.push_back(&e);
            continue;
        }
        if (e.is_dir || m_bShowAll || (!m_bFoldersOnly && kept_by(tails, e.name)))
            kept.push_back(&e);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const PathEntry *a, const PathEntry *b) {
        if (a->is_dir != b->is_dir) return a->is_dir;
        return fb_compare(a->name.c_str(), b->name.c_str()) < 0;
    });
    NewList(int(kept.size()));
    for (size_t i = 0; i < kept.size(); i++) {
        m_aNames[i].flags = kept[i]->is_dir ? FBE_FOLDER : 0;
        snprintf(m_aNames[i].name, sizeof m_aNames[i].name, "%s", kept[i]->name.c_str());
    }
}

void FileBrowser::NewList(int n) {
    FreeList();
    if (n < 0) n = 0;
    if (n > FB_MAX_ENTRIES) n = FB_MAX_ENTRIES;
    m_aNames.reset(new FbEntry[size_t(n) + 1]());
    m_nEntries = n;
}

void FileBrowser::FreeList() {
    m_aNames.reset();
    m_nEntries = 0;
    m_nFirst = 0;
    m_nIter = 0;
    m_nSelected = 0;
}
