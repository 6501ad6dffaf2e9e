"""The accuracy report's check of existing postal codes over every town of one code and every
business of the committed data, with the shipped database: each row is reported as the kind
it was written as, and another town's code names that town."""

import os
import random
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(REPOSITORY, "tools", "accuracy"))

import postal_check  # noqa: E402
from postal_data import read_towns  # noqa: E402

BIN_DIR = os.environ["NUPERA_BIN_DIR"]
DATA_DIR = os.path.join(REPOSITORY, "data")


class PostalCheckAccuracy(unittest.TestCase):
    def test_every_row_is_reported_as_what_it_is(self):
        towns, general = read_towns(os.path.join(DATA_DIR, "hokkaido_ken_all.csv"))
        businesses = postal_check.read_businesses(os.path.join(DATA_DIR, "hokkaido_business_codes.csv"))
        cases = postal_check.check_cases(random.Random(1), towns, general, businesses, per_kind=None)
        with tempfile.TemporaryDirectory(prefix="nupera-postal-check-") as work:
            figures, misses = postal_check.count(cases, postal_check.run_check(BIN_DIR, work, cases))
        self.assertEqual(set(figures), {postal_check.MATCH, postal_check.BUSINESS, postal_check.OTHER_TOWN,
                                        postal_check.MUNICIPALITY, postal_check.UNKNOWN, postal_check.EMPTY,
                                        postal_check.UNREADABLE})
        self.assertEqual(misses[:20], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
