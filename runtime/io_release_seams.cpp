// Seam until the key input is built: no key is ever held by the mouse, so none is released.

void io_release_mouse_key() {}
