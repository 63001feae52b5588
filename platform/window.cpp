/*
 * Passes window, menu and accelerator calls to the one installed back end. The pointer is looked
 * up on each call and nothing is queued, so a setting made before plat_set_window() is lost.
 * Without a back end the actions do nothing and the yes-or-no queries answer false. The terminate
 * handler, the terminating flag and the single-instance service are kept here too, apart from the
 * back end.
 */
#include "platform/window.h"

#include <atomic>

namespace {
std::atomic<WindowBackend *> g_backend{nullptr};
WindowBackend *B() {
    return g_backend.load();
}
}  // namespace

void plat_set_window(WindowBackend *b) {
    g_backend.store(b);
}
WindowBackend *plat_window_backend() {
    return B();
}

bool plat_window_available() {
    return B() != nullptr;
}
bool plat_window_create(const std::string &title, int x, int y, bool centred,
                        const std::vector<MenuRow> &menu, const WindowHandlers &h) {
    return B() && B()->create(title, x, y, centred, menu, h);
}
void plat_window_destroy() {
    if (B()) B()->destroy();
}
bool plat_window_exists() {
    return B() && B()->exists();
}
void plat_window_set_title(const std::string &t) {
    if (B()) B()->set_title(t);
}
bool plat_window_face_origin(int *x, int *y) {
    // Without a back end x and y are left unwritten, so the result must be checked before they are
    // used.
    return B() && B()->face_origin(x, y);
}
bool plat_screen_area_visible(int x, int y, int w, int h) {
    return B() && B()->area_visible(x, y, w, h);
}
void plat_screen_size(int *w, int *h) {
    // Both outputs are filled even without a back end, so a caller can compute with the size
    // without a check.
    if (B())
        B()->screen_size(w, h);
    else
        *w = 1024, *h = 768;
}
void plat_window_invalidate(int x, int y, int w, int h) {
    if (B()) B()->invalidate(x, y, w, h);
}
void plat_window_paint_now() {
    if (B()) B()->paint_now();
}
bool plat_window_has_focus() {
    return B() && B()->has_focus();
}
void plat_window_present() {
    if (B()) B()->present();
}
void plat_menu_set(const std::vector<MenuRow> &rows) {
    if (B()) B()->menu_set(rows);
}
void plat_menu_show(bool on) {
    if (B()) B()->menu_show(on);
}
bool plat_menu_shown() {
    // The shown state is not remembered here: without a back end this stays false even after
    // plat_menu_show(true).
    return B() && B()->menu_shown();
}
void plat_menu_set_label(int id, const std::string &l) {
    if (B()) B()->menu_set_label(id, l);
}
void plat_menu_enable(int id, bool on) {
    if (B()) B()->menu_enable(id, on);
}
void plat_menu_enable_popup(int i, bool on) {
    if (B()) B()->menu_enable_popup(i, on);
}
void plat_menu_enable_subpopup(int i, int pos, bool on) {
    if (B()) B()->menu_enable_subpopup(i, pos, on);
}
void plat_menu_delete(int id) {
    if (B()) B()->menu_delete(id);
}
void plat_menu_append(int p, int id, const std::string &l) {
    if (B()) B()->menu_append(p, id, l);
}
void plat_accel_set(const std::vector<Accel> &t) {
    if (B()) B()->accel_set(t);
}
void plat_window_set_busy_cursor(bool on) {
    if (B()) B()->set_busy_cursor(on);
}

namespace {
// Goes from false to true once; nothing here sets it back.
std::atomic<bool> g_terminating{false};
void (*g_terminate)() = nullptr;
bool (*g_single)(const std::string &, void (*)()) = nullptr;
}  // namespace

// The GTK back end installs the real signal and instance services through these.
void plat_on_terminate(void (*handler)()) { g_terminate = handler; }
// The result is nullptr until a handler is registered, so test it before calling it.
void (*plat_terminate_handler())() { return g_terminate; }
bool plat_terminating() { return g_terminating.load(); }
void plat_set_terminating() { g_terminating.store(true); }
void plat_set_single_instance_service(bool (*fn)(const std::string &, void (*)())) {
    g_single = fn;
}
bool plat_single_instance(const std::string &class_name, void (*on_raise)()) {
    // Without a service no other process can be asked, so this one counts as the only one and
    // on_raise is not kept.
    return g_single ? g_single(class_name, on_raise) : true;
}
