#pragma once
// Word prediction: the caret slots that cursor moves and deletions fill.

// The current editor's caret before a move or deletion, and whether it moved (the main
// loop clears it each turn).
extern int wp_caret_before;
extern int wp_caret_moved;
