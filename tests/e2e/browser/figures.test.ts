// Figures (numbers, codes, dates, amounts with their currency, rates with their sign) and status
// badges stay on one line in the billing screens, in each language at the window's usual and
// smallest sizes: as laid out, and with their table or list squeezed to its narrowest, where every
// place a line may break inside a figure shows.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const totals = (net: number, vat: number) => ({
  netTotal: net,
  vatTotal: vat,
  rounding: 0,
  grossTotal: net + vat,
  vatByRate: [{ rate: 810, base: net, amount: vat }],
});
const customer = { number: 1, name: "Bergbahn Niesen AG" };

/** An invoice of 6'387.50 with a discounted line, paid in part and credited by credit note 2026-009; a product and a recurring invoice. */
function fixture(): Fixture {
  const company = structuredClone(demo) as unknown as Fixture;
  const records = company.tenants[0].records!;
  const montage = { description: "Montage", quantity: 30, unitPrice: 9500, vatRate: 810, net: 285000 };
  const lines = [
    {
      description: "Hobelbank aus Eiche",
      quantity: 1.25,
      unitPrice: 250000,
      vatRate: 810,
      discount: { rate: 500 },
      net: 296875,
    },
    montage,
  ];
  records.invoices = [
    {
      id: "inv-1",
      number: "2026-015",
      status: "issued",
      customerId: "c-1",
      customer,
      date: "2026-11-02",
      dueDate: "2026-12-02",
      lines,
      totals: totals(590875, 47875),
      credited: 270250,
      revision: 1,
    },
    {
      id: "inv-cn",
      number: "2026-009",
      status: "issued",
      customerId: "c-1",
      customer,
      date: "2026-11-20",
      creditFor: "inv-1",
      creditForNumber: "2026-015",
      lines: [montage],
      totals: totals(250000, 20250),
      revision: 1,
    },
  ];
  records.payments = [{ id: "pay-1", invoiceId: "inv-1", date: "2026-11-30", amount: 100000, currency: "CHF" }];
  records.products = [{ id: "p-1", name: "Montage pro Stunde", unitPrice: 9500, vatRate: 810, revision: 1 }];
  records.recurring = [
    {
      id: "rec-1",
      name: "Wartung Sessellift",
      customerId: "c-1",
      startDate: "2027-12-12",
      every: 3,
      paymentDays: 30,
      currency: "CHF",
      lines: [montage],
      totals: totals(285000, 23085),
      revision: 1,
    },
  ];
  return company;
}

/** The texts among these elements that take more than one line. */
const brokenTexts = (selector: string) =>
  [...document.querySelectorAll(selector)].flatMap((element) => {
    const range = document.createRange();
    const tops: number[] = [];
    const texts = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      if (!node.textContent?.trim()) continue;
      range.selectNodeContents(node);
      tops.push(...[...range.getClientRects()].filter((box) => box.width > 1).map((box) => box.top));
    }
    const lineHeight = parseFloat(getComputedStyle(element).fontSize);
    return tops.some((top) => Math.abs(top - tops[0]) > lineHeight / 2) ? [element.textContent?.trim() ?? ""] : [];
  });

/** Squeezes the element to the narrowest its content allows. */
const squeeze = (selector: string) => {
  for (const element of document.querySelectorAll<HTMLElement>(selector)) {
    element.style.width = "1px";
    element.style.minWidth = "0";
  }
};

async function open(path: string, language: string, viewport: { width: number; height: number }): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript((code) => localStorage.setItem("vantorix.language", code), language);
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

interface Case {
  screen: string;
  path: string;
  /** Shown once the screen has its content. */
  ready: string;
  /** The figures' elements. */
  figures: string;
  /** The table or list they stand in. */
  holder: string;
}

const cases: Case[] = [
  {
    screen: "the invoice's lines, totals and payments",
    path: "/billing/invoices/inv-1",
    ready: "[data-testid=invoice-lines] td",
    figures:
      "[data-testid=invoice-lines] td:not(:first-child), [data-testid=invoice-totals] dd, section:has([data-testid=payment-sums]) table td:nth-child(-n+2)",
    holder: "[data-testid=invoice-lines], [data-testid=invoice-totals], section:has([data-testid=payment-sums]) table",
  },
  {
    screen: "the invoice's facts",
    path: "/billing/invoices/inv-1",
    ready: "[data-testid=credited-by] a",
    figures:
      "[data-testid=invoice-facts] dd:not(:has([data-testid=credited-by])), [data-testid=credited-by] > *, [data-testid=invoice-status]",
    holder: "[data-testid=invoice-facts]",
  },
  {
    screen: "the credit note's facts",
    path: "/billing/invoices/inv-cn",
    ready: "[data-testid=invoice-facts] a",
    figures: "[data-testid=invoice-facts] dd, [data-testid=invoice-status]",
    holder: "[data-testid=invoice-facts]",
  },
  {
    screen: "the invoice list",
    path: "/billing/invoices",
    ready: "[data-testid=invoice-row]",
    figures: "[data-testid=invoice-row] td:not(:nth-child(3))",
    holder: "table:has([data-testid=invoice-row])",
  },
  {
    screen: "the recurring list",
    path: "/billing/recurring",
    ready: "[data-testid=recurring-row] td:nth-child(4):not(:empty)",
    figures: "[data-testid=recurring-row] td:nth-child(4), [data-testid=recurring-row] td:nth-child(5)",
    holder: "table:has([data-testid=recurring-row])",
  },
  {
    screen: "the products",
    path: "/billing/products",
    ready: "[data-testid=product-row]",
    figures: "[data-testid=product-row] td.tabular-nums",
    holder: "[data-testid=products]",
  },
];

const sizes = [
  { width: 1280, height: 800 },
  { width: 900, height: 600 },
];

describe.each(["fr", "it", "de", "en"])("in %s", (language) => {
  it.each(cases.flatMap((one) => sizes.map((size) => [one.screen, size, one] as const)))(
    "%s keep every figure on one line at %o, as laid out and squeezed",
    async (_screen, size, { path, ready, figures, holder }) => {
      await service.control("POST", "seed", fixture());
      const page = await open(path, language, size);
      await page.locator(ready).first().waitFor();
      expect(await page.locator(figures).count(), "the figures shown").toBeGreaterThan(0);
      expect(await page.evaluate(brokenTexts, figures), "as laid out").toEqual([]);
      await page.evaluate(squeeze, holder);
      expect(await page.evaluate(brokenTexts, figures), "squeezed").toEqual([]);
    },
  );
});
