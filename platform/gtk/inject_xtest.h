#pragma once
// The XTest back end of the injector, on GDK's X display. Installed only when the display
// has the XTest extension; otherwise nothing is injected.
void gtk_injector_install();
