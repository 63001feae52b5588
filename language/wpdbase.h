#pragma once
// The word-prediction dictionary store: one arena of words grouped by their first three
// letters (which is, byte for byte, the dictionary file WP_DICT) and a block of recency
// lists, one per letter (the file WP_REC). Main thread only.

#include <cstdint>

constexpr int WP_MAX_MEM = 614400;
constexpr int TOTAL_RECENCY_LIST_SIZE = 16384;
constexpr int MAX_WP_WORDS = 6;
// Longest stored text: three group letters and a 31-byte tail.
constexpr int WP_MAX_TAIL = 31;
constexpr int WP_MAX_WORD = 3 + WP_MAX_TAIL;

// The dictionary changed since it was loaded or saved.
extern int wp_dict_changed;
// Start of the arena, held twice (every walk checks that they agree), and its used size.
extern uint8_t *wp_user_entries;
extern uint8_t *wp_pointer;
extern int wp_mem_used;
// The recency block: 8192 little-endian 16-bit word numbers.
extern uint8_t *wp_recency_block;

// An empty dictionary for the current language, with its arena allocated when allocate
// is set.
void wp_dict_init(int allocate);
void wp_dict_free();
// Loads the current language's dictionary ("VOC\" [folder "\"] "WP_DICT", "WP_REC" with
// the language's extension); null loads the working copy. 1 when loaded; 0 when a file is
// missing or damaged (a status message names it and the store stays as it was).
int wp_dict_load(const char *folder);
// Loads the factory copy (folder "Default") and marks it changed, so that the next save
// writes it as the working copy. 1 when the factory files were read.
int wp_dict_load_default();
// Loads the working copy when its files are there, in place of the factory copy loaded
// before: 1 when loaded. A working copy that is there but cannot be loaded is never
// overwritten by the factory copy: the changed flag is cleared.
int wp_dict_load_working_if_present();
// Writes the working copy. A failed write is reported and keeps wp_dict_changed set.
void wp_dict_save();

// The 4-byte code of an entry. English and the languages other than German and French:
// bytes 0-1 bits 0-11 suffix combination, 12-14 stem mode, 15 capitalised; byte 2
// frequency; byte 3 bits 0-4 tail length, bit 5 recently used. German and French: byte 0
// bits 0-4 tail length, byte 3 bit 0 recently used, bits 1-4 word class.
int wp_entry_tail_len(const uint8_t *code);
void wp_entry_set_tail_len(uint8_t *code, int n);
int wp_entry_recent_flag(const uint8_t *code);
void wp_entry_set_recent(uint8_t *code, int on);
inline int wp_code_combo(const uint8_t *c) {
    return (c[0] | (c[1] << 8)) & 0x0FFF;
}
inline int wp_code_stem_mode(const uint8_t *c) {
    return (c[1] >> 4) & 7;
}
inline int wp_code_capital(const uint8_t *c) {
    return c[1] >> 7;
}
inline int wp_code_class(const uint8_t *c) {
    return (c[3] >> 1) & 15;
}
inline int wp_code_value(const uint8_t *c) {
    return c[0] | (c[1] << 8);
}

// Address of the entry of word number n (1-based), null when n is out of range.
uint8_t *wp_locate_entry(int n);
// Word number n: its code and, when text is given, its stored text (at least
// WP_MAX_WORD + 1 bytes); 0 when n is out of range.
int wp_get_word(int n, uint8_t *code, char *text);
int wp_get_word_text(int n, char *text);
// The number of the word stored as text (an English '{' appendix on either side is
// ignored), 0 when absent.
int wp_find_word(const char *text);
// Places the cursor for the word's first three letters; 1 when its third-letter group
// exists.
int wp_locate_insert(const char *text);
// The first word in dictionary order that begins with text; 0 when none.
int wp_find_word_or_prefix(const char *text);
// Inserts a word: its new number, -1 already present, -2 no room (arena full or a group
// field would overflow), -4 fewer than three letters, -5 first letter not in the set.
int wp_add_word(const char *text, const uint8_t *code);
// 1 when deleted, 0 when absent or shorter than three letters.
int wp_delete_word(const char *text);
// Records one use of word n (recency list, recently-used flag, frequency).
void wp_word_used(int n);
// German and French: 1 when candidate n repeats a candidate already listed.
int wp_is_duplicate(const char *typed, int n);
// Fills the candidate lists for the typed word; their total.
int wp_predict(const char *typed);

// Total number of words.
int wp_word_count();
// The capacity the store gives letter i's recency list (0: the letter has no list) and the
// list's first slot (null when none).
int wp_recency_cap(int letter);
uint8_t *wp_recency_list(int letter);

// The walk position the searches leave for later steps.
struct WpCursor {
    uint8_t *g1, *g2, *g3;
    int first1, first2, first3;
    uint8_t *entry;
    uint8_t h1[6], h2[6];
    uint32_t h3;
    uint8_t code[4];
    int found_g2, found_g3;
};
void wp_save_cursor(WpCursor *out);
void wp_restore_cursor(const WpCursor *in);

struct WpCandidate {
    int32_t number;
    uint16_t score;
    uint16_t frequency;
};
struct WpCandidateList {
    int count;
    WpCandidate e[MAX_WP_WORDS];
};
extern WpCandidateList wp_recent_list;
extern WpCandidateList wp_frequent_list;

// Checks a dictionary image and a recency image (which may be empty) as a load does: 1
// when they may go into the store.
int wp_image_valid(const uint8_t *dict, int dict_size, const uint8_t *rec, int rec_size);
// Puts checked images into the store (memory transfer); 0 when they are refused.
int wp_dict_set_images(const uint8_t *dict, int dict_size, const uint8_t *rec, int rec_size);

// Defined with the engine: the German and French stem search.
int wp_find_stem(char *word, uint8_t *code, int min_split);
