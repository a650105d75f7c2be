// Nothing prints over anything: the word boxes that poppler reads back from the invoices with the
// longest texts the QR-bill standard allows, and the corner marks drawn, checked against each
// other and against the areas of the letterhead, the address window and the QR-bill's parts.
import { describe, expect, it } from "vitest";
import "../../../../tests/support/documentFonts";
import { fixedTranslator, languages, type Language } from "../i18n";
import type { Invoice } from "../records/types";
import { renderInvoicePdf } from "./invoicePdf";
import {
  around,
  inside,
  overlap,
  overlaps,
  strokeBox,
  strokes,
  wordBoxes,
  type Box,
} from "../../../../tests/support/pdfLayout";
import { decodeQrCodesOfEach } from "../../../../tests/support/qrCodes";
import { qrFixtures, type QrFixture } from "../../../../tests/support/qrFixtures";

const area = (text: string, left: number, top: number, right: number, bottom: number): Box => ({
  text,
  left,
  top,
  right,
  bottom,
});

// The receipt and the payment part as the standard divides them; the information areas end where
// the amount sections begin (their headings stand at 260 mm).
const qrAreas = [
  area("separation label", 0, 186, 210, 192),
  area("receipt title", 5, 197, 57, 204),
  area("receipt information", 5, 204, 57, 258.4),
  area("receipt amount", 5, 258.4, 57, 268),
  area("receipt acceptance point", 5, 268, 57, 292),
  area("payment part title", 67, 197, 118, 204),
  area("payment part amount", 67, 256, 118, 270),
  area("payment part information", 118, 197, 205, 282),
];

// The name on the left, the sender block on the right over the address window, whose position an
// envelope fixes.
const letterAreas = [
  area("letterhead name", 20, 15, 113, 40),
  area("sender block", 118, 14, 190, 45.5),
  area("return line", 118, 45.5, 190, 49.2),
  area("recipient", 118, 50, 190, 89),
];

const longCreditorDetails = {
  phone: "+41 33 822 11 00 / +41 79 123 45 67 (Werkstatt und Büro)",
  email: "buchhaltung.und.rechnungswesen@genossenschaft-holzbau-berner-oberland.ch",
  website: "https://www.genossenschaft-holzbau-berner-oberland.ch/kontakt",
  vatNumber: "CHE-123.456.789 MWST",
};

/** The fixture as an issued invoice, its lines with figures as wide as a stored invoice can hold. */
function invoiceOf(fixture: QrFixture): Invoice {
  const amount = fixture.amount;
  return {
    id: "i1",
    status: "issued",
    customerId: "c1",
    date: "2024-05-02",
    dueDate: "2024-06-01",
    lines: [
      {
        description: "Zimmermannsarbeiten Dachstuhl, Abbund und Montage",
        quantity: 90_000_000_000,
        unitPrice: 100_000,
        vatRate: 810,
        net: 9_000_000_000_000_000,
      },
      {
        description: "Schalung",
        quantity: 12345.6789,
        unitPrice: -99_999_999_999,
        vatRate: 810,
        discount: { amount: 99_999_999_999 },
        net: 1,
      },
    ],
    totals: {
      netTotal: amount,
      vatTotal: 0,
      grossTotal: amount,
      rounding: -2,
      vatByRate: [{ rate: 810, base: 9_000_000_000_000_000, amount: 99_999_999_999 }],
    },
    revision: 1,
    ...fixture.invoice,
    creditor: { ...fixture.invoice.creditor, ...longCreditorDetails },
    customer: {
      number: 1017,
      nameAddition: "Amministrazione e contabilità generale della società",
      ...fixture.invoice.customer,
    },
  };
}

// Each document is made once: the layout case and the code's check share it.
const rendered = new Map<string, Promise<Uint8Array>>();

function render(name: keyof typeof qrFixtures, language: Language): Promise<Uint8Array> {
  const key = `${name}-${language}`;
  let bytes = rendered.get(key);
  if (!bytes) {
    const inv = invoiceOf(qrFixtures[name]);
    bytes = renderInvoicePdf({ inv, t: fixedTranslator(language), loc: `${language}-CH`, home: "CH", vat: true });
    rendered.set(key, bytes);
  }
  return bytes;
}

function outsideAreas(words: Box[], areas: Box[]): string[] {
  return words.filter((word) => !areas.some((one) => inside(word, one))).map((word) => word.text);
}

const longTextFixtures = ["longTexts", "longTextsNoDebtor", "qrIbanNoDebtor"] as const;
const cases = longTextFixtures.flatMap((name) => languages.map((language) => [name, language.code] as const));

describe("nothing prints over anything", () => {
  it.each(cases)("%s in %s", async (name, language) => {
    const fixture = qrFixtures[name];
    const bytes = await render(name, language);
    const pages = wordBoxes(bytes, `${name}-${language}`);
    expect(pages).toHaveLength(1);
    const [words] = pages;

    expect(overlaps(words)).toEqual([]);
    const qrWords = words.filter((word) => word.top >= 186);
    expect(outsideAreas(qrWords, qrAreas)).toEqual([]);
    expect(
      outsideAreas(
        words.filter((word) => word.bottom <= 90),
        letterAreas,
      ),
    ).toEqual([]);
    // The title, facts, table and totals keep within the margins.
    expect(
      outsideAreas(
        words.filter((word) => word.bottom > 90 && word.top < 186),
        [area("body", 20, 90, 190, 186)],
      ),
    ).toEqual([]);

    // The corner marks of a blank debtor box: inside their part's information area, with no text
    // in or on them.
    const marks = strokes(bytes).filter((stroke) => stroke.width === 0.75 && stroke.y1 > 192);
    for (const [part, information] of [
      ["receipt", qrAreas[2]],
      ["payment part", qrAreas[7]],
    ] as const) {
      const own = marks.filter((mark) => (part === "receipt" ? mark.x1 < 62 : mark.x1 >= 62));
      expect(own).toHaveLength(fixture.payload[20] === "S" ? 0 : 8);
      if (own.length === 0) continue;
      // The box runs along the marks' middle; ink reaches half their thickness further.
      const box = around(
        own.map((mark) => strokeBox({ ...mark, width: 0 })),
        `${part} blank box`,
      );
      expect(inside(box, information), `${part} blank box inside its area`).toBe(true);
      const ink = around(
        own.map((mark) => strokeBox(mark)),
        `${part} blank box`,
      );
      expect(words.filter((word) => overlap(word, ink)).map((word) => word.text)).toEqual([]);
    }
  });

  // Rendering pages and starting the decoder are slow on a loaded machine: all three in one run.
  it(
    "keeps the code readable and its bytes whole when the texts are shrunk and shortened",
    { timeout: 120_000 },
    async () => {
      const documents = await Promise.all(
        longTextFixtures.map(async (name) => ({
          name: `layout-${name}`,
          bytes: await render(name, qrFixtures[name].language),
        })),
      );
      decodeQrCodesOfEach(documents).forEach(([decoded], i) => {
        const payload = qrFixtures[longTextFixtures[i]].payload.join("\n");
        expect(Buffer.from(decoded.codes[0], "utf8")).toEqual(Buffer.from(payload, "utf8"));
      });
    },
  );
});
