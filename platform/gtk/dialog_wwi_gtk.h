#pragma once
// The Write with Icons dialogs on GTK: the icon options, the sequence choice and the
// activity row choice.

#include <gtk/gtk.h>

#include "platform/dialog.h"

int gtk_icon_options(GtkWindow *owner, const IconOptionsRequest &req, std::vector<bool> *on,
                     int *index);
int gtk_choose_sequence(GtkWindow *owner, const SequenceChoiceRequest &req);
int gtk_choose_key(GtkWindow *owner, const KeyChoiceRequest &req);
