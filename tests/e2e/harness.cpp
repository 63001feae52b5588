/*
 * Starts a virtual X server, lays out a temporary home, launches a program inside it and plays the
 * user at its windows through Xlib and XTest. The display name that Xvfb reports goes two ways:
 * through Sandbox::env into the child's environment, and into XClient::open for the harness's own
 * connection. Window ids found by title then serve the input, capture and close calls. Programs
 * answer in their own time, so the waiting calls poll with short sleeps up to a limit. The
 * clipboard calls open further connections to the same display, and an offered text is served from
 * a background thread.
 */
#include "tests/e2e/harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/png.h"

namespace fs = std::filesystem;

namespace {
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// harness.h holds the connection as a void pointer and window ids as unsigned long, so a test can
// include it without the Xlib headers; this cast brings the real type back.
Display *D(void *p) { return static_cast<Display *>(p); }
}  // namespace

// An empty KV_TEST_OUTPUT counts as unset. The folder is created on the way, so callers can append
// a file name and write at once.
std::string e2e_output_dir() {
    const char *env = getenv("KV_TEST_OUTPUT");
    std::string dir = env && *env ? env : std::string(KV_E2E_OUTPUT_DEFAULT);
    fs::create_directories(dir);
    return dir;
}

// ---- Xvfb

Xvfb::~Xvfb() { stop(); }

bool Xvfb::start(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = ::open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // The child inherits the write end of the pipe under the same number, and -displayfd tells
        // Xvfb to pick a free display itself and report it there. That keeps tests running side by
        // side from colliding on a fixed number.
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", (char *)nullptr);
        // Reached only when execlp fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end has to go before the loop below: end of file arrives only
    // once no process holds that end. With it still open, a server that dies early would leave the
    // read blocked for good.
    close(fds[1]);
    std::string num;
    char c;
    // Xvfb writes the display number and a newline once it accepts clients.
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    // Nothing was read, so the child ended before it had a display to report; stop() collects it.
    if (num.empty()) {
        stop();
        return false;
    }
    // A reported 99 becomes ":99", the form that DISPLAY and XOpenDisplay expect.
    display_ = ":" + num;
    return true;
}

void Xvfb::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st;
        // Gives the server up to 100 polls of 20 ms, about two seconds, to end on SIGTERM before
        // the harder signal follows.
        for (int i = 0; i < 100 && waitpid(pid_, &st, WNOHANG) == 0; i++) sleep_ms(20);
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
    }
    // With the id cleared, a second stop(), such as the destructor's after a failed start, does
    // nothing.
    pid_ = -1;
}

// ---- Sandbox

Sandbox::Sandbox() {
    std::string tmpl = (fs::temp_directory_path() / "kv-e2e-XXXXXX").string();
    // mkdtemp replaces the X characters in tmpl itself, so on success the same string holds the
    // name of the new folder.
    root_ = mkdtemp(tmpl.data()) ? tmpl : "/tmp/kv-e2e";
    fs::create_directories(data_home());
    fs::create_directories(config_home() + "/alsa");
    fs::create_directories(config_home() + "/kelvador-zavo");
    fs::create_directories(runtime_dir());
    // The XDG rules want the runtime folder open to its owner alone.
    chmod(runtime_dir().c_str(), 0700);
    // The file plugin writes raw samples to sound_file() and passes them to the null device, so a
    // test needs no sound card. The stream is a temporary, closed and flushed at the end of the
    // statement.
    std::ofstream(config_home() + "/alsa/asoundrc")
        << "pcm.!default { type file slave.pcm \"null\" file \"" << sound_file()
        << "\" format \"raw\" }\n";
    std::ofstream(registry_file())
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\"
           "Preferences]\n\"ShowTips\"=hex:00\n";
    // The program's data folder, seeded with the factory files.
    std::error_code ec;
    fs::copy(std::string(KV_SOURCE_DIR) + "/data", app_data(), fs::copy_options::recursive, ec);
    fs::copy(KV_FACTORY_DIR, app_data(), fs::copy_options::recursive, ec);
    // The copies report trouble through ec instead of throwing, so the folder is made here in case
    // neither of them created it; tests use it as a working directory.
    fs::create_directories(app_data());
}

// Replaces the sound configuration written by the constructor, so it belongs before the start of
// the program that is to read the tone.
void Sandbox::add_tone_input() {
    // Ten seconds of 440 Hz, 16-bit little-endian mono at 11025 Hz, at half scale.
    std::string tone;
    for (int i = 0; i < 11025 * 10; i++) {
        int v = int(16384 * std::sin(2 * M_PI * 440.0 * i / 11025.0));
        // Low byte first: a sample of -2 is 0xFFFE and goes out as FE FF. The whole tone is 110250
        // samples, or 220500 bytes.
        tone += char(v & 0xFF);
        tone += char((v >> 8) & 0xFF);
    }
    std::ofstream(tone_file(), std::ios::binary) << tone;
    // Capture reads the tone; what is captured goes nowhere (the file plugin would add it to
    // the output file), and playback still ends in sound_file().
    std::ofstream(config_home() + "/alsa/asoundrc")
        << "pcm.!default { type asym\n"
        << "  playback.pcm { type file slave.pcm \"null\" file \"" << sound_file()
        << "\" format \"raw\" }\n"
        << "  capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \""
        << tone_file() << "\" format \"raw\" }\n}\n";
}

Sandbox::~Sandbox() {
    // Being set is enough, even to an empty value, to keep the folder for a look after the run.
    if (!getenv("KV_KEEP_SANDBOX")) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

// Builds the child's whole environment, since Process::start passes it to execve and nothing is
// inherited besides it. A variable the program needs from the host has to be added here. HOME and
// the XDG folders point into the sandbox, which keeps the user's own settings out of the run.
std::vector<std::string> Sandbox::env(const std::string &display) const {
    std::vector<std::string> e = {
        "DISPLAY=" + display,
        "HOME=" + root_,
        "XDG_DATA_HOME=" + data_home(),
        "XDG_CONFIG_HOME=" + config_home(),
        "XDG_RUNTIME_DIR=" + runtime_dir(),
        "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf",
        "NO_AT_BRIDGE=1",
        "GDK_BACKEND=x11",
        "LANG=C.UTF-8",
    };
    if (const char *p = getenv("PATH")) e.push_back(std::string("PATH=") + p);
    // Sanitizer settings pass through when set, so an instrumented program obeys the same options
    // as the tests.
    for (const char *keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *v = getenv(keep)) e.push_back(std::string(keep) + "=" + v);
    return e;
}

// A file that cannot be opened reads as an empty string, which lets a test poll for output that
// has not been written yet.
std::string Sandbox::read(const std::string &path) const {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// ---- Process

Process::~Process() {
    if (running()) {
        // SIGKILL cannot be caught, and the wait that follows collects the child so that no zombie
        // stays behind.
        terminate(SIGKILL);
        wait(2000);
    }
}

// True means only that the fork worked. A folder that cannot be entered shows up later as exit
// status 126 from wait(), and a program that cannot be executed as 127. There is no PATH search,
// so argv[0] must be a path, and argv must not be empty.
bool Process::start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                    const std::string &cwd, const std::string &out_file) {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // In a process group of its own the child is not hit by signals meant for the test's
        // group, such as Ctrl-C at the terminal.
        setpgid(0, 0);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char *> a, e;
        for (auto &s : argv) a.push_back(const_cast<char *>(s.c_str()));
        // execve finds the end of both arrays by a null pointer. The entries point into the
        // strings of argv and env, which stay alive until the exec.
        a.push_back(nullptr);
        for (auto &s : env) e.push_back(const_cast<char *>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    status_ = -1;
    return true;
}

int Process::wait(int ms) {
    // A child can be collected just once, so later calls return the status kept from then; before
    // a start that is -1.
    if (pid_ <= 0) return status_;
    for (int waited = 0;; waited += 10) {
        int st;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // A normal exit gives its own code and a signal gives 128 plus its number, as in a
            // shell: SIGKILL, 9, reads as 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            pid_ = -1;
            return status_;
        }
        // Tested after the poll, so wait(0) still looks once and returns without sleeping.
        if (waited >= ms) return -1;
        sleep_ms(10);
    }
}

void Process::terminate(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

// The check goes through wait(0), so a child that has ended is collected here and its status kept
// for a later wait().
bool Process::running() { return pid_ > 0 && wait(0) == -1; }

// ---- XClient

XClient::~XClient() {
    // The thread must be joined first: destroying a std::thread that is still joinable ends the
    // whole process.
    stop_offer();
    if (dpy_) XCloseDisplay(D(dpy_));
}

bool XClient::open(const std::string &display) {
    // A window can vanish between listing it and asking about it (a dialog that closes):
    // the request then fails and the caller sees no window, instead of Xlib ending the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    // Kept for the clipboard calls, which open their own connections. The error handler set above
    // is process-wide, so it covers those too.
    display_ = display;
    dpy_ = XOpenDisplay(display.c_str());
    return dpy_ != nullptr;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is absent, empty or
// of another type. The length of 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string XClient::title(unsigned long win) {
    Display *d = D(dpy_);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *prop = nullptr;
    std::string out;
    if (XGetWindowProperty(d, win, net_name, 0, 1024, False, utf8, &type, &format, &n, &after,
                           &prop) == Success && prop) {
        out.assign(reinterpret_cast<char *>(prop), n);
        XFree(prop);
        if (!out.empty()) return out;
    }
    char *name = nullptr;
    if (XFetchName(d, win, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

// Walks the whole window tree with an explicit stack, so a window nested inside another is found
// as well as a top-level one. The root itself is not tested, and an empty text matches each
// viewable window below it.
std::vector<unsigned long> XClient::find_windows(const std::string &text) {
    Display *d = D(dpy_);
    std::vector<unsigned long> found;
    std::vector<Window> todo = {DefaultRootWindow(d)};
    while (!todo.empty()) {
        Window w = todo.back();
        todo.pop_back();
        Window root, parent, *kids = nullptr;
        unsigned int nk = 0;
        // A window that vanished since it was listed makes the query fail; the walk goes on with
        // the rest.
        if (!XQueryTree(d, w, &root, &parent, &kids, &nk)) continue;
        for (unsigned i = 0; i < nk; i++) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
                title(kids[i]).find(text) != std::string::npos)
                found.push_back(kids[i]);
            todo.push_back(kids[i]);
        }
        if (kids) XFree(kids);
    }
    return found;
}

unsigned long XClient::find_window(const std::string &text, int ms) {
    // Looks at 0, 50, 100 and so on up to ms, so a limit of 0 still gives one look. The time spent
    // searching is not counted.
    for (int waited = 0; waited <= ms; waited += 50) {
        auto w = find_windows(text);
        if (!w.empty()) return w[0];
        sleep_ms(50);
    }
    return 0;
}

bool XClient::geometry(unsigned long win, int *x, int *y, int *w, int *h) {
    Display *d = D(dpy_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, win, &a)) return false;
    Window child;
    // The window's own position is relative to its parent; translating its corner (0, 0) to the
    // root gives the screen position that XTest needs.
    XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, x, y, &child);
    *w = a.width;
    *h = a.height;
    return true;
}

// XTest moves the real pointer, so the button goes to whatever window lies on top at that spot.
// For a window at (30, 40), the point (100, 200) becomes (130, 240) on the screen.
void XClient::press(unsigned long win, int x, int y, int button) {
    Display *d = D(dpy_);
    int wx, wy, ww, wh;
    geometry(win, &wx, &wy, &ww, &wh);
    XTestFakeMotionEvent(d, -1, wx + x, wy + y, 0);
    XTestFakeButtonEvent(d, unsigned(button), True, 0);
    XSync(d, False);
}

// The pointer moves before the button goes up, so a release at another point than the press acts
// as a drag in a single jump.
void XClient::release(unsigned long win, int x, int y, int button) {
    Display *d = D(dpy_);
    int wx, wy, ww, wh;
    geometry(win, &wx, &wy, &ww, &wh);
    XTestFakeMotionEvent(d, -1, wx + x, wy + y, 0);
    XTestFakeButtonEvent(d, unsigned(button), False, 0);
    XSync(d, False);
}

void XClient::drag(unsigned long win, const std::vector<std::pair<int, int>> &points,
                   int step_ms, int button) {
    if (points.empty()) return;
    Display *d = D(dpy_);
    int wx, wy, ww, wh;
    // The position is read once, so the points stay tied to where the window stood when the drag
    // began.
    geometry(win, &wx, &wy, &ww, &wh);
    XTestFakeMotionEvent(d, -1, wx + points[0].first, wy + points[0].second, 0);
    XTestFakeButtonEvent(d, unsigned(button), True, 0);
    XSync(d, False);
    for (size_t i = 1; i < points.size(); i++) {
        // The pause and the XSync make each point reach the program as a motion of its own. Five
        // points at 30 ms take about 150 ms, counting the pause before the button is let go.
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
        XTestFakeMotionEvent(d, -1, wx + points[i].first, wy + points[i].second, 0);
        XSync(d, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    XTestFakeButtonEvent(d, unsigned(button), False, 0);
    XSync(d, False);
}

void XClient::click(unsigned long win, int x, int y, int button) {
    Display *d = D(dpy_);
    int wx, wy, ww, wh;
    geometry(win, &wx, &wy, &ww, &wh);
    XTestFakeMotionEvent(d, -1, wx + x, wy + y, 0);
    XTestFakeButtonEvent(d, unsigned(button), True, 0);
    // The server holds this event back for 20 ms, so the button stays down for a moment.
    XTestFakeButtonEvent(d, unsigned(button), False, 20);
    XSync(d, False);
}

void XClient::key(unsigned long win, const std::string &keysym,
                  const std::vector<std::string> &mods) {
    Display *d = D(dpy_);
    // XTest keys go to the window that has the focus, so it is moved to win first, and it is not
    // given back afterwards.
    XSetInputFocus(d, win, RevertToParent, CurrentTime);
    std::vector<KeyCode> held;
    for (const std::string &m : mods) {
        KeyCode k = XKeysymToKeycode(d, XStringToKeysym(m.c_str()));
        if (!k) continue;
        XTestFakeKeyEvent(d, k, True, 0);
        held.push_back(k);
    }
    KeySym sym = XStringToKeysym(keysym.c_str());
    // The lookup yields a key, not a shift level: on a usual layout "A" gives the same key as "a",
    // so a capital needs Shift_L in mods.
    KeyCode k = XKeysymToKeycode(d, sym);
    if (!k && sym != NoSymbol) {
        // A character the keymap lacks (u umlaut, the euro sign): put it on a spare keycode
        // as xdotool does, and give the program a moment to read the new map.
        int lo, hi, per;
        XDisplayKeycodes(d, &lo, &hi);
        KeySym *map = XGetKeyboardMapping(d, KeyCode(lo), hi - lo + 1, &per);
        for (int c = hi; map && c >= lo && !k; c--) {
            bool empty = true;
            // Each keycode has per entries in the map, and it is spare when they are all NoSymbol.
            // With lo 8 and per 7, keycode 10 starts at index 14.
            for (int i = 0; i < per; i++) empty = empty && map[(c - lo) * per + i] == NoSymbol;
            if (empty) k = KeyCode(c);
        }
        if (map) XFree(map);
        if (k) {
            // The same symbol for the plain and the shifted level, so a held Shift does not change
            // the character.
            KeySym syms[2] = {sym, sym};
            XChangeKeyboardMapping(d, k, 2, syms, 1);
            XSync(d, False);
            sleep_ms(150);
        }
    }
    if (k) {
        XTestFakeKeyEvent(d, k, True, 0);
        XTestFakeKeyEvent(d, k, False, 10);
    }
    // Released in reverse order, also when no key was found, so that no modifier stays down for
    // the next call.
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, 0);
    XSync(d, False);
}

// A failure leaves the result at width 0 with no pixels, so check w before using at(). The X
// server refuses windows that are unmapped or reach past the screen.
XImageRgb XClient::capture(unsigned long win) {
    Display *d = D(dpy_);
    XImageRgb out;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, win, &a)) return out;
    XImage *img = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes,
                            ZPixmap);
    if (!img) return out;
    out.w = a.width;
    out.h = a.height;
    out.px.resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++)
            out.px[size_t(y) * size_t(out.w) + size_t(x)] =
                uint32_t(XGetPixel(img, x, y)) & 0xFFFFFFu;
    // Frees the pixel data along with the XImage structure; out holds its own copy by then.
    XDestroyImage(img);
    return out;
}

bool XClient::save_png(unsigned long win, const std::string &path) {
    XImageRgb img = capture(win);
    // A failed capture stops here, before any file is written.
    return img.w > 0 && png_write_rgb(path, img.w, img.h, img.px.data());
}

unsigned long XClient::root() { return DefaultRootWindow(D(dpy_)); }

// Only sends the request: the program decides what to do with it, so a test waits for the process
// afterwards.
void XClient::close(unsigned long win) {
    Display *d = D(dpy_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d, win, False, NoEventMask, &ev);
    XSync(d, False);
}

void XClient::sync() { XSync(D(dpy_), False); }

void XClient::focus(unsigned long win) {
    XSetInputFocus(D(dpy_), win, RevertToParent, CurrentTime);
    XSync(D(dpy_), False);
}

bool XClient::pointer(int *x, int *y) {
    Display *d = D(dpy_);
    Window root, child;
    int wx, wy;
    unsigned mask;
    // Asked relative to the root, so x and y come back as screen coordinates.
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &wx, &wy, &mask);
}

// ---- the CLIPBOARD selection

void XClient::stop_offer() {
    offer_stop_ = true;
    if (offer_.joinable()) offer_.join();
    // Cleared only after the join, so the old thread has seen the flag and the next one does not
    // start with it already set.
    offer_stop_ = false;
}

bool XClient::offer_clipboard(const std::string &utf8) {
    stop_offer();
    // This connection is handed to the thread, which alone uses and closes it from then on; the
    // main connection is never shared between threads.
    Display *d = XOpenDisplay(display_.c_str());
    if (!d) return false;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    // Setting the owner returns no result, so the server is asked who holds the selection now.
    if (XGetSelectionOwner(d, clipboard) != w) {
        XCloseDisplay(d);
        return false;
    }
    // The text is captured by value because the caller's string may be gone before another client
    // asks for it.
    offer_ = std::thread([this, d, w, clipboard, utf8] {
        Atom targets = XInternAtom(d, "TARGETS", False);
        Atom utf8_string = XInternAtom(d, "UTF8_STRING", False);
        bool owned = true;
        while (owned && !offer_stop_) {
            // XNextEvent would block with no event waiting and miss the stop flag; polling lets
            // stop_offer() end the loop within a few milliseconds.
            if (!XPending(d)) {
                sleep_ms(5);
                continue;
            }
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == SelectionClear) {
                owned = false;
            } else if (ev.type == SelectionRequest) {
                XSelectionRequestEvent &rq = ev.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = rq.requestor;
                reply.selection = rq.selection;
                reply.target = rq.target;
                reply.time = rq.time;
                // Older clients may leave the property empty; the convention is then to use the
                // target's name as the property.
                reply.property = rq.property ? rq.property : rq.target;
                if (rq.target == targets) {
                    Atom list[2] = {targets, utf8_string};
                    XChangeProperty(d, rq.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char *>(list), 2);
                } else if (rq.target == utf8_string) {
                    XChangeProperty(d, rq.requestor, reply.property, utf8_string, 8,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(utf8.data()),
                                    int(utf8.size()));
                } else {
                    // Refuses any other format: a notification without a property tells the
                    // requestor that the conversion failed.
                    reply.property = None;
                }
                // Sent after the property is written, since this event is the requestor's cue to
                // read it.
                XSendEvent(d, rq.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
                XFlush(d);
            }
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    });
    return true;
}

// The text is cleared first, so a failure never leaves an old value behind. An owner with an empty
// text still gives true.
bool XClient::read_clipboard(std::string *utf8, int ms) {
    utf8->clear();
    Display *d = XOpenDisplay(display_.c_str());
    if (!d) return false;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    Atom utf8_string = XInternAtom(d, "UTF8_STRING", False);
    Atom prop = XInternAtom(d, "KV_E2E_CLIPBOARD", False);
    // Asks the owner to put the text into the property prop of window w; a SelectionNotify then
    // tells that it is there, or that it was refused.
    XConvertSelection(d, clipboard, utf8_string, prop, w, CurrentTime);
    XFlush(d);
    bool got = false;
    for (int waited = 0; waited <= ms && !got; waited += 5) {
        XEvent ev;
        if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &ev)) {
            sleep_ms(5);
            continue;
        }
        // No property means that the selection has no owner or that the owner cannot give UTF-8,
        // so waiting longer would not help.
        if (ev.xselection.property == None) break;
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char *data = nullptr;
        // Reads up to 1 << 20 units of 32 bits, which is 4 MiB, and deletes the property once it
        // has been read to its end.
        if (XGetWindowProperty(d, w, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n,
                               &after, &data) == Success && data) {
            if (type == utf8_string && format == 8) {
                utf8->assign(reinterpret_cast<char *>(data), n);
                got = true;
            }
            XFree(data);
        }
        // One answer settles it, whether or not its type was usable.
        break;
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return got;
}
