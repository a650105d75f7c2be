"""The balance of every account per currency that bexio's own journal gives at the end of its
books, computed straight from bexio's records (read as JSON on standard input: accounts,
currencies, journal), for comparing with the trial balance of the books imported from it.

bexio restates each fiscal year's opening in full, so a balance-sheet account (type 3 or 4)
ends at its last opening (the 1 January lines against the opening account) plus the movements
after it; an income or expense account (type 1 or 2) at the sum of all its movements. Amounts
are rounded to cents half away from zero. The opening account itself is left out: it only
takes what the openings do not carry. Printed: {"account currency": cents}, zeros left out."""
import json
import sys
from collections import defaultdict
from decimal import Decimal, ROUND_HALF_UP

data = json.load(sys.stdin)
accounts = {a["id"]: a for a in data["accounts"]}
currencies = {c["id"]: c["name"] for c in data["currencies"]}
opening_no = data["openingAccount"]
opening_id = next(a["id"] for a in data["accounts"] if a["account_no"] == opening_no)


def cents(amount):
    return int((Decimal(repr(amount)) * 100).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def is_opening(line):
    return line["date"][5:10] == "01-01" and opening_id in (line["debit_account_id"], line["credit_account_id"])


lines = sorted(data["journal"], key=lambda line: line["date"])
last_opening_year = max(line["date"][:4] for line in lines if is_opening(line))
balances = defaultdict(int)
for line in lines:
    year = line["date"][:4]
    currency = currencies[line["currency_id"]]
    for account_id, sign in ((line["debit_account_id"], 1), (line["credit_account_id"], -1)):
        if account_id == opening_id:
            continue
        balance_sheet = accounts[account_id]["account_type"] in (3, 4)
        if balance_sheet and year < last_opening_year:
            continue
        balances[f'{accounts[account_id]["account_no"]} {currency}'] += sign * cents(line["amount"])
print(json.dumps({key: value for key, value in sorted(balances.items()) if value != 0}))
