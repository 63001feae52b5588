#pragma once
// Word prediction: the predicted-word list.

// Forgets the shown list of predicted words.
void wp_list_reset(int full);
