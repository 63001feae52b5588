#pragma once
// Watches the calls that reach the activity module. The test binary is linked with these
// functions wrapped (see CMakeLists.txt): a call goes on to the module unless an
// ActivityCalls is alive, which then records it or answers it itself.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct ActivityCalls {
    ActivityCalls();
    ~ActivityCalls();
    ActivityCalls(const ActivityCalls &) = delete;
    ActivityCalls &operator=(const ActivityCalls &) = delete;

    std::vector<std::pair<int, int>> set;  // act_set_activity (n, how)
    std::vector<int> random;               // random_choice (n)
    // Activity names: act_get_name and act_find_by_name answer from here.
    std::map<int, std::string> names;
    int select = -1;  // what act_select answers
};
