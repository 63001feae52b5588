// Until icon prediction exists no key is lit.
#include "vocabulary/dbase.h"

void db_predict_icons(int) {}
