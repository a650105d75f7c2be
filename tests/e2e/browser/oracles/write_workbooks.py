"""Writes the rows given as JSON on standard input into workbooks with Debian's spreadsheet
writers, one per path given in "out": openpyxl (inline strings, an absolute relationship target,
dates as day numbers), xlsxwriter (shared strings, the first title as a rich text of two runs)
and xlsxwriter in constant-memory mode (inline rich strings, rows written as they come).
A cell is a text, a number, or {"date": "YYYY-MM-DD"}."""
import datetime
import json
import sys

import openpyxl
import xlsxwriter

given = json.load(sys.stdin)


def value(cell):
    if isinstance(cell, dict):
        return datetime.date.fromisoformat(cell["date"])
    return cell


def with_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    for row in given["rows"]:
        sheet.append([value(cell) for cell in row])
    book.save(path)


def with_xlsxwriter(path, options):
    book = xlsxwriter.Workbook(path, options)
    sheet = book.add_worksheet("Journal")
    bold = book.add_format({"bold": True})
    day = book.add_format({"num_format": "dd.mm.yyyy"})
    for r, row in enumerate(given["rows"]):
        for c, cell in enumerate(row):
            if r == 0 and c == 0 and len(cell) > 1:
                sheet.write_rich_string(r, c, bold, cell[:1], cell[1:])
            elif isinstance(cell, dict):
                sheet.write_datetime(r, c, value(cell), day)
            else:
                sheet.write(r, c, cell)
    book.close()


out = given["out"]
with_openpyxl(out["openpyxl"])
with_xlsxwriter(out["xlsxwriter"], {})
with_xlsxwriter(out["xlsxwriterConstantMemory"], {"constant_memory": True})
