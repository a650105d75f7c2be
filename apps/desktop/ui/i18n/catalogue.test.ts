// Keeps the four catalogues in lockstep: keys, placeholders, plural pairs and line structure.
import { describe, expect, it } from "vitest";
import { catalogue, languages } from "./index";

type Tree = { [key: string]: string | Tree };

function leaves(tree: Tree, prefix = ""): Map<string, unknown> {
  const found = new Map<string, unknown>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (value !== null && typeof value === "object") {
      for (const [leaf, text] of leaves(value, path)) found.set(leaf, text);
    } else {
      found.set(path, value);
    }
  }
  return found;
}

const codes = languages.map((language) => language.code);
const texts = new Map(codes.map((code) => [code, leaves(catalogue(code) as Tree)]));
const english = texts.get("en")!;
const others = codes.filter((code) => code !== "en");

const placeholders = (text: string) => [...text.matchAll(/\{\{(.*?)\}\}/g)].map((match) => match[1]).sort();

/** The family sizes that the finished catalogue has; screens still to come leave families short. */
const familySizes: Record<string, number> = {
  common: 25,
  login: 39,
  update: 4,
  layout: 10,
  home: 26,
  crm: 198,
  billing: 225,
  accounting: 435,
  settings: 75,
  bexioImport: 77,
  export: 16,
  errors: 195,
};

describe("the translation catalogue", () => {
  it.each(others)("%s has exactly the English keys", (code) => {
    const keys = [...texts.get(code)!.keys()];
    expect(keys.filter((key) => !english.has(key))).toEqual([]);
    expect([...english.keys()].filter((key) => !texts.get(code)!.has(key))).toEqual([]);
  });

  it.each(codes)("every %s leaf is a non-empty text", (code) => {
    const bad = [...texts.get(code)!].filter(([, text]) => typeof text !== "string" || text.trim() === "");
    expect(bad.map(([key]) => key)).toEqual([]);
  });

  it.each(others)("%s has the same placeholders per key as English", (code) => {
    const differing = [...english].filter(
      ([key, text]) => placeholders(String(text)).join() !== placeholders(String(texts.get(code)!.get(key))).join(),
    );
    expect(differing.map(([key]) => key)).toEqual([]);
  });

  it.each(codes)("%s placeholders are plain names, with no formats or nested keys", (code) => {
    const bad = [...texts.get(code)!].filter(([, text]) => {
      const value = String(text);
      return value.includes("$t(") || placeholders(value).some((name) => !/^[A-Za-z][A-Za-z0-9]*$/.test(name));
    });
    expect(bad.map(([key]) => key)).toEqual([]);
  });

  it("plural texts come in complete pairs", () => {
    const incomplete = [...english.keys()]
      .filter((key) => /_(one|other)$/.test(key))
      .filter((key) => {
        const stem = key.replace(/_(one|other)$/, "");
        return !english.has(`${stem}_one`) || !english.has(`${stem}_other`);
      });
    expect(incomplete).toEqual([]);
  });

  it.each(others)("a multi-line English text is multi-line in %s, and only then", (code) => {
    const differing = [...english].filter(
      ([key, text]) => String(text).includes("\n") !== String(texts.get(code)!.get(key)).includes("\n"),
    );
    expect(differing.map(([key]) => key)).toEqual([]);
  });

  it("German is written the Swiss way, without ß", () => {
    expect([...texts.get("de")!].filter(([, text]) => String(text).includes("ß")).map(([key]) => key)).toEqual([]);
  });

  it("has only the known families, and reports how complete each is", () => {
    const counts = new Map<string, number>();
    for (const key of english.keys()) {
      const family = key.split(".")[0];
      counts.set(family, (counts.get(family) ?? 0) + 1);
    }
    expect([...counts.keys()].filter((family) => !(family in familySizes))).toEqual([]);
    const report = Object.entries(familySizes)
      .map(([family, size]) => `${family} ${counts.get(family) ?? 0}/${size}`)
      .join(", ");
    console.info(`catalogue families: ${report}`);
  });
});
