// The Vocabulary Display's state, and its share of the PC menus: while a device menu
// runs, the commands that would start device screens of their own are grayed.

#include "host/VocList.h"

#include "host/quorvel.h"
#include "platform/window.h"
#include "ui/display.h"
#include "ui/menu.h"

RichText *vl_richedit = nullptr;
int vl_shown = 0;
int vl_read_only = 0;
unsigned vl_report_cmd = 0;
double vl_icon_scale = 1.0;
int vl_key_background = 1;
long vl_body_start = 0;
SaveUnder vl_device_picture;
int wwi_core_only = 0;

namespace {

constexpr int kMenuTools = 3;        // main menu position of "&Tools"
constexpr int kToolsOverlay = 5;     // "&Keyboard Overlay" within it
constexpr int kMenuVocabulary = 4;   // main menu position of "&Vocabulary"
constexpr int kUserArea = 32719;     // the user-area key; no menu row carries it
constexpr int kTransfer = 32718;     // "&Memory Transfer (QVT)"
constexpr int kBrowseIcons = 32725;  // "&Browse Icons"
constexpr int kSetupKey = 40006;     // "Setup &Key\tF12"

// A command whose action is not built yet stays grayed.
void enable_command(int id) {
    plat_menu_enable(id, app_command_built(id));
}

}  // namespace

void vl_menu_gray_device_items() {
    plat_menu_enable_subpopup(kMenuTools, kToolsOverlay, false);
    for (int id : {kUserArea, kTransfer, kBrowseIcons}) plat_menu_enable(id, false);
    plat_menu_enable_popup(kMenuVocabulary, false);
    plat_menu_enable(kSetupKey, false);
}

void vl_menu_enable_device_items() {
    // Nested menus: only the end of the outermost one gives the items back.
    if (in_menu) return;
    bool shown = vl_is_up();
    if (!shown) plat_menu_enable_subpopup(kMenuTools, kToolsOverlay, true);
    for (int id : {kUserArea, kTransfer, kBrowseIcons}) enable_command(id);
    plat_menu_enable_popup(kMenuVocabulary, true);
    if (!shown) enable_command(kSetupKey);
}
