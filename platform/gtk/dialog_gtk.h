#pragma once
// The Welcome and Find dialogs on GTK, over the program's main window.

#include <gtk/gtk.h>

// Installs them as the platform's dialogs; parent gives the main window (or null).
void gtk_dialogs_install(GtkWindow *(*parent)());
// True while the Find dialog is open.
bool gtk_find_dialog_open();
