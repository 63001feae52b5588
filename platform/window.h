#pragma once
// The one top-level window that shows the device face, its menu bar and accelerators.
// The GTK back end implements it; without one (tests, no display) every call does nothing.
// Texts are Windows-1252; menu labels keep '&' for the mnemonic and '\t' before the shown
// accelerator, as the menu tables write them.

#include <cstdint>
#include <string>
#include <vector>

constexpr int FACE_W = 743, FACE_H = 578;

// What the window asks of the device side. Every callback runs on the main thread, inside
// a pump step.
struct WindowHandlers {
    // The face's pixels (0xRRGGBB, FACE_W per row), held while the window copies them.
    const uint32_t *(*lock_face)() = nullptr;
    void (*unlock_face)() = nullptr;
    // Rectangles drawn since the last call (x, y, w, h), for repainting.
    bool (*take_dirty)(int *x, int *y, int *w, int *h) = nullptr;
    void (*on_close)(int session_end) = nullptr;
    void (*on_command)(int id) = nullptr;
    // A PC key: down or up, the X keysym, the hardware keycode, modifier bits (PK_*), and
    // the Windows-1252 character it types (0 when none).
    void (*on_key)(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch) = nullptr;
    // Mouse buttons 1 (left) and 3 (right) at a face point.
    void (*on_button)(int button, int down, int x, int y) = nullptr;
    // The pointer at a face point while the left button is held.
    void (*on_motion)(int x, int y) = nullptr;
    void (*on_focus)(int in) = nullptr;
};
enum { PK_SHIFT = 1, PK_CTRL = 2, PK_ALT = 4 };

// A menu row: a command, a separator, or a popup whose rows follow until its end marker.
struct MenuRow {
    enum Kind { Command, Separator, Popup, PopupEnd } kind;
    int id;             // command id (Command)
    const char *label;  // Command and Popup
    bool grayed;
};

struct Accel {
    unsigned keysym;  // X keysym, lower case for letters
    unsigned mods;    // PK_* bits
    int id;
};

// The back end: GTK in the program, FakeWindow in tests, none (all calls do nothing) else.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // The window comes with its menu bar, so the face's place counts it from the start.
    virtual bool create(const std::string &title, int x, int y, bool centred,
                        const std::vector<MenuRow> &menu, const WindowHandlers &h) = 0;
    virtual void destroy() = 0;
    virtual bool exists() = 0;
    virtual void set_title(const std::string &title) = 0;
    virtual bool face_origin(int *x, int *y) = 0;
    virtual bool area_visible(int x, int y, int w, int h) = 0;
    virtual void screen_size(int *w, int *h) = 0;
    virtual void invalidate(int x, int y, int w, int h) = 0;
    virtual void paint_now() = 0;
    virtual void present() = 0;
    virtual void menu_set(const std::vector<MenuRow> &rows) = 0;
    virtual void menu_show(bool on) = 0;
    virtual bool menu_shown() = 0;
    virtual void menu_set_label(int id, const std::string &label) = 0;
    virtual void menu_enable(int id, bool on) = 0;
    virtual void menu_enable_popup(int index, bool on) = 0;
    virtual void menu_enable_subpopup(int index, int position, bool on) = 0;
    virtual void menu_delete(int id) = 0;
    virtual void menu_append(int popup_index, int id, const std::string &label) = 0;
    virtual void accel_set(const std::vector<Accel> &table) = 0;
    // A beep: kind 0 the default sound, 1 the exclamation. Main thread only, like the rest.
    virtual void plat_beep(int kind) {}
    // The wait cursor over the window (on), else the standard arrow.
    virtual void set_busy_cursor(bool on) {}
    // True while our window has the keyboard focus of the desktop.
    virtual bool has_focus() { return false; }
};
void plat_set_window(WindowBackend *b);
WindowBackend *plat_window_backend();  // nullptr when none

bool plat_window_available();
// Creates and shows the window at the face's screen origin (x, y), or centred when
// centred is set. False when no window can be made.
bool plat_window_create(const std::string &title, int x, int y, bool centred,
                        const std::vector<MenuRow> &menu, const WindowHandlers &h);
void plat_window_destroy();
bool plat_window_exists();
void plat_window_set_title(const std::string &title);
// The face's origin on the screen; false without a window or an X display.
bool plat_window_face_origin(int *x, int *y);
// True when at least w x h pixels at (x, y) lie on one monitor.
bool plat_screen_area_visible(int x, int y, int w, int h);
void plat_screen_size(int *w, int *h);
void plat_window_invalidate(int x, int y, int w, int h);
void plat_window_paint_now();
void plat_window_present();  // deiconify and bring to the front

// Menu bar: set a whole table (replacing the old one), hide or show it.
void plat_menu_set(const std::vector<MenuRow> &rows);
void plat_menu_show(bool on);
bool plat_menu_shown();
void plat_menu_set_label(int id, const std::string &label);
void plat_menu_enable(int id, bool on);
// Grays or enables a top-level popup by its position (0-based).
void plat_menu_enable_popup(int index, bool on);
// Grays or enables the popup at position (0-based, separators counted) inside the
// top-level popup at index.
void plat_menu_enable_subpopup(int index, int position, bool on);
void plat_menu_delete(int id);
// Appends a command to the top-level popup at index.
void plat_menu_append(int popup_index, int id, const std::string &label);
// The active accelerator table.
void plat_accel_set(const std::vector<Accel> &table);
void plat_window_set_busy_cursor(bool on);
// True while the window has the keyboard focus (false without a window). Main thread only.
bool plat_window_has_focus();

// SIGTERM and SIGHUP, delivered on the main thread (the GTK back end watches them).
void plat_on_terminate(void (*handler)());
void (*plat_terminate_handler())();
// Set when such a signal arrived: from then on message boxes and dialogs answer Cancel (or
// their only button) without showing, and a failed check is only logged, so nothing waits
// for an answer that no one will give.
bool plat_terminating();
void plat_set_terminating();

// Single instance, by class name: true when this process is the only one. A second
// process asks the first to raise its window and gets false.
bool plat_single_instance(const std::string &class_name, void (*on_raise)());
void plat_set_single_instance_service(bool (*fn)(const std::string &, void (*)()));

// The fake for tests: keeps what it was told.
#include <map>
#include <utility>
class FakeWindow : public WindowBackend {
public:
    bool create(const std::string &t, int x, int y, bool c, const std::vector<MenuRow> &menu,
                const WindowHandlers &h) override {
        created = true, title = t, pos_x = x, pos_y = y, centred = c, handlers = h;
        menu_set(menu);
        return create_ok;
    }
    void destroy() override { created = false; }
    bool exists() override { return created; }
    void set_title(const std::string &t) override { title = t; }
    bool face_origin(int *x, int *y) override {
        *x = pos_x, *y = pos_y;
        return created;
    }
    bool area_visible(int x, int y, int w, int h) override {
        return x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h;
    }
    void screen_size(int *w, int *h) override { *w = screen_w, *h = screen_h; }
    void invalidate(int, int, int, int) override { ++invalidations; }
    void paint_now() override { ++paints; }
    void present() override { ++presents; }
    void menu_set(const std::vector<MenuRow> &r) override {
        rows = r, labels.clear(), enabled.clear(), deleted.clear(), appended.clear();
        for (const MenuRow &m : r)
            if (m.kind == MenuRow::Command) labels[m.id] = m.label, enabled[m.id] = !m.grayed;
    }
    void menu_show(bool on) override { shown = on; }
    bool menu_shown() override { return shown; }
    void menu_set_label(int id, const std::string &l) override { labels[id] = l; }
    void menu_enable(int id, bool on) override { enabled[id] = on; }
    void menu_enable_popup(int i, bool on) override { popup_enabled[i] = on; }
    void menu_enable_subpopup(int i, int pos, bool on) override {
        subpopup_enabled[{i, pos}] = on;
    }
    void menu_delete(int id) override { deleted.push_back(id), labels.erase(id); }
    void menu_append(int p, int id, const std::string &l) override {
        appended.push_back({p, id, l}), labels[id] = l;
    }
    void accel_set(const std::vector<Accel> &t) override { accels = t; }
    void plat_beep(int kind) override { ++beeps, ++(kind ? beeps_exclamation : beeps_default); }
    void set_busy_cursor(bool on) override { busy = on; }
    bool has_focus() override { return created && focused; }

    struct Appended {
        int popup, id;
        std::string label;
    };
    bool created = false, create_ok = true, centred = false, shown = true, busy = false;
    bool focused = false;
    std::string title;
    int pos_x = 0, pos_y = 0, screen_w = 1920, screen_h = 1080;
    int invalidations = 0, paints = 0, presents = 0;
    int beeps = 0, beeps_default = 0, beeps_exclamation = 0;
    WindowHandlers handlers;
    std::vector<MenuRow> rows;
    std::map<int, std::string> labels;
    std::map<int, bool> enabled, popup_enabled;
    std::map<std::pair<int, int>, bool> subpopup_enabled;
    std::vector<int> deleted;
    std::vector<Appended> appended;
    std::vector<Accel> accels;
};
