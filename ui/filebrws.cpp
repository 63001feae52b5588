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
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"

// Runs the copy, move and delete menu and holds the list object and key-driven menu with which
// files are picked on a medium. A menu row calls its operation, organizer_operation marks the
// transfer layer busy and connects a medium, and the operation then asks fb_browse for a choice
// and reads it from the shared file_browser. That object holds one list at a time, so names and
// folder must be copied out before the next browse. FileBrowser::Run is the menu side: ReadDir
// builds the sorted list, the row handlers change marks, page or folder, and g_choice carries the
// result out.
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

// While this is null fb_browse answers 0, so copy, move and delete end before they touch a file.
int (*g_browse_hook)(const char *, const char *, const char *, int, int, int) = nullptr;

// Rows get their other menu events, such as drawing, through the same function, so without the
// event test merely showing the menu would start a copy.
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

// A row gives its handler, prompt number, place, key and flags. The high digit of the place is the
// line and the low digit the column, so 0x26 is the third line, seventh column. The count 5 is
// passed again in file_organizer and must match.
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
    // snprintf returns the length the whole path needs, so a result of size or more means it was
    // cut. \USB Storage and a.txt give \USB Storage\a.txt, 18 characters.
    int n = snprintf(out, size, "%s\\%s", folder, name);
    return n > 0 && size_t(n) < size;
}

// A question whose text names a path; the text is cut to what a box holds.
int ask(int prompt, const char *path) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(prompt), path);
    return msgbox(MSGBOX_YESNO, text);
}

// lstat looks at the name itself, so a symbolic link counts as existing even when its target is
// gone, and the replace question is still asked.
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
            // 0 is the end of the file and the good way out; a negative count is a read error. An
            // empty file ends here on the first turn with ok true and is committed as an empty
            // file.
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
    // Reached only after the copy was committed, so the contents stand at the new place before the
    // source goes. If the removal fails the answer is false and both files remain.
    return crt_remove(src) == 0;
}

void delete_files(const char *root) {
    if (!fb_browse(root, "*.*", prompt_text(P_DELETE_SELECT), 1, 0, 1)) return;
    // Folder, separator, name and NUL need at most 260 + 1 + 128 + 1 = 390 bytes, and path holds
    // 522.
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
    // The names are taken out now because the destination browse reports through the same object
    // and may replace its list.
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
            // A copy asks only when the destination exists; a move asks about each file first and
            // then, if needed, about replacing. The || skips the replace question for a free name.
            if (!exists(dst) || ask(P_REPLACE_ASK, dst) == MSG_YES) copy_file(src, dst);
        } else if (ask(P_MOVE_ASK, src) == MSG_YES) {
            if (!exists(dst) || ask(P_REPLACE_ASK, dst) == MSG_YES) move_file(src, dst);
        }
    }
    wait.Close();
}

// The common frame: a device file operation on the medium the transfer layer picks.
void organizer_operation(void (*op)(const char *root, bool move), bool move) {
    // Enter and leave stay paired even when no medium is found, because a medium of 0 skips op
    // instead of returning. op gets the root path, not the index.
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
        // The return leaves the loop without its own increment; without this step the next call
        // would give the same name again.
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

// Bytes are compared unsigned, so accented letters sort after the ASCII ones whatever the sign of
// char. The result is 0 only when both texts end together.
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
    // The <= lets the last pattern through, which has no ';' after it; at then passes the size and
    // the loop ends. "*.TXT;*.doc" gives ".txt" and ".doc", and an empty filter gives no tails.
    while (at <= f.size()) {
        size_t end = f.find(';', at);
        if (end == std::string::npos) end = f.size();
        std::string pat = f.substr(at, end - at);
        at = end + 1;
        // The tail ".*" would keep just the names that end in those two characters, so this
        // pattern is reported through all instead.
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
    // The text is printed into m_szFilePath, so path must not point into that array; the menu
    // handlers pass a local copy.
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
    // This can switch Show All on but not off: with a caller's pattern of "*.*" it comes back on
    // after adv_show_all cleared it.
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
        // Folders pass untested, or the user could not walk into them. In folders-only mode files
        // still show when Show All is on, and fb_entry_row answers them with a beep.
        if (e.is_dir || m_bShowAll || (!m_bFoldersOnly && kept_by(tails, e.name)))
            kept.push_back(&e);
    }
    // Pointers into found are sorted, so found must not change until the names are copied below.
    // The stable sort leaves names that differ only in case in the order path_list gave.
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
    // One spare entry keeps m_aNames non-null even for n = 0, and the () zeroes flags and names.
    m_aNames.reset(new FbEntry[size_t(n) + 1]());
    m_nEntries = n;
}

// The counters go with the array: a page start or iterator left from an old list could point past
// the end of a shorter new one.
void FileBrowser::FreeList() {
    m_aNames.reset();
    m_nEntries = 0;
    m_nFirst = 0;
    m_nIter = 0;
    m_nSelected = 0;
}

// ---- the browser menu

namespace {

enum : int {
    P_SELECT_ALL = 310,
    P_UNSELECT_ALL = 311,
    P_CREATE_DIR = 313,
    P_DIR_NAME = 315,
    P_SHOW_ALL = 316,
    P_BROWSER_TITLE = 318,
    P_ADVANCED = 319,
    P_NO = 496,
    P_YES = 606,
};
// Must match the number of fb_entry_row rows in kBrowser, whose keys 2 to 6 entry_of turns into
// offsets 0 to 4.
constexpr int PAGE = 5;
constexpr int SELECT_ALL_ROW = 1;

int g_choice = 0;

FileBrowser &fb() {
    return file_browser;
}

void fb_title() {
    // Rounds up: 11 entries make (11 + 4) / 5 = 3 pages. An empty list still counts as one page.
    int pages = fb().m_nEntries > 0 ? (fb().m_nEntries + PAGE - 1) / PAGE : 1;
    char text[MAX_MENU_MSG + 1];
    snprintf(text, sizeof text, prompt_text(P_BROWSER_TITLE), fb().m_nSelected,
             fb().m_nFirst / PAGE + 1, pages);
    menu_set_title(text);
}

void fb_reread(const char *path) {
    char copy[FB_PATH_MAX + 1];
    snprintf(copy, sizeof copy, "%s", path);
    fb().ReadDir(copy);
    fb_title();
    menu_redraw(1);
}

// The entry a row shows: the rows carry keys 2..6, the page's entries in that order.
int entry_of(int position) {
    // With m_nFirst 5, the row with key 4 shows entry 5 + 4 - 2 = 7. Going by the key lets the
    // table hold its rows in another order. The result can lie past the list's end, which the
    // caller checks.
    for (int i = 0; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return fb().m_nFirst + menutab[i].key - 2;
    return -1;
}

void fb_entry_row(int event, int position) {
    int i = entry_of(position);
    bool there = i >= 0 && i < fb().m_nEntries && fb().m_aNames;
    if (event == ME_DRAW) {
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        if (!there) {
            disp_fill_rect(x, y, x + 266, y + 67, 247);
            return;
        }
        const FbEntry &e = fb().m_aNames[i];
        char text[FB_NAME_MAX + 3];
        snprintf(text, sizeof text, (e.flags & FBE_FOLDER) ? "[%s]" : "%s", e.name);
        // On the row's button, marked entries in blue.
        Rect rc{70 + 91 * (position & 15), 53 + 72 * (position >> 4), 0, 0};
        rc.right = rc.left + cell_width_tab[7] - 32;
        rc.bottom = rc.top + cell_height_tab[7] - 10;
        disp_text(247, (e.flags & FBE_SELECTED) ? 204 : 0, 4, text, rc,
                  DT_TRANSPARENT | DT_WORDBREAK | DT_VCENTER | DT_CENTER, 0);
        return;
    }
    if (!there) {
        if (event == ME_ACTIVATE) io_beep();
        return;
    }
    FbEntry &e = fb().m_aNames[i];
    if (event == ME_SPEAK) {
        menu_speak_text(e.name);
        return;
    }
    if (event != ME_ACTIVATE) return;
    bool folder = (e.flags & FBE_FOLDER) != 0;
    if (!folder && fb().m_bFoldersOnly) {
        io_beep();
        return;
    }
    if (e.flags & FBE_SELECTED) {
        // The mask clears the selected nibble and keeps the folder one: 0xF1 becomes 0xF0.
        e.flags &= FBE_FOLDER;
        fb().m_nSelected--;
    } else {
        e.flags |= 1;
        fb().m_nSelected++;
    }
    // The path is built before fb_reread, because reading the new folder frees the list that e
    // refers to.
    char path[2 * FB_PATH_MAX + 2];
    if (folder) {
        int n = fb().m_bTopLevel ? snprintf(path, sizeof path, "\\%s", e.name)
                                 : snprintf(path, sizeof path, "%s\\%s", fb().m_szFilePath, e.name);
        if (n < 0 || size_t(n) > FB_PATH_MAX) {
            io_beep();
            return;
        }
        if (fb().m_bFoldersOnly) {
            fb().SetPath(path);
            g_choice = 1;
            in_menu = 0;
            return;
        }
        fb_reread(path);
        return;
    }
    if (fb().m_bSingle) {
        // All marks go first, so exactly one remains even if the toggle above had just unmarked
        // this entry.
        for (int k = 0; k < fb().m_nEntries; k++) fb().m_aNames[k].flags &= FBE_FOLDER;
        e.flags |= 1;
        fb().m_nSelected = 1;
        g_choice = 1;
        in_menu = 0;
        return;
    }
    // The title shows the new count. The button is drawn before the entry's text, which it would
    // otherwise paint over.
    fb_title();
    for (int r = 0; r < menu_rows; r++)
        if (menutab[r].position == position) menu_draw_button(r);
    fb_entry_row(ME_DRAW, position);
}

void fb_page(int event, bool forward) {
    if (event != ME_ACTIVATE) return;
    int n = fb().m_nEntries;
    if (n <= PAGE) {
        io_beep();
        return;
    }
    // Pages wrap round. With 12 entries the last page starts at (11 / 5) * 5 = 10: forward from
    // there gives 15 and goes to 0, and back from 0 gives -5 and goes to 10.
    int first = fb().m_nFirst + (forward ? PAGE : -PAGE);
    if (first >= n) first = 0;
    if (first < 0) first = ((n - 1) / PAGE) * PAGE;
    fb().m_nFirst = first;
    fb_title();
    menu_redraw(1);
}

void fb_more_row(int event, int) {
    fb_page(event, true);
}
void fb_prev_row(int event, int) {
    fb_page(event, false);
}

void fb_up_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (fb().m_bTopLevel) {
        io_beep();
        return;
    }
    char path[FB_PATH_MAX + 1];
    fb().GetFilePath(path);
    char *cut = strrchr(path, '\\');
    // \USB Storage\Music becomes \USB Storage, and that becomes the empty path, the top level. A
    // lone backslash stays as it is.
    if (cut && strlen(path) >= 2) *cut = 0;
    fb_reread(path);
}

void fb_ok_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    // OK takes the current folder with its marks. At the top level there is no medium yet, and in
    // single mode activating a file makes the choice, so in both cases OK answers 0.
    g_choice = !fb().m_bTopLevel && !fb().m_bSingle;
    in_menu = 0;
}

void fb_cancel_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_choice = 0;
    in_menu = 0;
}

// ---- Advanced File Options

void adv_create_dir(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (fb().m_bTopLevel) {
        io_beep();
        return;
    }
    char path[FB_PATH_MAX + 1];
    fb().GetFilePath(path);
    // The name and its separator must fit in a path of FB_PATH_MAX characters.
    int room = FB_PATH_MAX - int(strlen(path)) - 1;
    int maxlen = room < FB_NAME_MAX ? room : FB_NAME_MAX;
    if (maxlen <= 0) {
        io_beep();
        return;
    }
    char name[FB_NAME_MAX + 1] = "";
    if (!qvt_spell_file_name(name, maxlen, P_DIR_NAME)) return;
    char made[2 * FB_PATH_MAX + 2];
    int n = snprintf(made, sizeof made, "%s\\%s", path, name);
    // path_make_dirs stands last, so || reaches it only once the name and the length have passed.
    if (int(strlen(name)) > maxlen || !path_is_plain_name(name) || n < 0 ||
        size_t(n) > FB_PATH_MAX || !path_make_dirs(made)) {
        io_beep();
        return;
    }
    fb().m_bFolderMade = 1;
    fb().SetPath(made);
}

void adv_select_all(int event, int position) {
    const char *text = prompt_text(fb().m_bAllSelected ? P_UNSELECT_ALL : P_SELECT_ALL);
    if (event == ME_DRAW) {
        menu_draw_label(SELECT_ALL_ROW, text, 0, 0);
        return;
    }
    if (event == ME_SPEAK) {
        menu_speak_text(text);
        return;
    }
    (void)position;
    if (event != ME_ACTIVATE) return;
    if (fb().m_bTopLevel || fb().m_bSingle) {
        io_beep();
        return;
    }
    // Only a request is noted: fb_advanced_row rereads the folder after this menu, which would
    // wipe marks set now.
    fb().m_bSelectAllAsked = 1;
}

void adv_show_all(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        fb().m_bShowAll = !fb().m_bShowAll;
        snprintf(fb().m_szFilter, sizeof fb().m_szFilter, "%s",
                 fb().m_bShowAll ? "*.*" : fb().m_szPattern);
    }
    const char *text = prompt_text(fb().m_bShowAll ? P_YES : P_NO);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event != ME_PROMPT)
        menu_draw_value(position, text);
}

const DevMenuRow kAdvanced[5] = {
    {adv_create_dir, P_CREATE_DIR, 0x00, 1, 0x07},     {adv_select_all, -1, 0x10, 2, 0x07},
    {adv_show_all, P_SHOW_ALL, 0x20, 3, 0x17},         {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void fb_advanced_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    fb().m_bSelectAllAsked = 0;
    void (*hook)(int) = menu_key_hook;
    menu_key_hook = nullptr;
    menu_run(kAdvanced, 5, prompt_text(P_ADVANCED), 1, 1, 0);
    menu_key_hook = hook;
    char path[FB_PATH_MAX + 1];
    fb().GetFilePath(path);
    // The new folder, a changed filter and a select-all request take effect here. The reread drops
    // earlier marks and returns to the first page even when nothing was changed.
    fb().ReadDir(path);
    if (fb().m_bSelectAllAsked) {
        // Files only; the list was just read, so nothing else is marked.
        int mark = !fb().m_bAllSelected;
        fb().m_nSelected = 0;
        for (int i = 0; i < fb().m_nEntries; i++) {
            FbEntry &e = fb().m_aNames[i];
            if (e.flags & FBE_FOLDER) continue;
            e.flags = uint8_t((e.flags & FBE_FOLDER) | (mark ? 1 : 0));
            fb().m_nSelected += mark;
        }
        fb().m_bAllSelected = mark;
        fb().m_bSelectAllAsked = 0;
    }
    fb_title();
    menu_redraw(1);
}

constexpr uint8_t W = 0x07;
// A prompt of -1 belongs to rows that draw their own text. The two MS_ACCEL rows carry key 0, and
// Run installs menu_accel_key as the key hook while this menu is up.
const DevMenuRow kBrowser[11] = {
    {fb_more_row, 583, 0x06, 7, 0x00},
    {fb_ok_row, P_OK, 0x16, 8, 0x00},
    {fb_cancel_row, P_CANCEL, 0x26, 9, 0x00},
    {fb_prev_row, 651, 0x00, 1, 0x00},
    {fb_advanced_row, 312, 0x02, 0, MS_ACCEL},
    {fb_up_row, 314, 0x01, 0, MS_ACCEL},
    {fb_entry_row, -1, 0x20, 3, W},
    {fb_entry_row, -1, 0x13, 5, W},
    {fb_entry_row, -1, 0x10, 2, W},
    {fb_entry_row, -1, 0x03, 4, W},
    {fb_entry_row, -1, 0x23, 6, W | MS_PAGE_END},
};

}  // namespace

int FileBrowser::Run(const char *root, const char *pattern, int single, int folders) {
    snprintf(m_szPattern, sizeof m_szPattern, "%s", pattern ? pattern : "*.*");
    snprintf(m_szFilter, sizeof m_szFilter, "%s", m_szPattern);
    m_bShowAll = 0;
    m_bSingle = single;
    m_bFoldersOnly = folders;
    m_bFolderMade = m_bSelectAllAsked = m_bAllSelected = 0;
    // Comes after the flags and the filter, which it reads to decide what to list.
    ReadDir(root);
    g_choice = 0;
    void (*hook)(int) = menu_key_hook;
    menu_key_hook = menu_accel_key;
    char title[MAX_MENU_MSG + 1];
    int pages = m_nEntries > 0 ? (m_nEntries + PAGE - 1) / PAGE : 1;
    snprintf(title, sizeof title, prompt_text(P_BROWSER_TITLE), m_nSelected, 1, pages);
    menu_run(kBrowser, 11, title, 1, 1, 0);
    menu_key_hook = hook;
    return g_choice;
}
