import { describe, expect, it } from "vitest";
import { textPieces } from "./WholeFigures";

const figures = (text: string) =>
  textPieces(text)
    .filter((piece) => piece.figure)
    .map((piece) => piece.text);

describe("textPieces", () => {
  it.each([
    ["Zahlung Rechnung 2025-001", ["2025-001"]],
    ["Gutschrift RE-2025-014 zu RE-2025-009", ["RE-2025-014", "RE-2025-009"]],
    ["MWST-Abrechnung Q1/2025, bezahlt am 01.02.2025.", ["Q1/2025", "01.02.2025"]],
    ["Skonto 1'250.50 von 3.5 %", ["1'250.50", "3.5 %"]],
    ["Bank minus books: CHF -124'812'418.30", ["CHF -124'812'418.30"]],
    ["Banque moins comptabilité : CHF -124\u202f812\u202f418.30", ["CHF -124\u202f812\u202f418.30"]],
    ["Gebühr 25 CHF, Zins 2%", ["25 CHF", "2%"]],
    ["Akonto 2025 Material", []],
    ["Miete Werkstatt", []],
    ["AHV/IV/EO Dezember", []],
    ["Lieferungen und Leistungen 2025", []],
    ["Bergbahn Niesen AG · Hotel 3-Sterne", ["3-Sterne"]],
  ])("in «%s» finds %j", (text, expected) => {
    expect(figures(text)).toEqual(expected);
  });

  it.each(["Zahlung Rechnung 2025-001", "2025-001", "Rechnung 2025-001.", "CHF 12.50 bis 31.12.", "Miete", ""])(
    "gives «%s» back whole when its pieces are joined",
    (text) => {
      expect(
        textPieces(text)
          .map((piece) => piece.text)
          .join(""),
      ).toBe(text);
    },
  );
});
