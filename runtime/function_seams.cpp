// Function-code tables until the dispatcher is built: the character classes in full, and
// the name table with only the insert-sequence function named ("UNKNOWN" elsewhere).

#include <initializer_list>

#include "runtime/function.h"

namespace {

struct ClassTable {
    uint8_t v[256] = {};
    ClassTable() {
        for (int b : {0, 9, 10, 13, 32, 128, 187}) v[b] = 1;
        static const int funcs[][2] = {
            {3, 3},     {5, 7},     {11, 12},   {14, 21},   {24, 25},   {28, 29},   {34, 39},
            {42, 44},   {47, 57},   {60, 60},   {64, 65},   {67, 75},   {78, 86},   {90, 98},
            {100, 121}, {123, 127}, {129, 140}, {142, 163}, {170, 186}, {188, 189},
        };
        for (const auto &r : funcs)
            for (int c = r[0]; c <= r[1]; c++) v[c] = 2;
        for (int b = 0xA4; b <= 0xA6; b++) v[b] = 4;
    }
};

struct NameTable {
    const char *v[256];
    NameTable() {
        for (const char *&p : v) p = "UNKNOWN";
        v[113] = "SMBSERT";
    }
};

const ClassTable g_classes;
const NameTable g_names;

}  // namespace

uint8_t char_class[256];
const char *fn_names[256];
uint8_t *sx_buf = nullptr;
uint8_t *sx_out = nullptr;

namespace {
struct Init {
    Init() {
        for (int i = 0; i < 256; i++) {
            char_class[i] = g_classes.v[i];
            fn_names[i] = g_names.v[i];
        }
    }
} g_init;
}  // namespace
