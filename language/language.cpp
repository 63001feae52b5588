// The language table. Letters are bytes of Windows code page 1252.

#include "language/language.h"

#include "runtime/settings.h"

namespace {

// '~' is the stem mark of stored German and French words; French '_' stands for the hard
// space that joins the words of a multi-word entry.
constexpr char kEnglish[] = "'-abcdefghijklmnopqrstuvwxyz";
constexpr char kGerman[] =
    "'-abcdefghijklmnopqrstuvwxyz~"
    "\xDF\xE4\xF6\xFC";
constexpr char kFrench[] =
    "'-_abcdefghijklmnopqrstuvwxyz~"
    "\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC";
constexpr char kSpanish[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xE0\xE1\xE7\xE8\xE9\xED\xF1\xF2\xF3\xFA\xFC";
constexpr char kSwedish[] =
    "'-a"
    "\xE0"
    "bcde"
    "\xE9"
    "fghijklmnopqrstuvwxyz"
    "\xE4\xE5\xF6\xFC";
constexpr char kDutch[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xEB\xEF";
// Norwegian uses the Danish letters without the final one.
constexpr char kDanish[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xE5\xE6\xE9\xF8\xFC";

static_assert(sizeof kEnglish - 1 == 28 && sizeof kGerman - 1 == 33 && sizeof kFrench - 1 == 43 &&
              sizeof kSpanish - 1 == 39 && sizeof kSwedish - 1 == 34 && sizeof kDutch - 1 == 30 &&
              sizeof kDanish - 1 == 33);

}  // namespace

// The recency-list capacities come with the dictionary files (none here yet).
const LangDef lang_def[MAX_LANG] = {
    {28, ".ENG", kEnglish, nullptr, 0}, {33, ".GER", kGerman, nullptr, 0},
    {43, ".FRE", kFrench, nullptr, 0},  {39, ".SPA", kSpanish, nullptr, 0},
    {34, ".SWE", kSwedish, nullptr, 0}, {30, ".DUT", kDutch, nullptr, 0},
    {33, ".DAN", kDanish, nullptr, 0},  {32, ".NOR", kDanish, nullptr, 0},
};

void lang_table_init() {
    status.set(187, 0, 3, LA_ENGLISH);
}
