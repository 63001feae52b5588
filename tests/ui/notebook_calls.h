#pragma once
// What notebooks hand to other modules. The test binary is linked with area_select,
// area_switch, spch_say_range, serial_send_buffer and serial_send_byte wrapped (see CMakeLists.txt): a call
// goes on to its module unless a watcher below is alive.

#include <string>
#include <vector>

// Answers the user-area calls. Its switch saves area 5 of the area being left and loads the
// other's, as a real switch does for notebooks.
struct AreaCalls {
    AreaCalls();
    ~AreaCalls();
    AreaCalls(const AreaCalls &) = delete;
    AreaCalls &operator=(const AreaCalls &) = delete;

    int select = 0;         // what area_select answers
    int switch_result = 1;  // what area_switch answers; 0 switches nothing
    std::vector<int> switches;
};

// Records what is spoken (and the main voice's rate field then) and what is printed.
struct OutputCalls {
    OutputCalls();
    ~OutputCalls();
    OutputCalls(const OutputCalls &) = delete;
    OutputCalls &operator=(const OutputCalls &) = delete;

    std::vector<std::string> spoken;
    std::vector<int> rates;  // settings byte 127, bits 4-7, while speaking
    std::vector<std::string> printed;  // each buffer or byte sent
    int send_result = 1;                // what the sends answer
};
