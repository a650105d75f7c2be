// Supporting files from Chromium into the stand-in's file store: the pre-signed PUT on the store's
// own origin, which refuses a bearer token or other headers, then the attachment to an entry.
import { createHash } from "node:crypto";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { documentsUrl } from "../../stand-ins/service/fileStandIn";
import { harnessUrl, launchBrowser, service, type Browser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.goto(harnessUrl({ probe: "upload", signIn: "no" }));
  await page.getByTestId("upload-ready").getByText("ready").waitFor();
});

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await service.reset();
});

const receipt = Buffer.from("%PDF-1.4\n% Quittung Sägerei Thun\n");

async function bookEntry(): Promise<string> {
  const entry = {
    date: "2024-05-04",
    description: "Holzeinkauf",
    postings: [
      { account: "4000", debit: 500 },
      { account: "1020", credit: 500 },
    ],
  };
  return ((await service.call("token-anna", "POST", "/accounting/entries", entry)).body as { id: string }).id;
}

const storeAndAttach = (entryId: string, name: string, bytes: Buffer) =>
  page.evaluate(([id, fileName, base64]) => window.storeAndAttach!(id, fileName, "", base64), [
    entryId,
    name,
    bytes.toString("base64"),
  ] as const);

describe("a supporting file", () => {
  it("reaches the store through its pre-signed address and is attached to the entry", async () => {
    const entryId = await bookEntry();
    const storeRequests: { method: string; url: string; headers: Record<string, string> }[] = [];
    page.on("request", (request) => {
      if (request.url().startsWith(documentsUrl))
        storeRequests.push({ method: request.method(), url: request.url(), headers: request.headers() });
    });
    const sha256 = createHash("sha256").update(receipt).digest("hex");
    expect(await storeAndAttach(entryId, "Quittung\tThun  .PDF", receipt)).toEqual({
      name: "Quittung Thun.PDF",
      type: "application/pdf",
      size: receipt.length,
      sha256,
    });
    const put = storeRequests.find((request) => request.method === "PUT")!;
    expect(put.headers).not.toHaveProperty("authorization");
    expect(put.headers["content-type"]).toBe("application/pdf");
    expect((await service.call("token-anna", "GET", `/accounting/entries/${entryId}/attachments`)).body).toEqual([
      expect.objectContaining({ entryId, sha256, name: "Quittung Thun.PDF", size: receipt.length }),
    ]);

    // The same content again is not sent a second time.
    storeRequests.length = 0;
    await storeAndAttach(await bookEntry(), "Kopie.pdf", receipt);
    expect(storeRequests.filter((request) => request.method === "PUT")).toEqual([]);
  });

  it("that the service refuses is neither uploaded nor attached", async () => {
    const entryId = await bookEntry();
    expect(await storeAndAttach(entryId, "notiz.txt", Buffer.from("hello"))).toEqual({
      error: "accounting.fileTypeRefused",
    });
    expect((await service.call("token-anna", "GET", `/accounting/entries/${entryId}/attachments`)).body).toEqual([]);
  });
});
