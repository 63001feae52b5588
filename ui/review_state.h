#pragma once
// The page state of the vocabulary review, shared by the walk and the review list.

#include <cstdint>
#include <string>
#include <vector>

using ReviewKey = std::vector<uint8_t>;

constexpr int REVIEW_LEN = 34;  // a history entry: the key length and up to 33 key bytes
constexpr size_t REVIEW_HISTORY_BYTES = 8192;
constexpr int REVIEW_PAGE = 5;

struct ReviewState {
    std::vector<ReviewKey> slots;  // the items of the current page
    ReviewKey resume;              // the last item shown; the next page starts after it
    ReviewKey page_start;
    ReviewKey saved;
    bool include_resume = false;  // show the record equal to the resume key again
    bool from_page = false;       // start the next page from the page-start key
    bool draw_sweep = true;       // draw the items (else only speak them)
    bool shown = false;           // the last walk took an item
    uint8_t *history = nullptr;   // REVIEW_HISTORY_BYTES of REVIEW_LEN-byte page starts
    uint8_t *last = nullptr;      // the newest entry, null when empty
    uint8_t *current = nullptr;   // the entry of the page shown
};
extern ReviewState review_state;

// One record as the review shows it: the icon names (each followed by a blank) or the
// word, the label, and the message in a message-to-text style (0 display, 1 speech, 2 file).
struct ReviewItem {
    std::string name;
    std::string label;
    std::string text;
    bool recorded = false;
};
ReviewItem review_item_text(const ReviewKey &k, int style);
// The item's name in a title: the word, or the icon names joined by single blanks.
std::string review_item_title_text(const ReviewKey &k);

// Shows or writes items from the resume point: 1 a full page, -1 the end of the list, 0
// stopped (speech stopped, or the file output failed or was cancelled).
int review_vocab(int target);
void review_reset();
void review_page();
