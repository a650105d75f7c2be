// The screens that hold a real company's figures and names, measured in Chromium at the window's
// usual size and at its smallest: tables fit their column or scroll inside their own box with
// their key column in view, selects and fields are as wide as what they hold can reasonably be,
// and figures stay inside their cards.
import { createHash } from "node:crypto";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { PDFDocument, PageSizes, StandardFonts } from "pdf-lib";
import { addDays, demoCompany } from "../../stand-ins/service/demo";
import { todayDate } from "../../stand-ins/service/resources/books";
import type { JsonObject } from "../../stand-ins/service/http";
import type { Fixture } from "../../stand-ins/service/store";
import { launchBrowser, service, type Browser } from "./browser";
import { catalogues, showAddress, text, type Language } from "./layoutSteps";
import { installNativeFake, signedInAs } from "./nativeFake";

const COOPERATIVE = "Landwirtschaftliche Genossenschaft Simmental-Saanenland und Obersimmental-Lenk, Zweisimmen";
const LONG_EMAIL = "verwaltung.buchhaltung@landi-simmental-saanenland.example";
const LONG_PRODUCT = "Mähdrescher-Revision komplett (Schneidwerk, Dreschtrommel, Hydraulik)";
const EUR_IBAN = "CH5604835012345678009";
const QR_IBAN = "CH4431999123000889012";
const PAYROLL = "e-payroll";
const PAYSLIP = "Lohnabrechnung Dezember 2026 Genossenschaft Simmental-Saanenland.pdf";
const QR_INVOICE = "inv-qr";

/** Sales of the farm shop on each of the last days, so that the bank's ledger is longer than a window of rows. */
const shopSales = (first: number, today: string) =>
  Array.from({ length: 150 }, (_, index) => ({
    id: `e-shop-${index}`,
    number: first + index,
    date: addDays(today, -150 + index),
    description: `Barverkauf Hofladen Tageseinnahmen ${index + 1}`,
    postings: [
      { account: "1020", unit: "CHF", debit: 1_250_000 + index * 1_035, credit: 0 },
      { account: "3200", unit: "CHF", debit: 0, credit: 1_250_000 + index * 1_035 },
    ],
  }));

function realContentFixture(): Fixture {
  const fixture = demoCompany();
  const company = fixture.tenants[0];
  const today = todayDate();
  company.tenant = {
    ...company.tenant,
    name: COOPERATIVE,
    company: { ...(company.tenant.company as JsonObject), iban: QR_IBAN, email: LONG_EMAIL },
  };
  const records = company.records!;
  const accounts = records.accounts as { id: string; number: string; parentId?: string }[];
  const liquid = accounts.find((account) => account.number === "1020")!.parentId;
  accounts.push({
    id: "a-1025",
    number: "1025",
    name: "Bank EUR (Fremdwährungskonto Zürcher Kantonalbank)",
    group: false,
    parentId: liquid,
    revision: 1,
  } as never);
  records.bankAccounts!.push({
    id: "iban-eur",
    iban: EUR_IBAN,
    account: "1025",
    currency: "EUR",
    name: "Zürcher Kantonalbank Fremdwährungskonto",
  } as never);
  // The statement's balance in the hundreds of millions; the EUR account overdrawn.
  const statement = records.bankStatements![0] as { opening: number; closing: number };
  statement.opening += 12_500_000_000 - statement.closing + 12_529_250_590;
  statement.closing = 12_529_250_590;
  records.bankStatements!.push({
    id: "stmt-eur",
    iban: EUR_IBAN,
    currency: "EUR",
    from: addDays(today, -30),
    to: addDays(today, -1),
    opening: -379_180_724,
    closing: -379_180_724,
    transactions: [],
  } as never);
  const entries = records.entries as { id: string; number: number }[];
  const next = Math.max(...entries.map((entry) => entry.number)) + 1;
  entries.push(
    {
      id: "e-capital",
      number: next,
      date: addDays(today, -200),
      description: "Kapitalerhöhung Genossenschaftsanteile",
      postings: [
        { account: "1020", unit: "CHF", debit: 12_500_000_000, credit: 0 },
        { account: "2800", unit: "CHF", debit: 0, credit: 12_500_000_000 },
      ],
    } as never,
    {
      id: PAYROLL,
      number: next + 1,
      date: addDays(today, -3),
      description: "Lohnzahlung Dezember",
      postings: [
        { account: "5000", unit: "CHF", debit: 360_000_000, credit: 0 },
        { account: "5700", unit: "CHF", debit: 54_000_000, credit: 0 },
        { account: "1020", unit: "CHF", debit: 0, credit: 414_000_000 },
      ],
    } as never,
  );
  entries.push(...(shopSales(next + 2, today) as never[]));
  records.contacts!.push(
    {
      id: "c-coop",
      number: 90,
      type: "company",
      name: COOPERATIVE,
      address: { street: "Lenkstrasse", houseNumber: "2", postalCode: "3770", city: "Zweisimmen", country: "CH" },
      email: LONG_EMAIL,
      phone: "+41 33 722 40 10",
      language: "de",
      revision: 1,
    } as never,
    {
      id: "c-ti",
      number: 91,
      type: "company",
      name: "Società cooperativa agricola ticinese di Lugano e del Mendrisiotto",
      address: { street: "Via Cantonale", houseNumber: "14", postalCode: "6900", city: "Lugano", country: "CH" },
      email: "amministrazione.contabilita@cooperativa-ticinese.example",
      phone: "+41 91 922 12 34",
      language: "it",
      revision: 1,
    } as never,
    {
      id: "c-li",
      number: 92,
      type: "person",
      firstName: "Žaneta",
      lastName: "Wohlwend-Ospelt",
      address: { street: "Städtle", houseNumber: "35", postalCode: "9490", city: "Vaduz", country: "LI" },
      email: "zaneta.wohlwend-ospelt@treuhand-vaduz.example",
      mobile: "+423 792 45 67",
      language: "de",
      revision: 1,
    } as never,
  );
  records.products!.push({
    id: "p-long",
    name: LONG_PRODUCT,
    unitPrice: 1_249_000,
    vatRate: 810,
    account: "3400",
    revision: 1,
  } as never);
  records.units = [{ id: "u-gold", code: "ZKBGOLD", name: "ZKB Gold ETF AA CHF", scale: 3, revision: 1 }] as never;
  const customer = {
    number: 90,
    name: COOPERATIVE,
    address: { street: "Lenkstrasse", houseNumber: "2", postalCode: "3770", city: "Zweisimmen", country: "CH" },
  };
  const gross = 777_560_590;
  records.invoices!.push({
    id: QR_INVOICE,
    number: "2026-118",
    status: "issued",
    customerId: "c-coop",
    customer,
    date: addDays(today, -60),
    dueDate: addDays(today, -30),
    currency: "CHF",
    language: "fr",
    lines: [
      {
        description: "Getreidetrocknungsanlage Ersatzteile",
        quantity: 1,
        unitPrice: 719_300_000,
        vatRate: 810,
        account: "3400",
        net: 719_300_000,
      },
    ],
    totals: {
      netTotal: 719_300_000,
      vatTotal: 58_263_300,
      rounding: -2710,
      grossTotal: gross,
      vatByRate: [{ rate: 810, base: 719_300_000, amount: 58_263_300 }],
    },
    creditor: {
      name: COOPERATIVE,
      address: { street: "Lenkstrasse", houseNumber: "2", postalCode: "3770", city: "Zweisimmen", country: "CH" },
      email: LONG_EMAIL,
    },
    payment: { iban: QR_IBAN, referenceType: "QRR", reference: "210000000003139471430009017" },
    issuedAt: `${addDays(today, -60)}T09:00:00.000Z`,
    revision: 1,
  } as never);
  return fixture;
}

/** A one-page payslip, stored as the application would and attached to the payroll entry. */
async function attachPayslip(): Promise<void> {
  const document = await PDFDocument.create();
  document.addPage(PageSizes.A4).drawText("Lohnabrechnung Dezember", {
    x: 40,
    y: 780,
    size: 14,
    font: await document.embedFont(StandardFonts.Helvetica),
  });
  const bytes = await document.save();
  const file = {
    name: PAYSLIP,
    type: "application/pdf",
    size: bytes.length,
    sha256: createHash("sha256").update(bytes).digest("hex"),
  };
  const registered = (await service.call("token-anna", "POST", "/accounting/files", file)).body as {
    upload: { url: string; headers: Record<string, string> };
  };
  await fetch(registered.upload.url, {
    method: "PUT",
    headers: registered.upload.headers,
    body: new Uint8Array(bytes),
  });
  await service.call("token-anna", "POST", `/accounting/entries/${PAYROLL}/attachments`, file);
}

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
  await service.reset();
  await service.control("POST", "seed", realContentFixture());
  await attachPayslip();
});

afterAll(async () => {
  await browser?.close();
});

/** Where the screens are kept: of every case when VANTORIX_SCREENS names a folder, else of the cases that fail. */
const SHOTS = {
  folder:
    process.env.VANTORIX_SCREENS ??
    fileURLToPath(new URL("../../../build/layout-screens/real-content", import.meta.url)),
  all: process.env.VANTORIX_SCREENS !== undefined,
};
mkdirSync(SHOTS.folder, { recursive: true });

const USUAL = { width: 1280, height: 800 } as const;
const SMALLEST = { width: 900, height: 600 } as const;
type Size = typeof USUAL | typeof SMALLEST;

/** One page of the application, signed in, for each language and size; the cases go from screen to screen on it. */
const pages = new Map<string, Page>();

async function pageFor(language: Language, size: Size): Promise<Page> {
  const key = `${language} ${size.width}`;
  let page = pages.get(key);
  if (!page) {
    page = await browser.context.newPage();
    await page.setViewportSize(size);
    await installNativeFake(page, { ...signedInAs("token-anna"), answers: { check_update: { value: null } } });
    await page.addInitScript((code) => localStorage.setItem("vantorix.language", code), language);
    pages.set(key, page);
  }
  return page;
}

/**
 * A screen, in a language and at a size, once it has drawn what it reads: no loading text and the
 * same text two frames apart. It is shown as a link of the application would; a screen on the route
 * already shown is loaded anew, so that it starts as first drawn.
 */
async function showAt(language: Language, path: string, size: Size): Promise<Page> {
  const page = await pageFor(language, size);
  const shown = page.url() === "about:blank" ? undefined : await page.evaluate(() => location.pathname);
  if (shown === undefined || shown === new URL(path, inject("pageOrigin")).pathname) {
    await page.goto(`${inject("pageOrigin")}${path}`);
    await page.getByTestId("side-bar").waitFor();
  } else {
    await page.evaluate(showAddress, path);
  }
  await page.evaluate(async (loading) => {
    const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    for (let before = ""; ;) {
      await frames();
      const now = document.body.innerText;
      if (!now.includes(loading) && now === before) return;
      before = now;
    }
  }, catalogues[language].common.loading);
  return page;
}

/**
 * A table fits the main column, or scrolls sideways inside its own box, which the column holds,
 * with its key cells in view when scrolled to its end; and the column itself never scrolls sideways.
 */
const tableFits = ({ table, key }: { table: string; key: string }): string[] => {
  const faults: string[] = [];
  const column = document.querySelector("[data-testid=main-column]")!;
  const columnRight = column.getBoundingClientRect().left + column.clientWidth;
  if (column.scrollWidth > column.clientWidth + 1)
    faults.push(`the main column scrolls sideways: ${column.scrollWidth} px in ${column.clientWidth}`);
  const shown = document.querySelector(table);
  if (!shown) return [...faults, `no ${table}`];
  let box = shown.parentElement!;
  while (box !== column && getComputedStyle(box).overflowX === "visible") box = box.parentElement!;
  const tableRight = () => shown.getBoundingClientRect().right;
  if (box === column) {
    if (tableRight() > columnRight + 1)
      faults.push(`${table} ends at ${Math.round(tableRight())}, beyond the column's ${Math.round(columnRight)}`);
    return faults;
  }
  const view = box.getBoundingClientRect();
  const viewRight = view.left + box.clientWidth;
  if (viewRight > columnRight + 1)
    faults.push(`${table}'s box ends at ${Math.round(viewRight)}, beyond the column's ${Math.round(columnRight)}`);
  box.scrollLeft = box.scrollWidth;
  if (tableRight() > viewRight + 1) faults.push(`${table} cannot be scrolled to its end`);
  for (const cell of shown.querySelectorAll(key)) {
    const at = cell.getBoundingClientRect();
    if (at.left < view.left - 1 || at.right > viewRight + 1)
      faults.push(`«${cell.textContent}» out of view with ${table} scrolled to its end`);
  }
  box.scrollLeft = 0;
  return faults;
};

/** Each element lies inside its card (the nearest ancestor of the other selector) and shows its text whole. */
const insideCard = ({ element, card }: { element: string; card: string }): string[] =>
  [...document.querySelectorAll(element)].flatMap((shown) => {
    const at = shown.getBoundingClientRect();
    const holder = shown.closest(card)!.getBoundingClientRect();
    const whole = shown.scrollWidth <= shown.clientWidth + 1;
    const inside = at.left >= holder.left - 1 && at.right <= holder.right + 1;
    return whole && inside
      ? []
      : [
          `«${shown.textContent}» stands ${Math.round(Math.max(shown.scrollWidth - shown.clientWidth, at.right - holder.right))} px out of its card`,
        ];
  });

/** Each element that shows less than its text carries the whole text as its tooltip. */
const shortenedHaveTooltips = (element: string): string[] =>
  [...document.querySelectorAll<HTMLElement>(element)]
    .filter((shown) => shown.scrollWidth > shown.clientWidth + 1 && shown.title !== shown.textContent)
    .map((shown) => `«${shown.textContent}» shortened without its full text as tooltip`);

/** The fields (by accessible label or the text of their label) show their whole text. */
const fieldsShowWhole = (label: string): string[] => {
  const fields = [
    ...document.querySelectorAll<HTMLElement>(`[aria-label="${label}"]`),
    ...[...document.querySelectorAll("label")]
      .filter((around) => around.firstElementChild?.textContent?.trim() === label)
      .map((around) => around.querySelector<HTMLElement>("input, select, textarea")),
  ].filter((field): field is HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement => !!field);
  if (fields.length === 0) return [`no field "${label}"`];
  const probe = document.createElement(fields[0] instanceof HTMLSelectElement ? "select" : "span");
  probe.style.cssText =
    "position:absolute;left:-10000px;visibility:hidden;white-space:pre;width:auto;min-width:0;max-width:none";
  document.body.appendChild(probe);
  const faults = fields.flatMap((field) => {
    const style = getComputedStyle(field);
    const width = field.getBoundingClientRect().width;
    if (field instanceof HTMLTextAreaElement) {
      return field.scrollHeight > field.clientHeight + 1
        ? [`"${label}" ${Math.round(width)} px wide shows ${field.clientHeight} of its ${field.scrollHeight} px`]
        : [];
    }
    probe.className = field.className;
    for (const property of [
      "fontFamily",
      "fontSize",
      "fontWeight",
      "letterSpacing",
      "paddingLeft",
      "paddingRight",
      "borderLeftWidth",
      "borderRightWidth",
    ] as const)
      probe.style[property] = style[property];
    if (field instanceof HTMLSelectElement) probe.replaceChildren(new Option(field.selectedOptions[0]?.text ?? ""));
    else probe.textContent = field.value;
    const needed = probe.getBoundingClientRect().width;
    return needed > width + 1
      ? [
          `"${label}" ${Math.round(width)} px wide, «${field instanceof HTMLSelectElement ? field.selectedOptions[0]?.text : field.value}» needs ${Math.round(needed)} px`,
        ]
      : [];
  });
  probe.remove();
  return faults;
};

/** A select stays inside its place however long its options, and the main column never scrolls sideways. */
const selectInPlace = (label: string): string[] => {
  const select = document.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`);
  if (!select) return [`no select "${label}"`];
  const column = document.querySelector("[data-testid=main-column]")!;
  const place = select.parentElement!.getBoundingClientRect();
  const faults =
    column.scrollWidth > column.clientWidth + 1
      ? [`the main column scrolls sideways: ${column.scrollWidth} px in ${column.clientWidth}`]
      : [];
  const right = select.getBoundingClientRect().right;
  return right > place.right + 1
    ? [...faults, `"${label}" ends ${Math.round(right - place.right)} px beyond its place`]
    : faults;
};

/** The element keeps the given width and height beside the text it stands with. */
const keepsSize = ({ element, size }: { element: string; size: number }): string[] =>
  [...document.querySelectorAll(element)].flatMap((shown) => {
    const at = shown.getBoundingClientRect();
    return Math.abs(at.width - size) > 0.5 || Math.abs(at.height - size) > 0.5
      ? [`${element} drawn ${at.width.toFixed(1)} × ${at.height.toFixed(1)} px`]
      : [];
  });

/** The text of the element stays on one line. */
const oneLine = (element: string): string[] =>
  [...document.querySelectorAll<HTMLElement>(element)].flatMap((shown) => {
    const lines = shown.getBoundingClientRect().height / parseFloat(getComputedStyle(shown).lineHeight);
    return lines > 1.5 ? [`«${shown.textContent}» on ${Math.round(lines)} lines`] : [];
  });

interface FitCase {
  /** What is checked, for the test's name. */
  what: string;
  path: string;
  sizes: readonly Size[];
  languages: readonly Language[];
  /** What the user does on the screen before it is measured. */
  act?: (page: Page, language: Language) => Promise<void>;
  measure: (page: Page, language: Language) => Promise<string[]>;
}

const said = (language: Language, key: string) => text(language, { key });
const click = (key: string) => async (page: Page, language: Language) => {
  await page
    .getByRole("button", { name: said(language, key), exact: true })
    .first()
    .click();
};
const payrollViewer = async (page: Page) => {
  await page.getByRole("button", { name: PAYSLIP }).click();
  await page.locator("[data-testid=attachment-viewer] canvas").waitFor();
};

const CASES: FitCase[] = [
  {
    what: "the bank accounts table with two real links scrolls in its own box, the account in view",
    path: "/accounting/bank",
    sizes: [SMALLEST, USUAL],
    languages: ["de", "fr", "it", "en"],
    measure: (page) =>
      page.evaluate(tableFits, {
        table: "[data-testid=bank-accounts]",
        key: "tbody tr[data-testid=bank-account] > td:first-child",
      }),
  },
  {
    what: "the bank link editor stays in the box's view, its name field wider than before",
    path: "/accounting/bank",
    sizes: [SMALLEST, USUAL],
    languages: ["de", "fr"],
    act: async (page, language) => {
      await page
        .getByTestId("bank-account")
        .first()
        .getByRole("button", { name: said(language, "accounting.bank.change") })
        .click();
      await page.getByLabel(said(language, "accounting.bank.name")).fill("Zürcher Kantonalbank Fremdwährungskonto EUR");
    },
    measure: async (page, language) => [
      ...(await page.evaluate(fieldsShowWhole, said(language, "accounting.bank.name"))),
      ...(await page.evaluate(insideCard, {
        element: "[data-testid=bank-link-editor] button",
        card: "[data-testid=bank-accounts-box]",
      })),
    ],
  },
  {
    what: "the trial balance's Balance column fits",
    path: "/accounting/trial-balance",
    sizes: [SMALLEST],
    languages: ["de", "fr", "it"],
    measure: (page) => page.evaluate(tableFits, { table: "table", key: "td:first-child" }),
  },
  {
    what: "the trial balance valued in CHF scrolls in its own box, the account in view",
    path: "/accounting/trial-balance",
    sizes: [SMALLEST, USUAL],
    languages: ["en", "fr", "de", "it"],
    act: async (page, language) => {
      await page.getByLabel(said(language, "accounting.valuation.valuedIn")).selectOption("CHF");
      await page
        .getByRole("button", {
          name: text(language, { key: "accounting.valuation.value", values: { currency: "CHF" } }),
        })
        .waitFor();
    },
    measure: (page) => page.evaluate(tableFits, { table: "table", key: "td:first-child" }),
  },
  {
    what: "the account ledger's running balance fits, the ledger still drawn in a window of rows",
    path: "/accounting/ledger/1020",
    sizes: [SMALLEST],
    languages: ["de", "fr"],
    measure: async (page) => [
      ...(await page.evaluate(tableFits, { table: "table", key: "td:first-child" })),
      ...((await page.locator("tr[data-blank]").count()) > 0 ? [] : ["every ledger line drawn at once"]),
    ],
  },
  {
    what: "the contact list's phone numbers fit and the page never scrolls sideways",
    path: "/crm/contacts",
    sizes: [SMALLEST],
    languages: ["fr", "it", "de"],
    measure: (page) => page.evaluate(tableFits, { table: "table", key: "td:nth-child(2)" }),
  },
  {
    what: "the contact list's company and person icons keep their size beside a name on four lines",
    path: "/crm/contacts",
    sizes: [SMALLEST],
    languages: ["de"],
    measure: (page) => page.evaluate(keepsSize, { element: "[data-testid=contact-row] svg", size: 16 }),
  },
  {
    what: "the QR reference of a QR-IBAN company's invoice fits, its label on one line",
    path: `/billing/invoices/${QR_INVOICE}`,
    sizes: [SMALLEST, USUAL],
    languages: ["fr", "de", "it"],
    measure: async (page) => [
      ...(await page.evaluate(tableFits, { table: "[data-testid=invoice-facts]", key: "dt" })),
      ...(await page.evaluate(oneLine, "[data-testid=invoice-facts] dt")),
    ],
  },
  {
    what: "the postings table fits its half beside the attachment viewer, long names shortened with a tooltip",
    path: `/accounting/journal?open=${PAYROLL}`,
    sizes: [USUAL],
    languages: ["de", "fr"],
    act: payrollViewer,
    measure: async (page) => [
      ...(await page.evaluate(insideCard, {
        element: "[data-testid=entry-postings]",
        card: "[data-testid=entry-detail] > div",
      })),
      ...(await page.evaluate(shortenedHaveTooltips, "[data-testid=entry-postings] td")),
    ],
  },
  {
    what: "the product select is never wider than its place in the invoice editor",
    path: "/billing/invoices/new",
    sizes: [SMALLEST, USUAL],
    languages: ["fr", "de"],
    measure: (page, language) => page.evaluate(selectInPlace, said(language, "billing.addProduct")),
  },
  {
    what: "the product select is never wider than its place in the recurring invoice editor",
    path: "/billing/recurring/new",
    sizes: [SMALLEST],
    languages: ["fr"],
    measure: (page, language) => page.evaluate(selectInPlace, said(language, "billing.addProduct")),
  },
  {
    what: "the home's amounts stay inside their cards, the late invoices' shortened names with a tooltip",
    path: "/",
    sizes: [USUAL, SMALLEST],
    languages: ["de", "en", "fr"],
    measure: async (page) => [
      ...(await page.evaluate(insideCard, {
        element: "[data-testid=card-value] > *",
        card: "[data-testid=summary-card]",
      })),
      ...(await page.evaluate(keepsSize, { element: "[data-testid=summary-card] svg", size: 16 })),
      ...(await page.evaluate(shortenedHaveTooltips, "[data-testid=late-invoices] .truncate")),
    ],
  },
  {
    what: "the price list's unit select shows its code whole",
    path: "/accounting/units",
    sizes: [SMALLEST, USUAL],
    languages: ["de"],
    measure: (page, language) => page.evaluate(fieldsShowWhole, said(language, "accounting.unit")),
  },
  {
    what: "the contact form's e-mail field holds its address",
    path: "/crm/contacts/c-coop/edit",
    sizes: [SMALLEST, USUAL],
    languages: ["de", "fr"],
    measure: (page, language) => page.evaluate(fieldsShowWhole, said(language, "crm.fields.email")),
  },
  {
    what: "the company settings' e-mail field holds its address",
    path: "/settings",
    sizes: [SMALLEST, USUAL],
    languages: ["de", "it"],
    measure: (page, language) => page.evaluate(fieldsShowWhole, said(language, "settings.company.email")),
  },
  {
    what: "the mail composer's subject field shows the whole subject",
    path: `/billing/invoices/${QR_INVOICE}`,
    sizes: [SMALLEST, USUAL],
    languages: ["fr", "de"],
    act: click("billing.mail.button"),
    measure: (page, language) => page.evaluate(fieldsShowWhole, said(language, "billing.mail.subjectLabel")),
  },
];

describe.each(CASES.map((one) => [one.what, one] as const))("%s", (what, { path, sizes, languages, act, measure }) => {
  it.each(
    sizes.flatMap((size) => languages.map((language) => [`${size.width}×${size.height}`, language, size] as const)),
  )("at %s in %s", async (_, language, size) => {
    const page = await showAt(language, path, size);
    await act?.(page, language);
    const faults = await measure(page, language);
    if (faults.length > 0 || SHOTS.all)
      await page.screenshot({
        path: join(SHOTS.folder, `${what.replace(/\W+/g, "-").slice(0, 60)}-${language}-${size.width}.png`),
      });
    expect(faults).toEqual([]);
  });
});

describe("the reconciliation booking's account field", () => {
  it.each(Object.keys(catalogues) as Language[])("has a label and a placeholder in %s", async (language) => {
    const page = await showAt(language, "/accounting/bank/CH9300762011623852957", USUAL);
    await click("accounting.reconcile.book")(page, language);
    const form = page.getByTestId("book-form").first();
    const field = form.getByRole("combobox", { name: said(language, "accounting.account"), exact: true });
    expect(await field.getAttribute("placeholder")).toBe(said(language, "accounting.reconcile.accountPlaceholder"));
    expect(await form.getByText(said(language, "accounting.account"), { exact: true }).isVisible()).toBe(true);
  });
});
