// Seam until the icon chooser is built: nothing is chosen.

#include "language/Icon.h"

int icon_choose(int start, char *name, char *label) {
    (void)start;
    if (name) name[0] = 0;
    if (label) label[0] = 0;
    return 0;
}
