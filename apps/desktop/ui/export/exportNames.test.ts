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
    expect(cleanExportName("😀".repeat(130))).toBe("😀".repeat(120));
    expect(cleanExportName(`${"a".repeat(119)} b`)).toBe("a".repeat(119));
  });
});

describe("exportFolderName", () => {
  it("names the company and the day, a slash in the name made safe", () => {
    expect(exportFolderName("Holz/Metall AG", "2026-12-16")).toBe("Vantorix Holz_Metall AG 2026-12-16");
  });
});

describe("uniqueExportName", () => {
  it("numbers a name taken before in the same folder, letter case ignored", () => {
    const nameOf = uniqueExportName();
    expect(["Invoice 1.pdf", "invoice 1.PDF", "Invoice 1.pdf", "Invoice 1 (2).pdf", ".profile", ".profile", "README", "README"].map(nameOf)).toEqual([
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

  it("cleans the wanted name and does not shorten a suffixed one", () => {
    const nameOf = uniqueExportName();
    const long = `${"x".repeat(116)}.pdf`;
    expect(nameOf("a:b")).toBe("a_b");
    expect(nameOf(long)).toBe(long);
    expect(nameOf(long)).toHaveLength(124);
  });
});
