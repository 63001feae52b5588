#include "runtime/main.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "access/headptr.h"
#include "access/hid.h"
#include "access/learnir.h"
#include "access/qvt.h"
#include "access/scan.h"
#include "access/serial.h"
#include "host/Kbd_Olay.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "host/quorvel_mixer.h"
#include "language/language.h"
#include "language/wordpred.h"
#include "language/wp_caret.h"
#include "language/wp_input.h"
#include "language/wpdbase.h"
#include "language/tutor.h"
#include "platform/clipboard.h"
#include "platform/file.h"
#include "platform/inject.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/Datalog.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/digspch.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "ui/notebook_fn.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/qaps.h"
#include "vocabulary/smblx.h"
#include "vocabulary/user_area.h"

uint32_t s_idThreadMain = 0;
const char kVersionText[] = "3.02 Apr 23, 2007";
int msg_display = 1, msg_speak = 1, msg_host_output = 0;
unsigned pending_pc_key = 0;

namespace {
// How long Shutdown waits, after the first 150 ms, for a timer thread that is still inside
// a callback.
constexpr unsigned kLateTimerStopMs = 1000;

std::atomic<bool> g_startup{true};
std::atomic<bool> g_nosave{false};
std::atomic<bool> g_quit{false};
// A close that arrives before the device has started (the window pumps while it is made)
// waits until start-up is through: saving needs the loaded vocabulary.
bool g_device_ready = false;
bool g_close_pending = false;
bool g_powering_off = false;
void (*g_poweroff_hook)(int, int) = nullptr;
void (*g_exit_hook)() = nullptr;
std::string g_class_name = "Kelvador ZAVO";
int g_accel_table = 114;

// The busy flags of a recording, of a memory transfer and of a word-search build make the
// pump peek, as does the random-keys test.
bool pump_must_peek() {
    return rsp_recording_busy || doing_qvt || it_pumping || status.bit(10, 0);
}

const uint32_t *face_lock() {
    screen_lock().enter();
    return disp_paint_source();
}
void face_unlock() { screen_lock().leave(); }
bool face_dirty(int *x, int *y, int *w, int *h) {
    Rect r;
    if (!disp_take_dirty(&r)) return false;
    *x = r.left, *y = r.top, *w = r.right - r.left, *h = r.bottom - r.top;
    return true;
}

void on_terminate() { main_on_close(1); }
void on_raise() { plat_window_present(); }

bool device_menu_open() { return in_menu != 0; }

void press_and_release(int key) {
    KeyPress(key);
    KeyPress(key | 0x8000);
}
}  // namespace

bool main_in_startup() { return g_startup.load(); }
void main_set_startup(bool on) { g_startup.store(on); }
bool main_nosave() { return g_nosave.load(); }
bool main_quit() { return g_quit.load(); }
const char *main_class_name() { return g_class_name.c_str(); }

void main_set_poweroff_hook_for_test(void (*hook)(int, int)) { g_poweroff_hook = hook; }
void main_set_exit_hook_for_test(void (*hook)()) { g_exit_hook = hook; }

namespace {
// A device folder and the folders below it (vocabulary sets nest a few deep).
void remove_stale_temps_below(const std::string &dev_dir, int depth) {
    file_remove_stale_temps(path_host(dev_dir.c_str()));
    if (depth == 0) return;
    for (const PathEntry &e : path_list((dev_dir + "\\*.*").c_str()))
        if (e.is_dir) remove_stale_temps_below(dev_dir + "\\" + e.name, depth - 1);
}
}  // namespace

// A save cut short (a kill, a power failure) leaves the atomic writer's temporary files.
// Only this instance writes here once it holds the lock, so what is left of that kind is
// stale.
void main_remove_stale_temps() {
    file_remove_stale_temps(path_data_folder());
    remove_stale_temps_below("VOC", 3);
    const std::string &reg = registry().file();
    size_t slash = reg.rfind('/');
    if (slash != std::string::npos) file_remove_stale_temps(reg.substr(0, slash));
}

int WinMain() {
    if (!InitInstance()) return 0;
    DeviceMainLoop();
    return 1;
}

int InitInstance() {
    g_quit.store(false);  // the device runs from here until Shutdown
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    app_early_init();
    g_class_name = app_class_name();
    if (!plat_single_instance(g_class_name, on_raise)) return 0;
    main_remove_stale_temps();
    // The main serial port ("COM2") never opens on the PC; it is not tried.

    // Position: the face's saved screen origin, when it would be seen; else centred.
    KvRect r{0, 0, 742, 577};
    int sw = 0, sh = 0;
    plat_screen_size(&sw, &sh);
    bool saved = reg_window_pos(&r, 1) == 1 && r.left <= sw && r.top <= sh &&
                 r.left + 743 >= 0 && r.top >= 41 &&
                 plat_screen_area_visible(r.left, r.top, 40, 20);
    WindowHandlers h;
    h.lock_face = face_lock;
    h.unlock_face = face_unlock;
    h.take_dirty = face_dirty;
    h.on_close = main_on_close;
    h.on_command = main_on_command;
    h.on_key = main_on_key;
    h.on_button = main_on_button;
    h.on_motion = io_mouse_motion;
    // The window class carries the main menu, so the window has its menu bar from the start.
    if (!plat_window_create(g_class_name, saved ? r.left : 0, saved ? r.top : 0, !saved,
                            app_main_menu(), h))
        return 0;
    g_accel_table = 114;
    plat_accel_set(app_accel_table(114));
    plat_on_terminate(on_terminate);
    DispPaintHooks paint;
    paint.update_now = plat_window_paint_now;
    disp_set_paint_hooks(paint);
    plat_window_paint_now();
    return 1;
}

void DeviceStartup() {
    globals.Load();
    hid_set_layout(globals.KbdLayout.value);
    if (_access("slp.flg", 0) == 0) {
        // The program ended while the system password was being asked.
        crt_remove("slp.flg");
        globals.SysLockPassword.Set("", 1);
        globals.SystemLock.Set(0, 1);
        globals_dirty = 1;
    }
    db_init(1);
    lang_table_init();
    wp_dict_init(1);
    io_init_mouse_delay();
    io_init_hardware();
    init_screen();
    qaps_def_report_held();
    db_startup_load();
    settings_validate(&status);
    for (DeviceSettings &s : saved_settings) settings_validate(&s);
    disp_fill_rect(50, 22, 689, 261, 255);
    io_init_key_repeat();
    io_init_backlight();
    serial_reset();
    spch_init_buffers();
    scan_startup_reset();
    headptr_start();
    msg_speak = 1;
    wp_enabled = status.bit(137, 0);
    wp_flash_start();
    msg_display = 1;
    smblx_init();
    clear_menu_msg(1);
    check_colour_settings();
    nb_init_name_tables();
    show_text_area(1);
    start_clock();
    unsigned mode = status.get(10, 1, 2);
    if (mode == 2) {
        smblx_show(1, 0);
        smblx_clear(1, 0);
    } else if (mode == 1) {
        status.set(10, 1, 2, 0);
    }
    scan_reconfigure(1);
    io_refresh_levels();
    io_refresh_lights();
    io_read_error_reporting();
    if (status.get(134, 4, 5) == 3) IrdaLink::Disconnect();
    tts_start();
}

void DeviceMainLoop() {
    buf_init_guards();
    app_init_menus();
    DeviceStartup();
    // The PC-card detection event of the original platform has no counterpart here.
    editor_clear_mark();
    if (status.get(10, 1, 2) == 2 && !status.bit(10, 3)) {
        if (status.get(9, 3, 4) != 0)
            smblx_clear(1, 0);
        else if (key_ring_empty() && scan_switch_ring_empty())
            show_status_msg(">");
    }
    olay_load_bitmap(1);
    db_predict_icons(0);
    main_set_startup(false);
    olay_init_defaults();
    pref_show_tips(1);
    pref_show_labels(1);
    pref_show_sequence_choices(1);
    pref_show_instructions(1);
    main_set_window_title();
    disp_update_window();
    g_device_ready = true;
    if (g_close_pending) PowerOff(1, 0, 1, 0, 0);
    while (!main_quit()) main_loop_turn();
    delete notebook;
    delete workspace;
    notebook = workspace = crntedit = nullptr;
}

void main_loop_turn() {
    ASSERT(bOneVisibleOneHidden());
    status_line_refresh();
    main_turn_refresh();
    fn_prev = fn_code;
    fn_p1 = fn_p2 = 0;
    vl_menu_enable_device_items();
    wp_new_turn = 1;
    wp_word_ended = 0;
    wp_typed = 0;
    wp_caret_moved = 0;
    fn_code = 0;
    act_link_flag = 0;
    int key = WaitForInput(0x12);
    if (status.bit(137, 0) && status.bit(137, 7)) wp_flash_stop();
    wp_word_chosen = 0;
    uint8_t *msg = ProcessInput(key);
    if (msg) ExecuteMessage(msg, 1);
    if (rec_pending_letter) {
        if (status.bit(9, 6))
            spch_queue_recording(rec_pending_codes, rec_pending_count, rec_pending_letter);
        rec_pending_letter = 0;
    }
    if ((status.get(10, 1, 2) != 2 || status.bit(10, 3)) && status.get(4, 0, 3) != 0)
        db_predict_icons(0);
}

void PumpMessages() {
    if (plat_on_main_thread()) {
        error_screen_run_pending();
        spch_run_posted_tasks();  // the speech engine's "DECSpeechTaskMessage"
    }
    plat_pump(pump_must_peek());
}

void main_set_window_title() {
    char area[64];
    int n = globals.Area.value;
    area_get_name(n, area);
    char user_area[64];
    snprintf(user_area, sizeof user_area, "%s %d", prompt_text(668), n);
    std::string title = g_class_name + ", " + user_area + " - " + area + " - " + kVersionText;
    plat_window_set_title(title);
}

void main_toggle_menu_bar() {
    bool shown = plat_menu_shown();
    if (shown) {
        plat_menu_show(false);
        app_message_box(
            "You can make the Menubar visible\nagain by pressing F4 at any time.",
            g_class_name.c_str(), 0x40);
    } else {
        // A fresh copy of the menu, without the states start-up and the display set.
        plat_menu_set(app_main_menu());
        plat_menu_show(true);
        if (vl_is_up()) vl_menu_set_display_mode(1);
    }
}

// The about box: its text with the version appended.
void AboutDlgProc() {
    std::string text = std::string("Kelvador ZAVO for Linux") + "\nVersion " + kVersionText;
    plat_message_box(text, "About Kelvador ZAVO", PMB_OK | PMB_ICONINFORMATION);
}

void main_on_close(int session_end) {
    (void)session_end;
    if (g_powering_off) return;  // a second request while the first one saves
    if (!g_device_ready) {
        g_close_pending = true;
        return;
    }
    PowerOff(1, 0, 1, 0, 0);
}

void main_on_command(int id) {
    bool vl_up = vl_is_up();
    if ((id >= 32700 && id <= 32717) || (id >= 32720 && id <= 32723) || id == 32726 ||
        id == 32728 || (id >= 32730 && id <= 32740) || (id >= 32742 && id <= 32744) ||
        (id >= 32746 && id <= 32753) || (id >= 32755 && id <= 32764) ||
        (id >= 32769 && id <= 32790)) {
        app_menu_command(id);
        return;
    }
    switch (id) {
        case 32718: if (!device_menu_open()) pending_pc_key = 0x4601; break;
        case 32719: if (!device_menu_open()) pending_pc_key = 0x4602; break;
        case 32724: if (!device_menu_open()) pending_pc_key = 0x4604; break;
        case 32725: if (!device_menu_open()) pending_pc_key = 0x4603; break;
        case 32727: if (!device_menu_open()) pending_pc_key = 0x4500; break;
        case 40001: PowerOff(0, 1, 1, 0, 0); break;
        case 40002:
            if (vl_up) vl_toggle();
            press_and_release(208);
            break;
        case 40003: main_toggle_menu_bar(); break;
        case 40004: if (!vl_up) press_and_release(210); break;
        case 40005: if (!vl_up) press_and_release(209); break;
        case 40006: if (!vl_up && !device_menu_open()) pending_pc_key = 0x4600; break;
        case 40008: AboutDlgProc(); break;
        default: break;
    }
    if (pending_pc_key) plat_wake();
}

void main_on_key(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch) {
    io_pc_key(down, keysym, keycode, mods, ch);
}

void main_on_button(int button, int down, int x, int y) {
    if (button == 3)
        scan_post_switch(4, down);
    else
        io_mouse_button(x, y, down);
}

void PowerOff(int a, int b, int save, int show_wait, int c) {
    (void)a, (void)b, (void)c;
    g_powering_off = true;
    if (!save) g_nosave.store(true);
    if (g_poweroff_hook) {
        g_poweroff_hook(save, show_wait);
        abort();  // the hook must not return
    }
    // The face's screen origin, stored as the client origin the registry keeps.
    int fx, fy;
    if (plat_window_face_origin(&fx, &fy)) {
        KvRect r{fx - 3, fy - 41, fx - 3 + 742, fy - 41 + 577};
        reg_window_pos(&r, 0);
    }
    io_stop_key_repeat();
    if (save) {
        if (((status.u16(166) >> 2) & 0x0FFF) > 1) nb_save(1);
        db_save_all(0, show_wait);
        datalog.Write(1);
    }
    Shutdown();
}

void Shutdown() {
    // Modifiers locked by keyboard emulation and a button left down by mouse emulation would
    // stay held on the desktop after the program ends.
    kbdemu_release(0);
    plat_inject_release_buttons();
    tts_shutdown();
    // Speech no longer sets the volume: the mixer goes back to what it was at start.
    mixer_close();
    if (status.get(134, 4, 5) == 3) IrdaLink::Reset();
    // The timer thread draws into the screen and reads the database: it must have ended
    // before they are freed. One still inside a callback after its 150 ms is given a while
    // longer; if it never ends, nothing it may use is freed and the process ends as it is.
    bool timer_ended = timer_thread_stop(150) || timer_thread_stop(kLateTimerStopMs);
    if (timer_ended) {
        db_free();
        wp_dict_free();
        free_screen_objects();
    }
    g_quit.store(true);
    app_unload_mapi();
    vl_shutdown();
    // Copied text stays on the clipboard after the program ends.
    plat_clipboard_store();
    plat_window_destroy();
    fflush(nullptr);
    if (g_exit_hook) {
        g_exit_hook();
        abort();
    }
    // The exit handlers would destroy objects under the running thread.
    if (!timer_ended) _Exit(0);
    exit(0);
}
