#pragma once
// Rewrite rules in the manner of a stream editor's substitute command ("/pattern/repl/g"),
// on Windows-1252 words, with POSIX extended expressions that ignore the case of A-Z.

#include <cstddef>

// Applies rule to word in place. The word buffer holds size bytes; a result that would not
// fit, a rule that does not match, a malformed rule or a pattern that does not compile
// leaves the word unchanged. With the flag "g" the rule is applied again from the start of
// the rewritten word until it no longer matches.
void regex_substitute(char *word, const char *rule, size_t size);
// 1 when the bare pattern matches word (extended syntax with cflags added), else 0.
int regex_match(const char *word, const char *pattern, int cflags);
