import { describe, expect, it } from "vitest";
import type { FiscalYear } from "../records/types";
import { closableYear, reopenableYear } from "./fiscalYears";

const year = (start: string, status: FiscalYear["status"]): FiscalYear => ({
  start,
  end: `${start.slice(0, 4)}-12-31`,
  status,
});

describe("the year to close and the year to reopen", () => {
  it.each([
    ["two open years", [year("2024-01-01", "open"), year("2025-01-01", "open")], "2024-01-01", undefined],
    ["two closed years", [year("2024-01-01", "closed"), year("2025-01-01", "closed")], undefined, "2025-01-01"],
    [
      "closed, then open, listed newest first",
      [year("2025-01-01", "open"), year("2024-01-01", "closed")],
      "2025-01-01",
      "2024-01-01",
    ],
    ["no year", [], undefined, undefined],
  ])("with %s", (_case, years, toClose, toReopen) => {
    expect(closableYear(years)?.start).toBe(toClose);
    expect(reopenableYear(years)?.start).toBe(toReopen);
  });
});
