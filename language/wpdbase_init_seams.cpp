// Until the dictionary store exists it is always empty: nothing to allocate or free.
#include "language/wpdbase.h"

void wp_dict_init(int) {}
void wp_dict_free() {}
