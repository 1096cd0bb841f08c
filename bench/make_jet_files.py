#!/usr/bin/python3
"""Writes the Jet files the Jet benchmark reads (never committed: they are large).

    make_jet_files.py OUTDIR [import_rows] [archive_rows]

OUTDIR/mirovex/dokumenty.mvx   the other program's data: DOK_ITEMS with import_rows rows
                               (default 10,000) and the three dictionaries; MX_Files/ empty
OUTDIR/windows/skrytn.skdb     a Windows-edition archive with archive_rows rows (default
                               100,000), a fifth in ZV_ITEMS, the rest in DK_ITEMS
"""
import datetime
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jet4mini import (Writer, Column, T_LONG, T_TEXT, T_MEMO, T_DATETIME)  # noqa: E402


def guid(rnd):
    h = "%032X" % rnd.getrandbits(128)
    return "{%s-%s-%s-%s-%s}" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])


def mirovex(path, rows, rnd):
    persons = [[guid(rnd), i % 5 == 0, "Firma %d Sp. z o.o." % i, "Jan%d" % i, "Kowalski-%d" % i,
                "ul. Długa %d, Kraków" % i, "Osoba %d" % i] for i in range(200)]
    objects = [[guid(rnd), "Obiekt %d" % i, "pojazd" if i % 2 else "lokal"] for i in range(100)]
    cats = [[guid(rnd), "Kategoria %d" % i, "słowo%d" % i, 1] for i in range(50)]
    w = Writer()
    cols = [Column("ID", T_TEXT, 38), Column("Nazwa", T_TEXT, 255), Column("DOK_NUMER", T_TEXT, 100),
            Column("DOK_DATA", T_DATETIME), Column("DOK_MIEJSCE", T_TEXT, 100), Column("DOK_WYSTAWCA", T_TEXT, 200),
            Column("WAZNOSC_TYP", T_LONG), Column("WAZNOSC_DATA", T_DATETIME), Column("DOTYCZY_OSOBY", T_MEMO),
            Column("DOTYCZY_OBIEKTY", T_MEMO), Column("WL_UWAGI", T_MEMO)]
    cols += [Column("WLPOLE%d_L" % i, T_TEXT, 100) for i in range(1, 6)]
    cols += [Column("WLPOLE%d_V" % i, T_TEXT, 200) for i in range(1, 6)]
    cols += [Column("TAGI", T_TEXT, 255), Column("DOKUMENTY", T_MEMO), Column("Kat1", T_TEXT, 38),
             Column("Kat2", T_TEXT, 38)]
    items = []
    for i in range(rows):
        day = datetime.datetime(2010, 1, 1) + datetime.timedelta(days=i % 3000)
        files = "#DOK#$*Skan$*strona %d$*%s.pdf$#ZDJ#$*%s$*$*%s.jpg" % (i, guid(rnd), guid(rnd), guid(rnd))
        items.append([guid(rnd), "Dokument numer %d – łódź" % i, "NR/%d/2015" % i, day, "Kraków", "Wystawca %d" % (i % 300),
                      2 if i % 3 == 0 else 1, day + datetime.timedelta(days=365),
                      "%s,%s" % (persons[i % 200][0], persons[(i * 7) % 200][0]), objects[i % 100][0],
                      "Uwagi do dokumentu %d\r\nDruga linia" % i,
                      "Etykieta", None, None, None, None, "wartość %d" % i, None, None, None, None,
                      "słowo, klucz", files, cats[i % 50][0], cats[(i * 3) % 50][0]])
    w.add_table("DOK_ITEMS", cols, items)
    w.add_table("DOK_OSOBY", [Column("ID", T_TEXT, 38), Column("FIRMA", T_LONG), Column("FIRMA_NAZWA", T_TEXT, 200),
                              Column("IMIE", T_TEXT, 100), Column("NAZWISKO", T_TEXT, 100),
                              Column("ADRES", T_TEXT, 255), Column("OPIS", T_TEXT, 255)],
                [[p[0], 1 if p[1] else 0] + p[2:] for p in persons])
    w.add_table("DOK_OBIEKTY", [Column("ID", T_TEXT, 38), Column("NAZWA", T_TEXT, 200), Column("TYP", T_TEXT, 100)],
                objects)
    w.add_table("DOK_KATEGORIE", [Column("ID", T_TEXT, 38), Column("NAZWA", T_TEXT, 200),
                                  Column("SLOWA_KLUCZOWE", T_TEXT, 255), Column("STATUS", T_LONG)], cats)
    os.makedirs(os.path.join(os.path.dirname(path), "MX_Files"), exist_ok=True)
    w.save(path)


def windows(path, rows, rnd):
    customs = rows // 5
    zv_cols = [Column("IDDB", T_LONG), Column("ID", T_TEXT, 100)]
    zv_cols += [Column(n, T_TEXT, 200) for n in ("NumerWlasny", "NumerDokumentu")]
    zv_cols += [Column(n, T_TEXT, 100) for n in ("Procedura", "Czynnosc", "FakturaNumer")]
    zv_cols += [Column(n, T_DATETIME) for n in ("DataZgl", "DataDos", "DataZak")]
    zv_cols += [Column(n, T_TEXT, 100) for n in ("NadawcaNazwa", "NadawcaAdres", "NadawcaNIP", "NadawcaPanstwo",
                                                 "OdbiorcaNazwa", "OdbiorcaAdres", "OdbiorcaNIP", "OdbiorcaPanstwo",
                                                 "Odprawa")]
    zv_cols += [Column("TowarOpisMemo", T_MEMO), Column("Grupa", T_LONG), Column("Pliki", T_MEMO),
                Column("UWAGI", T_MEMO)]
    zv = []
    for i in range(customs):
        day = datetime.datetime(2012, 1, 1) + datetime.timedelta(days=i % 2000)
        zv.append([i + 1, guid(rnd), "W/%d/2015" % i, "15PL3010000%07d" % i, "4000", "Zgłoszenie", "FV %d" % i,
                   day, day + datetime.timedelta(days=10), None, "Nadawca %d GmbH" % (i % 400), "Berlin", None, "DE",
                   "Odbiorca %d Sp. z o.o." % (i % 700), "Łódź", "PL123", "PL", "IMPORT",
                   "Meble drewniane, partia %d" % i, 6, "#PLIK#\r\n#IE529\r\n#%d\r\n#\r\n*\r\n#%s.pdf\r\n" % (i, guid(rnd)),
                   "uwagi %d" % i])
    dk_cols = [Column("IDDB", T_LONG), Column("ID", T_TEXT, 100)]
    dk_cols += [Column(n, T_TEXT, 200) for n in ("Segregator", "Teczka", "Wystawca", "MiejsceWystawienia", "Nazwa",
                                                 "Numer")]
    dk_cols += [Column(n, T_TEXT, 100) for n in ("DataWystawienia", "DataWaznosci")]
    dk_cols += [Column("Grupa", T_LONG), Column("Pliki", T_MEMO), Column("UWAGI", T_MEMO),
                Column("Wartosc", T_TEXT, 200)]
    dk = []
    for i in range(rows - customs):
        dk.append([i + 1, guid(rnd), "Segregator %d" % (i % 40), "Teczka %d" % (i % 9), "Wystawca %d" % (i % 300),
                   "Kraków", "Faktura za prąd %d" % i, "%d/2015" % i, "01-03-2015", None, 1 + i % 5,
                   "#PLIK#\r\n#Faktura\r\n#%d\r\n#skan\r\n*strona 1\r\n#%s.pdf\r\n" % (i, guid(rnd)),
                   "zapłacona\r\ndruga linia", "120,50"])
    w = Writer()
    w.add_table("ZV_ITEMS", zv_cols, zv)
    w.add_table("DK_ITEMS", dk_cols, dk)
    os.makedirs(os.path.join(os.path.dirname(path), "ZV_Files"), exist_ok=True)
    w.save(path)


def main():
    out = sys.argv[1]
    import_rows = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    archive_rows = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    rnd = random.Random(7)
    os.makedirs(os.path.join(out, "mirovex"), exist_ok=True)
    os.makedirs(os.path.join(out, "windows"), exist_ok=True)
    mirovex(os.path.join(out, "mirovex", "dokumenty.mvx"), import_rows, rnd)
    windows(os.path.join(out, "windows", "skrytn.skdb"), archive_rows, rnd)


if __name__ == "__main__":
    main()
