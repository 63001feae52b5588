// Seam until the predictor keys exist: none holds a word or flashes.

#include "language/wordpred.h"

uint8_t wp_flash_mask[16];
uint8_t wp_key_mask[16];
