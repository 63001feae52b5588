// Seam until the review output exists: no review file is named, so nothing is written.

#include "access/review.h"

int review_file_append(const char *) {
    return 0;
}
