// Until notebooks can be opened there is no open notebook to save.
#include "ui/notebook.h"

void nb_save(int) {}
