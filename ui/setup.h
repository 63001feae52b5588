#pragma once
// Setup menu pages.

// Takes the copy of the settings record that the pages' Cancel rows write back.
void settings_page_copy();
