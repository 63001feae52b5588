/*
 * Routes a message box to the installed back end, to stderr, or straight to an answer without
 * showing anything. The at-once switch is tested first, then whether a back end exists, then the
 * calling thread. The stderr box and a fake whose script has run out both take their answer from
 * the flags.
 */
#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>

#include "platform/text.h"
#include "platform/thread.h"

namespace {

// Before a display exists: say it on stderr and take the default answer.
class StderrBox : public MsgBoxBackend {
public:
    int show(const std::string &text, const std::string &caption, int flags) override {
        int answer = plat_msgbox_default_answer(flags);
        fprintf(stderr, "[%s] %s (answered %d)\n", cp1252_to_utf8(caption).c_str(),
                cp1252_to_utf8(text).c_str(), answer);
        return answer;
    }
};

StderrBox g_stderr_box;
std::atomic<MsgBoxBackend *> g_backend{nullptr};
std::atomic<bool> g_answer_at_once{false};

// Picks the answer that declines wherever there is one and ignores PMB_DEFBUTTON2, unlike
// plat_msgbox_default_answer: a Yes/No box gives No here but Yes there.
int answer_at_once(int flags) {
    switch (flags & PMB_TYPEMASK) {
        case PMB_OKCANCEL:
        case PMB_YESNOCANCEL: return IDCANCEL;
        case PMB_YESNO: return IDNO;
        default: return IDOK;
    }
}

}  // namespace

void plat_set_msgbox(MsgBoxBackend *b) { g_backend.store(b); }

void plat_dialogs_answer_at_once(bool on) { g_answer_at_once = on; }
bool plat_dialogs_answering_at_once() { return g_answer_at_once; }

int plat_msgbox_default_answer(int flags) {
    int type = flags & PMB_TYPEMASK;
    bool second = (flags & PMB_DEFBUTTON2) != 0;
    switch (type) {
        case PMB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case PMB_YESNO:
        // With three buttons the second is No, so Cancel is never the default.
        case PMB_YESNOCANCEL: return second ? IDNO : IDYES;
        default: return IDOK;
    }
}

int plat_message_box(const std::string &text, const std::string &caption, int flags) {
    if (g_answer_at_once) return answer_at_once(flags);
    MsgBoxBackend *b = g_backend.load();
    if (!b) return g_stderr_box.show(text, caption, flags);
    // The fake is let through from any thread, so it records boxes raised by workers too. While
    // plat_main_thread() is 0 the thread is not checked.
    if (plat_main_thread() != 0 && !plat_on_main_thread() && !dynamic_cast<FakeMsgBox *>(b))
        return g_stderr_box.show(text, caption, flags);
    return b->show(text, caption, flags);
}

int FakeMsgBox::show(const std::string &text, const std::string &caption, int flags) {
    shown.push_back({text, caption, flags});
    if (!answers.empty()) {
        int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return plat_msgbox_default_answer(flags);
}
