// The layout check's rules on the smallest pages that show each fault as the screens had it, and
// on what is drawn so on purpose (a shortened name with its tooltip, a code block that scrolls):
// the faults it names, by kind, in Chromium's own layout.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useSuiteBrowser } from "./browser";
import { layoutFaults } from "./layoutFaults";

const browser = useSuiteBrowser();
let page: Page;

beforeAll(async () => {
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 900, height: 600 });
});

afterAll(async () => {
  await page?.close();
});

// A main column that scrolls, as the frame's: what it holds below the window is reached by scrolling it.
const column = (inside: string, positioned = false) =>
  `<div style="height:100vh;overflow:auto;${positioned ? "position:relative" : ""}"><div style="height:2000px"></div>${inside}</div>`;
const hiddenInput = `<label>Attach files<input type="file" aria-label="files" style="position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0,0,0,0)"></label>`;
const card = (inside: string) => `<div style="border:1px solid #999;width:160px;padding:4px">${inside}</div>`;
const shortened = (title: string) =>
  `<span ${title} style="display:block;overflow:hidden;text-overflow:ellipsis;white-space:nowrap">Société coopérative de fromagerie d'alpage du Pays-d'Enhaut</span>`;

const cases: [string, string, string[]][] = [
  ["a hidden file input placed against the page, below the column's end", column(hiddenInput), ["frame", "frame"]],
  ["the same input placed in its column", column(hiddenInput, true), []],
  ["a raw placeholder", "<p>Connected to bexio: {{company}}</p>", ["text"]],
  ["an ISO date in a notice", "<p>Quantities without a price on 2026-12-17: 1.250 ZKBGOLD</p>", ["text"]],
  ["a minus sign glued to its currency", "<p>Open CHF-3'405'969.94</p>", ["text"]],
  [
    "amounts of one screen in two grouping styles",
    "<p>CHF 7’775’605.90</p><p>€38,096.17</p><p>JP¥ 39’500</p>",
    ["text"],
  ],
  [
    "an e-mail's text in the customer's language, in its text area",
    `<p>CHF 13 501.70</p><textarea aria-label="Text">Rechnung über CHF 162'958.60</textarea>`,
    [],
  ],
  [
    "amounts grouped alike, beside a phone number",
    "<p>CHF 7’775’605.90</p><p>EUR 38’096.17</p><p>+41 33 676 77 11</p>",
    [],
  ],
  ["a rate broken from its sign", `<div style="width:24px">8.1 %</div>`, ["break"]],
  [
    "an invoice number broken at its hyphen",
    `<div style="width:330px">Gutschriften CHF 2'702.50 Rechnung 2026-009</div>`,
    ["break"],
  ],
  ["a date broken between its day and year", `<div style="width:60px">12 déc. 2027</div>`, ["break"]],
  [
    "an amount with its currency on one line",
    `<div style="width:330px">Gutschriften CHF 2'702.50 Rechnung 2026&#8209;009</div>`,
    [],
  ],
  [
    "a name shortened with its tooltip, in a card",
    card(shortened(`title="Société coopérative de fromagerie d'alpage du Pays-d'Enhaut"`)),
    [],
  ],
  ["a name shortened without a tooltip", card(shortened("")), ["cut"]],
  [
    "a code block that scrolls, in a card",
    card(
      `<pre style="overflow-x:auto;border:1px solid #ccc">claude mcp add vantorix -- /home/beat/Programme/Vantorix/vantorix-desktop mcp</pre>`,
    ),
    [],
  ],
  ["a field that nothing names", `<input value="3000">`, ["control"]],
];

describe("the layout check's rules", () => {
  it.each(cases)("%s", async (_, html, kinds) => {
    await page.setContent(`<!doctype html><html><body style="margin:0;font:16px sans-serif">${html}</body></html>`);
    const faults = await page.evaluate(layoutFaults, { tabsInOneRow: true });
    expect(faults.map((fault) => fault.kind).sort(), JSON.stringify(faults)).toEqual(kinds);
  });
});
