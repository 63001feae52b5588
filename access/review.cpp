#include "access/review.h"

char review_path[REVIEW_PATH_MAX] = "";
