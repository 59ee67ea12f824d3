#!/usr/bin/env python3
"""Prints a spreadsheet as openpyxl reads it, as JSON: per sheet its name,
frozen cell, filter range and every cell's type, value, number format and
boldness. A reader the project did not write, for the tests of its sheets.

Usage: dump_xlsx.py FILE.xlsx
"""

import datetime
import json
import sys

import openpyxl


def value(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    return v


book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows():
        rows.append([{"type": c.data_type, "value": value(c.value), "format": c.number_format, "bold": bool(c.font.b)}
                     for c in row])
    widths = [sheet.column_dimensions[openpyxl.utils.get_column_letter(i)].width
              for i in range(1, sheet.max_column + 1)]
    sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "filter": sheet.auto_filter.ref,
                   "widths": widths, "rows": rows})
json.dump(sheets, sys.stdout, ensure_ascii=False)
