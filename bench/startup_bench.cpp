// Start-up, exit and idle cost of the program beside a bare GTK 3 window (bench/bare_window.c)
// under one Xvfb, each in a sandbox of temporary folders, run by turns:
//   exec to the first frame that shows the face's pixels (and, of it, window mapped to then),
//   SIGTERM to exit, wakeups and CPU time over the idle time with the text window's caret
//   blinking and again with a device menu up (F6, the debugging menu: no caret), resident
//   memory 3 s after the first frame.
// A third window, the bare one with the program's menu bar, has its first frame timed by the
// same turns: what GTK's menu bar alone adds to it.
// Usage: build/bench_startup [--runs N] [--idle SECONDS]   (defaults: 20 runs, 10 s idle)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness.h"
#include "ui/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void sleep_ms(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Points of the face that nothing draws over once the device runs (the housing).
struct Probe {
    int x, y;
};
const Probe kProbes[] = {{5, 10}, {80, 6}, {660, 6}, {716, 255}};
const uint32_t kBareColour = 0x336699;

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
            const std::string &cwd, const std::string &log) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char *> a, e;
    for (const std::string &s : argv) a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string &s : env) e.push_back(const_cast<char *>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    _exit(127);
}

// The viewable top-level window of process pid, or 0.
Window window_of(Display *d, pid_t pid) {
    Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    Window root, parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *prop = nullptr;
        if (XGetWindowProperty(d, kids[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &prop) == Success &&
            prop && count == 1 && pid_t(*reinterpret_cast<unsigned long *>(prop)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) found = kids[i];
        }
        if (prop) XFree(prop);
    }
    if (kids) XFree(kids);
    return found;
}

bool shows(Display *d, Window w, const uint32_t *want) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.height < 578) return false;
    int top = a.height - 578;  // the menu bar, when there is one, lies above the face
    for (size_t i = 0; i < std::size(kProbes); i++) {
        XImage *img = XGetImage(d, w, kProbes[i].x, top + kProbes[i].y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        uint32_t px = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        if (px != want[i]) return false;
    }
    return true;
}

// Wakeups (voluntary context switches: every sleep that ends is one; a thread that the
// scheduler preempts on a busy machine did not wake) and CPU time of all threads.
void thread_counters(pid_t pid, long *switches, double *cpu_ms) {
    *switches = 0;
    *cpu_ms = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *dp = opendir(dir.c_str());
    if (!dp) return;
    while (dirent *e = readdir(dp)) {
        if (e->d_name[0] == '.') continue;
        std::string t = dir + "/" + e->d_name;
        std::ifstream st(t + "/status");
        std::string line;
        while (std::getline(st, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                *switches += atol(line.c_str() + line.find(':') + 1);
        }
        std::ifstream sched(t + "/schedstat");
        double ns = 0;
        if (sched >> ns) *cpu_ms += ns / 1e6;
    }
    closedir(dp);
}

double rss_mb(pid_t pid) {
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6) / 1024.0;
    return 0;
}

// Says on the root window that a window manager runs, as on a desktop, and supports no hint.
// Without one GDK asks the X server for it again at every frame it paints, which on a bare
// Xvfb adds a round trip (a wakeup) to every blink of the caret.
void pretend_window_manager(Display *d) {
    Window root = DefaultRootWindow(d);
    Window w = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(d, w, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&w), 1);
    XChangeProperty(d, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&w), 1);
    XSync(d, False);
}

struct Run {
    bool ok = false;
    double first_frame = 0, map_to_frame = 0, exit_ms = 0, rss = 0;
    double wakeups = 0, cpu_ms = 0;            // the caret blinking
    double menu_wakeups = 0, menu_cpu_ms = 0;  // a device menu up
};

// Wakeups per second and CPU time of pid over idle_s seconds.
void idle_counts(pid_t pid, double idle_s, double *wakeups, double *cpu_ms) {
    long s0, s1;
    double c0, c1;
    thread_counters(pid, &s0, &c0);
    Clock::time_point ti = Clock::now();
    sleep_ms(idle_s * 1000);
    thread_counters(pid, &s1, &c1);
    *wakeups = double(s1 - s0) / (ms_since(ti) / 1000);
    *cpu_ms = c1 - c0;
}

// One start: the first frame, then (idle_s > 0) the memory and both idle times, then the exit.
Run run_once(Display *d, XClient &xc, const std::vector<std::string> &argv, const Sandbox &sb,
             const std::string &display, const std::string &cwd, const uint32_t *want,
             double idle_s) {
    Run r;
    Clock::time_point t0 = Clock::now();
    pid_t pid = spawn(argv, sb.env(display), cwd, sb.root() + "/log.txt");
    const std::string &exe = argv[0];
    if (pid <= 0) return r;
    Window w = 0;
    double mapped = 0;
    while (ms_since(t0) < 20000) {
        if (!w && (w = window_of(d, pid))) mapped = ms_since(t0);
        if (w && shows(d, w, want)) break;
        sleep_ms(0.5);
    }
    double frame = ms_since(t0);
    bool seen = w && frame < 20000;
    if (seen && idle_s > 0) {
        Clock::time_point tf = Clock::now();
        sleep_ms(3000 - ms_since(tf));
        r.rss = rss_mb(pid);
        idle_counts(pid, idle_s, &r.wakeups, &r.cpu_ms);
        xc.key(w, "F6");  // the bare window ignores it
        xc.sync();
        sleep_ms(1000);
        idle_counts(pid, idle_s, &r.menu_wakeups, &r.menu_cpu_ms);
    }
    Clock::time_point tk = Clock::now();
    kill(pid, SIGTERM);
    int st = 0;
    pid_t got = 0;
    while ((got = waitpid(pid, &st, WNOHANG)) == 0 && ms_since(tk) < 20000) sleep_ms(0.2);
    r.exit_ms = ms_since(tk);
    if (got != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        fprintf(stderr, "%s: no exit within 20 s of SIGTERM\n", exe.c_str());
        return r;
    }
    if (!seen) {
        fprintf(stderr, "%s: no frame with the face within 20 s\n", exe.c_str());
        return r;
    }
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        fprintf(stderr, "%s: ended with status %d\n", exe.c_str(), st);
        return r;
    }
    r.ok = true;
    r.first_frame = frame;
    r.map_to_frame = frame - mapped;
    return r;
}

struct Stat {
    double median = 0, min = 0;
};

Stat stat_of(std::vector<double> v) {
    Stat s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

template <typename F>
std::vector<double> column(const std::vector<Run> &runs, F f) {
    std::vector<double> v;
    for (const Run &r : runs)
        if (r.ok) v.push_back(f(r));
    return v;
}

}  // namespace

int main(int argc, char **argv) {
    int runs = 20;
    double idle = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--runs")) runs = std::max(1, atoi(argv[i + 1]));
        if (!strcmp(argv[i], "--idle")) idle = std::max(0.5, atof(argv[i + 1]));
    }
    Xvfb x;
    if (!x.start()) {
        fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    Display *d = XOpenDisplay(x.display().c_str());
    XClient xc;
    if (!d || !xc.open(x.display())) return 1;
    pretend_window_manager(d);

    // What the probes must show: the face's own pixels, and the bare window's colour.
    const RgbImage &face = res_bitmap(RES_FACE);
    uint32_t want_app[std::size(kProbes)], want_bare[std::size(kProbes)];
    for (size_t i = 0; i < std::size(kProbes); i++) {
        want_app[i] = face.px[size_t(kProbes[i].y) * face.w + kProbes[i].x];
        want_bare[i] = kBareColour;
    }

    Sandbox app_box, bare_box, bar_box;
    const std::vector<std::string> app_argv = {KV_APP_BINARY}, bare_argv = {KV_BARE_BINARY},
                                   bar_argv = {KV_BARE_BINARY, "--menu-bar"};
    auto app_run = [&](double idle_s) {
        return run_once(d, xc, app_argv, app_box, x.display(), app_box.app_data(), want_app,
                        idle_s);
    };
    auto bare_run = [&](double idle_s) {
        return run_once(d, xc, bare_argv, bare_box, x.display(), bare_box.root(), want_bare,
                        idle_s);
    };
    auto bar_run = [&] {
        return run_once(d, xc, bar_argv, bar_box, x.display(), bar_box.root(), want_bare, 0);
    };
    // One run of each first: the program's first start writes the factory vocabulary.
    app_run(0.5);
    bare_run(0.5);
    bar_run();
    std::vector<Run> app, bare, bar;
    for (int i = 0; i < runs; i++) {
        app.push_back(app_run(idle));
        bare.push_back(bare_run(idle));
        bar.push_back(bar_run());
        fprintf(stderr, "run %d: frame %.1f / %.1f / %.1f ms, exit %.1f / %.1f ms\n", i + 1,
                app.back().first_frame, bare.back().first_frame, bar.back().first_frame,
                app.back().exit_ms, bare.back().exit_ms);
    }
    XCloseDisplay(d);

    struct Row {
        const char *name;
        double Run::*field;
    } rows[] = {
        {"exec to the first frame with the face drawn (ms)", &Run::first_frame},
        {"  of it, window mapped to face drawn (ms)", &Run::map_to_frame},
        {"SIGTERM to exit, status 0 (ms)", &Run::exit_ms},
        {"wakeups at idle, the caret blinking (/s)", &Run::wakeups},
        {"  CPU time over that idle time (ms)", &Run::cpu_ms},
        {"wakeups at idle, a device menu up, no caret (/s)", &Run::menu_wakeups},
        {"  CPU time over that idle time (ms)", &Run::menu_cpu_ms},
        {"resident memory 3 s after the first frame (MB)", &Run::rss},
    };
    size_t app_ok = column(app, [](const Run &) { return 0.0; }).size();
    size_t bare_ok = column(bare, [](const Run &) { return 0.0; }).size();
    size_t bar_ok = column(bar, [](const Run &) { return 0.0; }).size();
    printf("%d runs by turns (%zu, %zu and %zu good), %.0f s idle\n", runs, app_ok, bare_ok, bar_ok,
           idle);
    printf("%-50s %19s %19s %7s\n", "figure", "program med / min", "bare med / min", "ratio");
    for (const Row &row : rows) {
        Stat a = stat_of(column(app, [&](const Run &r) { return r.*row.field; }));
        Stat b = stat_of(column(bare, [&](const Run &r) { return r.*row.field; }));
        printf("%-50s %9.1f / %7.1f %9.1f / %7.1f", row.name, a.median, a.min, b.median, b.min);
        if (b.median > 0) printf(" %7.2f", a.median / b.median);
        printf("\n");
    }
    Stat m = stat_of(column(bar, [](const Run &r) { return r.first_frame; }));
    Stat b = stat_of(column(bare, [](const Run &r) { return r.first_frame; }));
    printf("%-50s %9.1f / %7.1f %9.1f / %7.1f", "the bare window with the menu bar, first frame",
           m.median, m.min, b.median, b.min);
    if (b.median > 0) printf(" %7.2f", m.median / b.median);
    printf("\n");
    return app_ok == size_t(runs) && bare_ok == size_t(runs) && bar_ok == size_t(runs) ? 0 : 1;
}
