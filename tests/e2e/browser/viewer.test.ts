// The attachment viewer in Chromium on files of the stand-in's store: the pages of a PDF, zoom,
// a file pdf.js cannot read and one the store no longer has.
import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { PDFDocument } from "pdf-lib";
import de from "../../../apps/desktop/ui/i18n/de.json";
import { useSuiteBrowser, harnessUrl, service } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const viewer = de.accounting.viewer;

/** Puts bytes into the store as the application would and answers their SHA-256. */
async function store(bytes: Uint8Array, type = "application/pdf"): Promise<string> {
  const sha256 = createHash("sha256").update(bytes).digest("hex");
  const registered = (
    await service.call("token-anna", "POST", "/accounting/files", {
      name: "Beleg.pdf",
      type,
      size: bytes.length,
      sha256,
    })
  ).body as {
    upload: { url: string; headers: Record<string, string> };
  };
  const put = await fetch(registered.upload.url, {
    method: "PUT",
    headers: registered.upload.headers,
    body: new Uint8Array(bytes),
  });
  expect(put.status).toBe(200);
  return sha256;
}

async function threePages(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  for (let page = 0; page < 3; page++) document.addPage();
  return document.save();
}

async function openViewer(sha256: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.goto(harnessUrl({ probe: "viewer", sha256, name: "Beleg.pdf", type: "application/pdf" }));
  return page;
}

describe("the attachment viewer", () => {
  it("pages through a PDF and zooms", async () => {
    const page = await openViewer(await store(await threePages()));
    const pageText = (n: number) => viewer.page.replace("{{page}}", String(n)).replace("{{count}}", "3");
    await page.getByText(pageText(1)).waitFor();
    expect(await page.getByRole("button", { name: viewer.previousPage }).isDisabled()).toBe(true);
    await page.getByRole("button", { name: viewer.nextPage }).click();
    await page.getByRole("button", { name: viewer.nextPage }).click();
    await page.getByText(pageText(3)).waitFor();
    expect(await page.getByRole("button", { name: viewer.nextPage }).isDisabled()).toBe(true);
    await page.getByRole("button", { name: viewer.zoomIn }).click();
    await page.getByText("125 %").waitFor();
    expect(await page.locator("canvas").evaluate((canvas: HTMLCanvasElement) => canvas.width)).toBeGreaterThan(0);
  });

  it("says so when pdf.js cannot read the file", async () => {
    const truncated = (await threePages()).slice(0, 300);
    const page = await openViewer(await store(truncated));
    await page.getByText(de.errors.accounting.fileUnreadable).waitFor();
  });

  it("says so when the store does not have the file", async () => {
    const page = await openViewer("0".repeat(64));
    await page.getByText(de.errors.common.notFound).waitFor();
  });
});
