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

// Makes id the open notebook and loads its text (how 1 open, 2 a form as a new notebook);
// show makes it the current text window. 1, or 0 when id has no record or no path.
int nb_open(int id, int how, int show);
