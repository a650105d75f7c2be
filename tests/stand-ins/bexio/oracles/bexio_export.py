"""Writes bexio's journal (JSON on standard input: accounts, currencies, journal, manual entries,
invoices) as bexio's journal export workbook with German titles, as a German-speaking user
downloads it, with Debian's openpyxl: one row per line, the amounts in the currency's cents,
the days as dates, the accounts as "number - name", the document's number as reference.
"ids" shifts every id (another company's export); "withoutId" leaves the column out, as older
exports do. The workbook goes to the path given as the first argument."""
import datetime
import json
import sys
from decimal import Decimal, ROUND_HALF_UP

import openpyxl

given = json.load(sys.stdin)
accounts = {a["id"]: f'{a["account_no"]} - {a["name"]}' for a in given["accounts"]}
currencies = {c["id"]: c["name"] for c in given["currencies"]}
invoices = {i["id"]: i["document_nr"] for i in given["invoices"]}
manual = {line["id"]: entry["reference_nr"] or str(entry["id"]) for entry in given["manualEntries"] for line in entry["entries"]}


def money(amount):
    return float(Decimal(repr(amount)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def reference(line):
    if line["ref_class"] == "KbInvoice":
        return invoices[line["ref_id"]]
    if line["ref_class"]:
        return f'{line["ref_class"]} {line["ref_id"]}'
    return manual.get(line["id"], "")


titles = ["Id", "Datum", "Referenz", "Soll", "Haben", "Beschreibung", "Betrag", "Buchungswährung", "Betrag in Basiswährung", "Umrechnungsfaktor", "Währung in Basiswährung", "MWST"]
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Journal"
sheet.append(titles[1:] if given.get("withoutId") else titles)
for line in sorted(given["journal"], key=lambda line: (line["date"], line["id"])):
    row = [
        line["id"] + given.get("ids", 0),
        datetime.date.fromisoformat(line["date"][:10]),
        reference(line),
        accounts[line["debit_account_id"]],
        accounts[line["credit_account_id"]],
        line["description"],
        money(line["amount"]),
        currencies[line["currency_id"]],
        money(line["base_currency_amount"]),
        line["currency_factor"],
        "CHF",
        "",
    ]
    sheet.append(row[1:] if given.get("withoutId") else row)
book.save(sys.argv[1])
