#pragma once
// Names of the factory icon library.

#include <set>
#include <string>

// The names of the mouse function and button pictures, which library icons never take.
extern const char *const icon_picker_names[];
extern const int ICON_PICKER_NAME_COUNT;

// The icon name for a short name: the import's naming rule over ASCII letters and digits
// ("red apple" REDAPPLE, "1st place medal" I1STPLAC), made unique against taken.
std::string icon_library_name(const char *short_name, const std::set<std::string> &taken);
