// Screen capture and the graphics program that shows it.

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/Kbd_Olay.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "ui/display.h"
#include "ui/resources.h"

// Saves the device face as a bitmap and shows it in an external graphics program.
// view_screen_print runs the whole path: capture, look-up of the registered ".BMP" program, the
// desktop's opener or the user's choice when there is none, then the start. Program paths travel
// in caller buffers of PROGRAM_PATH_SIZE bytes, where an empty string means no program. The
// functions also share bAssocFound, which reflects the latest registry look-up or write, so the
// order of those calls matters.
unsigned bAssocFound = 0;

namespace {

const char kCaptureName[] = "SCREENDUMP.BMP";
const char kCaptureFolder[] = "ScreenCapture";

// The desktop file of a default application is short; anything larger is not one.
constexpr size_t kDesktopFileCap = 256 * 1024;

void info_box(const char *text) {
    app_message_box(text, app_class_name().c_str(), PMB_OK | PMB_ICONINFORMATION);
}

}  // namespace

// Asks xdg-mime for the id of the desktop file, then looks for that file under each data folder's
// "applications". Both results are cleared first, so they are empty whenever this fails.
bool app_default_application(const char *mime, std::string *name, std::string *exec) {
    name->clear();
    exec->clear();
    std::string id;
    if (!plat_run_for_output({"xdg-mime", "query", "default", mime}, id, 4096, 5000)) return false;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    // The id becomes part of a path below, so it has to be a plain file name.
    if (!path_is_plain_name(id.c_str())) return false;
    // The user's own data folder goes first, so an entry there wins over a system one of the same
    // id.
    std::string dirs = xdg_data_home();
    const char *sys = getenv("XDG_DATA_DIRS");
    dirs += ":";
    dirs += sys && *sys ? sys : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Moved on before the continue statements below; otherwise a skipped folder would be tried
        // forever.
        start = end + 1;
        if (dir.empty()) continue;
        std::vector<uint8_t> bytes;
        if (!file_read_all(dir + "/applications/" + id, bytes, nullptr, kDesktopFileCap)) continue;
        std::string text(bytes.begin(), bytes.end());
        bool in_entry = false;
        for (size_t p = 0; p < text.size();) {
            size_t q = text.find('\n', p);
            if (q == std::string::npos) q = text.size();
            std::string line = text.substr(p, q - p);
            p = q + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') {
                // Another group, such as "[Desktop Action new]", turns this off, so its Name= and
                // Exec= are not taken. Translated names like "Name[de]=" do not match "Name="
                // either.
                in_entry = line == "[Desktop Entry]";
            } else if (in_entry && line.compare(0, 5, "Name=") == 0 && name->empty()) {
                *name = utf8_to_cp1252(line.substr(5));
            } else if (in_entry && line.compare(0, 5, "Exec=") == 0 && exec->empty()) {
                *exec = line.substr(5);
            }
        }
        // The first file that can be read decides, even when it lacks one of the two keys.
        return true;
    }
    return false;
}

// For example "/opt/My Paint/paint ^.BMP" gives "/opt/My Paint/paint". On failure *program is left
// as it was.
bool app_program_of_registration(const std::string &value, std::string *program) {
    // The value reads "<program> ^.EXT"; the program's path may hold spaces.
    std::string text = value.substr(0, value.find('^'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (text.find('%') != std::string::npos) text = reg_expand_env(text);
    // Tested after the expansion, which may itself leave nothing.
    if (text.empty()) return false;
    std::string host = cp1252_to_utf8(text);
    struct stat st;
    // Only an absolute path is accepted, since a relative one would depend on the current folder.
    if (host[0] != '/' || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(host.c_str(), X_OK) != 0)
        return false;
    *program = host;
    return true;
}

int app_screen_capture() {
    if (!path_make_dirs(kCaptureFolder)) return 0;
    plat_window_paint_now();
    RgbImage shot;
    shot.w = SCREEN_W, shot.h = SCREEN_H;
    // The zero fill supplies the black last column and row, which the copy below leaves out.
    shot.px.assign(size_t(SCREEN_W) * SCREEN_H, 0);
    {
        // The face as drawn off screen: a window over ours changes nothing. Its last
        // column and row stay black, as the window copy left them.
        RecursiveLock &lock = screen_lock();
        // Held only for the copy, so the slower file writing does not keep other users of the
        // screen waiting.
        lock.enter();
        const uint32_t *face = disp_face_pixels();
        for (int y = 0; y < SCREEN_H - 1; y++)
            memcpy(&shot.px[size_t(y) * SCREEN_W], &face[size_t(y) * SCREEN_W],
                   sizeof(uint32_t) * (SCREEN_W - 1));
        lock.leave();
    }
    BmpInfoHeader header = olay_make_bmp_header(shot);
    std::string path = path_host((std::string(kCaptureFolder) + "\\" + kCaptureName).c_str());
    // Slot 32721 is the one app_email_file reads to preselect the picture. It is set before the
    // save, whatever the save's result.
    reg_set_recent_folder(utf8_to_cp1252(path).c_str(), 32721);
    return olay_save_bmp_file(kCaptureName, header, shot);
}

int find_bmp_program(char *buf) {
    return app_get_association(".BMP", buf);
}

int set_bmp_program(const char *path) {
    return app_set_association(".BMP", path);
}

int find_paint_program(char *buf, int ask) {
    buf[0] = 0;
    // The desktop's own opener shows a picture in whatever program the desktop prefers.
    std::string opener = app_find_on_path("xdg-open");
    if (opener.empty() || !app_copy_program_path(buf, opener)) return 0;
    // The silent form stops here, before any question is put to the user.
    if (!ask) return set_bmp_program(buf);
    std::string app, exec;
    // The result can be ignored: on failure app is empty and the message says "default".
    app_default_application("image/bmp", &app, &exec);
    std::string text = "Screen print bitmap will be displayed in the " +
                       (app.empty() ? std::string("default") : app) +
                       " graphics program.\n\nDo you want to choose your own graphics program "
                       "to use?";
    int answer =
        app_message_box(text.c_str(), app_class_name().c_str(), PMB_YESNO | PMB_ICONINFORMATION);
    if (answer == IDYES) {
        // Drops the opener, so that a cancelled chooser leaves buf empty; the 1 returned does not
        // promise a program.
        buf[0] = 0;
        choose_graphics_program(buf);
        return 1;
    }
    // The condition covers the whole &&: 1 only when the latest look-up or write found no
    // registration and the opener is recorded now.
    return !bAssocFound && set_bmp_program(buf) ? 1 : 0;
}

int choose_graphics_program(char *buf) {
    char current[PROGRAM_PATH_SIZE] = "";
    if (!buf) {
        // The menu command: with no program set yet, the desktop's opener is set.
        if (!find_bmp_program(current) && find_paint_program(current, 0)) return 1;
        // The opener may have been put in current without being recorded; clearing it keeps the
        // comparison below from taking it for the program already set.
        if (!bAssocFound) current[0] = 0;
    }
    std::string chosen = app_choose_program_file("Select a Graphics program", "Graphics Programs");
    if (chosen.empty()) return 0;
    // Choosing the program already set needs no new write. With a caller's buffer current is
    // empty, so this never matches.
    if (chosen == current) return 1;
    // A path of 260 bytes still fits with its terminator; one of 261 is refused.
    if (chosen.size() >= PROGRAM_PATH_SIZE) return 0;
    if (buf) app_copy_program_path(buf, chosen);
    return set_bmp_program(chosen.c_str());
}

void view_screen_print() {
    if (!app_screen_capture()) {
        info_box("Error creating screen print bitmap.");
        return;
    }
    char program[PROGRAM_PATH_SIZE] = "";
    bool registered = find_bmp_program(program);
    // The chooser opens here only when find_paint_program answered 0; after a "Yes" there it has
    // already been shown.
    if (!registered && !find_paint_program(program, 1)) choose_graphics_program(program);
    // "Yes, choose my own" followed by Cancel leaves no program either.
    if (!program[0]) {
        info_box("Cannot locate graphics program to display screen print bitmap.");
        return;
    }
    // Neither call above guarantees that the program was recorded, so it is recorded here for the
    // next capture.
    if (!registered) set_bmp_program(program);
    std::string capture = path_host((std::string(kCaptureFolder) + "\\" + kCaptureName).c_str());
    // Program and file are separate arguments, so spaces in either path need no quoting.
    if (app_run_program({program, capture}) < 0)
        info_box("Cannot open graphics program to display screen print bitmap.");
}
