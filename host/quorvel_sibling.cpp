// Menu rows that start the sibling applications of the product line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/quorvel.h"
#include "platform/registry.h"
#include "platform/window.h"

SiblingAppRow sibling_rows[MAX_SIBLING_ROWS];

namespace {

const char kPlankmoorKey[] = "Software\\Talvenor Company\\Plankmoor ZAVO";
const char kVistrelKey[] = "Software\\Talvenor Company\\Vistrel-Forewyn ZAVO";
const char kAppsKey[] = "HKEY_LOCAL_MACHINE\\Software\\Talvenor Apps";
// The position of Tools among the top-level popups of the main menu, counted from 0: File, Edit,
// Options, Tools. Reordering those popups means changing this too.
const int kToolsPopup = 3;
// Registered applications take ids from 32780 up to 32789: 32790 is a preference toggle.
const unsigned kFirstAppId = 32780, kLastAppId = 32789;

// "Software\\Talvenor Company\\Plankmoor ZAVO" gives "Plankmoor ZAVO". A key without a backslash
// gives the fallback, or the key itself when the fallback is null.
std::string last_part(const char *key, const char *none) {
    const char *slash = strrchr(key, '\\');
    if (slash) return slash + 1;
    return none ? none : key;
}

// Rows fill from the front without gaps, so the first id of 0 ends the table and the count is also
// the next free index.
int used_rows() {
    int n = 0;
    while (n < MAX_SIBLING_ROWS && sibling_rows[n].id) n++;
    return n;
}

void add_row(unsigned id, const std::string &key) {
    int n = used_rows();
    if (n >= MAX_SIBLING_ROWS) return;
    sibling_rows[n].id = id;
    snprintf(sibling_rows[n].key, sizeof sibling_rows[n].key, "%s", key.c_str());
}

bool row_has_key(const std::string &key) {
    for (const SiblingAppRow &r : sibling_rows)
        if (r.id && key == r.key) return true;
    return false;
}

}  // namespace

void app_build_sibling_rows() {
    memset(sibling_rows, 0, sizeof sibling_rows);
    if (!reg_install_location(kPlankmoorKey).empty())
        add_row(32770, kPlankmoorKey);
    else
        plat_menu_delete(32770);
    if (!reg_install_location(kVistrelKey).empty())
        add_row(32771, kVistrelKey);
    else
        plat_menu_delete(32771);

    unsigned next_id = kFirstAppId;
    for (const std::string &sub : registry().subkeys(kAppsKey)) {
        // Stops at whichever runs out first, the rows or the ten ids. A skipped subkey uses up no
        // id, because next_id advances only after a row is added.
        if (used_rows() >= MAX_SIBLING_ROWS || next_id > kLastAppId) break;
        std::string name;
        if (!registry().get_string(std::string(kAppsKey) + "\\" + sub, "KeyName", name)) continue;
        if (name.size() > 260) name.resize(260);
        if (name.empty() || reg_install_location(name.c_str()).empty() ||
            reg_install_program_name(name.c_str()).empty())
            continue;
        // The fixed applications may be registered here as well, and so may this program itself;
        // neither gets another row.
        if (row_has_key(name) || name == reg_base_key) continue;
        add_row(next_id, name);
        plat_menu_append(kToolsPopup, int(next_id), "Go to " + last_part(name.c_str(), nullptr));
        next_id++;
    }
}

void app_start_sibling(int id) {
    const SiblingAppRow *row = nullptr;
    for (const SiblingAppRow &r : sibling_rows)
        if (r.id && int(r.id) == id) {
            row = &r;
            break;
        }
    // The accelerators of the two fixed rows still arrive after their rows were removed:
    // they then say that the application is missing.
    std::string key = row ? row->key : id == 32770 ? kPlankmoorKey : id == 32771 ? kVistrelKey : "";
    // Only an id that has no row and is not one of the two fixed ones leaves the key empty.
    if (key.empty()) return;
    // Read again at each start, since the application may have been removed after the menu was
    // built.
    std::string location = reg_install_location(key.c_str());
    if (location.empty()) {
        std::string text = last_part(key.c_str(), "??") + " not available";
        app_message_box(text.c_str(), "", 0);
        return;
    }
    std::string program = location + "/" + reg_install_program_name(key.c_str());
    if (app_run_program({program}, location.c_str()) < 0) app_message_box(strerror(errno), "", 0);
}
