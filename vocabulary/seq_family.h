#pragma once
// Copying and erasing every icon sequence that begins with chosen icons: two rows of the
// USER AREA MENU (menu row handlers).

// "Copy All Sequences Beginning with selected Icon(s)": each sequence that begins with the
// FROM icons is stored again with TO in their place, with the dynamic-activity links.
void seq_family_copy_row(int event, int position);
// "Erase All Sequences Beginning with selected Icon(s)": the sequences and their links go.
void seq_family_erase_row(int event, int position);
