// Seams until Play WAV File and the vocabulary-building commands are built: no recording
// list opens and no dump is written or read.

#include <cstring>
#include <string>

#include "host/VocList.h"
#include "host/VocList_text.h"
#include "host/quorvel.h"
#include "platform/msgbox.h"

void vl_play_wav_dialog() {}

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
