// Message boxes until the device's own boxes are drawn: the host box with the fallback
// caption, and notices that show nothing.

#include "platform/msgbox.h"
#include "runtime/prompts.h"
#include "ui/menu.h"

int msgbox(int type, const char *text) {
    (void)type;
    return plat_message_box(text ? text : "", "Kelvador Notice", PMB_OK | PMB_ICONWARNING);
}

int msgbox_id(int type, int prompt_id) { return msgbox(type, prompt_text(prompt_id)); }

Notice::~Notice() { Close(); }
void Notice::Open(const char *text, int withCancel) {
    (void)withCancel;
    text_ = text ? text : "";
    m_bActive = 1;
}
void Notice::SetText(const char *text) { text_ = text ? text : ""; }
void Notice::Close() { m_bActive = 0; }

int key_is_cancel(int key) { return 0; }
void system_locked_msg() {}
