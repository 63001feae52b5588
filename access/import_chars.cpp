// The character table of the older device families, shared by the imports and by the
// output stream, which sends text in the older character set.

#include "access/import.h"

namespace {

struct CharTab {
    uint8_t t[256] = {};
    constexpr CharTab() {
        const uint8_t pairs[][2] = {
            {128, 199}, {129, 252}, {130, 249}, {131, 226}, {132, 228}, {133, 224}, {134, 229},
            {135, 231}, {136, 234}, {137, 235}, {138, 232}, {139, 239}, {140, 238}, {141, 236},
            {142, 196}, {143, 197}, {144, 201}, {145, 230}, {146, 198}, {147, 244}, {148, 246},
            {149, 242}, {150, 251}, {151, 249}, {152, 255}, {153, 214}, {154, 220}, {155, 162},
            {156, 163}, {160, 225}, {161, 237}, {162, 243}, {163, 250}, {164, 241}, {165, 209},
            {166, 170}, {167, 186}, {168, 191}, {170, 172}, {171, 189}, {172, 188}, {173, 161},
            {174, 171}, {175, 187}, {176, 32},  {225, 223}, {246, 247}, {250, 170}};
        for (const auto &p : pairs) t[p[0]] = p[1];
    }
};
constexpr CharTab s_tab;

}  // namespace

const uint8_t (&import_char_tab)[256] = s_tab.t;
