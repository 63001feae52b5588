#pragma once
// German word-information menus: the part of speech and noun information of a word added to
// or changed in the dictionary, the confirmation of its forms, and the fitting of a review
// line. Main thread only; the menu state belongs to the one flow that runs.

#include <cstdint>

// Menu state, reset by the flows.
extern int ger_has_plural;        // 1
extern int ger_noun_attribute;    // 1..3
extern int ger_plural_ending;     // -1 none chosen
extern int ger_genitive_ending;   // -1 none chosen
extern int ger_umlaut_in_plural;  // 0
extern int ger_menu_cancelled;
extern int ger_chosen_pos;  // -1 cancelled

// The chosen part of speech (0, 1, 4, 5, 6, 7), -1 when cancelled.
int ger_pos_menu(const char *word);
// Runs the NOUN INFORMATION MENU for code and word: 1 unless cancelled; its OK stores the
// choices in the code (ger_noun_store).
int ger_noun_info_menu(uint8_t *code, const char *word);
// The chosen ending index, -1 when none was chosen.
int ger_plural_ending_menu(const char *word);
int ger_genitive_ending_menu(const char *word);
// The menu state into the code: umlaut position, plural ending (15 without a plural),
// genitive ending and the attribute.
void ger_noun_store(uint8_t *code, const char *word);
// Yes/No confirmations of the forms a code gives a word: 1 on Yes.
int ger_noun_forms_text(const uint8_t *code, const char *word);
int ger_verb_forms_confirm(const char *word, const uint8_t *code, const char *header);
int ger_adj_forms_confirm(const uint8_t *code, const char *word, int part_of_speech);
// The whole add-or-change flow of a German word: 1 when it was stored.
int ger_edit_word_info(char *word, int replace, const uint8_t *existing);
// Stores every form of an irregular verb's forms list as a word of its own with code.
void ger_store_verb_forms(const char *word, const uint8_t *code, int replace);
// Asks prompt (formatted with the word and its forms) before a delete: 1 on Yes, and 1
// without asking when prompt is null.
int ger_delete_confirm(const char *word, const uint8_t *code, const char *prompt);
// Null when a review line is shown as it is, else its replacement in a 256-byte work
// buffer the caller gives back with buf_free.
char *ger_fit_info_line(const char *line);

// The attribute row's texts (its prompts are empty).
extern const char *const ger_attribute_label;
extern const char *const ger_attribute_values[3];
