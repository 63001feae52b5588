// Rewrite rules: substitution, groups, the repeating flag, malformed rules, and matching of
// Windows-1252 bytes whatever the process locale.

#include "language/regex.h"

#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <regex.h>

namespace {

std::string rewrite(const char *word, const char *rule, size_t size = 256) {
    char buf[256] = {};
    snprintf(buf, sizeof buf, "%s", word);
    regex_substitute(buf, rule, size);
    return buf;
}

struct Case {
    const char *rule, *word, *want;
};

TEST(RewriteRules, SubstituteCases) {
    const Case cases[] = {
        {"/(a)l\\+s/\\1ux/g", "cheval+s", "chevaux"},
        {"/(a)l\\+s/\\1ux/g", "val", "val"},
        {"/([szx])\\+s/\\1/g", "gaz+s", "gaz"},
        // "g" matches again from the start of the rewritten word.
        {"/([szx])\\+s/\\1/g", "nez+s+s", "nez"},
        {"/([szx])\\+s/\\1/", "nez+s+s", "nez+s"},
        // A digit above the group count is a literal; so is \0.
        {"/(a)l/\\2e/", "val", "v2e"},
        {"/a/\\0/", "bab", "b0b"},
        // A group that took no part in the match gives nothing.
        {"/(x)?a/[\\1]/", "bab", "b[]b"},
        // Case folding of A-Z; the replacement goes in as written.
        {"/eau\\+s/eaux/g", "BEAU+S", "Beaux"},
        // An accented byte matches only itself.
        {"/\xE9/e/g", "\xC9T\xC9", "\xC9T\xC9"},
        {"/\xE9/e/g", "\xE9t\xE9", "ete"},
        {"/(.)(.)\\^\\^//g", "travail^^ux", "travaux"},
        // An empty replacement deletes the match.
        {"/\\+//g", "a+b+c", "abc"},
        // Escaped slashes belong to the pattern and the replacement.
        {"/a\\/b/c\\/d/", "xa/by", "xc/dy"},
        // Malformed rules and a pattern that does not compile change nothing.
        {"(d)re$", "vendre", "vendre"},
        {"/a/b", "aaa", "aaa"},
        {"/a(b/x/", "ab", "ab"},
        {"/a/b/", "", ""},
        // A rule that re-creates its own match stops.
        {"/a/a/g", "aa", "aa"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewrite(c.word, c.rule), c.want) << c.rule << " " << c.word;
}

TEST(RewriteRules, AResultThatDoesNotFitLeavesTheWord) {
    EXPECT_EQ(rewrite("ab", "/a/aaa/", 5), "aaab");
    EXPECT_EQ(rewrite("ab", "/a/aaaa/", 5), "ab");
    // Growing on every round until it no longer fits: the word as it came.
    EXPECT_EQ(rewrite("a+", "/a\\+/aa+/g", 128), "a+");
}

TEST(RewriteRules, MatchTakesABarePattern) {
    EXPECT_EQ(regex_match("vendre", "(d)re$", REG_ICASE), 1);
    EXPECT_EQ(regex_match("VENDRE", "(d)re$", REG_ICASE), 1);
    EXPECT_EQ(regex_match("vendre", "(d)re$", 0), 1);
    EXPECT_EQ(regex_match("finir", "(d)re$", REG_ICASE), 0);
    EXPECT_EQ(regex_match("finir", "(d", REG_ICASE), 0);
}

// The toolkit sets the locale of the environment, UTF-8 text; the rules still see bytes.
TEST(RewriteRules, AccentedBytesUnderAUtf8Locale) {
    std::string before = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(rewrite("r\xE9gal+s", "/\xE9(g)/e\\1/"), "regal+s");
    // In UTF-8 a lone 0xE9 is no character: "." and brackets would not take it.
    EXPECT_EQ(rewrite("\xE9t\xE9", "/^(.)t/x\\1/"), "x\xE9\xE9");
    EXPECT_EQ(rewrite("cr\xE9"
                      "e+s",
                      "/([^aeiou])e\\+s/\\1es/"),
              "cr\xE9"
              "es");
    EXPECT_EQ(rewrite("acqu\xE9r++e", "/\xE9(r\\+\\+\\*?e)/i\xE8\\1/"), "acqui\xE8r++e");
    EXPECT_EQ(regex_match("acqu\xE9rir", "acqu\xE9rir$", REG_ICASE), 1);
    EXPECT_EQ(regex_match("\xE9l", "^[\xE8\xE9]l$", REG_ICASE), 1);
    EXPECT_EQ(regex_match("\xC9T\xC9", "\xE9", REG_ICASE), 0);
    setlocale(LC_ALL, before.c_str());
    // The locale of the caller is the one it had.
    EXPECT_EQ(std::string(setlocale(LC_ALL, nullptr)), before);
}

}  // namespace
