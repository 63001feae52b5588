#pragma once
// Languages and language switching.

// Sets up the language table.
void lang_table_init();
