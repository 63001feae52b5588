// Toolbox mode: the second keyboard layout, with its overlay picture and light 30.

#include "runtime/toolbox.h"

#include "host/Kbd_Olay.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "vocabulary/dbase.h"
#include "vocabulary/smblx.h"

namespace {

constexpr int kToolboxLight = 30;

bool predictor_keys_on() {
    return wp_shown_count && status.bit(137, 7);
}

}  // namespace

void open_toolbox() {
    status.set_bit(10, 3, true);
    olay_load_bitmap(0);
    db_predict_icons(0);
    io_light_on(kToolboxLight);
    kbd_update_size();
    if (predictor_keys_on()) wp_flash_stop();
    wp_set_active(status.bit(137, 0));
}

void close_toolbox() {
    status.set_bit(10, 3, false);
    olay_load_bitmap(0);
    // While a key or sequence is being selected the lit keys get no extras.
    db_predict_icons(smblx_selecting);
    if (status.get(10, 1, 2) == MODE_SEMBLEX && !smblx_selecting) smblx_show(1, 0);
    io_light_off(kToolboxLight);
    kbd_update_size();
    if (predictor_keys_on() && status.bit(138, 0)) wp_draw_words();
    wp_set_active(status.bit(137, 0));
}

void toggle_toolbox() {
    if (status.bit(10, 3))
        close_toolbox();
    else
        open_toolbox();
}
