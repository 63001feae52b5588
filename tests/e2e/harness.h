#pragma once
// End-to-end harness: runs the real program under Xvfb in a sandbox of temporary folders,
// finds its window, sends it keys and clicks, reads its pixels and closes it the way a
// window manager would (WM_DELETE_WINDOW).

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An Xvfb server on a free display, stopped at destruction.
class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb();
    bool start(int width = 1280, int height = 1024);
    void stop();
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Temporary folders for XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, with the
// file-sink sound configuration and a registry that opens no Welcome box.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    const std::string &root() const { return root_; }
    std::string data_home() const { return root_ + "/data"; }
    std::string config_home() const { return root_ + "/config"; }
    std::string runtime_dir() const { return root_ + "/run"; }
    // The program's data folder: $XDG_DATA_HOME/kelvador-zavo, seeded from data/.
    std::string app_data() const { return data_home() + "/kelvador-zavo"; }
    std::string registry_file() const { return config_home() + "/kelvador-zavo/registry.reg"; }
    std::string sound_file() const { return root_ + "/sound.raw"; }
    // Also gives the sound input: a 440 Hz tone (16-bit mono, 11025 Hz) from tone_file().
    void add_tone_input();
    std::string tone_file() const { return root_ + "/tone.raw"; }
    std::vector<std::string> env(const std::string &display) const;
    std::string read(const std::string &path) const;

private:
    std::string root_;
};

// A child process with its own environment and output files.
class Process {
public:
    ~Process();
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
               const std::string &cwd, const std::string &out_file);
    // Exit status within ms, or -1 (still running), or 128 + signal.
    int wait(int ms);
    void terminate(int sig);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

struct XImageRgb {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A small X client of the harness's own.
class XClient {
public:
    ~XClient();
    bool open(const std::string &display);
    // A mapped window whose title contains text, waited for up to ms; 0 when none.
    unsigned long find_window(const std::string &title, int ms);
    std::vector<unsigned long> find_windows(const std::string &title);
    bool geometry(unsigned long win, int *x, int *y, int *w, int *h);
    std::string title(unsigned long win);
    void click(unsigned long win, int x, int y, int button = 1);
    // A button held down, and let go, at a point of the window.
    void press(unsigned long win, int x, int y, int button = 1);
    void release(unsigned long win, int x, int y, int button = 1);
    // A drag: the button pressed at the first point, the pointer moved through the others
    // (step_ms apart) and the button let go at the last.
    void drag(unsigned long win, const std::vector<std::pair<int, int>> &points,
              int step_ms = 30, int button = 1);
    // A key by X keysym name ("Return", "a", "F1"), with modifiers held ("Control_L").
    void key(unsigned long win, const std::string &keysym,
             const std::vector<std::string> &mods = {});
    // Gives the window the input focus, as a window manager would on a click.
    void focus(unsigned long win);
    // Where the pointer is on the screen.
    bool pointer(int *x, int *y);
    XImageRgb capture(unsigned long win);
    bool save_png(unsigned long win, const std::string &path);
    // The whole screen, with the popup menus and dialogs over the windows.
    unsigned long root();
    // Asks the window to close as a window manager does.
    void close(unsigned long win);
    void sync();
    // Owns the CLIPBOARD selection with utf8 as its text (UTF8_STRING), served from a
    // connection of its own until another client takes the selection or this one ends.
    bool offer_clipboard(const std::string &utf8);
    // The CLIPBOARD's text as UTF-8, asked of its owner within ms; false when none came.
    bool read_clipboard(std::string *utf8, int ms = 3000);

private:
    void stop_offer();
    void *dpy_ = nullptr;
    std::string display_;
    std::thread offer_;
    std::atomic<bool> offer_stop_{false};
};

// Where the tests put their pictures and logs.
std::string e2e_output_dir();
