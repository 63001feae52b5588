#pragma once
// The modifier keys SHIFT, CAPS LOCK and CTRL.

// The character to use instead of c; consumes SHIFT and CTRL.
int apply_modifiers(int c);
