#pragma once
// The GTK 3 back end of the platform: window, pump, message boxes, signals and the single
// instance. Only the program's entry includes this.

// Reads GDK's settings (X11 back end, no OpenGL). Called first, before the threads that
// read the environment start.
void plat_gtk_prepare();

// Initialises GTK on the calling (main) thread with the X11 back end and installs the
// back ends. False when no display can be opened (the program then runs without them).
bool plat_gtk_init();

// Runs fn once on the main thread just after the window's first frame with the face, for work
// that would hold up that frame. Never runs when no frame is drawn.
void plat_gtk_after_first_frame(void (*fn)());
