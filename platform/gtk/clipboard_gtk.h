#pragma once
// The clipboard on the display's CLIPBOARD selection.

void gtk_clipboard_install();
