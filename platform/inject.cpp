/*
 * Passes key, pointer and button events on to the installed back end, and drops them while there
 * is none. Buttons are also noted in a mask, so that those still held can be let go later.
 * FakeInjector turns the same calls into lines of text.
 */
#include "platform/inject.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<InjectBackend *> g_backend{nullptr};
// Buttons pressed through the injector and not yet let go (bit n for button n).
unsigned g_buttons_down = 0;
}  // namespace

void plat_set_injector(InjectBackend *b) {
    g_backend.store(b);
    // Presses sent through the previous back end are forgotten here, so release them before
    // swapping.
    g_buttons_down = 0;
}

void plat_inject_key(int vk, bool down) {
    if (InjectBackend *b = g_backend.load()) b->key(vk, down);
}
void plat_inject_move_rel(int dx, int dy) {
    if (InjectBackend *b = g_backend.load()) b->move_rel(dx, dy);
}
void plat_inject_move_abs(int nx, int ny) {
    if (InjectBackend *b = g_backend.load()) b->move_abs(nx, ny);
}
void plat_inject_button(int button, bool down) {
    InjectBackend *b = g_backend.load();
    // The bounds keep the shift inside a 32-bit mask. A press dropped here is not noted either.
    if (!b || button < 1 || button > 31) return;
    if (down)
        g_buttons_down |= 1u << button;
    else
        g_buttons_down &= ~(1u << button);
    b->button(button, down);
}
void plat_inject_release_buttons() {
    // Each release clears its own bit, so a second call sends nothing.
    for (int n = 1; n < 32; n++)
        if (g_buttons_down & (1u << n)) plat_inject_button(n, false);
}

void FakeInjector::key(int vk, bool down) {
    char t[32];
    snprintf(t, sizeof t, "%s 0x%02X", down ? "down" : "up", unsigned(vk));
    events.push_back(t);
}
void FakeInjector::move_rel(int dx, int dy) {
    char t[48];
    snprintf(t, sizeof t, "move %+d,%+d", dx, dy);
    events.push_back(t);
}
void FakeInjector::move_abs(int nx, int ny) {
    char t[48];
    snprintf(t, sizeof t, "goto %d,%d", nx, ny);
    events.push_back(t);
}
void FakeInjector::button(int button, bool down) {
    char t[32];
    snprintf(t, sizeof t, "button %d %s", button, down ? "down" : "up");
    events.push_back(t);
}
