#pragma once
// Memory transfer.

void qvt_menu();
// Load Notebook From Disk: a PC text file, chosen in the file dialog, becomes a new notebook.
void qvt_load_notebook_file();
// Save Notebook to Disk: notebook id's text file copied to a file chosen in the save dialog.
void qvt_save_notebook_text(int id);
// 0 idle, 1 memory transfer running, 2 notebook text transfer; the recorder sets it while
// it pumps messages. While it is not 0 the pump does not block.
extern int doing_qvt;
