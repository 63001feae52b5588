#!/usr/bin/env python3
"""Builds the factory French word-prediction dictionary.

Input: the French word list of Debian's `wfrench` package (/usr/share/dict/french).
Output: data/VOC/WP_DICT.FRE and WP_REC.FRE (also under data/VOC/Default), with the word
list's licence notice. The word forms are those the device builds: the helper
scripts/fr_dict_forms.cpp is built (target fr_dict_forms) in a configured build folder,
build/ unless another is named. Run by hand from the repository root:

    python3 scripts/make_fr_dict.py [build-folder]
"""

import os
import shutil
import subprocess
import sys
import tempfile

WORDS = "/usr/share/dict/french"
NOTICE = "/usr/share/doc/wfrench/copyright"
# The French letter set of the device, less the stem mark '~'.
LETTERS = set("'-_abcdefghijklmnopqrstuvwxyz" + "àâçèéêëîïôùûü")
FREQUENCY, TABLE_VERB_FREQUENCY = 10, 30
NOUN, REGULAR_VERB, IRREGULAR_VERB, RULE_ADJECTIVE, CLASS_ADJECTIVE = 1, 4, 5, 6, 7


def usable(w):
    return 3 <= len(w) <= 34 and all(c in LETTERS for c in w)


def run_forms(tool, lines):
    """One output line per request line, split into fields (Windows-1252 text)."""
    data = "".join(line + "\n" for line in lines).encode("cp1252")
    out = subprocess.run([tool, "forms"], input=data, capture_output=True, check=True).stdout
    rows = out.decode("cp1252").split("\n")[:-1]
    assert len(rows) == len(lines), (len(rows), len(lines))
    return [r.split("\t") for r in rows]


def classify(words, valid, tool):
    """Each word's (part of speech, plural class, adjective class, forms)."""
    verbs = [w for w in words if w[-2:] in ("er", "ir", "re")]
    verb_rows = dict(zip(verbs, run_forms(tool, ["V " + w for w in verbs])))
    rule_rows = dict(zip(words, run_forms(tool, ["A " + w for w in words])))
    plural_rows = dict(zip(words, run_forms(tool, ["N " + w for w in words])))
    info, rest = {}, []
    for w in words:
        v = verb_rows.get(w)
        if v and v[1] in valid and v[2] in valid:
            info[w] = (IRREGULAR_VERB if v[0] == "1" else REGULAR_VERB, 0, 0, set(v[1:]))
    # A form of an accepted verb says nothing of an adjective or a noun (cheval, chevale).
    verb_forms = set()
    for w, (_, _, _, fs) in info.items():
        verb_forms |= fs - {w}
    valid = valid - verb_forms
    for w in words:
        if w in info:
            continue
        if all(f in valid for f in rule_rows[w]):
            info[w] = (RULE_ADJECTIVE, 0, 0, set(rule_rows[w]))
        else:
            rest.append(w)
    # Every class gives the same masculine plural: without it no class can do.
    plurals = dict(zip(rest, run_forms(tool, ["P " + w for w in rest])))
    asked = [w for w in rest if plurals[w][0] != "0" or plurals[w][1] in valid]
    class_rows = dict(zip(asked, run_forms(tool, ["C " + w for w in asked])))
    for w in rest:
        row = class_rows.get(w, ["0"] + [""] * 42)
        table = int(row[0])

        def forms_of(c):
            return row[1 + 3 * (c - 1):4 + 3 * (c - 1)]

        cls = table
        if not cls:
            # A class whose feminine is the word itself says nothing of an adjective.
            for c in range(1, 15):
                f = forms_of(c)
                if f[0] != w and f[2] != w and all(x in valid for x in f):
                    cls = c
                    break
        if cls:
            info[w] = (CLASS_ADJECTIVE, 0, cls, set(forms_of(cls)))
            continue
        plural = plural_rows[w][0]
        if plural in valid and plural != w:
            info[w] = (NOUN, 0, 0, {plural})
        elif w[-1] in "sxz":
            info[w] = (NOUN, 3, 0, set())
        else:
            info[w] = (0, 0, 0, set())
    return info


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with open(WORDS, encoding="utf-8") as f:
        valid = {w.strip() for w in f if w.strip()}
    words = sorted(w for w in valid if usable(w))
    subprocess.run(["cmake", "--build", build, "--target", "fr_dict_forms"], check=True)
    tool = os.path.join(build, "fr_dict_forms")
    with tempfile.TemporaryDirectory() as tmp:
        info = classify(words, valid, tool)
        # A form of an accepted word is offered through that word, never stored.
        forms = set()
        for w, (pos, _, _, fs) in info.items():
            forms |= fs - {w}
        entries = []
        for w in words:
            if w in forms:
                continue
            pos, plural, cls, _ = info[w]
            text = w[:-2] + "~" + w[-2:] if pos in (REGULAR_VERB, IRREGULAR_VERB) else w
            if len(text) > 34:
                continue
            freq = TABLE_VERB_FREQUENCY if pos == IRREGULAR_VERB else FREQUENCY
            v = cls << 5
            entries.append((len(text), text, v & 255, v >> 8, freq, pos << 1 | plural << 5))
        entries.sort()
        lines = "".join(f"{t} {a} {b} {c} {d}\n" for _, t, a, b, c, d in entries)
        image = os.path.join(tmp, "WP_DICT.FRE")
        subprocess.run([tool, "image", image], input=lines.encode("cp1252"), check=True)
        for folder in ("data/VOC", "data/VOC/Default"):
            os.makedirs(folder, exist_ok=True)
            shutil.copyfile(image, os.path.join(folder, "WP_DICT.FRE"))
            with open(os.path.join(folder, "WP_REC.FRE"), "wb") as f:
                f.write(bytes(16384))
    with open("data/VOC/Default/WFRENCH-NOTICE.txt", "w", encoding="utf-8") as f:
        f.write("WP_DICT.FRE and WP_REC.FRE (here and in data/VOC) are made from the word list\n"
                "of Debian's wfrench package by scripts/make_fr_dict.py and are distributed\n"
                "under its licence, the GNU General Public License, version 2 or later.\n\n")
        with open(NOTICE, encoding="utf-8") as n:
            f.write(n.read())


if __name__ == "__main__":
    main()
