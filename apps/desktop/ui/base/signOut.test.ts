// Module state outlives every screen, and so the user who signs out: each store, cache, collection
// or variable at a module's top either belongs to a module that registers its keeping for the
// sign-out, or is named here as the page's own, with why no user's records are in it.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const ui = fileURLToPath(new URL("..", import.meta.url));

/** Module state that holds nothing of the signed-in user or company, by file and name. */
const pageOwn: Record<string, string> = {
  "core/close.ts:closeStore": "the reason that holds the window's close",
  "core/close.ts:questions": "the window's close questions",
  "core/close.ts:flushes": "the window's close flushes",
  "core/close.ts:handlerInstalled": "the window's close handling",
  "core/session.ts:sessionStore": "who is signed in: the sign-out itself empties it",
  "base/signOut.ts:keepings": "the keepings themselves",
  "core/format.ts:intlObjects": "formatters by locale",
  "core/native.ts:nextListenerId": "a counter",
  "core/locks.ts:held": "the edit locks held, released by the close flushes before the sign-out",
  "core/locks.ts:liveHolds": "the forms shown that hold a lock; they go with the frame",
  "core/locks.ts:queues": "lock requests in flight",
  "core/locks.ts:flushRegistered": "the close flush of the edit locks",
  "assistant/assistantStore.ts:assistantStore": "this computer's assistant switch and the calls running now",
  "firstRestore.ts:first": "the start's own question who is signed in, taken by the first restore",
  "accounting/pdfLibrary.ts:library": "the PDF viewer's code",
  "pdf/pdfLib.ts:loading": "the PDF writer's code",
  "pdf/pdfLib.ts:source": "where the document fonts are read from",
  "pdf/pdfLib.ts:fonts": "the document fonts",
  "pdf/pdfLib.ts:readFonts": "the document fonts as parsed",
  "i18n/index.ts:parsed": "the catalogues read so far",
  "accounting/useEntryForm.ts:takenPrefills": "keys of history entries whose prefill was taken",
  "accounting/useJournalSearch.ts:noCounts": "an empty map, never written",
  "crm/ContactRelations.tsx:NO_CHOICES": "an empty list, never written",
  "accounting/JournalPage.tsx:noEntries": "an empty list, never written",
  "pdf/pdfText.ts:charsets": "the glyphs of the standard fonts",
  "pdf/pdfText.ts:advances": "the widths of the standard fonts",
  "billing/invoiceForm.ts:readings": "each line form's reading, held by the line itself and gone with it",
  "core/format.ts:decimalSigns": "decimal signs by locale",
  "core/format.ts:currencyForms": "currency symbols and placement by locale",
  "crm/importValues.ts:codesByName": "the region names of the four languages",
  "core/countries.ts:optionsByLanguage": "the country names by language",
};

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// A top-level declaration: its name, then an optional type (which may hold arrows), then its value.
const DECLARATION = /^(?:export )?(const|let|var) (\w+)(?::(?:[^=]|=>)+)?\s*=\s*(.*)$/;
// A store, or a collection that starts empty (a filled one is a table of the code).
const HOLDER = /^(?:create\b|new (?:Map|Set|WeakMap|WeakSet)(?:<.*>)?\(\)|\[\]|\{\})/;
const DECLARED_ONLY = /^(?:export )?(?:let|var) (\w+)\b/;

/** The module's top-level stores, collections and variables. */
function moduleState(text: string): string[] {
  return text.split("\n").flatMap((line) => {
    const declared = DECLARATION.exec(line);
    if (declared) return declared[1] !== "const" || HOLDER.test(declared[3]) ? [declared[2]] : [];
    const bare = DECLARED_ONLY.exec(line);
    return bare ? [bare[1]] : [];
  });
}

describe("module state and the sign-out", () => {
  const files = sources(ui).map((path) => ({ file: relative(ui, path), text: readFileSync(path, "utf8") }));

  it("finds the stores it is about", () => {
    const found = files.flatMap(({ file, text }) => moduleState(text).map((name) => `${file}:${name}`));
    expect(found).toEqual(
      expect.arrayContaining([
        "bexio/importStore.ts:bexioImportStore",
        "bexio/importStore.ts:fileUsageCache",
        "core/users.ts:remembered",
      ]),
    );
  });

  it("is dropped at sign-out unless it is the page's own", () => {
    const unaccounted = files.flatMap(({ file, text }) =>
      text.includes("keptUntilSignOut({")
        ? []
        : moduleState(text)
            .map((name) => `${file}:${name}`)
            .filter((key) => !(key in pageOwn)),
    );
    expect(unaccounted).toEqual([]);
  });

  it("names as the page's own only what is there", () => {
    const present = new Set(files.flatMap(({ file, text }) => moduleState(text).map((name) => `${file}:${name}`)));
    expect(Object.keys(pageOwn).filter((key) => !present.has(key))).toEqual([]);
  });
});
