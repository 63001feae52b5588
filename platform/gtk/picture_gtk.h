#pragma once
// The picture loader on gdk-pixbuf.

// Installs it as the platform's picture loader (call after gtk_init).
void gtk_picture_loader_install();
