import { describe, expect, it } from "vitest";
import { fixedTranslator, languages } from "../i18n";
import { bexioReferenceTexts } from "./bexioJournal";

describe("bexioReferenceTexts", () => {
  // Numbers as bexio lets users type them, with what a replacement pattern or a placeholder would take.
  const numbers = ["RE-1042", "$&-7", "{{nr}}", ""];

  it.each(languages.map((language) => language.code))(
    "gives in %s the catalogue's texts with each number as typed",
    (code) => {
      const t = fixedTranslator(code);
      const texts = bexioReferenceTexts(t);
      for (const nr of numbers) {
        expect([texts.invoice(nr), texts.creditNote(nr), texts.manual(nr), texts.bank(nr)]).toEqual(
          ["invoice", "creditNote", "manual", "bank"].map((kind) => t(`bexioImport.reference.${kind}`, { nr })),
        );
      }
    },
  );
});
