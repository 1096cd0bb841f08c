#!/usr/bin/env python3
"""Writes a language file the way the program does: UTF-8 with a byte-order mark, CR LF
after every line, lines sorted ignoring case. Reads name=value lines from standard input
and the existing file, keeps the existing value of a name, adds the new ones.

  lang-write.py resources/LANG/EN.txt < new-lines.txt
"""
import sys
import locale


def read(path):
    try:
        data = open(path, "rb").read()
    except FileNotFoundError:
        return []
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    return [l for l in data.decode("utf-8").replace("\r\n", "\n").replace("\r", "\n").split("\n") if l]


def main(path):
    lines = read(path)
    names = {l.split("=", 1)[0].casefold() for l in lines if "=" in l}
    for line in sys.stdin.read().splitlines():
        if "=" in line and line.split("=", 1)[0].casefold() not in names:
            lines.append(line)
            names.add(line.split("=", 1)[0].casefold())
    try:
        locale.setlocale(locale.LC_COLLATE, "pl_PL.UTF-8")
        key = lambda l: locale.strxfrm(l.casefold())
    except locale.Error:
        key = str.casefold
    lines.sort(key=key)
    with open(path, "wb") as fh:
        fh.write(b"\xef\xbb\xbf" + "".join(l + "\r\n" for l in lines).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
