#pragma once
// Toolbox mode (settings byte 10, bit 3) with its overlay and light.

void open_toolbox();
void close_toolbox();
void toggle_toolbox();
