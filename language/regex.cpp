#include "language/regex.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <locale.h>
#include <regex.h>

#include "runtime/assert.h"

namespace {

constexpr size_t kText = 256;
constexpr size_t kFlags = 12;
// A rule that re-creates its own match would repeat for ever.
constexpr int kMaxRounds = 255;

// The words are Windows-1252 bytes. Under the UTF-8 locale the toolkit sets, 0x80-0xFF
// would be broken multibyte text to the matcher; under "C" each byte is one character
// that matches only itself, and case folding covers A-Z only.
class CLocale {
  public:
    CLocale() {
        static locale_t c = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
        if (c) old_ = uselocale(c);
    }
    ~CLocale() {
        if (old_) uselocale(old_);
    }
    CLocale(const CLocale &) = delete;
    CLocale &operator=(const CLocale &) = delete;

  private:
    locale_t old_ = locale_t(0);
};

// The next '/' at or after p that no backslash escapes, or null.
const char *separator(const char *p) {
    for (; *p; p++) {
        if (*p == '\\' && p[1]) {
            p++;
            continue;
        }
        if (*p == '/') return p;
    }
    return nullptr;
}

bool copy_part(char *out, size_t cap, const char *from, const char *to) {
    size_t n = size_t(to - from);
    if (n >= cap) return false;
    memcpy(out, from, n);
    return true;
}

bool append(char *out, size_t *len, const char *from, size_t n) {
    if (*len + n >= kText) return false;
    memcpy(out + *len, from, n);
    *len += n;
    return true;
}

// One rewrite of the first match; false when the pattern does not match or the result
// would be too long.
bool rewrite_once(char *word, size_t size, const regex_t *re, regmatch_t *m, const char *repl) {
    if (regexec(re, word, re->re_nsub + 1, m, 0) != 0) return false;
    char result[kText] = {};
    size_t len = 0;
    bool ok = append(result, &len, word, size_t(m[0].rm_so));
    if (!strchr(repl, '\\')) {
        ok = ok && append(result, &len, repl, strlen(repl));
    } else {
        for (const char *r = repl; ok && *r; r++) {
            if (*r != '\\' || !r[1]) {
                ok = append(result, &len, r, 1);
                continue;
            }
            r++;
            int d = *r - '0';
            if (d >= 1 && d <= 9 && size_t(d) <= re->re_nsub) {
                if (m[d].rm_so >= 0)
                    ok = append(result, &len, word + m[d].rm_so, size_t(m[d].rm_eo - m[d].rm_so));
            } else {
                ok = append(result, &len, r, 1);
            }
        }
    }
    ok = ok && append(result, &len, word + m[0].rm_eo, strlen(word + m[0].rm_eo));
    if (!ok || len >= size) return false;
    memcpy(word, result, len + 1);
    return true;
}

}  // namespace

void regex_substitute(char *word, const char *rule, size_t size) {
    if (!word || !*word || !rule || rule[0] != '/' || size == 0) return;
    const char *s2 = separator(rule + 1);
    const char *s3 = s2 ? separator(s2 + 1) : nullptr;
    if (!s3) return;
    char pattern[kText] = {}, repl[kText] = {}, flags[kFlags] = {};
    if (!copy_part(pattern, sizeof pattern, rule + 1, s2) ||
        !copy_part(repl, sizeof repl, s2 + 1, s3) ||
        !copy_part(flags, sizeof flags, s3 + 1, s3 + 1 + strlen(s3 + 1)))
        return;
    const bool global = strchr(flags, 'g') != nullptr;
    size_t n = strlen(word);
    if (n >= kText || n >= size) return;
    char original[kText];
    memcpy(original, word, n + 1);

    CLocale c_locale;
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED | REG_ICASE) != 0) return;
    regmatch_t *m = static_cast<regmatch_t *>(calloc(re.re_nsub + 1, sizeof(regmatch_t)));
    ASSERT_TEXT(m, "SubMatch");
    if (m) {
        bool changed = rewrite_once(word, size, &re, m, repl);
        for (int round = 1; changed && global; round++) {
            if (round >= kMaxRounds) break;
            if (regexec(&re, word, 0, nullptr, 0) != 0) break;
            if (!rewrite_once(word, size, &re, m, repl)) {
                // Too long to fit: the word is left as it came.
                memcpy(word, original, n + 1);
                break;
            }
        }
        free(m);
    }
    regfree(&re);
}

int regex_match(const char *word, const char *pattern, int cflags) {
    if (!word || !pattern) return 0;
    CLocale c_locale;
    regex_t re;
    // A pattern that does not compile matches nothing.
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB | cflags) != 0) return 0;
    int hit = regexec(&re, word, 0, nullptr, 0) == 0;
    regfree(&re);
    return hit;
}
