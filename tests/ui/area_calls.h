#pragma once
// Stands in for the user-area module in notebook tests. The test binary is linked with
// area_select and area_switch wrapped (see CMakeLists.txt): a call goes on to the module
// unless an AreaCalls is alive, which answers it. Its switch saves area 5 of the area being
// left and loads the other's, as a real switch does for notebooks.

#include <vector>

struct AreaCalls {
    AreaCalls();
    ~AreaCalls();
    AreaCalls(const AreaCalls &) = delete;
    AreaCalls &operator=(const AreaCalls &) = delete;

    int select = 0;         // what area_select answers
    int switch_result = 1;  // what area_switch answers; 0 switches nothing
    std::vector<int> switches;
};
