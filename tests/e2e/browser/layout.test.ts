// The main screens at the window's usual size and at its smallest, in each of the four languages,
// checked from the laid-out page: every control wide enough for its text, table columns apart,
// nothing drawn over anything else, cut off or out of its card. A screenshot of every screen
// is kept under build/layout-screens (or the folder in VANTORIX_SCREENS) to look at.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import de from "../../../apps/desktop/ui/i18n/de.json";
import en from "../../../apps/desktop/ui/i18n/en.json";
import fr from "../../../apps/desktop/ui/i18n/fr.json";
import it_ from "../../../apps/desktop/ui/i18n/it.json";
import { service, useSuiteBrowser } from "./browser";
import { layoutFaults, type LayoutFault } from "./layoutFaults";
import { layoutFixture, LAYOUT_SCREENS, WINDOW_SIZES } from "./layoutScreens";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const catalogues = { en, fr, de, it: it_ } as const;
type Language = keyof typeof catalogues;

const screens = process.env.VANTORIX_SCREENS ?? fileURLToPath(new URL("../../../build/layout-screens/browser", import.meta.url));
mkdirSync(screens, { recursive: true });

beforeEach(async () => {
  await service.control("POST", "seed", layoutFixture());
});

/** Opens the path and waits until the screen has loaded everything it asks for. */
async function openScreen(page: Page, path: string, language: Language): Promise<void> {
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  await page.waitForLoadState("networkidle");
  await page.waitForFunction((loading) => !document.body.innerText.includes(loading), catalogues[language].common.loading);
}

/** The catalogue text of a key in a language, its placeholders filled. */
function text(language: Language, key: string, values: Record<string, string> = {}): string {
  const found = key.split(".").reduce<unknown>((node, part) => (node as Record<string, unknown>)[part], catalogues[language]);
  if (typeof found !== "string") throw new Error(`no text ${key}`);
  return found.replace(/\{\{(\w+)\}\}/g, (_, name: string) => values[name]);
}

const shownFaults = (faults: LayoutFault[]) => faults.map((fault) => `${fault.kind}: ${fault.where}: ${fault.detail}`);

describe.each(Object.keys(catalogues) as Language[])("the screens in %s", (language) => {
  it.each(LAYOUT_SCREENS.map((screen) => [screen.name, screen] as const))("%s shows everything at both window sizes", async (name, screen) => {
    const page = await browser.context.newPage();
    await installNativeFake(page, signedInAs("token-anna"));
    await page.addInitScript((code) => localStorage.setItem("vantorix.language", code), language);
    await openScreen(page, screen.path, language);
    for (const button of screen.buttons ?? []) {
      await page.getByRole("button", { name: text(language, button.key, button.values), exact: true }).first().click();
    }
    const found: string[] = [];
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      // Let the layout settle at the new size before it is measured.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await page.screenshot({ path: join(screens, `${name}-${language}-${size.width}x${size.height}.png`) });
      found.push(...shownFaults(await page.evaluate(layoutFaults)).map((fault) => `${size.width}x${size.height} ${fault}`));
    }
    await page.close();
    expect(found).toEqual([]);
  });
});
