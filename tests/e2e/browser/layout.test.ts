// The main screens at the window's usual size and at its smallest, in each of the four languages,
// checked from the laid-out page at rest and in the states a user opens (long values typed, an
// editor opened, a file loaded, the viewer shown), with an update offered above every screen:
// every control wide enough for its text, words whole, table columns apart, nothing drawn over
// anything else, cut off or out of its card. Each screen is loaded once; its states follow one
// another on the same page. A screenshot of every screen is kept under build/layout-screens (or
// the folder in VANTORIX_SCREENS) to look at.
import { createHash } from "node:crypto";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { PDFDocument, PageSizes, StandardFonts } from "pdf-lib";
import { service, useSuiteBrowser } from "./browser";
import { layoutFaults, type LayoutFault } from "./layoutFaults";
import { layoutFixture, LAYOUT_ATTACHED, LAYOUT_FILE_NAME, LAYOUT_SCREENS, WINDOW_SIZES, type LayoutScreen } from "./layoutScreens";
import { catalogues, performStep, resolveStep, text, type Language } from "./layoutSteps";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const screens = process.env.VANTORIX_SCREENS ?? fileURLToPath(new URL("../../../build/layout-screens/browser", import.meta.url));
mkdirSync(screens, { recursive: true });

// An update on offer, and the assistant on with its set-up help.
const nativeAnswers = {
  check_update: { value: "0.3.0" },
  assistant_start: { value: null },
  assistant_stop: { value: null },
  assistant_command: { value: { command: "/home/beat/Programme/Vantorix/vantorix-desktop", args: ["mcp"] } },
};

/** An A4 invoice, drawn at 100 % wider than the viewer at the smallest window. */
async function invoicePdf(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const page = document.addPage(PageSizes.A4);
  page.drawText("Sägerei Thun AG · Rechnung 2026-118", { x: 40, y: 780, size: 14, font: await document.embedFont(StandardFonts.Helvetica) });
  return document.save();
}

/** Stores the PDF as the application would and attaches it to the entry the viewer screen opens. */
async function attachInvoice(): Promise<void> {
  const bytes = await invoicePdf();
  const file = { name: LAYOUT_FILE_NAME, type: "application/pdf", size: bytes.length, sha256: createHash("sha256").update(bytes).digest("hex") };
  const registered = (await service.call("token-anna", "POST", "/accounting/files", file)).body as { upload: { url: string; headers: Record<string, string> } };
  await fetch(registered.upload.url, { method: "PUT", headers: registered.upload.headers, body: new Uint8Array(bytes) });
  await service.call("token-anna", "POST", `/accounting/entries/${LAYOUT_ATTACHED}/attachments`, file);
}

beforeEach(async () => {
  await service.control("POST", "seed", layoutFixture());
});

/** Until the screen has loaded everything it asks for. */
async function settle(page: Page, language: Language): Promise<void> {
  await page.waitForLoadState("networkidle");
  await page.waitForFunction((loading) => !document.body.innerText.includes(loading), catalogues[language].common.loading);
}

const shownFaults = (faults: LayoutFault[]) => faults.map((fault) => `${fault.kind}: ${fault.where}: ${fault.detail}`);

/** The faults of the page as it stands, at both window sizes, with a screenshot of each. */
async function faultsAtBothSizes(page: Page, shot: string): Promise<string[]> {
  const found: string[] = [];
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    // Let the layout settle at the new size before it is measured.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.screenshot({ path: join(screens, `${shot}-${size.width}x${size.height}.png`) });
    found.push(...shownFaults(await page.evaluate(layoutFaults, size)).map((fault) => `${size.width}x${size.height} ${fault}`));
  }
  return found;
}

async function checkScreen(screen: LayoutScreen, language: Language): Promise<string[]> {
  if (screen.path.includes(`open=${LAYOUT_ATTACHED}`)) await attachInvoice();
  const page = await browser.context.newPage();
  await installNativeFake(page, { ...signedInAs("token-anna"), answers: nativeAnswers });
  await page.addInitScript((code) => {
    localStorage.setItem("vantorix.language", code);
    localStorage.setItem("vantorix.assistant", "on");
  }, language);
  await page.goto(`${inject("pageOrigin")}${screen.path}`);
  await page.getByTestId("side-bar").waitFor();
  await page.getByTestId("update-banner").waitFor();
  await settle(page, language);
  for (const button of screen.buttons ?? []) {
    await page.getByRole("button", { name: text(language, button), exact: true }).first().click();
  }
  const found = await faultsAtBothSizes(page, `${screen.name}-${language}`);
  for (const state of screen.states ?? []) {
    for (const step of state.steps) {
      await page.evaluate(performStep, resolveStep(step, language));
      await settle(page, language);
    }
    found.push(...(await faultsAtBothSizes(page, `${screen.name}-${state.name}-${language}`)).map((fault) => `${state.name} ${fault}`));
  }
  await page.close();
  return found;
}

describe.each(Object.keys(catalogues) as Language[])("the screens in %s", (language) => {
  it.each(LAYOUT_SCREENS.map((screen) => [screen.name, screen] as const))("%s shows everything at both window sizes", async (_, screen) => {
    expect(await checkScreen(screen, language)).toEqual([]);
  });
});
