#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "ui/display.h"

namespace {

std::atomic<bool> g_report_up{false};
std::atomic<error_report_hook> g_hook{nullptr};

struct Pending {
    std::string expr, file, line;
};
std::mutex g_pending_mu;
std::deque<Pending> g_pending;

const char kReportFormat[] =
    "If possible, report the error information below to TVN service.\n"
    "Describe what led up to the error, then do one of the following...\n"
    "  * Press F1 to Continue.\n"
    "  * Press F3 to reset. (All unsaved data and settings will be lost.)\n"
    "  * Press F4 to see what is behind this message; F4 to show it again.\n"
    "\n"
    "File: %s\nLine: %s\nExpr: %s";

const char kBoxFormat[] =
    "File: %s\nLine: %s\nExpr: %s\n\nSomething very bad has happened.\n"
    "Do you want to keep running anyway?";

std::string format3(const char *fmt, const char *a, const char *b, const char *c) {
    int n = snprintf(nullptr, 0, fmt, a, b, c);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    snprintf(s.data(), s.size() + 1, fmt, a, b, c);
    return s;
}

void log_report(const char *expr, const char *file, const char *line) {
    fprintf(stderr, "Program error: File: %s Line: %s Expr: %s\n", cp1252_to_utf8(file).c_str(),
            cp1252_to_utf8(line).c_str(), cp1252_to_utf8(expr).c_str());
}

}  // namespace

void AssertFail(const char *expr, const char *file, int line) {
    const char *name = file ? file : "";
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    char line_text[16];
    snprintf(line_text, sizeof line_text, "%d", line);
    ErrorScreen(expr ? expr : "", name, line_text);
}

bool error_screen_is_up() {
    return g_report_up.load();
}

void error_screen_set_hook_for_test(error_report_hook hook) {
    g_hook.store(hook);
}

void ErrorScreen(const char *expr, const char *file, const char *line) {
    if (error_report_hook h = g_hook.load()) {
        h(expr, file, line);
        return;
    }
    if (io_error_reporting_off()) return;
    // Never shown (or pumped) off the main thread, nor while this thread holds the screen
    // lock: the report waits for keys, and a timer callback that waits for the screen holds
    // the device lock that a click needs. Logged now, shown at the main thread's next pump.
    if ((plat_main_thread() != 0 && !plat_on_main_thread()) || screen_lock().held_by_me()) {
        log_report(expr, file, line);
        std::lock_guard<std::mutex> g(g_pending_mu);
        if (g_pending.size() < 16) g_pending.push_back({expr, file, line});
        plat_wake();
        return;
    }
    bool expected = false;
    if (!g_report_up.compare_exchange_strong(expected, true)) return;  // a report is up
    log_report(expr, file, line);
    if (plat_terminating()) {
        // Ending on a signal: no one is there to answer; the log line above is the report.
        g_report_up = false;
        return;
    }
    io_toggle_error_reporting();  // off: checks raised while the report shows are ignored

    if (main_in_startup()) {
        std::string text = format3(kBoxFormat, file, line, expr);
        int answer = plat_message_box(text, "Program Error!", PMB_YESNOCANCEL | PMB_ICONERROR);
        g_report_up = false;
        if (answer == IDNO) PowerOff(0, 1, 0, 1, 0);
        return;  // reporting stays off, for this and later runs
    }

    std::string text = format3(kReportFormat, file, line, expr);
    disp_error_report_show(text.c_str());
    io_toggle_error_reporting();  // on again
    for (;;) {
        PumpMessages();
        if (plat_terminating()) break;  // the power-off the signal asked for goes on
        int key = error_screen_key();
        if (key == 211) {
            PowerOff(0, 1, 0, 1, 0);
        } else if (key == 208 || key == 209) {
            break;
        } else if (key == 210) {
            disp_error_report_toggle();
        }
    }
    disp_error_report_close();
    g_report_up = false;
}

void error_screen_run_pending() {
    if (screen_lock().held_by_me()) return;  // a pump inside drawing: later
    for (;;) {
        Pending p;
        {
            std::lock_guard<std::mutex> g(g_pending_mu);
            if (g_pending.empty()) return;
            p = g_pending.front();
            g_pending.pop_front();
        }
        ErrorScreen(p.expr.c_str(), p.file.c_str(), p.line.c_str());
    }
}
