// PC-side start-up, the menu command dispatcher and the host message box.

#include "host/quorvel.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/window.h"

// Releases a device key that the mouse holds on the face (device input).
void io_release_mouse_key();

// Brings up the PC side in two stages and then routes menu commands. app_early_init fixes the data
// folder, the base key and the input-language flag; app_init_menus installs the main menu, grays
// the mail rows when xdg-email is not on PATH, and has the sibling rows built. After that
// app_menu_command notes each id and passes it to a preference toggle, the welcome text or a
// sibling start. The flags are plain globals, shared with the rest of the program through the
// header.
char app_data_folder[261] = "";
unsigned bNonUSInput = 0, bWinNT5 = 0, bVocabDisplayDisabled = 0, nLastMenuCommand = 0;
const void *hRichEditLib = nullptr;

namespace {

// The rich-text view is part of the program, so it is always there.
const char kRichTextView = 0;

// The language part of a locale name: "en_US.UTF-8@euro" gives "en_US".
std::string locale_language(const char *name) {
    std::string s = name;
    // Cuts at whichever mark comes first: "C.UTF-8" gives "C" and "de_DE@euro" gives "de_DE".
    size_t cut = s.find_first_of(".@");
    return cut == std::string::npos ? s : s.substr(0, cut);
}

bool executable_on_path(const char *name) {
    const char *path = getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t start = 0;
    // The test is <= so that an empty last entry is still seen: for "/bin:" the second pass starts
    // at 5, the size, and yields an empty folder; start then becomes 6 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // An empty PATH entry means the current folder, as in a shell's search.
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        // The regular-file test is needed because a folder can pass X_OK too, where it means
        // permission to search.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Windows-1252 text: \xB7 is the middle dot. The space after it also ends the hex escape, which
// would otherwise swallow a following letter such as A as another digit.
const char kWelcomeText[] =
    "This program will help you to work with Kelvador by giving you easy ways to:\n\n"
    "\xB7 Make vocabulary changes on your computer, then QVT the vocabulary to a device.\n\n"
    "\xB7 Print manual boards for training and implementation by using the \"Screen Capture\" "
    "feature of this program.\n\n"
    "\xB7 Aid in planning customized vocabulary or planning teaching strategies.  You can "
    "analyze vocabulary\n"
    "  from different perspectives, using the Vocabulary Menu > Vocabulary Display Options:\n\n"
    "        - If you want to know an icon's name and location in core vocabulary,\n"
    "             select \"Core Key Assignment.\"\n\n"
    "        - If you want to find all vocabulary sequences starting with, containing, or "
    "ending with a specific icon,\n"
    "             select \"Core Vocabulary (Sequences)\" or \"Dynamic Activities.\"\n\n"
    "        - If you want to see all the items in a single activity,\n"
    "             select \"Specific Activity\"\n\n"
    "\xB7 Assist you in finding the icon sequence for a stored word.\n"
    "     Select \"Look Up Vocabulary Location.\"\n\n"
    "\xB7 Generate text paired with icons for classroom labels, books, and general literacy "
    "teaching materials.\n"
    "     Select \"Write with Icons.\"\n\n"
    "\xB7 Share your work with others.  An integrated e-mail function is included,\n"
    "     making it simple for you to share screen captures, QVT's, or vocabulary files.\n\n"
    "For further assistance, refer to the \"Help\" menu in this program or the accompanying "
    "manual.\n";

}  // namespace

void app_check_input_lang() {
    // The first of the variables that decide the messages' language, as the C library
    // takes them.
    const char *name = nullptr;
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = getenv(var);
        // A variable that is set but empty counts as unset: LC_ALL="" with LANG="de_DE.UTF-8" goes
        // on to LANG, and the flag becomes 1.
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) {
        bNonUSInput = 0;
        return;
    }
    std::string lang = locale_language(name);
    // The match is exact, so "en_GB" or a bare "en" counts as non-US.
    bNonUSInput = (lang == "en_US" || lang == "C" || lang == "POSIX") ? 0 : 1;
}

void app_early_init() {
    bWinNT5 = 0;
    app_install_dectalk_dict();
    app_register_find_msg();
    const std::string &folder = path_data_folder();
    // At most 260 bytes are copied, which leaves index 260 for the terminator; a longer folder
    // name is cut.
    size_t n =
        folder.size() < sizeof app_data_folder - 1 ? folder.size() : sizeof app_data_folder - 1;
    memcpy(app_data_folder, folder.data(), n);
    app_data_folder[n] = 0;
    app_read_base_key();
    app_check_input_lang();
}

void app_init_menus() {
    // Only the address matters: it makes the pointer non-null, which is what marks the view as
    // available.
    hRichEditLib = &kRichTextView;
    bVocabDisplayDisabled = 0;
    plat_menu_set(app_main_menu());
    // Mail goes through xdg-email; without it the e-mail rows are of no use.
    if (!executable_on_path("xdg-email")) {
        app_message_box(
            "e-mail QVT not enabled.\n\nError loading MAPI32.DLL\n\nYou might not have an "
            "e-mail program installed on this computer.",
            "", PMB_OK);
        // These are the commands of app_email_file and app_email_overlay, which check for
        // xdg-email again themselves through app_load_mapi.
        for (int id : {32716, 32736, 32721, 32779}) plat_menu_enable(id, false);
    }
    app_build_sibling_rows();
}

// Null text or caption is shown as empty. Calling plat_message_box directly would skip the release
// of the mouse-held key. The result is the user's answer, as find_paint_program uses it.
int app_message_box(const char *text, const char *caption, int flags) {
    io_release_mouse_key();
    return plat_message_box(text ? text : "", caption ? caption : "", flags);
}

void app_show_welcome() {
    std::string text = std::string("Welcome to the Kelvador ZAVO!\n\n") + kWelcomeText;
    app_message_box(text.c_str(), "Welcome - Kelvador ZAVO", PMB_OKCANCEL);
}

void app_menu_command(int id) {
    // Stored before the switch, so an id without an action is remembered as well.
    nLastMenuCommand = unsigned(id);
    switch (id) {
        case 32790:
            // The argument 0 asks for a toggle; 1 would only read the stored preference.
            pref_activation_beeps(0);
            break;
        case 32764:
            pref_show_sequence_choices(0);
            break;
        case 32737:
            pref_show_tips(0);
            break;
        case 32726:
            pref_show_labels(0);
            break;
        case 32769:
            pref_show_instructions(0);
            break;
        case 32738:
            app_show_welcome();
            break;
        case 32770:
        case 32771:
            app_start_sibling(id);
            break;
        default:
            // With 32770 and 32771 above, these ten ids make twelve, as many as MAX_SIBLING_ROWS.
            // 32790, just past the range, is a preference.
            if (id >= 32780 && id <= 32789) app_start_sibling(id);
            // The other commands' actions are not built yet (app_command_built); their
            // rows stay grayed.
            break;
    }
}
