// Seams until the Vocabulary Display is built: no display is ever made, so it is never
// shown, there is nothing to close or free, the menu keeps the states it has, no report or
// dialog runs and nothing is found. Where a control exists (the tests give one), text and
// the caret act on it as the display does.

#include <cstring>
#include <string>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/msgbox.h"

int vl_is_up() {
    return vl_shown;
}
void vl_toggle() {}
void vl_close(int final_close) {
    (void)final_close;
}
void vl_shutdown() {}
void vl_menu_set_display_mode(int on) {
    (void)on;
}

void vl_put_text(const char *text) {
    if (bVocabDisplayDisabled || !vl_richedit || !text) return;
    // The clipboard block holds 8192 bytes.
    vl_richedit->replace_sel(std::string(text, strnlen(text, 8191)));
}
long vl_caret_pos() {
    if (!vl_richedit) return -1;
    long s, e;
    vl_richedit->get_sel(&s, &e);
    return s == e ? s : -1;
}
RichText *vl_refresh() {
    return vl_richedit;
}
void vl_enter(int select_top) {
    if (!vl_richedit) return;
    if (select_top) vl_richedit->set_sel(0, 0);
    vl_shown = 1;
}
void vl_set_cursor(int which) {
    (void)which;
}
int vl_display_options(int command) {
    (void)command;
    return 0;
}
int vl_area_lacks_vocab(int kind) {
    (void)kind;
    return 1;
}
void vl_activities_dialog(int command) {
    (void)command;
}
void vl_core_icons_dialog(int command) {
    (void)command;
}
int vl_wav_count() {
    return 0;
}
void vl_play_wav_dialog() {}
int vl_find_vocab_text(const char *text, int whole_word, int match_case) {
    (void)text, (void)whole_word, (void)match_case;
    return 0;
}
// Only the find message is answered yet: it runs the search.
long vl_control_proc(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    (void)wparam;
    if (msg == uFindMsg && lparam) app_find_next(reinterpret_cast<FindRecord *>(lparam));
    return 0;
}

int wwi_options_proc() {
    return 0;
}
void wwi_reset() {}

// No dump or export file is written or read.
void vl_export_tutor(int kind) {
    (void)kind;
}
void vl_dump_speech_dictionary() {}
void vl_view_dump_files_cmd() {}
void vl_load_all() {}
void vl_load_speech_dictionary() {}

// The dumps and loads end with their failure message: no file is written or read.
namespace {
void failed(const char *text, const char *caption) {
    app_message_box(text, caption, PMB_OK);
}
}  // namespace
void vr_dump_keys() {
    failed("Dump Keys failed!", "Dump Keys");
}
void vr_load_keys() {
    failed("Load Core Keys failed!", "Load Core Keys");
}
void vr_dump_icons() {
    failed("Dump Icons failed!", "Dump Icons");
}
void vr_load_icons() {
    failed("Load Core Icons failed!", "Load Core Icons");
}
void vr_dump_core_vocab() {
    failed("Dump Core Vocabulary failed!", "Dump Core Vocabulary");
}
void vr_load_core_vocab() {
    failed("Load Core Vocabulary failed!", "Load Core Vocabulary");
}
void vr_dump_activities() {
    failed("Dump Activities failed!", "Dump Activities");
}
void vr_load_activities() {
    failed("Load Activities failed!", "Load Activities");
}
void vr_dump_dyn_activities() {
    failed("Dump Dynamic Activities failed!", "Dump Dynamic Activities");
}
void vr_load_dyn_activities() {
    failed("Load Dynamic Activities failed!", "Load Dynamic Activities");
}
