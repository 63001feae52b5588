/*
 * The linker sends calls of five functions of other modules to the __wrap_ functions here, while
 * the __real_ names still reach the modules' own code. Each wrapper looks at one global pointer,
 * which a watcher's constructor sets and its destructor clears: null passes the call on, otherwise
 * the watcher records or answers it. Only one watcher of a kind may live at a time, since the
 * first one destroyed clears the pointer.
 */
#include "tests/ui/notebook_calls.h"

#include <cstdint>

#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "vocabulary/dbase.h"

namespace {
AreaCalls *g_calls = nullptr;
OutputCalls *g_output = nullptr;
}  // namespace

OutputCalls::OutputCalls() {
    g_output = this;
}
OutputCalls::~OutputCalls() {
    g_output = nullptr;
}

AreaCalls::AreaCalls() {
    g_calls = this;
}
AreaCalls::~AreaCalls() {
    g_calls = nullptr;
}

extern "C" {
// These are mangled C++ names, so changing a parameter type of a wrapped function changes its name
// here and in the link options.
int __real__Z11area_selecti(int prompt_id);
int __real__Z11area_switchiii(int area, int full, int show_wait);
int __real__Z14spch_say_rangePKhS0_(const uint8_t *first, const uint8_t *end);
int __real__Z18serial_send_bufferPhii(uint8_t *buf, int count, int free_buf);
int __real__Z16serial_send_byteh(uint8_t c);

int __wrap__Z14spch_say_rangePKhS0_(const uint8_t *first, const uint8_t *end) {
    if (!g_output) return __real__Z14spch_say_rangePKhS0_(first, end);
    g_output->spoken.emplace_back(reinterpret_cast<const char *>(first), size_t(end - first));
    g_output->rates.push_back(int(status.get(127, 4, 7)));
    return 1;
}

int __wrap__Z18serial_send_bufferPhii(uint8_t *buf, int count, int free_buf) {
    if (!g_output) return __real__Z18serial_send_bufferPhii(buf, count, free_buf);
    g_output->printed.emplace_back(reinterpret_cast<const char *>(buf), size_t(count));
    // The text is already copied, so the buffer can go.
    if (free_buf && buf) buf_free(&buf);
    return g_output->send_result;
}

int __wrap__Z16serial_send_byteh(uint8_t c) {
    if (!g_output) return __real__Z16serial_send_byteh(c);
    g_output->printed.emplace_back(1, char(c));
    return g_output->send_result;
}

int __wrap__Z11area_selecti(int prompt_id) {
    if (!g_calls) return __real__Z11area_selecti(prompt_id);
    return g_calls->select;
}

int __wrap__Z11area_switchiii(int area, int full, int show_wait) {
    if (!g_calls) return __real__Z11area_switchiii(area, full, show_wait);
    // The attempt is recorded even when the answer is 0.
    g_calls->switches.push_back(area);
    if (!g_calls->switch_result) return 0;
    // Saved before the clear, which would otherwise lose the records of the area being left.
    db_save_area(NB_AREA);
    globals.Area.value = area;
    db_clear_area(NB_AREA);
    db_load_area(NB_AREA, area);
    return 1;
}
}
