import { describe, expect, it } from "vitest";
import { cleanExportName, exportFolderName, uniqueExportName } from "./exportNames";

describe("cleanExportName", () => {
  it.each([
    ["a plain name", "Rechnung 2025-001.pdf", "Rechnung 2025-001.pdf"],
    ["the nine characters", 'a/b\\c:d*e?f"g<h>i|j', "a_b_c_d_e_f_g_h_i_j"],
    ["control characters", "a\u0000b\u001Fc\u007Fd", "a_b_c_d"],
    ["a C1 control character, kept", "a\u0085b", "a\u0085b"],
    ["white space and trailing points", "  name .. ", "name"],
    ["only points", "...", "_"],
    ["only blanks", "   ", "_"],
    ["nothing", "", "_"],
  ])("cleans %s", (_, name, cleaned) => {
    expect(cleanExportName(name)).toBe(cleaned);
  });

  it("keeps the first 120 code points, then trims", () => {
    expect(cleanExportName("x".repeat(130))).toBe("x".repeat(120));
    expect(cleanExportName(`${"a".repeat(119)} b`)).toBe("a".repeat(119));
  });

  const bytes = (name: string) => new TextEncoder().encode(name).length;
  it.each([
    // 4-byte emoji: 63 of them fill 252 bytes, a 64th would pass 255.
    ["130 emoji", "😀".repeat(130), "😀".repeat(63)],
    ["70 emoji and .pdf", `${"😀".repeat(70)}.pdf`, `${"😀".repeat(62)}.pdf`],
    ["100 CJK characters and .pdf", `a1b2c3d4 ${"發".repeat(100)}.pdf`, `a1b2c3d4 ${"發".repeat(80)}.pdf`],
    ["130 letters and .pdf", `${"x".repeat(130)}.pdf`, `${"x".repeat(116)}.pdf`],
    ["a long point-separated tail, no extension", `${"x".repeat(130)}.tail with blanks`, "x".repeat(120)],
  ])("cuts %s to fit 120 code points and 255 UTF-8 bytes, keeping the extension", (_, name, cut) => {
    const cleaned = cleanExportName(name);
    expect(cleaned).toBe(cut);
    expect(bytes(cleaned)).toBeLessThanOrEqual(255);
  });
});

describe("exportFolderName", () => {
  it("names the company and the day, a slash in the name made safe", () => {
    expect(exportFolderName("Holz/Metall AG", "2026-12-16")).toBe("Vantorix Holz_Metall AG 2026-12-16");
  });

  const bytes = (text: string) => new TextEncoder().encode(text).length;
  it.each([
    ["200 letters", "Schreinerei ".repeat(17)],
    ["70 emoji", "🪚".repeat(70)],
    ["a run of blanks where the cut falls", `${"a".repeat(99)}          b`],
  ])("keeps the day of a company named in %s, the name cut instead", (_, company) => {
    const name = exportFolderName(company, "2026-12-16");
    expect(name.startsWith(`Vantorix ${company.slice(0, 20)}`)).toBe(true);
    expect(name).toMatch(/\S 2026-12-16$/u);
    expect(Array.from(name).length).toBeLessThanOrEqual(120);
    // Room is left for the " (2)" the native side adds to a name that is taken.
    expect(bytes(name)).toBeLessThanOrEqual(239);
  });
});

describe("uniqueExportName", () => {
  it("numbers a name taken before in the same folder, letter case ignored", () => {
    const nameOf = uniqueExportName();
    expect(
      [
        "Invoice 1.pdf",
        "invoice 1.PDF",
        "Invoice 1.pdf",
        "Invoice 1 (2).pdf",
        ".profile",
        ".profile",
        "README",
        "README",
      ].map(nameOf),
    ).toEqual([
      "Invoice 1.pdf",
      "invoice 1 (2).PDF",
      "Invoice 1 (3).pdf",
      "Invoice 1 (2) (2).pdf",
      ".profile",
      ".profile (2)",
      "README",
      "README (2)",
    ]);
  });

  it("gives each maker its own names", () => {
    const first = uniqueExportName();
    const second = uniqueExportName();
    expect([first("a.pdf"), second("a.pdf")]).toEqual(["a.pdf", "a.pdf"]);
  });

  it("cleans the wanted name and cuts the stem of a suffixed one to stay within the limits", () => {
    const nameOf = uniqueExportName();
    const long = `${"x".repeat(116)}.pdf`;
    const wide = `${"發".repeat(83)}.pdf`;
    expect(nameOf("a:b")).toBe("a_b");
    expect([nameOf(long), nameOf(long)]).toEqual([long, `${"x".repeat(112)} (2).pdf`]);
    expect([nameOf(wide), nameOf(wide)]).toEqual([wide, `${"發".repeat(82)} (2).pdf`]);
  });
});
