#pragma once
// The word-prediction dictionary and its recency lists.

// The dictionary changed since it was loaded or saved.
extern int wp_dict_changed;

// Loads the current language's dictionary ("VOC\" [folder "\"] "WP_DICT", "WP_REC"); null
// loads the working copy.
void wp_dict_load(const char *folder);
// Loads the factory dictionary and marks it changed.
void wp_dict_load_default();
// Writes the working copy.
void wp_dict_save();

// An empty dictionary, with its arena allocated when allocate is set.
void wp_dict_init(int allocate);
void wp_dict_free();
