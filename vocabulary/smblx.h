#pragma once
// The icon-sequence engine.

void smblx_init();
// Rebuilds the sequence display.
void smblx_show(int redraw, int flag);
// Clears the icon sequence (with theme pre-fill when themes are on).
void smblx_clear(int redraw, int flag);
