#pragma once
// The letters of the current language (settings byte 187, low nibble).

// Position of c (an upper-case letter folded to lower case) in the current language's
// letter set; -1 when absent or when the language has no letter set.
int get_wfc(int c);
