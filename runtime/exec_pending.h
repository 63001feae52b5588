#pragma once
// Message execution: what the dispatcher asks of it besides the executing message.

// DELETE-LAST SELECTION: removes what the last key put into the text window.
void delete_last_selection();
// Forgets the icon-sequence engine's pending sequence and the main loop's pending output,
// so nothing of a message set aside runs later in this turn.
void msg_clear_pending();
