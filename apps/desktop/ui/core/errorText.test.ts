import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("./native", () => ({ invoke: vi.fn() }));

const { i18n } = await import("../i18n");
const { ApiError } = await import("./api");
const { errorText } = await import("./errorText");
const en = (await import("../i18n/en.json")).default;
const fr = (await import("../i18n/fr.json")).default;

const outdated = en.errors.common.appOutdated;

afterEach(async () => {
  await i18n.changeLanguage("en");
});

describe("errorText", () => {
  it("fills a known code's placeholder from a string detail", () => {
    const error = new ApiError(400, "accounting.accountUnknown", { account: "1020" });
    expect(errorText(error)).toBe("There is no account 1020 in the chart of accounts.");
  });

  it("writes a day in the user's date format and an automatic posting by its role's name", async () => {
    await i18n.changeLanguage("de");
    expect(
      errorText(new ApiError(400, "accounting.vatPeriodLocked", { from: "2026-01-01", to: "2026-03-31" })),
    ).toContain("vom 01.01.2026 bis 31.03.2026");
    expect(errorText(new ApiError(400, "accounting.roleMissing", { role: "debtors" }))).toBe(
      "Im Kontenplan ist der automatischen Buchung «Debitoren» kein Konto zugewiesen: Weisen Sie eines zu.",
    );
    // A role this app does not know yet keeps its code; other details are not taken for roles.
    expect(errorText(new ApiError(400, "accounting.roleMissing", { role: "payroll" }))).toContain("«payroll»");
    expect(errorText(new ApiError(400, "accounting.accountUnknown", { account: "debtors" }))).toContain("debtors");
  });

  it("leaves the placeholder as written when the detail is a number", () => {
    const error = new ApiError(400, "accounting.accountUnknown", { account: 1020 });
    expect(errorText(error)).toBe("There is no account {{account}} in the chart of accounts.");
  });

  it.each([
    ["a code a newer service introduced", "accounting.somethingNew"],
    ["a code that names a whole group of texts", "core.invalidSetting"],
    ["a family alone", "common"],
    ["a missing revision", "common.revisionMissing"],
    ["an empty code", ""],
    ["a name of the object prototype", "constructor"],
  ])("shows the app as outdated for %s", (_name, code) => {
    expect(errorText(new ApiError(400, code))).toBe(outdated);
  });

  it("takes a native rejection's key as the code, without parameters", () => {
    expect(errorText("bexio.network")).toBe("bexio could not be reached. Check the connection and try again.");
    expect(errorText("common.saveFailed")).toBe("The file couldn’t be saved: {{reason}}");
  });

  it("shows a thrown programming error as an internal failure", () => {
    expect(errorText(new TypeError("x is undefined"))).toBe("Something went wrong. Try again later.");
    expect(errorText(undefined)).toBe("Something went wrong. Try again later.");
  });

  it("never lets details steer the look-up", () => {
    const error = new ApiError(400, "billing.mailAddressInvalid", {
      address: "a@b",
      lng: "fr",
      ns: "other",
      defaultValue: "hijacked",
      count: "2",
      context: "x",
      keySeparator: ":",
    });
    expect(errorText(error)).toBe("“a@b” is not a valid email address.");
  });

  it("puts values in as they are, without escaping and without nesting", () => {
    const error = new ApiError(400, "billing.mailNotAllowed", { address: "<b>&$t(errors.common.internal){{role}}" });
    expect(errorText(error)).toBe("This test environment sends no email to <b>&$t(errors.common.internal){{role}}.");
  });

  it("speaks the UI language", async () => {
    await i18n.changeLanguage("fr");
    const error = new ApiError(400, "accounting.accountUnknown", { account: "1020" });
    expect(errorText(error)).toBe(fr.errors.accounting.accountUnknown.replace("{{account}}", "1020"));
    expect(errorText(new ApiError(400, "nope.nope"))).toBe(fr.errors.common.appOutdated);
  });
});
