#!/usr/bin/env python3
"""Writes speech/songs_data.inc from the score files in data/songs.

A score file: line 1 the title ("\\n" breaks it), line 2 the tempo in beats a minute, then
notes, one phrase a line: "syllable:note:beats" with the syllable's ARPAbet phonemes joined
by '-' (a rest is "_"), note 1..37 on the 65.41 Hz scale, beats a decimal.
Each syllable becomes its consonants with durations alone and its vowel with its duration
and note; the vowel takes the beat less the consonants."""
import pathlib
import sys

VOWELS = {"iy", "ih", "ey", "eh", "ae", "aa", "ao", "ow", "uh", "uw", "rr", "er", "ah",
          "ax", "ix", "ay", "aw", "oy", "yu", "el", "em", "en"}
CONSONANTS = {"lx", "rx", "dx", "tx", "nx", "hx", "ch", "jh", "sh", "zh", "th", "dh", "p",
              "b", "t", "d", "k", "g", "f", "v", "s", "z", "m", "n", "l", "r", "w", "y", "q"}
CONSONANT_MS = 60


def syllable(token, beat_ms, where):
    parts = token.split(":")
    if len(parts) != 3:
        sys.exit(f"{where}: '{token}' is not syllable:note:beats")
    phon, note, beats = parts
    ms = round(float(beats) * beat_ms)
    if phon == "_":
        return f"_<{ms}>"
    sounds = phon.split("-")
    vowels = [i for i, s in enumerate(sounds) if s in VOWELS]
    if len(vowels) != 1 or any(s not in VOWELS | CONSONANTS for s in sounds):
        sys.exit(f"{where}: '{phon}' needs exactly one vowel and known phonemes")
    n = int(note)
    if not 1 <= n <= 37:
        sys.exit(f"{where}: note {n} outside 1..37")
    cons = CONSONANT_MS * (len(sounds) - 1)
    vowel_ms = max(ms - cons, 60)
    out = ""
    for s in sounds:
        out += f"{s}<{vowel_ms},{n}>" if s in VOWELS else f"{s}<{CONSONANT_MS}>"
    return out


def song(path):
    lines = path.read_text().splitlines()
    title, tempo = lines[0], int(lines[1])
    beat_ms = 60000 / tempo
    text = "[:np][:phoneme arpabet speak on]"
    for no, line in enumerate(lines[2:], 3):
        tokens = line.split()
        if tokens:
            text += "[" + "".join(syllable(t, beat_ms, f"{path.name}:{no}") for t in tokens) + "]"
    return title, text


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    files = sorted((root / "data" / "songs").glob("*.txt"))
    out = ["// Written by tools/song_gen.py from data/songs; do not edit.",
           "const Song song_table[NUMSONGS] = {"]
    for f in files:
        title, text = song(f)
        out.append(f'    {{"{title}",\n     "{text}"}},')
    out.append("};")
    (root / "speech" / "songs_data.inc").write_text("\n".join(out) + "\n")


main()
