// Seams until the reports, the key details, the vocabulary look-up and the
// vocabulary-building commands are built: no report or dialog runs, nothing is found and
// no dump is written or read.

#include <cstring>
#include <string>

#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/quorvel.h"
#include "platform/msgbox.h"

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
void vl_play_wav_dialog() {}
int vl_find_vocab_text(const char *text, int whole_word, int match_case) {
    (void)text, (void)whole_word, (void)match_case;
    return 0;
}
// No report is written yet, so there are no key or activity lists and no key details.
int vl_report_core_keys(RichText *display) {
    (void)display;
    return 0;
}
int vl_report_activity(VlActivity *activity, RichText *display, int full) {
    (void)activity, (void)display, (void)full;
    return 0;
}
int vl_report_core_sequences(int command) {
    (void)command;
    return 0;
}
int vl_report_dynamic_activities(int command) {
    (void)command;
    return 0;
}
void vl_free_keys() {}
void vl_free_activities() {}
VlKeyNode *vl_find_key(int location) {
    (void)location;
    return nullptr;
}
void vl_icon_info(VlKeyNode *node, int in_document, int *count) {
    (void)node, (void)in_document, (void)count;
}
VlKeyLink *vl_find_link(long index, VlActivity **activity) {
    (void)index, (void)activity;
    return nullptr;
}
void vl_activity_key_info(long index, VlActivity *activity, VlKeyLink *link, int in_document,
                          int *count) {
    (void)index, (void)activity, (void)link, (void)in_document, (void)count;
}
void vl_icon_rationale_dialog(VlKeyNode *node) {
    (void)node;
}

// The look-up and its drawing: no word is found, no sequence is usable, nothing is drawn.
std::string vl_word_data;
int vl_lookup_word(const char *text, int whole_word, int reserved, int *out_len, int for_wwi) {
    (void)text, (void)whole_word, (void)reserved, (void)for_wwi;
    if (out_len) *out_len = 0;
    return 0;
}
int wwi_find_sequences(const uint8_t **data, const uint8_t *end, std::string *labels,
                       std::string *codes, const char *word, int for_wwi, int whole_word,
                       int match_case) {
    (void)labels, (void)codes, (void)word, (void)for_wwi, (void)whole_word, (void)match_case;
    if (data) *data = end;
    return 0;
}
std::string vl_message_words(const uint8_t *msg) {
    (void)msg;
    return "";
}
void vl_core_sequence_list(const std::string &labels, const std::string &codes,
                           const char *word, int rec_index) {
    (void)labels, (void)codes, (void)word, (void)rec_index;
}
int vl_sequence_icons(std::string *msg, const uint8_t *seq, int len, int with_heading, int always,
                      int with_labels) {
    (void)msg, (void)seq, (void)len, (void)with_heading, (void)always, (void)with_labels;
    return 0;
}
// No icon names or pictures for the dialogs' rows.
namespace vl {
std::string icon_name(int icon) {
    (void)icon;
    return "";
}
std::string icon_file(int icon) {
    (void)icon;
    return "";
}
RtPicture dialog_key_picture(const char *label, const char *icon) {
    (void)label, (void)icon;
    return {};
}
}  // namespace vl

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
