// ALSA's own error messages. Left to itself the library prints every message of every
// failing plug-in on stderr (eight lines a run on a machine without a sound card); here
// each device that fails gets one line, and the program goes on to its "no device" path.

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include <alsa/asoundlib.h>

#include "platform/alsa/alsa_backend.h"

namespace {

std::mutex g_mu;
std::set<std::string> g_reported;
thread_local const char *t_device = nullptr;

void on_alsa_error(const char *, int, const char *, int, const char *fmt, ...) {
    const char *device = t_device ? t_device : "sound";
    {
        std::lock_guard<std::mutex> g(g_mu);
        if (!g_reported.insert(device).second) return;
    }
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    fprintf(stderr, "ALSA: %s: %s\n", device, text);
}

}  // namespace

AlsaDeviceScope::AlsaDeviceScope(const char *device) : prev_(t_device) {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(on_alsa_error); });
    t_device = device;
}

AlsaDeviceScope::~AlsaDeviceScope() {
    t_device = prev_;
}
