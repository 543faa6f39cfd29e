#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates src/platform/components/letter_case_table.h, the two case mappings that
src/platform/components/letter_case.cpp looks up, from Unicode's character database as Debian's
unicode-data package installs it:

    tools/gen_letter_case.py > src/platform/components/letter_case_table.h
    tools/gen_letter_case.py /path/to/ucd > ...    (a folder holding the same files)
    tools/gen_letter_case.py --check src/platform/components/letter_case_table.h

- the simple case folding (CaseFolding.txt, statuses C and S) of the Basic Multilingual Plane:
  the combo box folds one UTF-16 unit at a time, so no other plane can reach it;
- the simple lower-case mapping (UnicodeData.txt, field 13) of every code point, but for the
  characters whose unconditional lower case in SpecialCasing.txt is more than one character:
  they keep their case. The one such character is U+0130 "İ", whose lower case is "i" with a
  combining dot above; its simple mapping "i" would drop the dot and make it the lower case of
  "I" as well. Qt's QChar::toLower and Windows' CharLowerBuffW leave it as it is, too.

The Unicode version comes from the first lines of CaseFolding.txt and SpecialCasing.txt
("# CaseFolding-15.0.0.txt"). UnicodeData.txt names none, so its version is taken from the
folder's ReadMe.txt ("... for Version 15.0.0 of the Unicode Standard."). All must agree.

Each table is a sorted list of runs {First, Last, Stride, Delta}: the code points First,
First + Stride, ... Last each map to themselves plus Delta. Stride is 1, or 2 for the
alternating capital/small pairs that most Latin, Greek and Cyrillic blocks use. No mapped code
point lies inside another run, so a binary search over First finds the only run that can hold
a code point.
"""

import argparse
import os
import re
import sys

DEFAULT_FOLDER = "/usr/share/unicode"
SOURCES = ("CaseFolding.txt", "SpecialCasing.txt", "UnicodeData.txt", "ReadMe.txt")


class DataError(Exception):
    pass


def read_lines(folder, name):
    path = os.path.join(folder, name)
    try:
        with open(path, encoding="utf-8") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        raise DataError(
            f"{path} is missing: install Debian's unicode-data package "
            "(apt-get install unicode-data), or name a folder holding Unicode's files"
        ) from None


def header_version(name, lines):
    stem = name.removesuffix(".txt")
    match = re.fullmatch(rf"# {stem}-(\d+\.\d+\.\d+)\.txt", lines[0] if lines else "")
    if not match:
        raise DataError(f"{name} does not start with '# {stem}-<version>.txt'")
    return match.group(1)


def readme_version(lines):
    for line in lines:
        match = re.search(r"for Version (\d+\.\d+\.\d+) of the Unicode Standard", line)
        if match:
            return match.group(1)
    raise DataError("ReadMe.txt names no 'Version <version> of the Unicode Standard'")


def simple_folding(lines):
    """Code point -> folded code point, statuses C and S, Basic Multilingual Plane only."""
    mapping = {}
    for line in lines:
        fields = [field.strip() for field in line.split("#", 1)[0].split(";")]
        if len(fields) < 3 or fields[1] not in ("C", "S"):
            continue
        code = int(fields[0], 16)
        if code < 0x10000:
            mapping[code] = int(fields[2], 16)
    return mapping


def longer_lower_case(lines):
    """The code points whose unconditional lower case (SpecialCasing.txt) is longer than one."""
    codes = set()
    for line in lines:
        fields = [field.strip() for field in line.split("#", 1)[0].split(";")]
        if len(fields) == 5 and not fields[4] and len(fields[1].split()) > 1:
            codes.add(int(fields[0], 16))
    return codes


def simple_lower_case(lines, keep):
    """Code point -> its simple lower-case mapping, where it has one and is not in keep."""
    mapping = {}
    for line in lines:
        fields = line.split(";")
        if len(fields) != 15:
            raise DataError(f"UnicodeData.txt: not 15 fields: {line!r}")
        code = int(fields[0], 16)
        if fields[13] and code not in keep:
            mapping[code] = int(fields[13], 16)
    return mapping


def runs(mapping):
    """The mapping as [First, Last, Stride, Delta] runs: each code point joins the run before it
    when it is that run's next step (1 or 2 on) with the same delta."""
    result = []
    for code in sorted(mapping):
        delta = mapping[code] - code
        if result:
            run = result[-1]
            step = code - run[1]
            if run[3] == delta and step in (1, 2) and (run[0] == run[1] or run[2] == step):
                run[1] = code
                run[2] = step
                continue
        result.append([code, code, 1, delta])
    return result


def table(name, comment, mapping):
    lines = [f"// {comment}", f"inline constexpr TCaseRun {name}[] = {{"]
    for first, last, stride, delta in runs(mapping):
        lines.append(f"    {{0x{first:04X}, 0x{last:04X}, {stride}, {delta}}},")
    lines.append("};")
    return lines


def generate(folder):
    folding_lines, special_lines, data_lines, readme_lines = (
        read_lines(folder, name) for name in SOURCES
    )
    versions = {
        "CaseFolding.txt": header_version("CaseFolding.txt", folding_lines),
        "SpecialCasing.txt": header_version("SpecialCasing.txt", special_lines),
        "ReadMe.txt": readme_version(readme_lines),
    }
    version = versions["CaseFolding.txt"]
    if any(other != version for other in versions.values()):
        raise DataError(f"the folder mixes Unicode versions: {versions}")
    lines = [
        "#pragma once",
        f"// Generated by tools/gen_letter_case.py from Unicode {version}'s CaseFolding.txt,",
        "// SpecialCasing.txt and UnicodeData.txt (Debian: unicode-data); do not edit.",
        "// The version is the first two files' own; UnicodeData.txt names none, and the",
        "// folder's ReadMe.txt agrees.",
        "//",
        "// A run {First, Last, Stride, Delta}: the code points First, First + Stride, ...",
        "// Last each map to themselves plus Delta. Every other code point maps to itself.",
        "// The runs are sorted, and no mapped code point lies inside another run.",
        "",
        "#include <cstdint>",
        "",
        "namespace LetterCaseTable {",
        "",
        "struct TCaseRun {",
        "    std::uint32_t First;",
        "    std::uint32_t Last;",
        "    std::uint32_t Stride;",
        "    std::int32_t Delta;",
        "};",
        "",
        "// clang-format off",
    ]
    lines += table(
        "FoldRuns",
        "Simple case folding (CaseFolding.txt, statuses C and S), Basic Multilingual Plane.",
        simple_folding(folding_lines),
    )
    lines.append("")
    lines += table(
        "LowerRuns",
        "Simple lower case (UnicodeData.txt, field 13); U+0130 keeps its case (SpecialCasing.txt).",
        simple_lower_case(data_lines, longer_lower_case(special_lines)),
    )
    lines += ["// clang-format on", "", "} // namespace LetterCaseTable", ""]
    return "\n".join(lines)


def check(table_path, text):
    """0 if the file at table_path is text; else 1, naming the first line that differs."""
    with open(table_path, encoding="utf-8") as file:
        checked_in = file.read()
    if checked_in == text:
        return 0
    old, new = checked_in.splitlines(), text.splitlines()
    line = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    print(
        f"{table_path} is not this generator's output (edited by hand, or made from other data);"
        f" first difference at line {line + 1}:\n"
        f"  in the file:  {old[line] if line < len(old) else '(end of file)'}\n"
        f"  generated:    {new[line] if line < len(new) else '(end of output)'}\n"
        f"Regenerate it: tools/gen_letter_case.py > src/platform/components/letter_case_table.h",
        file=sys.stderr,
    )
    return 1


def main():
    parser = argparse.ArgumentParser(description="Writes the letter-case table to stdout.")
    parser.add_argument("folder", nargs="?", default=DEFAULT_FOLDER,
                        help=f"the folder holding Unicode's data files (default {DEFAULT_FOLDER})")
    parser.add_argument("--check", metavar="TABLE",
                        help="compare TABLE with the output instead of writing it")
    args = parser.parse_args()
    try:
        text = generate(args.folder)
    except DataError as error:
        print(f"{parser.prog}: {error}", file=sys.stderr)
        return 1
    if args.check:
        return check(args.check, text)
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
