#!/usr/bin/python3
"""The reference database's password is kept only in files of mode 0600: no
file of the build tree that others can read holds it, and nupera.ini itself is
its owner's alone.

    password_exposure_test.py BUILD_DIR SETTINGS_FILE
"""
import os
import stat
import sys
import unittest

BUILD_DIR = SETTINGS_FILE = None
CHUNK = 1 << 20


def password_of(settings):
    with open(settings, encoding="ascii") as f:
        for line in f:
            if line.startswith("password="):
                return line.strip().split("=", 1)[1].encode("ascii")
    raise AssertionError("no password in " + settings)


def holds(path, secret):
    """Whether the file holds the bytes, read in pieces (the tree holds large binaries)."""
    tail = b""
    with open(path, "rb") as f:
        while chunk := f.read(CHUNK):
            if secret in tail + chunk:
                return True
            tail = chunk[-len(secret):]
    return False


class PasswordExposure(unittest.TestCase):
    def test_settings_file_is_its_owners_alone(self):
        mode = stat.S_IMODE(os.stat(SETTINGS_FILE).st_mode)
        self.assertEqual(mode & 0o077, 0, oct(mode))

    def test_no_file_others_can_read_holds_the_password(self):
        secret = password_of(SETTINGS_FILE)
        exposed = []
        for folder, _, names in os.walk(BUILD_DIR):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    status = os.lstat(path)
                    if stat.S_ISREG(status.st_mode) and status.st_mode & stat.S_IROTH and holds(path, secret):
                        exposed.append(path)
                except OSError:
                    continue  # a test's file gone while the tree is walked
        self.assertEqual(exposed, [])


if __name__ == "__main__":
    BUILD_DIR, SETTINGS_FILE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
