#pragma once
// The rich-text control on GTK: a text view in a scrolled window, in the face's place.

#include <gtk/gtk.h>

#include "platform/richtext.h"

// Installs the maker of text views (call after gtk_init).
void gtk_richtext_install();

// What the face window offers the view: the box the face sits in, and showing a widget
// there in the face's place (hiding it shows the face again).
GtkWidget *gtk_face_box();
void gtk_face_show_instead(GtkWidget *w, bool on);
// A new pixbuf of a picture (null for an empty or malformed one); the caller unrefs it.
GdkPixbuf *gtk_pixbuf_of(const RtPicture &pic);
