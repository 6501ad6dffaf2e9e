#!/usr/bin/python3
"""Derives data/variants.csv, the variant-character table of the reference database.

A pair turns a variant kanji into the form Japan Post writes. Both the keys of the
address table and the user's addresses go through the same pairs, so a pair can only
merge two keys, never hide a name; the builder refuses a table that merges two places.

Sources, in this order:
  1. the pairs addresses need most (listed below, checked by hand);
  2. Unihan kJinmeiyoKanji "YEAR:U+XXXX": the old forms the Japanese name-kanji list
     pairs with their standard form;
  3. Unihan kZVariant / kSemanticVariant / kSpecializedSemanticVariant /
     kTraditionalVariant / kSimplifiedVariant pairs whose target is a standard
     Japanese form (Joyo or Jinmeiyo kanji, not itself an old form) and whose source
     is not (a standard form is what Japan Post writes and must stay);
  4. CJK compatibility ideographs of JIS X 0213 whose canonical form is a standard
     form (the ones a Japanese keyboard produces).
Only one UTF-16 code unit to one; chains are resolved so that no target is itself
replaced later; at most 917 pairs.

Usage: derive_variants.py [Unihan directory] > data/variants.csv
"""
import bz2
import csv
import os
import sys
import unicodedata

MAX_PAIRS = 917

ADDRESS_PAIRS = [
    ("條", "条"), ("澤", "沢"), ("濱", "浜"), ("邊", "辺"), ("邉", "辺"), ("嶋", "島"),
    ("﨑", "崎"), ("髙", "高"), ("廣", "広"), ("國", "国"), ("櫻", "桜"), ("德", "徳"),
    ("惠", "恵"), ("靜", "静"), ("豐", "豊"), ("瀧", "滝"), ("龍", "竜"), ("眞", "真"),
    ("冨", "富"), ("ヶ", "ケ"), ("ヵ", "カ"),
]

# Dash-like characters people type between numbers; the key's own dash is the wide
# hyphen-minus the normalisation makes of "-".
WIDE_HYPHEN = "\uFF0D"
DASHES = ["\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2015", "\u2212",
          "\uFE58", "\uFE63", "\u30FC", "\uFF70", "\u2500", "\u2501"]

# Semantic variants in Unihan follow Chinese dictionaries and pair characters that are
# different words in Japanese (鯰 and 鮎), so they are taken only for sources outside
# JIS X 0208, whose extra characters are mostly glyph variants of a standard form.
JIS0208 = "kJis0"
JIS0213 = "kJIS0213"


def code_point(token):
    return chr(int(token.split("<")[0][2:], 16))


def read_unihan(directory, name):
    with bz2.open(os.path.join(directory, name), "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3:
                yield code_point(parts[0]), parts[1], parts[2]


def bmp(ch):
    return len(ch) == 1 and ord(ch) <= 0xFFFF


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    joyo, jinmeiyo, old_form_of, jis, jis0208 = set(), set(), {}, set(), set()
    uncommon = set()
    for ch, field, value in read_unihan(directory, "Unihan_OtherMappings.txt.bz2"):
        if field == JIS0208:
            jis0208.add(ch)
        if field in (JIS0208, JIS0213):
            jis.add(ch)
        if field not in ("kJoyoKanji", "kJinmeiyoKanji"):
            continue
        if ":" in value:
            old_form_of[ch] = code_point(value.split(":")[1])
        elif value.startswith("U+"):
            uncommon.add(code_point(value))  # the 2010 glyph, not what Japan Post writes
            joyo.add(ch)
        elif field == "kJoyoKanji":
            joyo.add(ch)
        else:
            jinmeiyo.add(ch)
    standard = (joyo | jinmeiyo) - set(old_form_of) - uncommon

    pairs = {}
    order = []

    def add(source, target):
        if source in pairs or source == target or not (bmp(source) and bmp(target)):
            return
        pairs[source] = target
        order.append(source)

    for s, t in ADDRESS_PAIRS:
        add(s, t)
    for d in DASHES:
        add(d, WIDE_HYPHEN)
    for s, t in sorted(old_form_of.items()):
        # 亘 and 亙 are both name kanji: only an old form of a Joyo kanji is replaced.
        if t in standard and t in joyo:
            add(s, t)

    candidates = {}
    for ch, field, value in read_unihan(directory, "Unihan_Variants.txt.bz2"):
        if ch in standard or ch in old_form_of or ch not in jis:
            continue
        if field != "kZVariant" and not (field == "kSemanticVariant" and ch not in jis0208):
            continue
        targets = [code_point(v) for v in value.split()]
        for t in targets:
            if t in standard and (field == "kZVariant" or t in joyo):
                candidates.setdefault(ch, set()).add(t)
    for s in sorted(candidates):
        targets = candidates[s]
        joyo_targets = targets & joyo
        chosen = joyo_targets if joyo_targets else targets
        if len(chosen) == 1:  # more than one standard form: no safe choice
            add(s, next(iter(chosen)))

    for cp in range(0xF900, 0xFB00):
        s = chr(cp)
        t = unicodedata.normalize("NFC", s)
        if t != s and s in jis and (t in standard or t in pairs):
            add(s, t)

    def final(ch):
        seen = set()
        while ch in pairs and ch not in seen:
            seen.add(ch)
            ch = pairs[ch]
        return ch

    rows = [(s, final(s)) for s in order]
    rows = [(s, t) for s, t in rows if s != t]
    if len(rows) > MAX_PAIRS:
        sys.exit(f"{len(rows)} pairs, more than {MAX_PAIRS}")
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["異体字", "標準字"])
    out.writerows(rows)
    print(f"{len(rows)} pairs", file=sys.stderr)


if __name__ == "__main__":
    main()
