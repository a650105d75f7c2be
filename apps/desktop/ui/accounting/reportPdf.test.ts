import { describe, expect, it } from "vitest";
import "../../../../tests/support/documentFonts";
import { newPdfDocument } from "../pdf/pdfLib";
import {
  fitLabel,
  parseHexColour,
  renderReportPdf,
  reportPalette,
  type ReportDocument,
  type ReportRow,
} from "./reportPdf";
import {
  contentStreams,
  documentFontFaults,
  imagePlacement,
  pdfFonts,
  pdfToText,
  qpdfCheck,
  readPdf,
  writeTemp,
  type PageText,
} from "../../../../tests/support/pdfInspect";
import { solidPng } from "../../../../tests/support/pngFixture";

const money = (value: number) => (value / 100).toFixed(2);

function report(change: Partial<ReportDocument> = {}): ReportDocument {
  return {
    title: "Balance sheet",
    company: "Alpen Holz AG",
    subtitle: ["At 31.12.2024", "Amounts in CHF"],
    columns: ["2024", "2023"],
    tables: [
      {
        heading: "Assets",
        rows: [
          { kind: "group", depth: 0, first: true, number: "1", label: "Assets", values: [1500000, 1200000] },
          { kind: "group", depth: 1, first: false, number: "10", label: "Current assets", values: [1500000, null] },
          { kind: "account", depth: 2, first: false, number: "1020", label: "Bank", values: [0, 1200000] },
          { kind: "total", depth: 0, first: false, label: "Total assets", values: [1500000, 1200000] },
        ],
      },
    ],
    notes: [],
    printed: "Printed on 16.12.2026",
    page: (page, count) => `Page ${page} of ${count}`,
    format: money,
    ...change,
  };
}

const at = (page: PageText, text: string) => page.items.find((item) => item.text === text);

describe("renderReportPdf", () => {
  it("writes header, columns at the right margin, rows and footer", async () => {
    const info = await readPdf(await renderReportPdf(report()));
    expect(info.title).toBe("Balance sheet · Alpen Holz AG");
    expect(info.creator).toBe("Vantorix");
    const [page] = info.pages;
    expect([page.width, page.height]).toEqual([595.28, 841.89]);
    expect(at(page, "Alpen Holz AG")).toMatchObject({ x: 50, y: 791.89, size: 9 });
    expect(at(page, "Balance sheet")).toMatchObject({ x: 50, y: 769.89, size: 18 });
    const lastSubtitle = at(page, "Amounts in CHF")!;
    // The first table heading stands 13 + 10 below the last subtitle line.
    expect(lastSubtitle.y - at(page, "Assets")!.y).toBeCloseTo(23, 5);
    expect(at(page, "ASSETS")).toBeDefined();
    expect(at(page, "Page 1 of 1")).toMatchObject({ y: 30, size: 8 });
    expect(at(page, "Printed on 16.12.2026")).toMatchObject({ x: 50, y: 30 });
  });

  it("ends the current column 85 left of the comparison column, and a single column at the margin", async () => {
    const rightEdge = (page: PageText, text: string, font: "regular" | "bold", size: number) => {
      const item = at(page, text)!;
      return item.x + widths[font].widthOfTextAtSize(text, size);
    };
    const [two] = (await readPdf(await renderReportPdf(report()))).pages;
    expect(rightEdge(two, "2023", "bold", 9)).toBeCloseTo(545.28, 2);
    expect(rightEdge(two, "2024", "bold", 9)).toBeCloseTo(460.28, 2);
    const one = report({ columns: ["2024"] });
    one.tables[0].rows = one.tables[0].rows.map((row) => ({ ...row, values: row.values.slice(0, 1) }));
    const [single] = (await readPdf(await renderReportPdf(one))).pages;
    expect(rightEdge(single, "2024", "bold", 9)).toBeCloseTo(545.28, 2);
  });

  it("prints 0 through format and leaves an absent value empty", async () => {
    const [page] = (await readPdf(await renderReportPdf(report()))).pages;
    expect(at(page, "0.00")).toBeDefined();
    const currentAssetsRow = at(page, "Current assets")!;
    const sameLine = page.items.filter((item) => Math.abs(item.y - currentAssetsRow.y) < 0.01).map((item) => item.text);
    expect(sameLine).toEqual(["10", "Current assets", "15000.00"]);
  });

  it("moves a table that would start low to a new page and repeats its heading on continuation pages", async () => {
    const rows: ReportRow[] = Array.from({ length: 120 }, (_, i) => ({
      kind: "account",
      depth: 1,
      first: false,
      number: String(3000 + i),
      label: `Account ${i}`,
      values: [i * 100, null],
    }));
    const doc = report({
      tables: [
        { heading: "Income", rows },
        { heading: "Expenses", rows: rows.slice(0, 5) },
      ],
      notes: ["Note " + "word ".repeat(3000)],
    });
    const info = await readPdf(await renderReportPdf(doc));
    const count = info.pages.length;
    expect(count).toBeGreaterThan(2);
    info.pages.forEach((page, i) => expect(at(page, `Page ${i + 1} of ${count}`)).toBeDefined());
    const second = info.pages[1];
    expect(at(second, "Balance sheet · Alpen Holz AG")).toMatchObject({ x: 50, y: 791.89, size: 8.5 });
    expect(at(second, "Income")).toMatchObject({ y: 767.89 });
    for (const page of info.pages) {
      for (const item of page.items) if (item.y > 40) expect(item.y).toBeGreaterThanOrEqual(50);
      const rowsOnPage = page.items.filter((item) => item.text.startsWith("Account "));
      for (const row of rowsOnPage) expect(row.y).toBeGreaterThanOrEqual(80);
    }
    const expenses = info.pages.findIndex((page) => at(page, "Expenses"));
    const heading = at(info.pages[expenses], "Expenses")!;
    expect(heading.y).toBeGreaterThanOrEqual(130);
    // The note's last page carries no header: its lines start at the top margin.
    const last = info.pages[count - 1];
    expect(at(last, "Balance sheet · Alpen Holz AG")).toBeUndefined();
    expect(Math.max(...last.items.filter((item) => item.y > 40).map((item) => item.y))).toBeCloseTo(791.89, 2);
  });

  it.each([
    ["a wide logo", 600, 150, 220, 55],
    ["a square logo", 100, 100, 70, 70],
  ])("scales %s to fit 220 by 70", async (_name, width, height, drawnWidth, drawnHeight) => {
    const bytes = await renderReportPdf(report({ logo: { png: solidPng(width, height), width, height } }));
    const placement = imagePlacement(bytes);
    expect(placement).toBeDefined();
    const [x, y, w, h] = placement!;
    expect(w).toBeCloseTo(drawnWidth, 2);
    expect(h).toBeCloseTo(drawnHeight, 2);
    expect(x + w).toBeCloseTo(545.28, 2);
    expect(y + h).toBeCloseTo(800.89, 2);
    // The first table heading stays at least 22 below the logo.
    const [page] = (await readPdf(bytes)).pages;
    expect(y - at(page, "Assets")!.y).toBeGreaterThanOrEqual(22 - 1e-6);
  });

  it("leaves out a logo of zero size instead of dividing by zero", async () => {
    const bytes = await renderReportPdf(report({ logo: { png: solidPng(1, 1), width: 0, height: 0 } }));
    const [page] = (await readPdf(bytes)).pages;
    expect(at(page, "Balance sheet")).toBeDefined();
    expect(contentStreams(bytes)).not.toMatch(/\/Image/);
  });

  it("prints characters outside the font as ? and narrow spaces as blanks", async () => {
    const [page] = (await readPdf(await renderReportPdf(report({ company: "Ωmega\u202fAG ✓ 漢" })))).pages;
    expect(at(page, "Ωmega AG ? ?")).toBeDefined();
  });

  it("passes qpdf, embeds subsets of the documents' two fonts and reads back as text", async () => {
    const path = writeTemp("report.pdf", await renderReportPdf(report()));
    expect(qpdfCheck(path)).toMatch(/No syntax or stream encoding errors/);
    expect(documentFontFaults(pdfFonts(path))).toEqual([]);
    const text = pdfToText(path);
    expect(text).toMatch(/Total assets\s+15000\.00\s+12000\.00/);
    expect(text).toMatch(/Printed on 16.12.2026\s+Page 1 of 1/);
  });
});

// Widths measured in the documents' own fonts.
const widths = await newPdfDocument();

describe("fitLabel", () => {
  it("cuts a long label to end in ... within the room and keeps a short one", () => {
    const label = "Receivables from shareholders and associated companies abroad";
    const fitted = fitLabel(label, widths.regular, 8.5, 100);
    expect(fitted.endsWith("...")).toBe(true);
    expect(widths.regular.widthOfTextAtSize(fitted, 8.5)).toBeLessThanOrEqual(100);
    expect(label.startsWith(fitted.slice(0, -3))).toBe(true);
    expect(fitLabel("Bank", widths.regular, 8.5, 100)).toBe("Bank");
    expect(fitLabel("Bank", widths.regular, 8.5, 1)).toBe("B...");
  });
});

describe("palette", () => {
  it.each([
    ["#172d43", [0x17 / 255, 0x2d / 255, 0x43 / 255]],
    [" #EAE6D6 ", [0xea / 255, 0xe6 / 255, 0xd6 / 255]],
    ["#172d4", null],
    ["172d43", null],
    ["rgb(1,2,3)", null],
    ["", null],
  ])("parseHexColour(%j)", (value, expected) => {
    const colour = parseHexColour(value);
    expect(colour && [colour.red, colour.green, colour.blue]).toEqual(expected);
  });

  it("falls back to greys where the style sheet has no variable", () => {
    const palette = reportPalette((name) => (name === "--color-sand" ? "#eae6d6" : ""));
    expect(palette.midnight).toEqual({ type: "RGB", red: 0.1, green: 0.1, blue: 0.1 });
    expect(palette.slateblue).toEqual({ type: "RGB", red: 0.35, green: 0.35, blue: 0.35 });
    expect(palette.sand.red).toBeCloseTo(0xea / 255, 6);
  });
});
