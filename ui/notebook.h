#pragma once
// Notebook records and the open notebook.

#include <cstdint>

constexpr int NB_RECORD_SIZE = 48;

// 1 while the open notebook is locked.
extern int nb_locked;
// Copies the 48-byte record of notebook id into out: 1 found, 0 absent or no output.
int nb_get_record(uint8_t *out, int id);

// Saves the open notebook; quiet saves without asking.
void nb_save(int quiet);
