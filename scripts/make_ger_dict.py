#!/usr/bin/env python3
"""Builds the factory German word-prediction dictionary.

Input: the German word list of Debian's `wngerman` package (/usr/share/dict/ngerman).
Output: data/VOC/WP_DICT.GER and WP_REC.GER (also under data/VOC/Default), with the word
list's licence notice. The classes are those the device's German form builders give: the
helper scripts/ger_dict_build.cpp is built (target ger_dict_build) in a configured build
folder, build/ unless another is named. Run by hand from the repository root:

    python3 scripts/make_ger_dict.py [build-folder]
"""

import os
import shutil
import subprocess
import sys
import tempfile

WORDS = "/usr/share/dict/ngerman"
NOTICE = "/usr/share/doc/wngerman/copyright"
# The German letter set of the device, less the stem mark '~'.
LETTERS = set("'-abcdefghijklmnopqrstuvwxyz" + "ßäöü")


def usable(w):
    return 3 <= len(w) <= 34 and all(c in LETTERS for c in w.lower())


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with open(WORDS, encoding="utf-8") as f:
        words = sorted({w.strip() for w in f if usable(w.strip())})
    subprocess.run(["cmake", "--build", build, "--target", "ger_dict_build"], check=True)
    tool = os.path.join(build, "ger_dict_build")
    with tempfile.TemporaryDirectory() as tmp:
        image = os.path.join(tmp, "WP_DICT.GER")
        data = "".join(w + "\n" for w in words).encode("cp1252")
        subprocess.run([tool, image], input=data, check=True)
        for folder in ("data/VOC", "data/VOC/Default"):
            os.makedirs(folder, exist_ok=True)
            shutil.copyfile(image, os.path.join(folder, "WP_DICT.GER"))
            with open(os.path.join(folder, "WP_REC.GER"), "wb") as f:
                f.write(bytes(16384))
    with open("data/VOC/Default/WNGERMAN-NOTICE.txt", "w", encoding="utf-8") as f:
        f.write("WP_DICT.GER and WP_REC.GER (here and in data/VOC) are made from the word list\n"
                "of Debian's wngerman package by scripts/make_ger_dict.py and are distributed\n"
                "under its licence, the GNU General Public License, version 2 or later.\n\n")
        with open(NOTICE, encoding="utf-8") as n:
            f.write(n.read())


if __name__ == "__main__":
    main()
