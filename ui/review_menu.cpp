// The rows that every review menu shares: the method and the three targets.

#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/review.h"
#include "vocabulary/overlay.h"

int review_kind = REVIEW_ALL;
int review_method = REVIEW_STEP;
int review_target = 0;
int review_key = -1;

namespace {

enum { P_AUTO = 504, P_STEP = 506, P_FIRST_ICON = 439 };

// Kind 1 reviews the sequences that begin with the icon of a key the user picks.
bool pick_first_icon() {
    if (review_kind != REVIEW_BY_ICON) return true;
    int key = ovl_prompt_for_key(prompt_text(P_FIRST_ICON), 0);
    if (key < 0) return false;
    review_key = key;
    return true;
}

}  // namespace

void review_method_row(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK)
        review_method = review_method == REVIEW_AUTO ? REVIEW_STEP : REVIEW_AUTO;
    else if (event == ME_DEFAULT)
        review_method = REVIEW_STEP;
    const char *text = prompt_text(review_method == REVIEW_AUTO ? P_AUTO : P_STEP);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

void review_display_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    review_target = 0;
    review_list_menu();
}

void review_speaker_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    review_target = 1;
    review_list_menu();
}

void review_output_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    review_target = 2;
    if (!pick_first_icon()) return;
    review_restart();
}
