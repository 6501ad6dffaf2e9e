"""Writes a workbook of Hokkaido addresses written the ways people write them.

    make_workbook.py KEN_ALL MERGERS OUTPUT.xls ADDRESSES.txt [ROWS]

Towns come from the Hokkaido postal file (KEN_ALL layout), old municipalities
from the merger list. The addresses also go one a line into ADDRESSES.txt for
the lookup benchmark.
"""

import csv
import random
import re
import sys

import xlwt

NARROW_TO_WIDE = {c: chr(ord(c) + 0xFEE0) for c in "0123456789-"}


def towns(ken_all):
    with open(ken_all, encoding="utf-8") as f:
        for row in csv.reader(f):
            city, town = row[7], row[8]
            if "以下に掲載がない" in town or "の次に番地がくる" in town or "一円" in town:
                town = ""
            town = re.sub(r"（.*", "", town)
            yield city, town


def old_municipalities(mergers):
    with open(mergers, encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    return [r[1] for r in rows if r[1]]


def written(city, town, rng):
    number = "%d-%d" % (rng.randint(1, 30), rng.randint(1, 40))
    style = rng.randrange(6)
    if style == 0:
        return "北海道" + city + town + number
    if style == 1:
        return city + " " + town + "".join(NARROW_TO_WIDE.get(c, c) for c in number)
    if style == 2:
        return "北海道　" + city + "　" + town + number + "号"
    if style == 3:
        return city + town + number
    if style == 4:
        return " 北海\u3000道" + city + town + "\n" + number
    return "北海道" + city + town + "".join(NARROW_TO_WIDE.get(c, c) for c in number)


def address_rows(ken_all, mergers, rows):
    """The rows (customer, address) of the benchmark workbook, the same for
    every format it is written in."""
    rng = random.Random(2008)
    places = list(towns(ken_all))
    olds = old_municipalities(mergers)
    for r in range(rows):
        kind = rng.random()
        if kind < 0.05 and olds:
            address = "北海道" + rng.choice(olds) + "字本町%d" % rng.randint(1, 99)
        elif kind < 0.08:
            address = "東京都千代田区丸の内%d-%d" % (rng.randint(1, 3), rng.randint(1, 9))
        else:
            city, town = rng.choice(places)
            address = written(city, town, rng)
        yield "顧客%05d" % r, address


def write_addresses(addresses, addresses_path):
    with open(addresses_path, "w", encoding="utf-8") as f:
        for address in addresses:
            f.write(address.replace("\n", "\\n") + "\n")


def main():
    ken_all, mergers, output, addresses_path = sys.argv[1:5]
    rows = int(sys.argv[5]) if len(sys.argv) > 5 else 65536
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("住所録")
    addresses = []
    for r, (customer, address) in enumerate(address_rows(ken_all, mergers, rows)):
        addresses.append(address)
        sheet.write(r, 0, customer)
        sheet.write(r, 1, address)
    book.save(output)
    write_addresses(addresses, addresses_path)


if __name__ == "__main__":
    main()
