#pragma once
// Head pointer and serial mouse.

// Starts head-pointer selection when the selection technique asks for it.
void headptr_start();
// Dwell selection: started when the head pointer is the selection technique, stopped for any
// other.
void headptr_dwell_start();
void headptr_dwell_stop();
// The cell under the pointer, -1 none.
int headptr_cell();
// Presses a cell.
void headptr_select(int cell);
