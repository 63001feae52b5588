// Until word prediction exists no predictor key can flash.
#include "language/wordpred.h"

int wp_enabled = 0;
void wp_flash_start() {}
