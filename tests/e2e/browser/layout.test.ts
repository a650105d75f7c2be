// The main screens at the window's usual size and at its smallest, in each of the four languages,
// checked from the laid-out page at rest and in the states a user opens (long values typed, an
// editor opened, a file loaded, the viewer shown, bexio's journal read), with an update offered
// above every screen: every control wide enough for its text, words whole, table columns apart,
// nothing drawn over anything else, cut off or out of its card. The company is seeded once, since no screen changes
// it; each language has one page, which goes from screen to screen as the application's links do,
// and a screen's states follow one another on it. Screenshots are kept as `layoutShots` says.
import { createHash } from "node:crypto";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { PDFDocument, PageSizes, StandardFonts } from "pdf-lib";
import { relayBexio, useBexioStandIn } from "./bexioRelay";
import { launchBrowser, service, type Browser } from "./browser";
import { layoutFaults, type LayoutFault } from "./layoutFaults";
import {
  layoutFixture,
  layoutShots,
  LAYOUT_ATTACHED,
  LAYOUT_FILE_NAME,
  LAYOUT_SCREENS,
  WINDOW_SIZES,
  type LayoutScreen,
} from "./layoutScreens";
import { catalogues, performStep, resolveStep, showAddress, text, type Language } from "./layoutSteps";
import { installNativeFake, signedInAs } from "./nativeFake";

const shots = layoutShots("browser");

// An update on offer, the assistant on with its set-up help, and bexio connected to the
// stand-in's company, whose journal books on an account that the real company's chart lacks.
const bexio = useBexioStandIn({ postageAccount: true });
const nativeAnswers = {
  bexio_connect: { value: "Muster Treuhand AG" },
  check_update: { value: "0.3.0" },
  assistant_start: { value: null },
  assistant_stop: { value: null },
  assistant_command: { value: { command: "/home/beat/Programme/Vantorix/vantorix-desktop", args: ["mcp"] } },
};

/** An A4 invoice, drawn at 100 % wider than the viewer at the smallest window. */
async function invoicePdf(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const page = document.addPage(PageSizes.A4);
  page.drawText("Lohnabrechnungen Dezember · Sozialversicherungsbeiträge", {
    x: 40,
    y: 780,
    size: 14,
    font: await document.embedFont(StandardFonts.Helvetica),
  });
  return document.save();
}

/** Stores the PDF as the application would and attaches it to the entry the viewer screen opens. */
async function attachInvoice(): Promise<void> {
  const bytes = await invoicePdf();
  const file = {
    name: LAYOUT_FILE_NAME,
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
  await service.call("token-anna", "POST", `/accounting/entries/${LAYOUT_ATTACHED}/attachments`, file);
}

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
  await service.reset();
  await service.control("POST", "seed", layoutFixture());
  await attachInvoice();
});

afterAll(async () => {
  await browser?.close();
});

/**
 * Until the screen has drawn what it reads: no request of the page under way, no loading text, and
 * the same text two frames apart.
 */
async function settle(page: Page, language: Language): Promise<void> {
  await page.evaluate(async (loading) => {
    const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const pending = () => (window as unknown as { __PENDING_REQUESTS__: number }).__PENDING_REQUESTS__;
    const deadline = Date.now() + 20_000;
    for (let before = ""; ;) {
      await frames();
      const now = document.body.innerText;
      if (pending() === 0 && !now.includes(loading) && now === before) return;
      if (Date.now() > deadline)
        throw new Error(`the screen at ${location.pathname} did not settle (${pending()} requests under way)`);
      before = now;
    }
  }, catalogues[language].common.loading);
}

/** The application signed in, in a language, on its home, counting its requests under way for `settle`. */
async function openApplication(language: Language): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { ...signedInAs("token-anna"), answers: nativeAnswers });
  await relayBexio(page, bexio);
  await page.addInitScript((code) => {
    localStorage.setItem("vantorix.language", code);
    localStorage.setItem("vantorix.assistant", "on");
    const counted = window as unknown as { __PENDING_REQUESTS__: number };
    counted.__PENDING_REQUESTS__ = 0;
    const fetchOfPage = window.fetch.bind(window);
    window.fetch = (...args) => {
      counted.__PENDING_REQUESTS__ += 1;
      return fetchOfPage(...args).finally(() => (counted.__PENDING_REQUESTS__ -= 1));
    };
  }, language);
  await load(page, "/");
  return page;
}

async function load(page: Page, path: string): Promise<void> {
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  await page.getByTestId("update-banner").waitFor();
}

/**
 * Shows a screen as a link of the application would. A screen on the route already shown would keep
 * the state it has (an entry opened from the address is opened when the screen is first drawn), so
 * the page is loaded again for it.
 */
async function show(page: Page, path: string): Promise<void> {
  const shown = await page.evaluate(() => location.pathname);
  if (shown === new URL(path, inject("pageOrigin")).pathname) await load(page, path);
  else await page.evaluate(showAddress, path);
}

const shownFaults = (faults: LayoutFault[]) => faults.map((fault) => `${fault.kind}: ${fault.where}: ${fault.detail}`);

/** The faults of the page as it stands, at both window sizes, with a screenshot where `layoutShots` asks for one. */
async function faultsAtBothSizes(page: Page, shot: string): Promise<string[]> {
  const found: string[] = [];
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    // Let the layout settle at the new size before it is measured.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const faults = shownFaults(await page.evaluate(layoutFaults, size));
    if (shots.all || faults.length > 0)
      await page.screenshot({ path: join(shots.folder, `${shot}-${size.width}x${size.height}.png`) });
    found.push(...faults.map((fault) => `${size.width}x${size.height} ${fault}`));
  }
  return found;
}

async function checkScreen(page: Page, screen: LayoutScreen, language: Language): Promise<string[]> {
  await show(page, screen.path);
  await settle(page, language);
  for (const button of screen.buttons ?? []) {
    await page
      .getByRole("button", { name: text(language, button), exact: true })
      .first()
      .click();
  }
  const found = await faultsAtBothSizes(page, `${screen.name}-${language}`);
  for (const state of screen.states ?? []) {
    for (const step of state.steps) {
      await page.evaluate(performStep, resolveStep(step, language));
      await settle(page, language);
    }
    found.push(
      ...(await faultsAtBothSizes(page, `${screen.name}-${state.name}-${language}`)).map(
        (fault) => `${state.name} ${fault}`,
      ),
    );
  }
  return found;
}

describe.each(Object.keys(catalogues) as Language[])("the screens in %s", (language) => {
  let page: Page;

  beforeAll(async () => {
    page = await openApplication(language);
  });

  afterAll(async () => {
    await page?.close();
  });

  it.each(LAYOUT_SCREENS.map((screen) => [screen.name, screen] as const))(
    "%s shows everything at both window sizes",
    async (_, screen) => {
      expect(await checkScreen(page, screen, language)).toEqual([]);
    },
  );
});
