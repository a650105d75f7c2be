import { describe, expect, it } from "vitest";
import {
  buildQrBillPayload,
  formatPaymentReference,
  formatQrAmount,
  makeQrMatrix,
  postalCodeWithoutCountry,
  qrAmountText,
  qrBillApplies,
  qrBillCheck,
  qrBillData,
  qrParty,
  qrPartyLines,
  qrText,
  type QrBillMissing,
  type QrInvoice,
} from "./qrBill";
import { darkAreas } from "./qrBillDraw";
import { qrFixtures } from "../../../../tests/support/qrFixtures";

describe("when a document gets a QR-bill", () => {
  const base = qrFixtures.qrReference.invoice;
  it.each<[string, QrInvoice, number, QrBillMissing]>([
    ["a German IBAN", { ...base, payment: { ...base.payment, iban: "DE89370400440532013000" } }, 100, "foreignIban"],
    ["US dollars", { ...base, currency: "USD" }, 100, "currency"],
    ["no currency", { ...base, currency: undefined }, 100, "currency"],
    ["an amount of 0", base, 0, "amount"],
    ["a negative amount", base, -5, "amount"],
    ["an amount above 999,999,999.99", base, 100_000_000_000, "amount"],
    ["no payment", { ...base, payment: undefined }, 100, "noIban"],
    ["a payment with a blank IBAN", { ...base, payment: { iban: " ", referenceType: "NON" } }, 100, "noIban"],
    [
      "a company without postal code",
      { ...base, creditor: { name: "Alpen Holz AG", address: { city: "Thun" } } },
      100,
      "companyAddress",
    ],
    [
      "a company without name",
      { ...base, creditor: { name: " ", address: base.creditor!.address } },
      100,
      "companyAddress",
    ],
  ])("none for %s, and the reason", (_name, invoice, amount, missing) => {
    expect(qrBillData(invoice, "CH", "Invoice 1", amount)).toBeNull();
    expect(qrBillCheck(invoice, "CH", "Invoice 1", amount)).toEqual({ missing });
  });

  it("takes an IBAN kept in lower case with blanks as the bank writes it", () => {
    const invoice = { ...base, payment: { ...base.payment, iban: " ch44 3199 9123 0008 8901 2" } };
    expect(qrBillData(invoice, "CH", "Invoice 1", 100)?.iban).toBe("CH4431999123000889012");
  });

  it("takes the largest amount the standard allows", () => {
    const data = qrBillData(base, "CH", "Invoice 1", 99_999_999_999)!;
    expect(buildQrBillPayload(data).split("\n")[18]).toBe("999999999.99");
  });

  it.each([
    ["CH4431999123000889012", "CHF", true],
    ["LI21088100002324013AA", "EUR", true],
    ["ch4431999123000889012", "CHF", false],
    ["", "CHF", false],
    ["CH4431999123000889012", "GBP", false],
  ])("qrBillApplies(%s, %s) is %s", (iban, currency, applies) => {
    expect(qrBillApplies(iban, currency)).toBe(applies);
  });

  it("leaves the debtor blank when the customer has no postal code or city", () => {
    const data = qrBillData({ ...base, customer: { name: "Rita Meier", address: { city: "Bern" } } }, "CH", "X", 100)!;
    expect(data.debtor).toBeNull();
  });
});

describe("payload", () => {
  // Each expected payload is written out element by element from the standard's table.
  it.each(Object.entries(qrFixtures))("%s", (_name, fixture) => {
    const data = qrBillData(fixture.invoice, "CH", fixture.title, fixture.amount)!;
    expect(buildQrBillPayload(data)).toBe(fixture.payload.join("\n"));
  });

  it("has 31 elements, no line feed at the end and an empty ultimate creditor", () => {
    for (const fixture of Object.values(qrFixtures)) {
      const data = qrBillData(fixture.invoice, "CH", fixture.title, fixture.amount)!;
      const elements = buildQrBillPayload(data).split("\n");
      expect(elements).toHaveLength(31);
      expect(elements.slice(11, 18)).toEqual(["", "", "", "", "", "", ""]);
      expect(elements[30]).toBe("EPD");
    }
  });
});

describe("qrText", () => {
  it.each([
    ["tab and line break", "Muster\tund\r\n  Söhne", 70, "Muster und Söhne"],
    ["no-break spaces", " a\u00a0\u202fb ", 70, "a b"],
    ["Greek letter", "Ωmega AG", 70, ".mega AG"],
    ["emoji as one character", "Café 🍰 Bar", 70, "Café . Bar"],
    ["decomposed umlaut", "Zu\u0308rich", 70, "Zürich"],
    ["Romanian and euro", "Ștefan Țară €", 70, "Ștefan Țară €"],
    ["Latin Extended-B", "ƒoo", 70, ".oo"],
    ["cut to length", "x".repeat(80), 70, "x".repeat(70)],
    ["no blank where the cut falls", "123a-125c/Block Nord", 16, "123a-125c/Block"],
    [
      "typographic apostrophe and dashes",
      "Dell’Acqua – Zweite Mahnung — Rechnung",
      70,
      "Dell'Acqua - Zweite Mahnung - Rechnung",
    ],
    ["none", null, 70, ""],
  ])("%s", (_name, text, length, expected) => {
    expect(qrText(text, length)).toBe(expected);
  });
});

describe("display forms", () => {
  it.each([
    ["QRR", "210000000003139471430009017", "21 00000 00003 13947 14300 09017"],
    ["QRR", "0000000003139471430009017", "00000 00003 13947 14300 09017"],
    ["SCOR", "RF18539007547034", "RF18 5390 0754 7034"],
    ["SCOR", "RF18 5390 0754 7034", "RF18 5390 0754 7034"],
    ["SCOR", "RF18539007547034A", "RF18 5390 0754 7034 A"],
    ["NON", "ignored", ""],
    ["QRR", null, ""],
  ])("formatPaymentReference(%s, %s)", (type, reference, expected) => {
    expect(formatPaymentReference(type, reference)).toBe(expected);
  });

  it.each([
    [1234567, "12 345.67", "12345.67"],
    [14510, "145.10", "145.10"],
    [5, "0.05", "0.05"],
    [100, "1.00", "1.00"],
    [99_999_999_999, "999 999 999.99", "999999999.99"],
  ])("%i shows as %s and encodes as %s", (amount, shown, encoded) => {
    expect(formatQrAmount(amount)).toBe(shown);
    expect(qrAmountText(amount)).toBe(encoded);
  });

  it.each([
    ["home", { country: "CH" }, ["Rita Meier", "Marktgasse 4", "8000 Zürich"]],
    [
      "abroad",
      { country: "DE", postalCode: "10115", city: "Berlin" },
      ["Rita Meier", "Marktgasse 4", "DE-10115 Berlin"],
    ],
    ["no street", { street: "", houseNumber: "" }, ["Rita Meier", "8000 Zürich"]],
    ["house number only", { street: "", houseNumber: "12" }, ["Rita Meier", "12", "8000 Zürich"]],
  ])("qrPartyLines %s", (_name, change, lines) => {
    const party = {
      name: "Rita Meier",
      street: "Marktgasse",
      houseNumber: "4",
      postalCode: "8000",
      city: "Zürich",
      country: "CH",
      ...change,
    };
    expect(qrPartyLines(party, "CH")).toEqual(lines);
  });
});

describe("a postal code typed with its country's prefix", () => {
  it.each([
    ["D-78462", "DE", "78462"],
    ["DE-78462", "DE", "78462"],
    ["d-78462", "DE", "78462"],
    ["A-6900", "AT", "6900"],
    ["AT-6900", "AT", "6900"],
    ["F-68300", "FR", "68300"],
    ["FR-68300", "FR", "68300"],
    ["I-22100", "IT", "22100"],
    ["IT-22100", "IT", "22100"],
    ["FL-9490", "LI", "9490"],
    ["LI-9490", "LI", "9490"],
    ["CH-8000", "CH", "8000"],
    // another country's letters, no hyphen, or nothing after it: as typed
    ["D-78462", "AT", "D-78462"],
    ["A-6900", "DE", "A-6900"],
    ["D78462", "DE", "D78462"],
    ["D-", "DE", "D-"],
    ["SW1A 1AA", "GB", "SW1A 1AA"],
    ["1000", "CH", "1000"],
  ])("%j in %s is %j", (typed, country, code) => {
    expect(postalCodeWithoutCountry(typed, country)).toBe(code);
  });

  it("goes without it into the payload and the payment part's lines, the country once", () => {
    const party = qrParty(
      "Holzwerk Bodensee GmbH",
      { street: "Seestrasse", houseNumber: "3", postalCode: "D-78462", city: "Konstanz", country: "DE" },
      "CH",
    )!;
    expect(party).toMatchObject({ postalCode: "78462", country: "DE" });
    expect(qrPartyLines(party, "CH")).toEqual(["Holzwerk Bodensee GmbH", "Seestrasse 3", "DE-78462 Konstanz"]);
    expect(qrParty("Rita Meier", { postalCode: "CH-8000", city: "Zürich" }, "CH")).toMatchObject({
      postalCode: "8000",
      country: "CH",
    });
  });
});

describe("the code's dark areas", () => {
  it("cover exactly the dark modules, merged along rows and down columns", () => {
    const matrix = makeQrMatrix(qrFixtures.qrReference.payload.join("\n"));
    const areas = darkAreas(matrix, 0);
    const covered = Array.from({ length: matrix.size }, () => Array<number>(matrix.size).fill(0));
    for (const area of areas) {
      for (let row = area.y; row < area.y + area.height; row++)
        for (let column = area.x; column < area.x + area.width; column++) covered[row][column]++;
    }
    for (let row = 0; row < matrix.size; row++) {
      for (let column = 0; column < matrix.size; column++)
        expect(covered[row][column]).toBe(matrix.dark(row, column) ? 1 : 0);
    }
    const darkCount = covered.flat().filter((count) => count > 0).length;
    expect(areas.length).toBeLessThan(darkCount / 2);
  });
});

describe("makeQrMatrix", () => {
  it("picks the smallest version that holds the payload's UTF-8 bytes at level M", () => {
    const fixture = qrFixtures.qrReference;
    const matrix = makeQrMatrix(fixture.payload.join("\n"));
    // 21 + 4 per version; a QR-bill of this size needs a version between 10 and 25.
    expect((matrix.size - 17) % 4).toBe(0);
    expect(matrix.size).toBeGreaterThanOrEqual(57);
    expect(matrix.size).toBeLessThanOrEqual(117);
    // Finder pattern corners are dark, the separator beside them light.
    expect(matrix.dark(0, 0)).toBe(true);
    expect(matrix.dark(7, 7)).toBe(false);
  });

  it("refuses a payload whose UTF-8 bytes, not its characters, pass the QR-bill's limit", () => {
    const long = (length: number) => "é".repeat(length);
    const party = {
      name: long(70),
      street: long(70),
      houseNumber: "1",
      postalCode: "8000",
      city: long(35),
      country: "CH",
    };
    const payload = buildQrBillPayload({
      iban: "CH4431999123000889012",
      creditor: party,
      debtor: party,
      amount: 100,
      currency: "CHF",
      referenceType: "QRR",
      reference: "210000000003139471430009017",
      message: long(140),
    });
    expect(payload.length).toBeLessThan(700);
    expect(() => makeQrMatrix(payload)).toThrow(/payload of 1\d{3} bytes .* at most 117 \(version 25, level M\)/);
  });

  it("refuses what no QR code holds, with an error rather than a thrown string", () => {
    expect(() => makeQrMatrix("x".repeat(3000))).toThrow(Error);
    expect(() => makeQrMatrix("x".repeat(3000))).toThrow(/3000 bytes/);
  });
});
