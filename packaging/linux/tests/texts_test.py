"""The texts that ship held to the programs: every option a program's
--help prints has its paragraph in the manual page, and every option the
page documents is one the program prints; the version strings that the
programs print and that the pages, the README and docs/ name are those of
src/version.h.

    texts_test.py SOURCE_DIR BIN_DIR MAN_DIR
"""
import glob
import os
import re
import subprocess
import sys
import unittest

SOURCE, BIN, MAN = sys.argv[1:4]
del sys.argv[1:4]

OPTION = re.compile(r"--[a-z][a-z-]*[a-z]")


def version_h():
    with open(os.path.join(SOURCE, "src", "version.h"), encoding="utf-8") as f:
        text = f.read()
    message = re.search(r'QUILLOMERE_VERSION_MESSAGE "([^"]+)"', text).group(1)
    file_version = re.search(r'QUILLOMERE_FILE_VERSION "([^"]+)"', text).group(1)
    numbers = re.search(r"QUILLOMERE_VERSION_NUMBERS ([0-9, ]+)", text).group(1)
    return message, file_version, ".".join(n.strip() for n in numbers.split(","))


def run(program, option):
    done = subprocess.run([os.path.join(BIN, program), option], capture_output=True, text=True, timeout=30,
                          env=dict(os.environ, LC_ALL="C.UTF-8"))
    return done.returncode, done.stdout


def man_section(page, name):
    """The roff source of one section, with roff's escaped hyphens plain."""
    with open(os.path.join(MAN, page + ".1"), encoding="utf-8") as f:
        text = f.read().replace("\\-", "-")
    match = re.search(r"^\.SH " + name + r"\n(.*?)(?=^\.SH |\Z)", text, re.S | re.M)
    return match.group(1) if match else ""


def documented_options(page):
    """The options that head an OPTIONS paragraph (the line after .TP)."""
    lines = man_section(page, "OPTIONS").splitlines()
    heads = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line == ".TP"]
    return {option for head in heads for option in OPTION.findall(head)}


class OptionsAndPages(unittest.TestCase):
    def test_every_option_of_help_is_in_the_page_and_back(self):
        for program in ("quillomere", "quillomere-phase"):
            with self.subTest(program=program):
                status, help_text = run(program, "--help")
                self.assertEqual(status, 0)
                printed = set(OPTION.findall(help_text))
                self.assertTrue(printed, "no option in --help")
                documented = documented_options(program)
                self.assertEqual(sorted(printed - documented), [], "in --help, not in the manual page's OPTIONS")
                self.assertEqual(sorted(documented - printed), [], "in the manual page, not in --help")
                synopsis = set(OPTION.findall(man_section(program, "SYNOPSIS")))
                self.assertEqual(sorted(synopsis - printed), [], "in the SYNOPSIS, not in --help")
                self.assertEqual(sorted(printed - synopsis), [], "in --help, not in the SYNOPSIS")


class VersionStrings(unittest.TestCase):
    message, file_version, numbers = version_h()

    def test_the_programs_print_the_message(self):
        for program in ("quillomere", "quillomere-phase"):
            with self.subTest(program=program):
                self.assertEqual(run(program, "--version"), (0, self.message + "\n"))

    def test_the_pages_carry_the_numbers(self):
        for page in ("quillomere", "quillomere-phase"):
            with open(os.path.join(MAN, page + ".1"), encoding="utf-8") as f:
                header = next(line for line in f if line.startswith(".TH "))
            with self.subTest(page=page):
                self.assertIn('"Quillomere ' + self.numbers + '"', header)

    def test_the_documents_name_this_version(self):
        documents = [os.path.join(SOURCE, "README.md")] + sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")))
        # (what, its pattern, what it must read)
        cases = (
            ("version message", r"Quillomere Version [0-9.]+", self.message),
            ("file version", r"\b0\.[0-9]{2}\.[0-9]{4}\b", self.file_version),
            ("package version", r"quillomere_([0-9.]+[0-9])_", self.numbers),
        )
        for path in documents:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for what, pattern, expected in cases:
                found = {m.group(1) if m.groups() else m.group(0) for m in re.finditer(pattern, text)}
                with self.subTest(document=os.path.relpath(path, SOURCE), what=what):
                    self.assertLessEqual(found, {expected})


if __name__ == "__main__":
    unittest.main()
