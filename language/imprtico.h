#pragma once
// Imported icon pictures.

// Deletes every imported icon picture listed in the import list, then the list.
void icon_delete_all_imports();
