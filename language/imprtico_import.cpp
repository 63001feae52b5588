// The "Import Icons" command: choosing picture files, the ICON IMPORT MENU with its
// preview, icon names, and writing icon files with the pending list of new names.

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "language/imprtico.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/display.h"
#include "ui/iconpic_draw.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/store_text.h"

// Turns picture files picked in a dialog into icon files. import_icons proposes a name for each
// picked file, then either runs the menu through import_one_picture or, once the user has chosen
// to import all, converts the file directly. Both ways end in import_open_file, which leaves the
// pixels in the shared icon_dib for icon_save to encode and write. The menu rows talk to
// import_one_picture through the static variables, so s_path must be set before the menu runs.
// Cancelling one picture moves on to the next.
int import_pending_count = 0;
// The \x91 escape ends at ^ because that is no hex digit; a digit or a letter A to F placed right
// after it would be read as part of the escape.
const char icon_name_punctuation[] = "$\x91^&-_{}~!#()";

namespace {

// Ids for prompt_text. Three of the texts are used as printf formats, so their conversions must
// fit the arguments: P_ERROR_OPENING and P_NAME_EXISTS get one string, P_NAME_CHAR a character and
// then a string.
enum {
    P_PLEASE_WAIT = 236,
    P_ALL_FILES = 284,
    P_IMAGE_FILES = 1100,
    P_CHOOSE_FILES = 1101,
    P_ERROR_OPENING = 1102,
    P_NAME_EMPTY = 1104,
    P_NAME_FIRST = 1105,
    P_NAME_CHAR = 1106,
    P_IMPORT_ALL = 1108,
    P_NAME_EXISTS = 1110,
    P_CHANGE_NAME = 1112,
    P_MENU_TITLE = 1113,
    P_KEEP_ASPECT = 1114,
    P_SPELL_NAME = 1116,
    P_YES = 606,
    P_NO = 496,
};
constexpr size_t IMPORTS_CAP = size_t(4) << 20;
constexpr int ICON_NAME_MAX = 8;

// The import's state.
std::string s_path;         // the picture being imported (host path)
// Buffers copied to or from this one have the same size, so a whole-array memcpy carries the
// terminator along.
char s_name[ICON_NAME_MAX + 1];  // the name being edited in the menu
int s_keep_aspect = 1;
int s_dont_ask = 0;
int s_cancel = 0;
// 1 while icon_dib holds s_path converted with the current s_keep_aspect; clearing it makes the
// next draw_preview convert again.
int s_converted = 0;

bool ascii_letter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool punctuation(uint8_t c) {
    // strchr also finds the terminating zero, so without the test on c a zero byte would count as
    // punctuation.
    return c && strchr(icon_name_punctuation, c) != nullptr;
}
void upper(char *s) {
    for (; *s; s++) {
        uint8_t b = uint8_t(*s);
        // Windows-1252 small letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is
        // the division sign and is left out; 0xFD to 0xFF stay unchanged.
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFC && b != 0xF7)) *s = char(b - 32);
    }
}

bool icon_exists(const char *name) {
    const char *dev = icon_file_path(name);
    struct stat st;
    return *dev && stat(path_host(dev).c_str(), &st) == 0;
}

std::string base_name(const std::string &host_path) {
    size_t slash = host_path.find_last_of("/\\");
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

void box(const char *text) {
    msgbox(MSGBOX_OK, text);
}

// Appends a line to the pending list.
bool append_pending(const char *name) {
    std::vector<uint8_t> old;
    // The result is not checked: when there is no list yet, old stays empty and the new name
    // becomes the first line.
    file_read_all(path_host(IMPORTS_PENDING_PATH), old, nullptr, IMPORTS_CAP);
    std::string text(old.begin(), old.end());
    text += std::string(name) + "\r\n";
    return file_write_atomic(path_host(IMPORTS_PENDING_PATH), text.data(), text.size());
}

// ---- the ICON IMPORT MENU ----

void draw_preview() {
    // Conversion happens on the first draw and is then kept, since this runs for nearly every
    // event of the name row.
    if (!s_converted) {
        Notice wait;
        wait.Open(prompt_text(P_PLEASE_WAIT), 0);
        int ok = import_open_file(&icon_dib, s_path.c_str(), s_keep_aspect);
        wait.Close();
        if (!ok) {
            // A picture that cannot be loaded ends the menu as if cancelled, so import_one_picture
            // returns 0 and nothing is saved.
            s_cancel = 1;
            in_menu = 0;
            return;
        }
        s_converted = 1;
    }
    draw_bitmap_res(450, 102, 81, 80, RES_CELL_OUTSIDE, 0, 0, 0);
    // The preview is bottom-up; the blit takes the top row first.
    uint8_t top_first[ICON_PIXELS_SIZE];
    for (int y = 0; y < ICON_HEIGHT; y++)
        memcpy(top_first + size_t(y) * ICON_STRIDE,
               icon_dib.bits + size_t(ICON_HEIGHT - 1 - y) * ICON_STRIDE, ICON_STRIDE);
    iconpic_blit(453, 105, ICON_WIDTH, ICON_HEIGHT, top_first);
    char shown[ICON_NAME_MAX + 1];
    memcpy(shown, s_name, sizeof shown);
    upper(shown);
    disp_text(246, 0, 1, shown, Rect{453, 164, 527, 182},
              DT_TRANSPARENT | DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void row_name(int event, int) {
    if (event == ME_ACTIVATE) {
        // Asks again until the name is valid or the entry is given up; giving up leaves s_name as
        // it was.
        for (;;) {
            char text[ICON_NAME_MAX + 1];
            memcpy(text, s_name, sizeof text);
            if (!store_enter_text(ICON_NAME_MAX, text, nullptr, FN_OK, prompt_text(P_SPELL_NAME), 0, 0,
                                  1, 0))
                break;
            upper(text);
            fold_accented_letter(uint8_t(text[0]), &text[0]);
            // Folding can give a small letter: 0xFD is not changed by the first upper, folds to y,
            // and becomes Y only here.
            upper(text);
            if (icon_name_valid(text)) {
                memcpy(s_name, text, sizeof s_name);
                break;
            }
        }
        menu_redraw(1);
        return;
    }
    // The preview is redrawn on every other event.
    draw_preview();
    if (event == ME_SPEAK) menu_speak_text(prompt_text(P_CHANGE_NAME));
    if (event == ME_PROMPT) audp_set_item_text(prompt_text(P_CHANGE_NAME));
}

void row_aspect(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        s_keep_aspect = !s_keep_aspect;
        s_converted = 0;
        menu_redraw(1);
        return;
    }
    const char *text = prompt_text(s_keep_aspect ? P_YES : P_NO);
    if (event == ME_DRAW) menu_draw_value(position, text);
    if (event == ME_SPEAK) menu_speak_text(text);
    if (event == ME_PROMPT) audp_set_item_text(text);
}

void row_end(int event, int cancel) {
    // Rows are called for drawing and speaking too, so only activation may end the menu.
    if (event != ME_ACTIVATE) return;
    s_cancel = cancel;
    s_converted = 0;
    in_menu = 0;
}
void row_ok(int event, int) {
    row_end(event, 0);
}
void row_cancel(int event, int) {
    row_end(event, 1);
}
void row_all(int event, int) {
    // Tested before s_dont_ask is set, since otherwise merely drawing the row would switch the
    // menus off for the remaining pictures.
    if (event != ME_ACTIVATE) return;
    s_dont_ask = 1;
    row_end(event, 0);
}

// row_all must stay last: import_one_picture passes a count of 4 for a single picture, which drops
// this row.
const DevMenuRow kImportMenu[] = {
    {row_name, P_CHANGE_NAME, 0x00, 1, 0},
    {row_aspect, P_KEEP_ASPECT, 0x10, 2, MS_VALUE},
    {row_ok, P_OK, 0x16, 8, 0},
    {row_cancel, P_CANCEL, 0x26, 9, 0},
    {row_all, P_IMPORT_ALL, 0x20, 3, 0},
};

}  // namespace

int import_open_file(IconDib *dib, const char *host_path, int keep_aspect) {
    dib->work.clear();
    dib->fold_white = 1;
    std::vector<uint8_t> file;
    bool read = file_read_all(host_path, file);
    // The BMP reader takes only 8-bit BMP files; whatever it turns down goes to the general
    // loader.
    int ok = read && import_read_bmp(dib, file, keep_aspect);
    if (!ok) ok = import_load_picture(dib, host_path, keep_aspect);
    if (!ok) {
        memset(dib->bits, 255, sizeof dib->bits);
        char text[MAX_MSGBOX_LEN + 1];
        std::string shown = utf8_to_cp1252(base_name(host_path));
        snprintf(text, sizeof text, prompt_text(P_ERROR_OPENING), shown.c_str());
        box(text);
        return 0;
    }
    // Only the work pixels, which get encoded, are changed; the preview in bits keeps its index
    // 255.
    if (dib->fold_white)
        for (uint8_t &p : dib->work)
            if (p == 255) p = 245;
    return 1;
}

int icon_write(const char *name, const uint8_t *data, size_t len) {
    const char *dev = icon_file_path(name);
    if (!*dev) return 0;
    std::string path = dev;
    path_make_dirs(path.substr(0, path.rfind('\\')).c_str());
    // The icon file is written before its name is listed, so a failed write leaves no pending line
    // for a missing icon.
    if (!file_write_atomic(path_host(path.c_str()), data, len)) return 0;
    for (const ImportLine &l : icon_read_imports())
        if (l.name == name) return 1;
    path_make_dirs("ICONS\\CATS");
    // The icon counts as written even when the pending line could not be added; only the count
    // stays behind.
    if (append_pending(name)) import_pending_count++;
    return 1;
}

int icon_save(IconDib *dib, const char *name) {
    uint8_t out[10000];
    size_t n = icon_encode(dib, out);
    if (icon_write(name, out, n)) return 1;
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, "Icon %s could not be saved.", name);
    box(text);
    return 0;
}

void icon_name_from_file(const char *host_path, char *name) {
    std::string file = utf8_to_cp1252(base_name(host_path));
    file = file.substr(0, file.find('.')).substr(0, 260);
    size_t i = 0;
    char plain;
    while (i < file.size() && !ascii_letter(uint8_t(file[i])) && !digit(uint8_t(file[i])) &&
           !fold_accented_letter(uint8_t(file[i]), &plain))
        i++;
    std::string out;
    if (i < file.size()) {
        uint8_t c = uint8_t(file[i]);
        if (fold_accented_letter(c, &plain)) {
            out += plain;
        } else if (!ascii_letter(c)) {
            out += 'I';
            out += char(c);
        } else {
            out += char(c);
        }
        i++;
    }
    for (; i < file.size() && out.size() < size_t(ICON_NAME_MAX); i++) {
        uint8_t c = uint8_t(file[i]);
        if (ascii_letter(c) || digit(c) || punctuation(c)) out += char(c);
    }
    std::string base = out;
    if (icon_exists(out.c_str())) {
        // A single digit after a letter is taken as an earlier number and replaced: when CAT2
        // exists, the base is CAT and CAT3 is tried after CAT2. CAT12 keeps its digits and becomes
        // CAT122.
        if (base.size() >= 2 && digit(uint8_t(base.back())) &&
            ascii_letter(uint8_t(base[base.size() - 2])))
            base.pop_back();
        for (int count = 2;; count++) {
            std::string num = std::to_string(count);
            // The base is shortened to make room for the number: ELEPHANT gives ELEPHAN2, and from
            // 10 on ELEPHA10.
            out = base.substr(0, ICON_NAME_MAX - num.size()) + num;
            if (!icon_exists(out.c_str())) break;
        }
    }
    snprintf(name, ICON_NAME_MAX + 1, "%s", out.c_str());
    upper(name);
}

int icon_name_valid(const char *name) {
    if (!name[0]) {
        box(prompt_text(P_NAME_EMPTY));
        return 0;
    }
    if (!ascii_letter(uint8_t(name[0]))) {
        box(prompt_text(P_NAME_FIRST));
        return 0;
    }
    int ok = 1;
    // Goes on after a bad character, so each one gets its own message before the name is refused.
    for (int i = 1; i < ICON_NAME_MAX && name[i]; i++) {
        uint8_t c = uint8_t(name[i]);
        if (ascii_letter(c) || digit(c) || punctuation(c)) continue;
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_NAME_CHAR), c, icon_name_punctuation);
        box(text);
        ok = 0;
    }
    if (!ok) return 0;
    if (icon_exists(name)) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_NAME_EXISTS), name);
        box(text);
        return 0;
    }
    return 1;
}

int import_one_picture(char *name, int several) {
    ASSERT_TEXT(!s_dont_ask, "bDontAsk == FALSE");
    if (s_dont_ask) return 0;
    s_cancel = 0;
    s_converted = 0;
    snprintf(s_name, sizeof s_name, "%s", name);
    menu_run(kImportMenu, several ? 5 : 4, prompt_text(P_MENU_TITLE), 1, 1, 0);
    s_converted = 0;
    // s_cancel is set by the Cancel row or by a failed conversion; in both cases the caller's name
    // stays untouched.
    if (s_cancel) return 0;
    snprintf(name, ICON_NAME_MAX + 1, "%s", s_name);
    return 1;
}

void import_icons() {
    OpenFilesRequest req;
    req.title = prompt_text(P_CHOOSE_FILES);
    char label[128];
    snprintf(label, sizeof label, "%s (*.bmp;*.jpg;*.gif)", prompt_text(P_IMAGE_FILES));
    req.filters.push_back({label, "*.bmp;*.jpg;*.gif"});
    snprintf(label, sizeof label, "%s (*.*)", prompt_text(P_ALL_FILES));
    req.filters.push_back({label, "*.*"});
    std::vector<std::string> files = plat_open_files_dialog(req);
    if (files.empty()) return;
    s_dont_ask = 0;
    for (const std::string &f : files) {
        s_path = f;
        char name[ICON_NAME_MAX + 1];
        icon_name_from_file(f.c_str(), name);
        s_keep_aspect = 1;
        // With three files and "import all" chosen on the second, the second is still saved from
        // its menu and the third is converted here without one.
        int ok = s_dont_ask ? import_open_file(&icon_dib, f.c_str(), 1)
                            : import_one_picture(name, files.size() > 1);
        // Saving inside the loop lets the next proposed name be checked against the icons just
        // written.
        if (ok) icon_save(&icon_dib, name);
    }
    s_path.clear();
    menu_refresh_screen();
}
