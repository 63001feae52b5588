// The Find dialog: the search in the Vocabulary Display's text and the vocabulary look-up.

#include <cstring>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "ui/display.h"

FindRecord frFind, frFindSaved;
char szFindWhat[FIND_TEXT_SIZE];
unsigned nLastFindCommand = 0, uFindMsg = 0;
const void *hFindDialog = nullptr;

namespace {

// The message id the Find dialog's answers carry (a registered message's range).
const unsigned kFindMsg = 0xC0F1;
// The flags the dialog sets from its choices; the others stay as the record has them.
const unsigned kDialogFlags = FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT | FR_REPLACE |
                              FR_REPLACEALL | FR_DIALOGTERM;

void clear(FindRecord *r) {
    *r = FindRecord{0, 0, nullptr, 0, nullptr};
}

void close_dialog() {
    if (!hFindDialog) return;
    if (DialogBackend *d = plat_dialogs()) d->find_close();
    hFindDialog = nullptr;
}

// Mode 1 answers go to the display control, mode 0 answers to the main window.
void vl_or_main(FindRecord *fr) {
    if (fr->owner == 1)
        vl_control_proc(uFindMsg, 0, reinterpret_cast<intptr_t>(fr));
    else
        app_on_find_message(uFindMsg, 0, reinterpret_cast<intptr_t>(fr));
}

// The dialog's answer, on the main thread: into the record, then to its owner.
void on_reply(const FindReply &reply) {
    if (reply.flags & FR_DIALOGTERM) {
        // Its end keeps the text and the choices for the next time it opens.
        frFind.flags = (frFind.flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL)) | FR_DIALOGTERM;
        vl_or_main(&frFind);
        return;
    }
    frFind.flags = (frFind.flags & ~kDialogFlags) | (reply.flags & kDialogFlags);
    size_t n = strnlen(reply.text.c_str(), FIND_TEXT_SIZE - 1);
    memcpy(szFindWhat, reply.text.data(), n);
    szFindWhat[n] = 0;
    frFind.find_what = szFindWhat;
    frFind.find_len = FIND_TEXT_SIZE;
    vl_or_main(&frFind);
}

}  // namespace

void app_register_find_msg() {
    uFindMsg = kFindMsg;
}

int app_on_find_message(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    (void)wparam;
    if (msg != uFindMsg || !lparam) return 0;
    app_on_find_reply(reinterpret_cast<FindRecord *>(lparam));
    return 1;
}

void app_find_command(int id, int mode) {
    if (hFindDialog) return;
    if (id == 32714) {
        frFind = frFindSaved;
        clear(&frFindSaved);
        nLastFindCommand = 32714;
        app_find_next(&frFind);
        return;
    }
    unsigned previous = frFind.flags;
    clear(&frFind);
    clear(&frFindSaved);
    frFind.owner = mode == 1 ? 1 : 0;
    frFind.find_what = szFindWhat;
    frFind.find_len = FIND_TEXT_SIZE;
    if (mode == 1)
        frFind.flags = FR_DOWN;
    else if (id == 32724 && nLastFindCommand == 32724)
        frFind.flags = previous & ~FR_DIALOGTERM;
    else
        frFind.flags = FR_HIDEUPDOWN;
    DialogBackend *d = plat_dialogs();
    if (!d || !d->find_open({szFindWhat, frFind.flags, FIND_TEXT_SIZE - 1}, on_reply)) return;
    hFindDialog = d;
    nLastFindCommand = unsigned(id);
    plat_window_paint_now();
}

void app_find_next(FindRecord *fr) {
    if (fr->flags & FR_DIALOGTERM) {
        hFindDialog = nullptr;
        return;
    }
    RichText *c = vl_richedit;
    if ((fr->flags & FR_FINDNEXT) && c && fr->find_what) {
        bool down = fr->flags & FR_DOWN;
        long s, e;
        c->get_sel(&s, &e);
        // A selection (the last match) is left behind, so the search does not find it again.
        long from = s;
        if (s != e) from = down ? s + 1 : s - 1;
        std::string text(fr->find_what, strnlen(fr->find_what, size_t(fr->find_len)));
        long found = c->find(text, from, fr->flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE));
        if (found >= 0) {
            c->set_sel(found, found + long(text.size()));
            if ((fr->flags & FR_REPLACE) && fr->replace_with) vl_put_text(fr->replace_with);
        } else if (hFindDialog) {
            app_message_box("The search text is not found.", "Find Vocabulary Text", PMB_OK);
            if (DialogBackend *d = plat_dialogs()) d->find_focus();
        }
    }
    // Every search closes the dialog; F3 repeats it from the kept record.
    frFindSaved = frFind;
    close_dialog();
}

void app_on_find_reply(FindRecord *fr) {
    if (fr->flags & FR_DIALOGTERM) {
        hFindDialog = nullptr;
        return;
    }
    if (!(fr->flags & FR_FINDNEXT)) return;
    int found =
        vl_find_vocab_text(fr->find_what ? fr->find_what : "", (fr->flags & FR_WHOLEWORD) ? 1 : 0,
                           (fr->flags & FR_MATCHCASE) ? 1 : 0);
    if (found) {
        if (fr->owner == 1 || !vl_richedit) {
            if (fr->owner == 1 && vl_richedit) {
                vl_richedit->show(true);
                vl_richedit->enable(true);
                vl_richedit->focus();
            } else {
                plat_window_present();
            }
        }
    } else if (!vl_shown) {
        vl_device_picture.Restore(0, 0);
    }
}
