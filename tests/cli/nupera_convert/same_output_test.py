"""The converter's output, byte for byte: a generated workbook of a few
thousand rows (matches written the ways people write them, merged
municipalities, variant characters, misses, numbers, empty rows, a second
sheet) converted against a fixed test database with three sets of options,
each saved workbook compared with the SHA-256 that the converter wrote
before its work was made faster. Speed-ups must not change a byte; a change
that means to change the output records the new digests here."""

import hashlib
import os
import random
import subprocess
import tempfile
import unittest

import xlwt

CONVERT = os.environ["NUPERA_CONVERT"]
MAKE_DB = os.environ["NUPERA_MAKE_TEST_DATABASE"]
PASSWORD = "Dg5tst0x"

CITIES = ["札幌市中央区", "札幌市北区", "旭川市", "函館市", "釧路市", "帯広市", "小樽市", "北見市", "苫小牧市",
          "虻田郡洞爺湖町"]
TOWNS = ["北一条西", "本町", "東雲町", "花園", "旭町", "緑町", "髙砂町", "栄町", "幸町", "新富町", "宮前町"]
OLD = ["虻田郡虻田町", "静内郡静内町", "網走郡女満別町"]
WIDE = {c: chr(ord(c) + 0xFEE0) for c in "0123456789-"}

EXPECTED = {
    "postal": "9cbe6bd7d79a555c3419d2cdb99bc4c2f5e497f99ea310b9f4b8dd7cdb60728f",
    "beside": "644a7dc23ec43b8c7a47d6e8e7eeae5931c2006172aef6a782b43e220cd2590a",
    "bare": "3bf9bf85f26c9b86494f6e4bc964d6dd407a93ae935bb1bf0c54d1c4877060ae",
}
OPTIONS = {
    "postal": ["--address-column", "B", "--postal-column", "C"],
    "beside": ["--address-column", "2", "--output-column", "E", "--postal-column", "D", "--no-hyphen"],
    "bare": ["--address-column", "B", "--no-prefecture"],
}


def database_content():
    lines = ["P\t北海道", "V\t髙\t高", "V\t﨑\t崎"]
    code = 400000
    for city in CITIES:
        lines.append("A\t%s\t%07d\t%s\t0" % (city, code, city))
        for town in TOWNS:
            code += 7
            standard = town.replace("髙", "高")
            lines.append("A\t%s%s\t%07d\t%s%s\t0" % (city, standard, code, city, standard))
    for i, old in enumerate(OLD):
        lines.append("A\t%s\t%07d\t%s\t1" % (old, 490000 + i, "新" + old[:2] + "市"))
        lines.append("A\t%s本町\t%07d\t%s本町\t1" % (old, 490100 + i, "新" + old[:2] + "市"))
    return "\n".join(lines) + "\n"


def address(rng):
    kind = rng.random()
    if kind < 0.06:
        return "北海道" + rng.choice(OLD) + "本町%d" % rng.randint(1, 99)
    if kind < 0.1:
        return "東京都千代田区丸の内%d-%d" % (rng.randint(1, 3), rng.randint(1, 9))
    city, town = rng.choice(CITIES), rng.choice(TOWNS)
    number = "%d-%d" % (rng.randint(1, 30), rng.randint(1, 40))
    style = rng.randrange(5)
    if style == 0:
        return "北海道" + city + town + number
    if style == 1:
        return city + " " + town + "".join(WIDE.get(c, c) for c in number)
    if style == 2:
        return "北海道　" + city + "　" + town + number + "号"
    if style == 3:
        return " 北海\u3000道" + city + town + "\n" + number
    return city + town + number


def write_book(path, rows=3000):
    rng = random.Random(14)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("住所録")
    for r in range(rows):
        sheet.write(r, 0, "顧客%05d" % r)
        kind = rng.random()
        if kind < 0.03:
            continue  # an empty row
        if kind < 0.05:
            sheet.write(r, 1, rng.randint(1, 99999))
        else:
            sheet.write(r, 1, address(rng))
        if r % 7 == 0:
            sheet.write(r, 3, "備考%d" % r)
        if r % 11 == 0:
            sheet.write(r, 4, rng.random() * 100)
    book.add_sheet("別シート").write(0, 0, "別")
    book.save(path)


def make_database(work):
    """The fixed test database and the settings that open it, in WORK."""
    content = os.path.join(work, "content.txt")
    with open(content, "w", encoding="utf-8") as f:
        f.write(database_content())
    database = os.path.join(work, "reference.MDB")
    subprocess.run([MAKE_DB, database, PASSWORD, content], check=True)
    ini = os.path.join(work, "nupera.ini")
    with open(ini, "w") as f:
        f.write("[database]\npassword=%s\n" % PASSWORD)
    return database, ini


class SameOutputTest(unittest.TestCase):
    def test_each_option_set_writes_the_recorded_bytes(self):
        with tempfile.TemporaryDirectory() as work:
            database, ini = make_database(work)
            book = os.path.join(work, "book.xls")
            write_book(book)
            for name, options in OPTIONS.items():
                with self.subTest(options=name):
                    out = os.path.join(work, name + ".xls")
                    subprocess.run([CONVERT, book, "--sheet", "住所録"] + options +
                                   ["--database", database, "--settings", ini, "--output", out],
                                   check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
                    with open(out, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()
                    if os.environ.get("NUPERA_PRINT_DIGESTS"):
                        print(name, digest)
                    self.assertEqual(digest, EXPECTED[name])


if __name__ == "__main__":
    unittest.main()
