/*
 * Turns free text into an upper-case identifier of at most eight letters and digits. The text is
 * filtered first, then numbered until it is not in taken. Only taken is consulted, so the caller
 * must put the icon_picker_names entries there to keep them from being given out.
 */
#include "language/Icon_names.h"

#include <cstring>

const char *const icon_picker_names[] = {
    "CENTER",  "DOWN1",   "DOWN3",   "LCENTER", "LEFT1",   "LLEFT",   "LRGD&L1",  "LRGD&L2",
    "LRGD&L3", "LRGD&R1", "LRGD&R2", "LRGD&R3", "LRGDOWN", "LRGLEFT", "LRGRIGHT", "LRGU&L1",
    "LRGU&L2", "LRGU&L3", "LRGU&R1", "LRGU&R2", "LRGU&R3", "LRGUP",   "LRIGHT",   "MLEFT",
    "MRIGHT",  "RIGHT1",  "SMD&L",   "SMD&R",   "SMDOWN",  "SMLEFT",  "SMRIGHT",  "SMU&L",
    "SMU&R",   "SMUP",    "UCENTER", "ULEFT",   "UP1",     "URIGHT",  "COMPMENU", "MBLDN",
    "MBLUP",   "MBLCK",   "MBLDCK",  "MBRDN",   "MBRUP",   "MBRCK",   "MBRDCK",  "NUDGEL",
    "NUDGER",
};
const int ICON_PICKER_NAME_COUNT = int(sizeof icon_picker_names / sizeof *icon_picker_names);

namespace {
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}
}  // namespace

std::string icon_library_name(const char *short_name, const std::set<std::string> &taken) {
    const char *p = short_name;
    while (*p && !letter(*p) && !digit(*p)) p++;
    std::string out;
    if (*p) {
        // A name opens with a letter, so a leading digit gets an I, which counts towards the eight
        // characters.
        if (!letter(*p)) out += 'I';
        out += *p++;
    }
    for (; *p && out.size() < 8; p++)
        if (letter(*p) || digit(*p)) out += *p;
    if (out.empty()) out = "ICON";
    out = upper(out);
    if (!taken.count(out)) return out;
    std::string base = out;
    // A single closing digit gives way to the number: RED1 becomes RED2, not RED12, while RED10
    // becomes RED102.
    if (base.size() >= 2 && digit(base.back()) && letter(base[base.size() - 2])) base.pop_back();
    for (int count = 2;; count++) {
        std::string num = std::to_string(count);
        std::string name = base.substr(0, 8 - num.size()) + num;
        if (!taken.count(name)) return name;
    }
}
