// Generates the factory infrared area (VOC/Default/IR of a data folder): device 0, the
// Ringlet telephone accessory, and device 1, the REZ receiver unit, with their functions
// and command texts. The REZ functions carry no learned signal; sending one sends its
// command text and the built-in REZ signal.
//
//   gen_ir_area DATA_FOLDER

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "access/learnir_fn.h"
#include "vocabulary/dbase.h"

namespace {

struct Fn {
    const char *name, *command;
};
const Fn kRinglet[] = {
    {"DIAL", "D"},           {"ANSWER/HANG-UP", "A"},   {"REDIAL", "R"},
    {"FLASH", "F"},          {"LINE-VOL-UP", "L+"},     {"LINE-VOL-DOWN", "L-"},
    {"RINGER-VOL-UP", "V+"}, {"RINGER-VOL-DOWN", "V-"}, {"HOLD", "H"},
};

bool store(const std::vector<uint8_t> &key, const std::vector<uint8_t> &msg) {
    return db_store(IR_AREA, key.data(), int(key.size()), msg.data(), int(msg.size()), "", "", 0) ==
           DB_OK;
}

std::vector<uint8_t> text(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Name, NUL, command, NUL, zero fill to a multiple of 4.
std::vector<uint8_t> function(const char *name, const std::string &command) {
    std::vector<uint8_t> m = text(name);
    m.push_back(0);
    m.insert(m.end(), command.begin(), command.end());
    m.push_back(0);
    while (m.size() % 4) m.push_back(0);
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        fprintf(stderr, "usage: gen_ir_area DATA_FOLDER\n");
        return 2;
    }
    db_init(1);
    db_clear_area(IR_AREA);
    bool ok =
        store({IR_DEVICE_PREFIX, 0}, text("RINGLET")) && store({IR_DEVICE_PREFIX, 1}, text("REZ"));
    int n = 0;
    for (const Fn &f : kRinglet) ok = ok && store({0, uint8_t(n++)}, function(f.name, f.command));
    n = 0;
    for (int unit = 1; unit <= 8; unit++)
        for (int on = 1; on >= 0; on--) {
            char name[16], command[8];
            snprintf(name, sizeof name, "UC-%02d-%s", unit, on ? "ON" : "OFF");
            snprintf(command, sizeof command, "U%02d%d", unit, on);
            ok = ok && store({1, uint8_t(n++)}, function(name, command));
        }
    snprintf(db_subdir, sizeof db_subdir, "%s", "Default");
    if (!ok || !db_save_area(IR_AREA)) {
        fprintf(stderr, "gen_ir_area: could not write VOC/Default/IR\n");
        return 1;
    }
    return 0;
}
