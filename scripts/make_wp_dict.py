#!/usr/bin/env python3
"""Builds the factory English word-prediction dictionary and its suffix combinations.

Input: the SCOWL word lists of Debian's `scowl` package (/usr/share/dict/scowl).
Output: data/VOC/WP_DICT.ENG and WP_REC.ENG (also under data/VOC/Default), and
language/wp_suffix_combos.cpp. Run by hand from the repository root:

    python3 scripts/make_wp_dict.py
"""

import collections
import os
import shutil
import struct
import sys

SCOWL = "/usr/share/dict/scowl"
LETTERS = "'-abcdefghijklmnopqrstuvwxyz"
LEVELS = (10, 20, 35, 40)
FREQUENCY = {10: 40, 20: 30, 35: 20, 40: 10}
FORM_LEVELS = (10, 20, 35, 40, 50, 55, 60)
BUDGET = 400000
MAX_ROWS = 963
MAX_ITEMS = 9
G3_WORDS, G3_BYTES, GROUP_BYTES = 511, 4095, 65535

SUFFIXES = [None] + """s es ed ing ment @ed @ing ly @ion ion @es @ly ity&i ist @al ive ness ism
@ive @y @or able&&il @ity ance ible&&il al @ment ant ation @ation @er @able ic ity @ence age or
@ity&i @ist er able ty @ance @ably ous @ous ial @ic @an y&i ally ate* @est ish @cation @y&i @ism
y ship @ness @ian @ar ry en @ant eer @en est ful less @ful @able&& @ish man men @ese cy ty&i
@ative ize* @ory @age ence ent @ible ary ably woman @ent women ly&i sman smen ency @ze* ible @ery
ern @ize* @ency @atory dom @ety&i ian like ee ory ese ette ade @hood ar @able&&il @less ify&i
@ery&i @ate* ate hood master ive* able&& ean @ious ative an ize @ia""".split()
assert len(SUFFIXES) == 129

# Rows whose numbers are fixed; every other row is one of the commonest lists.
QUOTED = {
    1: "1", 2: "2", 3: "1,3,4,5", 4: "1,5,6,7", 5: "8", 6: "1,6,7,9,9+1", 7: "1,6,7,9",
    8: "1,3,4,10,10+1", 9: "1,6,7", 10: "11", 11: "3,3+8,3+17,118,118+8", 12: "12",
    13: "8,13,13+11", 28: "1,3,4,22,22+23,24", 29: "2,3,4,10,10+1,25,25+23",
    39: "1,6,7,7+8,30,30+1,31,31+1",
    501: "1,15,15+80,15+80+30,15+80+6,15+80+7,15+80+1,15+8",
    963: "1,6,7,31,31+3,31+4,31+1",
}


def expand(word, mode, replacement, item):
    """The form of one item (a tuple of suffix numbers), as the device builds it."""
    suf = [SUFFIXES[n] for n in item]
    out = list(word)
    if suf[0][0] == "@":
        if mode == 1 and out:
            out.append(out[-1])
        elif mode == 2 and out:
            out.pop()
        elif mode in (3, 4):
            del out[len(out) - (1 if mode == 3 else 2):]
            out.extend(replacement)
    for i, s in enumerate(suf):
        joins = i + 1 < len(suf) and suf[i + 1][0] == "@"
        for c in s.lstrip("@"):
            if c in "*&+":
                if joins:
                    if c == "+":
                        if out:
                            out.append(out[-1])
                    elif out:
                        out.pop()
                elif c == "&":
                    break
                continue
            if c in LETTERS:
                out.append(c)
    return "".join(out[:32])


def read(name):
    path = os.path.join(SCOWL, name)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [w.strip() for w in f if w.strip()]


def usable(w):
    return 3 <= len(w) <= 32 and all(c in LETTERS for c in w) and not w.endswith("'s")


def main():
    words = {}  # text -> (level, capitalised)
    for level in LEVELS:
        names = [f"english-words.{level}", f"american-words.{level}",
                 f"english-contractions.{level}"]
        for name in names:
            for w in read(name):
                if usable(w) and w not in words:
                    words[w] = (level, False)
        for name in (f"english-upper.{level}", f"american-upper.{level}"):
            for w in read(name):
                low = w[0].lower() + w[1:]
                if w[0].isupper() and low == w.lower() and usable(low) and low not in words:
                    words[low] = (level, True)
    valid = set()
    for level in FORM_LEVELS:
        for name in (f"english-words.{level}", f"american-words.{level}"):
            valid.update(w for w in read(name) if all(c in LETTERS for c in w))
    prefixes = set()
    for v in valid:
        for i in range(1, len(v) + 1):
            prefixes.add(v[:i])

    singles = [(n,) for n in range(1, 129)]

    joined = [b for b in range(1, 129) if SUFFIXES[b][0] == "@"]
    plain_next = [b for b in range(1, 129) if SUFFIXES[b][0] != "@"]
    # A joining suffix that adds letters only: what the head becomes before it.
    probe = 12  # "@ly"

    def item_forms(w, mode, rep, firsts):
        found = set()
        for a in firsts:
            f = expand(w, mode, rep, (a,))
            if f != w and f in valid:
                found.add((a,))
            # Pairs only where what the first suffix leaves begins some word.
            head = expand(w, mode, rep, (a, 1))[:-1]
            if head in prefixes:
                for b in plain_next:
                    f = expand(w, mode, rep, (a, b))
                    if f != w and f in valid:
                        found.add((a, b))
            head = expand(w, mode, rep, (a, probe))[:-2]
            if head in prefixes:
                for b in joined:
                    f = expand(w, mode, rep, (a, b))
                    if f != w and f in valid:
                        found.add((a, b))
        return found

    at_first = [a for a in range(1, 129) if SUFFIXES[a][0] == "@"]
    plain_first = [a for a in range(1, 129) if SUFFIXES[a][0] != "@"]

    def pair_forms(w, mode, rep, common):
        # One item per form: items that spell the same form twice would list it twice.
        by_form = {}
        for it in sorted(common | item_forms(w, mode, rep, at_first)):
            by_form.setdefault(expand(w, mode, rep, it), it)
        return set(by_form.values())

    info = {}
    for i, w in enumerate(sorted(words)):
        best = None
        modes = [(0, ""), (1, ""), (2, "")]
        if w.endswith("y"):
            modes.append((3, "i"))
        common = item_forms(w, 0, "", plain_first)
        for mode, rep in modes:
            found = pair_forms(w, mode, rep, common)
            if best is None or len(found) > len(best[2]):
                best = (mode, rep, found)
        info[w] = best
        if i % 5000 == 0:
            print(f"{i} words", file=sys.stderr)

    def item_text(item):
        return "+".join(str(n) for n in item)

    def row_items(text):
        return [tuple(int(n) for n in it.split("+")) for it in text.split(",")]

    counts = collections.Counter()
    for w, (mode, rep, found) in info.items():
        if found:
            counts[tuple(sorted(found)[:MAX_ITEMS])] += 1
    rows = {n: row_items(t) for n, t in QUOTED.items()}
    quoted_sets = {tuple(sorted(v)) for v in rows.values()}
    free = [n for n in range(1, MAX_ROWS + 1) if n not in rows]
    for items, _ in counts.most_common():
        if not free:
            break
        if items in quoted_sets:
            continue
        rows[free.pop(0)] = list(items)
    by_size = sorted(rows.items(), key=lambda r: (-len(r[1]), r[0]))

    entries = []
    for w, (level, cap) in words.items():
        mode, rep, found = info[w]
        combo = 0
        for n, items in by_size:
            if len(items) > len(found) + 2:
                continue
            forms = [expand(w, mode, rep, it) for it in items]
            if len(set(forms)) != len(forms):
                continue
            if all(it in found or (len(it) > 2 and f in valid and f != w)
                   for it, f in zip(items, forms)):
                combo = n
                break
        if not combo or not any(SUFFIXES[it[0]][0] == "@" for it in rows[combo]):
            mode, rep = 0, ""
        stored = w + ("{" + rep if mode == 3 else "")
        if len(stored) > 34:
            stored, mode = w, 0
        entries.append({"text": stored, "level": level, "cap": cap, "combo": combo, "mode": mode})

    def size_of(es):
        g2 = {e["text"][:2] for e in es}
        g3 = {e["text"][:3] for e in es}
        return len(LETTERS) * 6 + 6 + 6 * len(g2) + 4 * len(g3) + sum(
            4 + len(e["text"]) - 3 for e in es)

    # Over-full groups keep their lowest-level, then shortest words.
    def fit_groups(es):
        out = []
        for key_len, max_words, max_bytes in ((3, G3_WORDS, G3_BYTES), (2, None, GROUP_BYTES),
                                              (1, None, GROUP_BYTES)):
            groups = collections.defaultdict(list)
            for e in es:
                groups[e["text"][:key_len]].append(e)
            es = []
            for g in groups.values():
                g.sort(key=lambda e: (e["level"], len(e["text"]), e["text"]))
                total = 6 if key_len < 3 else 4
                kept = []
                for e in g:
                    cost = 4 + len(e["text"]) - 3 + (10 if key_len < 3 else 0)
                    if (max_words and len(kept) >= max_words) or total + cost > max_bytes:
                        continue
                    kept.append(e)
                    total += cost
                es.extend(kept)
        return es

    entries = fit_groups(entries)
    total = size_of(entries)
    level40 = sorted((e for e in entries if e["level"] == 40),
                     key=lambda e: (-len(e["text"]), e["text"]))
    drop = set()
    for e in level40:
        if total <= BUDGET:
            break
        drop.add(e["text"])
        total -= 4 + len(e["text"]) - 3
    entries = [e for e in entries if e["text"] not in drop]

    image = build_image(entries)
    print(f"{len(entries)} words, {len(image)} bytes, {len(rows)} rows", file=sys.stderr)
    for folder in ("data/VOC", "data/VOC/Default"):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "WP_DICT.ENG"), "wb") as f:
            f.write(image)
        with open(os.path.join(folder, "WP_REC.ENG"), "wb") as f:
            f.write(bytes(16384))
    shutil.copyfile("/usr/share/doc/scowl/copyright", "data/VOC/Default/SCOWL-NOTICE.txt")
    write_combos(rows, item_text)


def build_image(entries):
    tree = collections.defaultdict(lambda: collections.defaultdict(
        lambda: collections.defaultdict(list)))
    for e in entries:
        t = e["text"].encode("latin-1")
        tree[t[0]][t[1]][t[2]].append(e)
    out = bytearray()
    for letter in LETTERS.encode():
        g1 = bytearray()
        words1 = 0
        for second in sorted(tree[letter]):
            g2 = bytearray()
            words2 = 0
            for third in sorted(tree[letter][second]):
                es = sorted(tree[letter][second][third], key=lambda e: e["text"].encode("latin-1"))
                body = bytearray()
                for e in es:
                    tail = e["text"].encode("latin-1")[3:]
                    v = e["combo"] | e["mode"] << 12 | (0x8000 if e["cap"] else 0)
                    body += struct.pack("<HBB", v, FREQUENCY[e["level"]], len(tail)) + tail
                size = 4 + len(body)
                g2 += struct.pack("<I", third | len(es) << 8 | size << 17) + body
                words2 += len(es)
            g1 += struct.pack("<BBHH", second, len(tree[letter][second]), words2, 6 + len(g2))
            g1 += g2
            words1 += words2
        out += struct.pack("<BBHH", letter, len(tree[letter]), words1, 6 + len(g1)) + g1
    out += bytes([0x7B, 0, 0, 0, 6, 0])
    return bytes(out)


def write_combos(rows, item_text):
    lines = [
        "// Suffix combinations of the English word forms, by combination number. Generated by",
        "// scripts/make_wp_dict.py together with the factory dictionary that numbers them.",
        "",
        '#include "language/wp_list.h"',
        "",
        "const char *const wp_suffix_combos[964] = {",
        "    nullptr,",
    ]
    for n in range(1, MAX_ROWS + 1):
        items = rows.get(n)
        text = ",".join(item_text(i) for i in items) if items else ""
        lines.append(f'    "{text}",  // {n}')
    lines.append("};")
    with open("language/wp_suffix_combos.cpp", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
