#!/usr/bin/env python3
"""Lists the fixed texts that go through the language lookup, as language-file names.

Every GetText(section, text) of src/ whose section and text are string literals (or
constants holding one) gives the name "SECTION_text". Texts built from data at run
time (a group's name, a path) cannot be listed and are left out.

  lang-texts.py                     print the names, one a line
  lang-texts.py --check FILE        exit 1 and list the names FILE has no translation for
  lang-texts.py --missing FILE      print "name=NEW_text" lines for what FILE lacks
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LITERAL = r'"(?:[^"\\]|\\.)*"'
# One piece of text: a literal, QStringLiteral("..."), QString::fromUtf8("...") and the like.
PIECE = re.compile(r'\s*(?:QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|QString|u)?\s*\(?\s*((?:' + LITERAL + r'\s*)+)\)?\s*')


def unescape(literals):
    text = "".join(m[1:-1] for m in re.findall(LITERAL, literals))
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def split_args(text, start):
    """Arguments of the call whose '(' is at start; returns (args, end)."""
    depth, i, args, cur, in_str = 0, start, [], [], False
    while i < len(text):
        c = text[i]
        if in_str:
            cur.append(c)
            if c == "\\":
                cur.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            cur.append(c)
        elif c in "([{":
            depth += 1
            if depth > 1:
                cur.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(cur).strip())
                return args, i
            cur.append(c)
        elif c == "," and depth == 1:
            args.append("".join(cur).strip())
            cur = []
        else:
            cur.append(c)
        i += 1
    return args, i


def literal_value(expr, constants):
    m = PIECE.fullmatch(expr)
    if m:
        return unescape(m.group(1))
    name = expr.split("::")[-1].strip()
    return constants.get(name)


def sources():
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                path = os.path.join(folder, f)
                with open(path, encoding="utf-8") as fh:
                    yield path, fh.read()


def constants_of(all_sources):
    """Names that hold one literal text across the sources (kKom, kProgramAuthor ...)."""
    found = {}
    pattern = re.compile(r'\b(\w+)(?:\[\])?\s*=\s*((?:QStringLiteral\s*\(\s*)?(?:' + LITERAL + r'\s*)+\)?)\s*;')
    for _, text in all_sources:
        for name, value in pattern.findall(text):
            found.setdefault(name, set()).add(unescape(value))
    return {k: next(iter(v)) for k, v in found.items() if len(v) == 1}


def names():
    all_sources = list(sources())
    constants = constants_of(all_sources)
    result = set()
    # Helpers of the form  QString kom(const QString& text) { return GetText("KOM", text); }:
    # those of src/lang/ serve every file, others only their own.
    helper_def = re.compile(r'QString\s+(\w+)\s*\(\s*const\s+(?:char\s*\*|QString\s*&)\s*\w+\s*\)\s*\{\s*return\s+GetText\s*\(')

    def helpers_of(text):
        found = {}
        for m in helper_def.finditer(text):
            args, _ = split_args(text, m.end() - 1)
            section = literal_value(args[0], constants) if args else None
            if section:
                found[m.group(1)] = section
        return found

    shared = {}
    for path, text in all_sources:
        if "/src/lang/" in path.replace(os.sep, "/"):
            shared.update(helpers_of(text))
    for path, text in all_sources:
        if "/src/lang/" in path.replace(os.sep, "/"):
            continue
        helpers = dict(shared)
        helpers.update(helpers_of(text))
        for m in re.finditer(r'\bGetText\s*\(', text):
            args, _ = split_args(text, m.end() - 1)
            if len(args) != 2:
                continue
            section, polish = literal_value(args[0], constants), literal_value(args[1], constants)
            if section and polish is not None:
                result.add(section + "_" + polish)
        for helper, section in helpers.items():
            for m in re.finditer(r'(?<![\w.>:])' + helper + r'\s*\(', text):
                args, _ = split_args(text, m.end() - 1)
                if len(args) == 1:
                    polish = literal_value(args[0], constants)
                    if polish is not None:
                        result.add(section + "_" + polish)
    return result


def read_language_file(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    entries = {}
    for line in data.decode("utf-8").replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        if "=" in line:
            name, value = line.split("=", 1)
            entries.setdefault(name.casefold(), value)
    return entries


def main(argv):
    wanted = sorted(n for n in names() if "=" not in n and "\n" not in n and "\r" not in n)
    if len(argv) == 3 and argv[1] in ("--check", "--missing"):
        entries = read_language_file(argv[2])
        missing = [n for n in wanted
                   if n.casefold() not in entries or entries[n.casefold()].startswith("NEW_")]
        for n in missing:
            print(n + "=NEW_" + n.split("_", 1)[1] if argv[1] == "--missing" else n)
        return 1 if missing and argv[1] == "--check" else 0
    if len(argv) == 1:
        print("\n".join(wanted))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
