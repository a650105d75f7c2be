import { beforeAll, describe, expect, it } from "vitest";
import "../../../../tests/support/documentFonts";
import { fixedTranslator, type Language } from "../i18n";
import type { Invoice, InvoiceLine } from "../records/types";
import {
  buildInvoicePdf,
  buildReminderPdf,
  documentLanguage,
  pdfFileName,
  renderInvoicePdf,
  type InvoicePdfOptions,
} from "./invoicePdf";
import {
  documentFontFaults,
  findText,
  imagePlacement,
  pdfFonts,
  pdfToText,
  qpdfCheck,
  readPdf,
  textsMm,
  writeTemp,
  type PageText,
} from "../../../../tests/support/pdfInspect";
import { solidPng } from "../../../../tests/support/pngFixture";
import { decodeQrCodes, decodeQrCodesOfEach, type Decoded } from "../../../../tests/support/qrCodes";
import { qrFixtures, type QrFixture } from "../../../../tests/support/qrFixtures";

const line = (change: Partial<InvoiceLine> = {}): InvoiceLine => ({
  description: "Oak table, solid, oiled",
  quantity: 1,
  unitPrice: 120000,
  vatRate: 810,
  net: 120000,
  ...change,
});

function invoiceOf(fixture: QrFixture, change: Partial<Invoice> = {}): Invoice {
  return {
    id: "i1",
    status: "issued",
    customerId: "c1",
    date: "2024-05-02",
    dueDate: "2024-06-01",
    lines: [line({ unitPrice: fixture.amount, net: fixture.amount, vatRate: 0 })],
    totals: {
      netTotal: fixture.amount,
      vatTotal: 0,
      grossTotal: fixture.amount,
      rounding: 0,
      vatByRate: [{ rate: 0, base: fixture.amount, amount: 0 }],
    },
    revision: 1,
    ...fixture.invoice,
    customer: { number: 1017, ...fixture.invoice.customer },
    ...change,
  };
}

function options(inv: Invoice, language: Language = "en", change: Partial<InvoicePdfOptions> = {}): InvoicePdfOptions {
  return { inv, t: fixedTranslator(language), loc: `${language}-CH`, home: "CH", vat: true, ...change };
}

async function render(opts: InvoicePdfOptions) {
  const bytes = await renderInvoicePdf(opts);
  return { bytes, info: await readPdf(bytes) };
}

const texts = (page: PageText) => textsMm(page).map((item) => item.text);

describe("invoice PDF layout", () => {
  const fixture = qrFixtures.qrReference;

  it("puts letterhead, address window, title, facts and the QR-bill where they belong", async () => {
    const { info } = await render(
      options(
        invoiceOf(fixture, {
          creditor: { ...fixture.invoice.creditor, phone: "033 222 11 00", vatNumber: "CHE-123.456.789 MWST" },
        }),
      ),
    );
    expect(info.title).toBe("Invoice 2024-017 · Alpen Holz AG");
    expect(info.author).toBe("Alpen Holz AG");
    expect(info.creator).toBe("Vantorix");
    expect(info.pages).toHaveLength(1);
    const [page] = info.pages;
    expect([page.width, page.height].map((v) => Math.round((v * 25.4) / 72))).toEqual([210, 297]);
    const at = (text: string) => findText(page, text);
    expect(at("Alpen Holz AG")).toMatchObject({ x: 20, y: 22, size: 14 });
    expect(at("Invoice 2024-017")).toMatchObject({ x: 20, y: 95, size: 16 });
    expect(at("Date")).toMatchObject({ x: 20, y: 103 });
    expect(at("02.05.2024")).toMatchObject({ x: 55, y: 103 });
    expect(at("Due date")).toMatchObject({ y: 107.6 });
    expect(at("Customer no.")).toMatchObject({ y: 112.2 });
    expect(at("1017")).toBeDefined();
    expect(at("VAT no. CHE-123.456.789 MWST")?.y).toBeCloseTo(22 + 3.8 * 3, 1);
    expect(at("Alpen Holz AG, Seestrasse 12, 3600 Thun")).toMatchObject({ x: 118, y: 48, size: 6.5 });
    expect(at("Rita Meier-Zürcher")).toMatchObject({ x: 118, y: 55, size: 10 });
    expect(at("8000 Zürich")).toMatchObject({ x: 118, y: 64.2 });
    expect(at("Payable by 01.06.2024.")).toBeDefined();
    expect(at("Receipt")).toMatchObject({ x: 5, y: 201, size: 11 });
    expect(at("Payment part")).toMatchObject({ x: 67, y: 201, size: 11 });
    expect(at("Acceptance point")?.y).toBe(274);
    expect(at("Separate before paying in")?.y).toBe(190.5);
    expect(at("21 00000 00003 13947 14300 09017")).toBeDefined();
    expect(at("CH44 3199 9123 0008 8901 2")).toBeDefined();
    expect(textsMm(page).filter((item) => item.text === "1 949.75")).toEqual([
      { text: "1 949.75", x: 18, y: 264, size: 8 },
      { text: "1 949.75", x: 80, y: 265, size: 10 },
    ]);
    // One page: no page number.
    expect(texts(page).some((text) => text.startsWith("Page "))).toBe(false);
  });

  it.each([
    ["no discount, no VAT", false, [], ["VAT", "Discount", "Total excl. VAT"]],
    ["VAT", true, ["VAT", "Total excl. VAT", "VAT 8.1 % on 1'200.00", "8.1 %"], ["Discount"]],
  ])("column set for %s", async (_name, vat, present, absent) => {
    const inv = invoiceOf(fixture, {
      lines: [line()],
      totals: {
        netTotal: 120000,
        vatTotal: 9720,
        grossTotal: 129720,
        rounding: 0,
        vatByRate: [{ rate: 810, base: 120000, amount: 9720 }],
      },
    });
    const [page] = (await render(options(inv, "en", { vat }))).info.pages;
    for (const text of present) expect(texts(page)).toContain(text);
    for (const text of absent) expect(texts(page)).not.toContain(text);
  });

  it("shows the discount column and rows of rounding only when they are there", async () => {
    const inv = invoiceOf(fixture, {
      lines: [line({ discount: { rate: 1000 }, net: 108000 }), line({ discount: { amount: 500 }, net: 119500 })],
      totals: {
        netTotal: 227500,
        vatTotal: 18428,
        grossTotal: 245926,
        rounding: -2,
        vatByRate: [{ rate: 810, base: 227500, amount: 18428 }],
      },
    });
    const [page] = (await render(options(inv))).info.pages;
    expect(texts(page)).toEqual(
      expect.arrayContaining(["Discount", "10 %", "5.00", "Rounding", "-0.02", "Total CHF", "2'459.26"]),
    );
    const plain = invoiceOf(fixture);
    expect(texts((await render(options(plain))).info.pages[0])).not.toContain("Rounding");
  });

  it("numbers the pages of a long invoice, the last above the separation line", async () => {
    const lines = Array.from({ length: 60 }, (_, i) => line({ description: `Position ${i + 1}` }));
    const { info, bytes } = await render(options(invoiceOf(fixture, { lines })));
    expect(info.pages.length).toBe(3);
    info.pages.forEach((page, i) => {
      const number = findText(page, `Page ${i + 1} of 3`);
      expect(number).toMatchObject({ y: i === 2 ? 188 : 287, size: 7.5 });
    });
    // The head repeats on the continuation page, starting at the top.
    expect(findText(info.pages[1], "Description")).toMatchObject({ y: 20 });
    expect(findText(info.pages[2], "Receipt")).toBeDefined();
    const path = writeTemp("long-invoice.pdf", bytes);
    expect(pdfToText(path)).toMatch(/Page 1 of 3[\s\S]*Page 2 of 3[\s\S]*Page 3 of 3/);
  });

  it("puts the QR-bill on a page of its own when the table ends below 187 mm", async () => {
    const lines = Array.from({ length: 18 }, (_, i) => line({ description: `Position ${i + 1}` }));
    const { info } = await render(options(invoiceOf(fixture, { lines })));
    expect(info.pages).toHaveLength(2);
    expect(findText(info.pages[0], "Receipt")).toBeUndefined();
    expect(findText(info.pages[1], "Receipt")).toBeDefined();
    expect(findText(info.pages[1], "Page 2 of 2")?.y).toBe(188);
  });

  it("keeps a line feed of a description and lets a wide word overrun alone", async () => {
    const inv = invoiceOf(fixture, { lines: [line({ description: "First line\nSecond line " + "W".repeat(40) })] });
    const page = textsMm((await render(options(inv))).info.pages[0]);
    const first = page.find((item) => item.text === "First line")!;
    expect(page.find((item) => item.text === "Second line")?.y).toBeCloseTo(first.y + 4, 2);
    expect(page.find((item) => item.text === "W".repeat(40))?.y).toBeCloseTo(first.y + 8, 2);
  });

  it("prints characters the font lacks as ? and the locale's narrow spaces as blanks", async () => {
    const inv = invoiceOf(fixture, { lines: [line({ description: "Ωmega ✓ – 10\u202f000 l’arbre 🌲" })] });
    const [page] = (await render(options(inv, "fr"))).info.pages;
    expect(texts(page)).toContain("Ωmega ? – 10 000 l'arbre ?");
    // fr-CH groups with a narrow no-break space: it prints as a blank; amounts take the point.
    expect(texts(page)).toContain("1 200.00");
  });

  it("scales the logo into 60 by 20 mm at the top left, in place of the name", async () => {
    const logo = { png: solidPng(600, 100), width: 600, height: 100 };
    const { bytes, info } = await render(options(invoiceOf(fixture), "en", { logo }));
    const [x, y, width, height] = imagePlacement(bytes)!.map((points) => (points * 25.4) / 72);
    expect([x, width, height]).toEqual([expect.closeTo(20, 3), expect.closeTo(60, 3), expect.closeTo(10, 3)]);
    expect(297 - y - height).toBeCloseTo(15, 3);
    expect(textsMm(info.pages[0]).filter((item) => item.size === 14)).toEqual([]);
  });

  it("prints the name instead of a logo of zero size", async () => {
    const logo = { png: solidPng(1, 1), width: 0, height: 0 };
    const { bytes, info } = await render(options(invoiceOf(fixture), "en", { logo }));
    expect(imagePlacement(bytes)).toBeUndefined();
    expect(textsMm(info.pages[0]).find((item) => item.size === 14)).toMatchObject({
      text: "Alpen Holz AG",
      x: 20,
      y: 22,
    });
  });
});

describe("payment part texts", () => {
  const fixture = qrFixtures.qrReference;

  it("prints a creditor name that the payload cuts to 70 characters whole, wrapped", async () => {
    const name = "Schreinerei und Zimmerei Alpen Holz und Söhne Aktiengesellschaft Thun Nord";
    expect(name.length).toBeGreaterThan(70);
    const inv = invoiceOf(fixture, { creditor: { ...fixture.invoice.creditor, name } });
    const { bytes, info } = await render(options(inv));
    const receipt = textsMm(info.pages[0]).filter(
      (item) => item.x === 5 && item.y > 206 && item.y < 230 && item.size === 8,
    );
    expect(receipt.map((item) => item.text).join(" ")).toContain(name);
    const [code] = decodeQrCodes(bytes, "long-name");
    // Cut to 70 characters, and the blank the cut ends on dropped.
    expect(code.codes[0].split("\n")[5]).toBe("Schreinerei und Zimmerei Alpen Holz und Söhne Aktiengesellschaft Thun");
  });

  it("leaves a postal code's country prefix in the address window as typed, and out of the code and the payment part", async () => {
    const address = { street: "Seestrasse", houseNumber: "3", postalCode: "D-78462", city: "Konstanz", country: "DE" };
    const { bytes, info } = await render(
      options(invoiceOf(fixture, { customer: { number: 1017, name: "Holzwerk Bodensee GmbH", address } })),
    );
    const [page] = info.pages;
    expect(findText(page, "D-78462 Konstanz")).toMatchObject({ x: 118 });
    // The receipt and the payment part write the country before the code, once.
    expect(texts(page).filter((text) => text === "DE-78462 Konstanz")).toHaveLength(2);
    expect(texts(page).join("\n")).not.toContain("DE-D-");
    const [code] = decodeQrCodes(bytes, "postal-prefix");
    expect(code.codes[0].split("\n").slice(20, 27)).toEqual([
      "S",
      "Holzwerk Bodensee GmbH",
      "Seestrasse",
      "3",
      "78462",
      "Konstanz",
      "DE",
    ]);
  });

  it("refuses a document whose payment data cannot fit the QR-bill's code, rather than drawing it wrong", async () => {
    const long = (length: number) => "é".repeat(length);
    const address = { street: long(70), houseNumber: "1", postalCode: "8000", city: long(35), country: "CH" };
    const inv = invoiceOf(fixture, {
      number: long(130),
      creditor: { name: long(70), address },
      customer: { name: long(70), address },
    });
    await expect(renderInvoicePdf(options(inv))).rejects.toThrow(/QR-bill payload of \d+ bytes/);
  });

  it("reads back with pdftotext: title, totals and the deadline line", async () => {
    const inv = invoiceOf(fixture, {
      lines: [line()],
      totals: {
        netTotal: 120000,
        vatTotal: 9720,
        grossTotal: 129720,
        rounding: 0,
        vatByRate: [{ rate: 810, base: 120000, amount: 9720 }],
      },
    });
    const text = pdfToText(writeTemp("layout.pdf", (await render(options(inv))).bytes));
    expect(text).toMatch(/Invoice 2024-017/);
    expect(text).toMatch(/Description\s+Qty\s+Unit price\s+VAT\s+Amount/);
    expect(text).toMatch(/Total excl\. VAT\s+1'200\.00/);
    expect(text).toMatch(/VAT 8\.1 % on 1'200\.00\s+97\.20/);
    expect(text).toMatch(/Total CHF\s+1'297\.20/);
    expect(text).toMatch(/Payable by 01\.06\.2024\./);
  });
});

describe("documents read back with pdftotext", () => {
  const fixture = qrFixtures.qrReference;
  const textOf = async (inv: Invoice, language: Language, name: string) =>
    pdfToText(writeTemp(`${name}.pdf`, (await render(options(inv, language))).bytes));

  it("keeps the sender's street and town on the return line and shortens a long name instead", async () => {
    const name = "Bernasconi Holzbau, Zimmerei und Innenausbau Partner AG, Zweigniederl.";
    expect(name).toHaveLength(70);
    const address = {
      street: "Untere Bahnhofstrasse",
      houseNumber: "12",
      postalCode: "3800",
      city: "Interlaken",
      country: "CH",
    };
    const text = await textOf(
      invoiceOf(fixture, { creditor: { ...fixture.invoice.creditor, name, address } }),
      "de",
      "return-line",
    );
    const returnLine = text.split("\n").find((row) => row.includes("Bernasconi") && row.includes("Bahnhofstrasse"))!;
    expect(returnLine.trim()).toMatch(/^Bernasconi Holzbau, .+…, Untere Bahnhofstrasse 12, 3800 Interlaken$/);
  });

  it.each([
    ["de", "Deutschland"],
    ["fr", "Allemagne"],
    ["it", "Germania"],
    ["en", "Germany"],
  ] as const)("ends a letter to Germany in %s with %j", async (language, country) => {
    const customer = {
      ...fixture.invoice.customer,
      address: { street: "Marktplatz", houseNumber: "1", postalCode: "79539", city: "Lörrach", country: "DE" },
    };
    const text = await textOf(invoiceOf(fixture, { customer }), language, `abroad-${language}`);
    const window = text.split("\n").map((row) => row.trim());
    expect(window[window.indexOf("79539 Lörrach") + 1]).toBe(country);
    expect(window).not.toContain("DE");
  });

  it("writes each amount of a French invoice one way, in its table and on its payment part", async () => {
    const inv = invoiceOf(fixture, {
      lines: [line({ unitPrice: 278900, net: 278900, vatRate: 0 })],
      totals: {
        netTotal: 278900,
        vatTotal: 0,
        grossTotal: 278900,
        rounding: 0,
        vatByRate: [{ rate: 0, base: 278900, amount: 0 }],
      },
    });
    const text = await textOf(inv, "fr", "french-amounts");
    // The table's unit price and amount, the totals, and the receipt's and the payment part's amounts.
    const amounts = text.match(/2\D?789[.,]00/g) ?? [];
    expect(amounts.length).toBeGreaterThanOrEqual(5);
    expect(new Set(amounts)).toEqual(new Set(["2 789.00"]));
  });

  it("prints an invoice in yen with the currency's own decimals", async () => {
    const inv = invoiceOf(fixture, {
      currency: "JPY",
      lines: [line({ quantity: 1, unitPrice: 1000, net: 1000, vatRate: 0 })],
      totals: { netTotal: 1000, vatTotal: 0, grossTotal: 1000, rounding: 0, vatByRate: [] },
    });
    const text = await textOf(inv, "de", "yen");
    expect(text).toMatch(/Total JPY\s+1['’]000\n/);
    expect(text).toMatch(/Oak table, solid, oiled\s+1\s+1['’]000\s+\S+\s+1['’]000\n/);
    expect(text).not.toMatch(/10\.00/);
  });
});

describe("credit notes and reminders", () => {
  const fixture = qrFixtures.qrReference;

  it("gives a credit note no due date, no deadline line and no QR-bill", async () => {
    const inv = invoiceOf(fixture, { number: "2024-030", creditFor: "i0", creditForNumber: "2024-017" });
    const { info, bytes } = await render(options(inv, "en", { creditedOn: "2024-05-02" }));
    const all = texts(info.pages[0]);
    expect(decodeQrCodes(bytes, "credit-note")).toEqual([]);
    expect(all).toContain("Credit note 2024-030");
    expect(all).toContain("Credited CHF");
    expect(all).toContain("Credits invoice 2024-017 of 02.05.2024.");
    expect(all).not.toContain("Due date");
    expect(all.some((text) => text.startsWith("Payable by"))).toBe(false);
    expect(all).not.toContain("Receipt");
  });

  it("names the first reminder's date in the second and carries the open amount on its QR-bill", async () => {
    const inv = invoiceOf(fixture, {
      credited: 10000,
      reminders: [
        { level: 1, date: "2024-06-10", dueDate: "2024-06-20" },
        { level: 2, date: "2024-06-25", dueDate: "2024-07-05" },
      ],
    });
    const reminder = { level: 2, date: "2024-06-25", dueDate: "2024-07-05", paid: 4975, previous: "2024-06-10" };
    const { info, bytes } = await render(options(inv, "en", { reminder, vat: false }));
    expect(info.title).toBe("Second reminder – invoice 2024-017 · Alpen Holz AG");
    const [page] = info.pages;
    const all = texts(page);
    expect(all.join(" ")).toContain(
      "Despite our reminder of 10.06.2024, our invoice 2024-017 of 02.05.2024, due on 01.06.2024, is still unpaid.",
    );
    expect(all).toEqual(
      expect.arrayContaining([
        "Invoice total CHF",
        "1'949.75",
        "Credit notes",
        "-100.00",
        "Paid",
        "-49.75",
        "Open CHF",
        "1'800.00",
      ]),
    );
    expect(all).toContain("Please pay CHF 1'800.00 by 05.07.2024.");
    expect(all).toContain("1 800.00");
    expect(all.some((text) => text.startsWith("Page "))).toBe(false);
    const decoded = decodeQrCodes(bytes, "reminder");
    expect(decoded).toHaveLength(1);
    expect(decoded[0].codes[0].split("\n")[18]).toBe("1800.00");
    expect(decoded[0].codes[0].split("\n")[29]).toBe("Second reminder - invoice 2024-017");
  });

  it("gives a reminder with nothing open no QR-bill", async () => {
    const inv = invoiceOf(fixture, { reminders: [{ level: 1, date: "2024-06-10", dueDate: "2024-06-20" }] });
    const reminder = { level: 1, date: "2024-06-10", dueDate: "2024-06-20", paid: fixture.amount };
    const [page] = (await render(options(inv, "en", { reminder, vat: false }))).info.pages;
    expect(texts(page)).not.toContain("Receipt");
    expect(texts(page)).toContain("Payment reminder – invoice 2024-017");
  });
});

describe("names beyond the Windows code page, as typed", () => {
  const fixture = qrFixtures.qrReference;
  const nfd = (text: string) => text.normalize("NFD");
  // One customer stored decomposed, as a CSV file from a Mac gives it; one with letters of Latin
  // Extended-A, a macron and the Romanian comma-below letters.
  const customers = {
    decomposed: {
      customer: {
        name: nfd("Bäckerei Müller AG"),
        address: {
          street: nfd("Bahnhofstrasse"),
          houseNumber: "5",
          postalCode: "5000",
          city: nfd("Zürich"),
          country: "CH",
        },
      },
      printed: ["Bäckerei Müller AG", "Bahnhofstrasse 5", "5000 Zürich"],
      description: nfd("Brötchen für die Gäste"),
      debtor: ["S", "Bäckerei Müller AG", "Bahnhofstrasse", "5", "5000", "Zürich", "CH"],
    },
    extended: {
      customer: {
        name: "Dragana Petrović-Šimić",
        nameAddition: "Nōki Design",
        address: {
          recipient: "c/o Łukasz Żółkiewski",
          street: "Strada Ștefan cel Mare",
          houseNumber: "7",
          postalCode: "1700",
          city: "Fribourg",
          country: "CH",
        },
      },
      printed: ["Dragana Petrović-Šimić", "Nōki Design", "c/o Łukasz Żółkiewski", "Strada Ștefan cel Mare 7"],
      description: "Traducere și redactare, ediția a doua",
      debtor: ["S", "Dragana Petrović-Šimić", "Strada Ștefan cel Mare", "7", "1700", "Fribourg", "CH"],
    },
  };
  const kinds: Record<
    string,
    { change: Partial<Invoice>; reminder?: InvoicePdfOptions["reminder"]; message?: string }
  > = {
    invoice: { change: {}, reminder: undefined, message: "Invoice 2024-017" },
    creditNote: {
      change: { number: "2024-030", creditFor: "i0", creditForNumber: "2024-017" },
      reminder: undefined,
      message: undefined,
    },
    reminder: {
      change: { reminders: [{ level: 1, date: "2024-06-10", dueDate: "2024-06-20" }] },
      reminder: { level: 1, date: "2024-06-10", dueDate: "2024-06-20", paid: 0 },
      message: "Payment reminder - invoice 2024-017",
    },
  };
  const cases = Object.keys(customers).flatMap((who) =>
    Object.keys(kinds).map((kind) => [who, kind] as [keyof typeof customers, string]),
  );

  // Every document made once; their codes read in one run of the decoder.
  const made = new Map<string, { text: string; codes: string[] }>();
  beforeAll(async () => {
    const documents = await Promise.all(
      cases.map(async ([who, kind]) => {
        const { change, reminder } = kinds[kind];
        const { customer, description } = customers[who];
        const inv = invoiceOf(fixture, {
          customer: { number: 1017, ...customer },
          lines: [line({ description, unitPrice: fixture.amount, net: fixture.amount, vatRate: 0 })],
          ...change,
        });
        return {
          name: `names-${who}-${kind}`,
          bytes: await renderInvoicePdf(options(inv, "en", { reminder, vat: !reminder })),
        };
      }),
    );
    const decoded = decodeQrCodesOfEach(documents);
    documents.forEach(({ name, bytes }, i) =>
      made.set(name, {
        text: pdfToText(writeTemp(`${name}.pdf`, bytes)),
        codes: decoded[i].map((code) => code.codes[0]),
      }),
    );
  }, 120_000);

  it.each(cases)("%s customer on the %s: pdftotext reads the names as typed, and no ?", (who, kind) => {
    const { text } = made.get(`names-${who}-${kind}`)!;
    for (const printed of customers[who].printed) expect(text).toContain(printed);
    // A reminder has no table of lines.
    if (kind !== "reminder") expect(text).toContain(customers[who].description.normalize("NFC"));
    expect(text).not.toContain("?");
  });

  it.each(cases)("%s customer on the %s: the code carries the payload byte for byte", (who, kind) => {
    const { codes } = made.get(`names-${who}-${kind}`)!;
    const { message } = kinds[kind];
    if (!message) return expect(codes).toEqual([]);
    const payload = [
      "SPC",
      "0200",
      "1",
      "CH4431999123000889012",
      "S",
      "Alpen Holz AG",
      "Seestrasse",
      "12",
      "3600",
      "Thun",
      "CH",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "1949.75",
      "CHF",
      ...customers[who].debtor,
      "QRR",
      "210000000003139471430009017",
      message,
      "EPD",
    ];
    expect(codes.map((code) => Buffer.from(code, "utf8"))).toEqual([Buffer.from(payload.join("\n"), "utf8")]);
  });
});

describe("file names", () => {
  it.each([
    ["Invoice 42", "Muster AG", "Invoice 42 Muster AG.pdf"],
    ["Invoice 42", 'A/B: C*D?"<>|\\', "Invoice 42 A-B- C-D------.pdf"],
    ["Invoice ", null, "Invoice .pdf"],
    ["", "Muster AG", "Muster AG.pdf"],
    ["Invoice 42", "Muster\tAG\r\nBern\n", "Invoice 42 Muster AG Bern.pdf"],
    ["Invoice 42", "Bell\u0007 & Co", "Invoice 42 Bell & Co.pdf"],
  ])("pdfFileName(%j, %j)", (title, name, file) => {
    expect(pdfFileName(title, name)).toBe(file);
  });
});

describe("QR-bill read back by an independent decoder", () => {
  // Every fixture's document made once and all read in one run of the decoder, whose start is
  // slow on a loaded machine.
  const documents = new Map<string, { bytes: Uint8Array; decoded: Decoded[] }>();
  beforeAll(async () => {
    const made = await Promise.all(
      Object.entries(qrFixtures).map(async ([name, fixture]) => ({
        name,
        bytes: await renderInvoicePdf(options(invoiceOf(fixture), fixture.language)),
      })),
    );
    decodeQrCodesOfEach(made).forEach((decoded, i) => documents.set(made[i].name, { bytes: made[i].bytes, decoded }));
  }, 120_000);

  it.each(Object.entries(qrFixtures))("%s", async (name, fixture) => {
    const { bytes, decoded } = documents.get(name)!;
    expect(decoded).toHaveLength(1);
    const [code] = decoded;
    // The code's bytes are the payload's UTF-8 bytes, exactly as written out by hand.
    expect(Buffer.from(code.codes[0], "utf8")).toEqual(Buffer.from(fixture.payload.join("\n"), "utf8"));
    expect(code.ibanValid).toBe(true);
    expect(code.referenceValid).toBe(true);
    expect(code.qrIban).toBe(fixture.invoice.payment.referenceType === "QRR");

    const path = writeTemp(`${name}.pdf`, bytes);
    expect(qpdfCheck(path)).toMatch(/No syntax or stream encoding errors/);
    expect(documentFontFaults(pdfFonts(path))).toEqual([]);
  });

  it("prints the same payment part in each language with the standard's headings", async () => {
    const headings: Record<Language, string[]> = {
      en: [
        "Receipt",
        "Payment part",
        "Account / Payable to",
        "Reference",
        "Additional information",
        "Payable by",
        "Currency",
        "Amount",
        "Acceptance point",
        "Separate before paying in",
      ],
      de: [
        "Empfangsschein",
        "Zahlteil",
        "Konto / Zahlbar an",
        "Referenz",
        "Zusätzliche Informationen",
        "Zahlbar durch",
        "Währung",
        "Betrag",
        "Annahmestelle",
        "Vor der Einzahlung abzutrennen",
      ],
      fr: [
        "Récépissé",
        "Section paiement",
        "Compte / Payable à",
        "Référence",
        "Informations supplémentaires",
        "Payable par",
        "Monnaie",
        "Montant",
        "Point de dépôt",
        "A détacher avant le versement",
      ],
      it: [
        "Ricevuta",
        "Sezione pagamento",
        "Conto / Pagabile a",
        "Riferimento",
        "Informazioni supplementari",
        "Pagabile da",
        "Valuta",
        "Importo",
        "Punto di accettazione",
        "Da staccare prima del versamento",
      ],
    };
    for (const [language, expected] of Object.entries(headings) as [Language, string[]][]) {
      const { bytes } = await render(options(invoiceOf(qrFixtures.qrReference), language));
      const text = pdfToText(writeTemp(`headings-${language}.pdf`, bytes));
      for (const heading of expected) expect(text).toContain(heading);
    }
  });

  it("leaves blank boxes for a debtor without postal code or city", async () => {
    const { info } = await render(options(invoiceOf(qrFixtures.noDebtor), "en"));
    const all = texts(info.pages[0]);
    expect(all.filter((text) => text === "Payable by (name/address)")).toHaveLength(2);
    expect(all).not.toContain("Payable by");
  });

  it.each([
    ["no amount", { totals: { netTotal: 0, vatTotal: 0, grossTotal: 0, rounding: 0, vatByRate: [] } }],
    ["a German IBAN", { payment: { iban: "DE89370400440532013000", referenceType: "NON" as const } }],
    ["US dollars", { currency: "USD" }],
  ])("carries no code for %s", async (name, change) => {
    const { bytes, info } = await render(options(invoiceOf(qrFixtures.noReference, change), "en"));
    expect(texts(info.pages[0])).not.toContain("Receipt");
    expect(decodeQrCodes(bytes, `none-${name.replace(/\s/g, "-")}`)).toEqual([]);
  });
});

describe("document entry points", () => {
  const fixture = qrFixtures.qrReference;
  const tenant = { defaultLanguage: "de", country: "CH", vatRegistered: false };

  it.each<[string, Pick<Invoice, "language" | "customer">, string, Partial<typeof tenant>]>([
    ["the invoice's language", { language: "fr", customer: { language: "it" } }, "fr", {}],
    ["the customer's language", { customer: { language: "it" } }, "it", {}],
    [
      "the customer's language past a blank one of the invoice",
      { language: "", customer: { language: "fr" } },
      "fr",
      {},
    ],
    ["the tenant's default past a customer without one", { language: null, customer: { language: null } }, "de", {}],
    ["the tenant's default past an unknown customer language", { customer: { language: "es" } }, "de", {}],
    ["English when none is known", { customer: { language: "es" } }, "en", { defaultLanguage: "rm" }],
  ])("documentLanguage takes %s", (_name, inv, language, tenantChange) => {
    expect(documentLanguage(inv, { ...tenant, ...tenantChange })).toBe(language);
  });

  it("writes an invoice in its language, with VAT columns once a line carries a rate", async () => {
    const inv = invoiceOf(fixture, { language: "de", lines: [line()] });
    const file = await buildInvoicePdf(inv, tenant, null, null);
    expect(file.name).toBe("Rechnung 2024-017 Rita Meier-Zürcher.pdf");
    const all = texts((await readPdf(file.bytes)).pages[0]);
    expect(all).toEqual(
      expect.arrayContaining(["Rechnung 2024-017", "MWST", "Total exkl. MWST", "Zahlteil", "Empfangsschein"]),
    );
    // de-CH dates and numbers, whatever the interface language.
    expect(all).toContain("Zahlbar bis 01.06.2024.");
    expect(all).toContain("1'200.00");
    const withoutRates = await buildInvoicePdf(invoiceOf(fixture, { language: "de" }), tenant, null, null);
    expect(texts((await readPdf(withoutRates.bytes)).pages[0])).not.toContain("MWST");
  });

  it("dates a credit note's invoice from the credited invoice, else from its issue", async () => {
    const inv = invoiceOf(fixture, {
      language: "en",
      number: "2024-031",
      creditFor: "i0",
      creditForNumber: "2024-017",
    });
    const file = await buildInvoicePdf(inv, tenant, null, { date: null, issuedAt: "2024-04-30T09:12:00Z" });
    expect(file.name).toBe("Credit note 2024-031 Rita Meier-Zürcher.pdf");
    expect(texts((await readPdf(file.bytes)).pages[0])).toContain("Credits invoice 2024-017 of 30.04.2024.");
  });

  it("draws a stored PNG logo and leaves out one that cannot be converted", async () => {
    const png = { type: "image/png" as const, data: Buffer.from(solidPng(300, 100)).toString("base64") };
    expect(imagePlacement((await buildInvoicePdf(invoiceOf(fixture), tenant, png, null)).bytes)).toBeDefined();
    const svg = { type: "image/svg+xml" as const, data: Buffer.from("<svg/>").toString("base64") };
    const file = await buildInvoicePdf(invoiceOf(fixture), tenant, svg, null);
    expect(imagePlacement(file.bytes)).toBeUndefined();
  });

  it("makes a reminder of a recorded level and refuses one that is not recorded", async () => {
    const inv = invoiceOf(fixture, {
      language: "en",
      reminders: [
        { level: 1, date: "2024-06-10", dueDate: "2024-06-20" },
        { level: 2, date: "2024-06-25", dueDate: "2024-07-05" },
      ],
    });
    const file = await buildReminderPdf(inv, tenant, null, 2, 0);
    expect(file.name).toBe("Second reminder – invoice 2024-017 Rita Meier-Zürcher.pdf");
    expect(texts((await readPdf(file.bytes)).pages[0]).join(" ")).toContain("Despite our reminder of 10.06.2024");
    await expect(buildReminderPdf(inv, tenant, null, 3, 0)).rejects.toThrow(/no reminder of level 3/);
  });
});
