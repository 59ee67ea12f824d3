#!/usr/bin/env python3
"""Reads the spreadsheets orbanta-cli writes with openpyxl, a reader this
project did not write, and, where LibreOffice is installed, with LibreOffice:
every typed cell must hold what the same command's CSV holds.

Runs under the regional settings it is given: also a Polish user's
(test_cli_sheets_pl), whose decimal comma the result files then carry and
no workbook may.

Usage: read_sheets.py ORBANTA_CLI
"""

import csv
import datetime
import io
import locale
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

CLI = None
# The decimal separator of the regional settings the tool runs under, which the scores of its result files use.
locale.setlocale(locale.LC_ALL, "")
SEPARATOR = locale.localeconv()["decimal_point"]
NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?(E[-+]?[0-9]+)?")
POLISH = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"
CP1250 = bytes([0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
                0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF])


def cp1250(text):
    out = bytearray()
    for c in text:
        out += bytes([CP1250[POLISH.index(c)]]) if c in POLISH else c.encode("ascii")
    return bytes(out)


def hearing(imie, nazwisko, pesel, pid, word):
    return (f"KS_{pid}_3_W_{imie}_{nazwisko}_11_22_33_K_{pesel}_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_R_2_;_"
            f"Test1word_{word}_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_")


def vision(imie, nazwisko, pesel, pid):
    return (f"KW_{pid}_3_{pesel}_W_{imie}_{nazwisko}_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_"
            f"Anaglif_7_;_")


def speech(imie, nazwisko, pesel, pid):
    return (f"KM_{pid}_3_{pesel}_W_{imie}_{nazwisko}_2_;_KID_P_4_N_0_1_2_0_1_1_0_1_2_1_12_00-950_;_W_112_;_"
            f"SF_1_;_MO_1_;_AR_2_;_SL_1_;_")


def unneutralised(text):
    """The value a CSV field stands for: the apostrophe put before a would-be formula taken off."""
    if text[:2] in ("'=", "'+", "'-", "'@", "'\t", "'\r"):
        return text[1:]
    return text


class Sheets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        cls.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(root, "config"),
                       XDG_DATA_HOME=os.path.join(root, "data"), QT_QPA_PLATFORM="offscreen")
        cls.db = os.path.join(root, "orbanta.sqlite")
        folder = os.path.join(root, "wyniki")
        os.makedirs(folder)
        files = [
            (hearing("=Ola", "Żółć", "05210112349", 104, f"65{SEPARATOR}5"), datetime.datetime(2005, 3, 7, 12, 0)),
            (hearing("Jan", "-Kowalski", "90030311111", 105, f"12{SEPARATOR}5"), datetime.datetime(2005, 3, 8, 9, 30)),
            (vision("@Ala", "Łęcka", "00000000001", 106), datetime.datetime(2005, 3, 9, 10, 0)),
            (speech("+Ewa", "Ślęzak", "05210112349", 107), datetime.datetime(2005, 3, 10, 11, 0)),
        ]
        for i, (line, when) in enumerate(files):
            path = os.path.join(folder, f"{i:03}.txt")
            with open(path, "wb") as f:
                f.write(cp1250(line) + b"\r\n")
            stamp = when.timestamp()
            os.utime(path, (stamp, stamp))
        run = cls.run_cli(["import", folder])
        assert run.returncode == 0, run.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def run_cli(cls, args, **kw):
        return subprocess.run([CLI, args[0], "--database", cls.db] + args[1:], capture_output=True, env=cls.env,
                              timeout=300, **kw)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def csv_of(self, args):
        run = self.run_cli(args)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(run.stdout.startswith(b"\xef\xbb\xbf"))
        return list(csv.reader(io.StringIO(run.stdout[3:].decode("utf-8"), newline="")))

    def xlsx_of(self, args, name):
        path = self.path(name)
        if os.path.exists(path):
            os.remove(path)
        run = self.run_cli(args + ["--output", path])
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(path, "rb") as f:
            self.assertEqual(f.read(4), b"PK\x03\x04")
        self.assert_numbers_with_point(path)
        return openpyxl.load_workbook(path)

    def assert_numbers_with_point(self, path):
        """In the file itself every number of a cell and every column's width has a decimal point."""
        with zipfile.ZipFile(path) as book:
            sheets = [n for n in book.namelist() if n.startswith("xl/worksheets/sheet")]
            self.assertGreater(len(sheets), 0)
            for name in sheets:
                xml = book.read(name).decode("utf-8")
                values = re.findall(r"<v>([^<]*)</v>", xml)
                widths = re.findall(r"<col [^>]*width=\"([^\"]*)\"", xml)
                self.assertGreater(len(widths), 0, name)
                for value in values + widths:
                    self.assertIsNotNone(NUMBER.fullmatch(value), f"{name}: {value}")
                self.assertTrue(any("." in w for w in widths), name)

    def assert_like_csv(self, sheet, rows, kinds):
        """Every cell holds the CSV field's value with the column's type; the title row is bold and frozen."""
        self.assertEqual(sheet.freeze_panes, "A2")
        width = len(kinds)
        self.assertEqual(sheet.max_column, width)
        self.assertEqual(sheet.auto_filter.ref, f"A1:{openpyxl.utils.get_column_letter(width)}{len(rows) + 1}")
        titles = [c for c in next(sheet.iter_rows(min_row=1, max_row=1))]
        for c in titles:
            self.assertTrue(c.font.b, c.value)
            self.assertEqual(c.data_type, "s")
        got = list(sheet.iter_rows(min_row=2))
        self.assertEqual(len(got), len(rows))
        for r, (cells, fields) in enumerate(zip(got, rows), start=2):
            for cell, field, kind in zip(cells, fields, kinds):
                where = f"{sheet.title}!{cell.coordinate}"
                if field == "":
                    self.assertIsNone(cell.value, where)
                    continue
                if kind == "text":
                    self.assertEqual(cell.data_type, "s", where)
                    self.assertEqual(cell.value, unneutralised(field), where)
                elif kind == "int":
                    self.assertEqual(cell.data_type, "n", where)
                    self.assertIsInstance(cell.value, int, where)
                    self.assertEqual(cell.value, int(field), where)
                elif kind == "dec":
                    self.assertEqual(cell.data_type, "n", where)
                    self.assertEqual(cell.value, float(field), where)
                elif kind == "percent":
                    self.assertEqual(cell.number_format, "0.0%", where)
                    self.assertAlmostEqual(cell.value * 100, float(field.replace(",", ".")), places=1, msg=where)
                elif kind == "date":
                    self.assertTrue(cell.is_date, where)
                    self.assertEqual(cell.number_format, "dd.mm.yyyy", where)
                    self.assertEqual(cell.value, datetime.datetime.fromisoformat(field), where)
                elif kind == "time":
                    self.assertTrue(cell.is_date, where)
                    self.assertEqual(cell.number_format, "dd.mm.yyyy hh:mm:ss", where)
                    utc = datetime.datetime.fromisoformat(field.replace("Z", "+00:00"))
                    local = utc.astimezone().replace(tzinfo=None)
                    self.assertLess(abs((cell.value - local).total_seconds()), 0.002, where)
                else:
                    self.fail(kind)

    def test_every_table_in_one_workbook_typed_as_its_fields(self):
        book = self.xlsx_of(["export"], "tabele.xlsx")
        self.assertEqual(book.sheetnames, ["Osoby", "Audimo", "Visimo", "Fonimo"])
        T, I, D, DATE = "text", "int", "dec", "date"
        kinds = {
            "person": [T] * 7 + [I] + [T] * 4 + [I] * 3,
            "audimo": [T, I, I, T, T, T, D, D] + [T] * 10 + [DATE],
            "visimo": [T, I, I] + [T] * 10 + [DATE],
            "fonimo": [T, I, I] + [T] * 24 + [DATE],
        }
        for sheet, table in zip(book.worksheets, kinds):
            with self.subTest(table=table):
                self.assert_like_csv(sheet, self.csv_of(["export", table])[1:], kinds[table])
        persons = book["Osoby"]
        self.assertEqual([c.value for c in persons[1]][:4], ["Identyfikator", "Imię", "Nazwisko", "PESEL"])
        by_pesel = {row[3].value: row for row in persons.iter_rows(min_row=2)}
        self.assertEqual(by_pesel["05210112349"][1].value, "=Ola")
        self.assertEqual(by_pesel["05210112349"][2].value, "Żółć")
        self.assertEqual(by_pesel["00000000001"][1].value, "@Ala")
        # The widest value fits: PESEL has eleven digits.
        self.assertGreaterEqual(persons.column_dimensions["D"].width, 11)
        audimo = book["Audimo"]
        self.assertEqual(sorted(r[6].value for r in audimo.iter_rows(min_row=2)), [12.5, 65.5])
        self.assertEqual(audimo["S2"].value, datetime.datetime(2005, 3, 7))
        self.assertEqual(book["Visimo"]["F2"].value, "090")

    def test_the_run_under_polish_settings_has_them(self):
        if not os.environ.get("ORBANTA_TEST_LOCALE"):
            self.skipTest("the run under the C settings")
        self.assertEqual(SEPARATOR, ",", "is the locale pl_PL.UTF-8 there? scripts/install-deps.sh makes it")

    def test_tables_named_in_their_order(self):
        book = self.xlsx_of(["export", "visimo", "person"], "dwie.xlsx")
        self.assertEqual(book.sheetnames, ["Visimo", "Osoby"])

    def test_history_with_times_as_local_date_times(self):
        book = self.xlsx_of(["history"], "historia.xlsx")
        self.assertEqual(book.sheetnames, ["Historia"])
        T, I, TIME = "text", "int", "time"
        self.assert_like_csv(book.active, self.csv_of(["history"])[1:], [I, T, T, I, TIME, T, T, T, I, TIME, T, T, T, I])

    def test_referrals_with_days_as_dates(self):
        rows = self.csv_of(["referrals"])[1:]
        self.assertGreater(len(rows), 0)
        book = self.xlsx_of(["referrals"], "skierowania.xlsx")
        self.assertEqual(book.sheetnames, ["Skierowania"])
        T, I = "text", "int"
        self.assert_like_csv(book.active, rows, [T, T, T, T, T, I, T, "date", T, I, T])

    def test_statistics_with_shares_as_percentages_and_the_charts_figures(self):
        rows = self.csv_of(["stats", "--by", "plec"])[1:]
        book = self.xlsx_of(["stats", "--by", "plec"], "statystyka.xlsx")
        self.assertEqual(book.sheetnames, ["Statystyka", "Wykres"])
        I = "int"
        self.assert_like_csv(book["Statystyka"], rows, ["text", I] + [I, I, I, "percent", I] * 3)
        self.assertEqual(book["Statystyka"].cell(len(rows) + 1, 1).value, "Razem")
        # The chart's figures: per group (not the total) the share in each system.
        groups = rows[:-1]
        self.assert_like_csv(book["Wykres"], [[r[0], r[5], r[10], r[15]] for r in groups],
                             ["text", "percent", "percent", "percent"])
        # and a column chart of them beside: a series per system over the groups, named as
        # text (the file carries the chart's figures, so a reader knows the groups are words).
        charts = book["Wykres"]._charts
        self.assertEqual(len(charts), 1)
        last = len(groups) + 1

        def cells(column):
            return f"Wykres!${column}$2" + (f":${column}${last}" if last > 2 else "")

        self.assertEqual([(s.tx.strRef.f, s.val.numRef.f, s.cat.strRef.f) for s in charts[0].series],
                         [(f"Wykres!${c}$1", cells(c), cells("A")) for c in "BCD"])

    def test_format_from_the_name_or_the_option(self):
        cases = [
            (["--output", "osoby.csv"], "csv"),
            (["--output", "osoby.XLSX"], "xlsx"),
            (["--format", "xlsx", "--output", "osoby.dat"], "xlsx"),
            (["--format=csv", "--output", "osoby2.xlsx"], "csv"),
        ]
        expected_csv = self.run_cli(["export", "person"]).stdout
        for options, kind in cases:
            with self.subTest(options=options):
                options = [self.path(o) if o.startswith("osoby") else o for o in options]
                run = self.run_cli(["export", "person"] + options)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, b"")
                with open(options[-1], "rb") as f:
                    written = f.read()
                if kind == "csv":
                    self.assertEqual(written, expected_csv)
                else:
                    self.assertEqual(written[:4], b"PK\x03\x04")
                    self.assertEqual(openpyxl.load_workbook(io.BytesIO(written)).sheetnames, ["Osoby"])

    def test_wrong_calls_end_with_status_two_and_write_nothing(self):
        calls = [
            ["export", "person", "--format", "xlsx"],
            ["export", "person", "--format", "ods", "--output", self.path("x.ods")],
            ["export", "person", "audimo"],
            ["export"],
            ["export", "person", "person", "--output", self.path("x.xlsx")],
            ["export", "osoby", "--output", self.path("x.xlsx")],
            ["history", "--format", "xlsx"],
            ["referrals", "--format", "xlsx"],
            ["stats", "--by", "plec", "--format", "xlsx"],
            ["stats", "--by", "plec", "--output="],
        ]
        for call in calls:
            with self.subTest(call=call):
                run = self.run_cli(call)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(run.stdout, b"")
                self.assertNotEqual(run.stderr, b"")
        self.assertFalse(os.path.exists(self.path("x.xlsx")))
        self.assertFalse(os.path.exists(self.path("x.ods")))

    def test_only_an_empty_file_or_a_spreadsheet_is_replaced(self):
        notes = self.path("notatki.xlsx")
        with open(notes, "wb") as f:
            f.write(b"nie arkusz")
        old = self.path("stary.xlsx")
        with open(old, "wb") as f:
            f.write(b"PK\x03\x04 poprzedni")
        for call in (["export"], ["history"], ["referrals"], ["stats", "--by", "plec"]):
            with self.subTest(call=call):
                for target in (notes, self.db):
                    run = self.run_cli(call + ["--format", "xlsx", "--output", target])
                    self.assertEqual(run.returncode, 1, run.stderr)
                    self.assertIn("nie", run.stderr.decode("utf-8"))
                with open(notes, "rb") as f:
                    self.assertEqual(f.read(), b"nie arkusz")
                run = self.run_cli(call + ["--output", old])
                self.assertEqual(run.returncode, 0, run.stderr)
                openpyxl.load_workbook(old)
        self.assertEqual(self.run_cli(["export", "person"]).returncode, 0)  # the database is intact

    def test_a_text_longer_than_a_cell_holds_refuses_the_workbook_by_its_row_and_the_csv_has_it(self):
        folder = self.path("dlugie")
        os.makedirs(folder, exist_ok=True)
        surname = "Ż" * 40000
        with open(os.path.join(folder, "000.txt"), "wb") as f:
            f.write(cp1250(hearing("Ola", surname, "05210112349", 104, f"65{SEPARATOR}5")) + b"\r\n")
        db = self.path("dlugie.sqlite")

        def run(*args):
            return subprocess.run([CLI, args[0], "--database", db] + list(args[1:]), capture_output=True,
                                  env=self.env, timeout=300)

        self.assertEqual(run("import", folder).returncode, 0)
        table = self.path("dlugie.csv")
        written = run("export", "person", "--output", table)
        self.assertEqual(written.returncode, 0, written.stderr)
        with open(table, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[1][2], surname)
        book = self.path("dlugie.xlsx")
        refused = run("export", "person", "--output", book)
        self.assertEqual(refused.returncode, 1)
        self.assertFalse(os.path.exists(book))
        message = refused.stderr.decode("utf-8")
        for part in (f"Identyfikator: {rows[1][0]}, Imię: Ola, Nazwisko: {'Ż' * 29}…)", "pole „Nazwisko” ma 40\u00a0000 znaków",
                     "do pliku o nazwie zakończonej na .csv"):
            self.assertIn(part, message)
        self.assertLess(len(message), 1000)

    def test_libreoffice_reads_the_typed_cells(self):
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if soffice is None:
            self.skipTest("LibreOffice is not installed")
        book = self.path("lo.xlsx")
        self.assertEqual(self.run_cli(["export", "person", "--output", book]).returncode, 0)
        out = self.path("lo")
        profile = "file://" + self.path("lo-profile")
        subprocess.run([soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out, book],
                       check=True, capture_output=True, timeout=300)
        with open(os.path.join(out, "lo.csv"), encoding="utf-8-sig") as f:
            rows = list(csv.reader(f))
        by_pesel = {r[3]: r for r in rows[1:]}
        self.assertEqual(by_pesel["05210112349"][1:3], ["=Ola", "Żółć"])
        self.assertIn("00000000001", by_pesel)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
