import { afterEach, describe, expect, it, vi } from "vitest";

/** A local storage that can also refuse to be read or written. */
function storage(initial: Record<string, string> = {}, broken = false) {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key: string) => {
      if (broken) throw new Error("storage unavailable");
      return values.get(key) ?? null;
    },
    setItem: (key: string, value: string) => {
      if (broken) throw new Error("storage unavailable");
      values.set(key, value);
    },
    values,
  };
}

async function pageLoad(stored: ReturnType<typeof storage>) {
  vi.resetModules();
  vi.stubGlobal("localStorage", stored);
  return import("./index");
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the UI language", () => {
  it("follows the tenant's default until the user chooses, and the choice wins afterwards", async () => {
    const stored = storage();
    let i18n = await pageLoad(stored);
    expect(i18n.currentLanguage()).toBe("en");
    i18n.applyTenantLanguage("de");
    expect(i18n.currentLanguage()).toBe("de");
    expect(stored.values.size).toBe(0);
    i18n.chooseLanguage("fr");
    expect(stored.values.get("vantorix.language")).toBe("fr");

    i18n = await pageLoad(stored);
    expect(i18n.currentLanguage()).toBe("fr");
    i18n.applyTenantLanguage("de");
    expect(i18n.currentLanguage()).toBe("fr");
  });

  it.each([
    ["a value that is no language", storage({ "vantorix.language": "rm" })],
    ["unreadable storage", storage({}, true)],
  ])("starts in English with %s", async (_name, stored) => {
    const i18n = await pageLoad(stored);
    expect(i18n.currentLanguage()).toBe("en");
    i18n.applyTenantLanguage("it");
    expect(i18n.currentLanguage()).toBe("it");
  });

  it("shows the texts of a language first needed after the start, however it is switched to", async () => {
    const { i18n, chooseLanguage, applyTenantLanguage } = await pageLoad(storage());
    applyTenantLanguage("de");
    expect(i18n.t("common.close")).toBe("Schliessen");
    chooseLanguage("it");
    expect(i18n.t("common.save")).toBe("Salva");
    await i18n.changeLanguage("fr");
    expect(i18n.t("common.save")).toBe("Enregistrer");
    expect(i18n.t("common.nothingHere")).toBe("common.nothingHere");
  });

  it.each([
    ["nothing stored", storage(), "en"],
    ["a stored choice", storage({ "vantorix.language": "fr" }), "fr"],
  ])(
    "goes back to this computer's language at sign-out, not the company's default, with %s",
    async (_name, stored, after) => {
      const i18n = await pageLoad(stored);
      const { forgetSignedIn } = await import("../base/signOut");
      i18n.applyTenantLanguage("de");
      forgetSignedIn();
      expect(i18n.currentLanguage()).toBe(after);
    },
  );

  it("keeps a choice made on this page at sign-out, even when storage cannot be written", async () => {
    const i18n = await pageLoad(storage({}, true));
    const { forgetSignedIn } = await import("../base/signOut");
    i18n.applyTenantLanguage("it");
    i18n.chooseLanguage("de");
    forgetSignedIn();
    expect(i18n.currentLanguage()).toBe("de");
  });

  it("keeps a choice for the page when storage cannot be written", async () => {
    const i18n = await pageLoad(storage({}, true));
    i18n.chooseLanguage("de");
    expect(i18n.currentLanguage()).toBe("de");
  });

  it("ignores a tenant default that is not one of the four", async () => {
    const i18n = await pageLoad(storage());
    i18n.applyTenantLanguage("es");
    expect(i18n.currentLanguage()).toBe("en");
  });
});

describe("translators", () => {
  it("fills placeholders only from parameters and leaves missing ones as written", async () => {
    const { translate } = await pageLoad(storage());
    expect(translate("common.lock.heldByName", { name: "Anna", time: "09:30" })).toBe(
      "Being edited by Anna since 09:30",
    );
    expect(translate("common.lock.heldByName", { name: "Anna" })).toBe("Being edited by Anna since {{time}}");
    expect(translate("common.lock.heldByName", { name: "Anna", time: "1", lng: "de", defaultValue: "x" })).toBe(
      "Being edited by Anna since 1",
    );
  });

  it("writes a document in its own language whatever the UI language", async () => {
    const { fixedTranslator, chooseLanguage } = await pageLoad(storage());
    chooseLanguage("fr");
    expect(fixedTranslator("it")("common.save")).toBe("Salva");
    expect(fixedTranslator("de")("common.close")).toBe("Schliessen");
  });

  it("answers the key itself, never null, for a key that has no text", async () => {
    const { translate } = await pageLoad(storage());
    expect(translate("common.nothingHere")).toBe("common.nothingHere");
  });

  it("picks the plural form by count", async () => {
    const { i18n, fixedTranslator } = await pageLoad(storage());
    i18n.addResourceBundle(
      "de",
      "translation",
      { test: { items_one: "{{count}} Eintrag", items_other: "{{count}} Einträge" } },
      true,
    );
    expect(fixedTranslator("de")("test.items", {}, 1)).toBe("1 Eintrag");
    expect(fixedTranslator("de")("test.items", {}, 3)).toBe("3 Einträge");
  });
});
