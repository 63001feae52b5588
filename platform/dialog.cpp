#include "platform/dialog.h"

#include <atomic>

namespace {
std::atomic<DialogBackend *> g_backend{nullptr};
}

void plat_set_dialogs(DialogBackend *b) {
    g_backend.store(b);
}
DialogBackend *plat_dialogs() {
    return g_backend.load();
}
