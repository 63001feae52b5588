// Seams until the vocabulary review is built: there is no list to show and nothing is
// written to the review file.

#include "ui/review.h"

void review_list_menu() {}
void review_restart() {}
