#pragma once
// Function tokens: editor text writes a function as '«' name ['(' argument ')'] '»', a
// stored message as a function item. This turns the tokens of a text into items.

// Converts every token of the NUL-terminated text in place (the text only shrinks). A name
// that is no function name ends the conversion there.
void parse_function_tokens(char *text);

// The infrared device whose name equals name, -1 when none.
int ir_find_device_by_name(const char *name);
// The function of device whose name equals name, -1 when none.
int ir_find_function_by_name(const char *name, int device);
