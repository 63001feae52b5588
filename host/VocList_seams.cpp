// Seams until the reports, the key details, Write with Icons and the vocabulary look-up
// are built: no report or dialog runs, nothing is found and typing goes to the display
// unchanged.

#include <cstring>
#include <string>

#include "host/VocList.h"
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

int wwi_options_proc() {
    return 0;
}
// Typed characters go to the display unchanged.
int wwi_type_char(int ch) {
    (void)ch;
    return 0;
}
void wwi_reset() {}
