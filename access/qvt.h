#pragma once
// Memory transfer.

// The TRANSFER MEMORY MENU (function 14).
void qvt_menu();
// Saves the entire device (area 0) or one user area 1..6 into a .qvt file chosen in the
// save dialog. 1 when a file was chosen and opened; the final message tells the outcome.
int qvt_save(int area);
// Loads an entire device (area 0) or one user area from a .qvt file chosen in the open
// dialog, with the load option set before (older 1: the Dornivox records). 1 when the
// stream ended as it should.
int qvt_load(int area, int older);
// Stores the record just read under the load option; 1 done (also when skipped), 0 full.
int qvt_store_record();
// The transfer error of the last save or load, 0 after success.
int qvt_last_error();
// The load option menu; the option byte is left in qvt_option (0 when cancelled).
void qvt_load_options();
// Lets the user choose categories for icons loaded without one.
void qvt_icon_temp_file();
// n beeps, 700 ms apart.
void qvt_beeps(int n);
// Load Notebook From Disk: a PC text file, chosen in the file dialog, becomes a new notebook.
void qvt_load_notebook_file();
// Save Notebook to Disk: notebook id's text file copied to a file chosen in the save dialog.
void qvt_save_notebook_text(int id);
// 0 idle, 1 memory transfer running, 2 notebook text transfer; the recorder sets it while
// it pumps messages. While it is not 0 the pump does not block.
extern int doing_qvt;
// The file organizer's brackets around a device file operation: they count the nesting.
void qvt_busy_enter();
void qvt_busy_leave();
// The nesting of open brackets (0 outside every file operation).
int qvt_busy_count();
// Picks the medium of a file-organizer operation (storage set: a removable medium): 2 USB
// storage, 4 SD card, 0 none.
int qvt_connect(int answer, int storage);
// Loads the add-on vocabulary's demonstration set into every user area; 1 when loaded.
int qvt_load_addon();
// File-name entry on the device screen under the prompt, at most maxlen characters, repeated
// until every character may stand in a file name; 1 when accepted, 0 when cancelled or empty.
int qvt_spell_file_name(char *buf, int maxlen, int prompt_id);

