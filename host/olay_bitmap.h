#pragma once
// Keyboard overlay pictures: loading the current one onto the device face.

// Loads the current user area's overlay picture (the toolbox picture while the toolbox is
// open) and draws it on the face; reload_index 1 also re-reads its icon index.
void olay_load_bitmap(int reload_index);
