// Seams until dice are built: nothing is chosen or rolled, and the count menu answers 1.

#include "vocabulary/activity_fn.h"

void random_choice(int) {}
void roll_dice(int) {}
int dice_menu() {
    return 1;
}
