#pragma once
// The speech line's currency flag: set while a message is spoken whose character before the
// caret is the currency byte 0x80; cleared at the end of each final message.
extern int spch_euro_flag;
