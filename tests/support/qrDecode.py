"""Test helper: decodes the QR codes on rendered pages with zxing-cpp and checks the payment
data with python-stdnum, two readers independent of the code under test.

Usage: qrDecode.py page.pgm ...; prints one JSON object per page.
"""
import base64
import json
import sys

import numpy
import zxingcpp
from stdnum import iban, iso11649
from stdnum.ch import esr


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Binary PGM: "P5", width, height, maxval, then one byte per pixel.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    if magic != b"P5":
        raise ValueError(f"{path}: not a binary PGM")
    return numpy.frombuffer(data, dtype=numpy.uint8, count=width * height, offset=pos).reshape(height, width)


def checks(payload):
    elements = payload.decode("utf-8").split("\n")
    account, kind, reference = elements[3], elements[27], elements[28]
    result = {"ibanValid": iban.is_valid(account)}
    # A QR-IBAN carries an institution id from 30000 to 31999.
    result["qrIban"] = 30000 <= int(account[4:9]) <= 31999 if account[4:9].isdigit() else False
    if kind == "QRR":
        result["referenceValid"] = len(reference) == 27 and esr.is_valid(reference)
    elif kind == "SCOR":
        result["referenceValid"] = iso11649.is_valid(reference)
    else:
        result["referenceValid"] = reference == ""
    return result


def main():
    for path in sys.argv[1:]:
        codes = [r for r in zxingcpp.read_barcodes(read_pgm(path), formats=zxingcpp.BarcodeFormat.QRCode) if r.valid]
        entry = {"page": path, "codes": [base64.b64encode(r.bytes).decode("ascii") for r in codes]}
        if len(codes) == 1:
            entry.update(checks(codes[0].bytes))
        print(json.dumps(entry))


if __name__ == "__main__":
    main()
