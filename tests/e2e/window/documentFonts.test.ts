// An invoice's PDF made in the real window, in the application's own engine: the documents' font
// and fontkit come from the embedded assets with the first document, not with the page; a customer
// stored decomposed, with letters beyond the Windows code page, prints as typed and the code carries
// the name. The save dialog's command is answered in the page, so that the test keeps the bytes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { pdfToText, writeTemp } from "../../support/pdfInspect";
import { decodeQrCodes } from "../../support/qrCodes";
import { startApp, type App } from "./harness";
import { clickButton, go, showing } from "./pageActions";
import { callService, keepSession, useStandIns } from "./standIns";
import { waitFor } from "./webdriver";

const EMAIL = "anna@example.ch";
const nfd = (text: string) => text.normalize("NFD");

/** The demo company in English, its first customer stored decomposed and beyond the Windows code page. */
function company(): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [tenant] = fixture.tenants;
  tenant.tenant = { ...tenant.tenant, defaultLanguage: "en" };
  tenant.users = tenant.users.map((user) =>
    user.userId === "u-anna" ? { ...user, email: EMAIL, language: "en" } : user,
  );
  const [customer] = tenant.records!.contacts as Record<string, unknown>[];
  Object.assign(customer, {
    name: nfd("Bäckerei Petrović-Šimić"),
    nameAddition: "Nōki",
    address: {
      recipient: "c/o Łukasz Żółkiewski",
      street: "Strada Ștefan",
      houseNumber: "7",
      postalCode: "3713",
      city: nfd("Zürich"),
      country: "CH",
    },
  });
  return fixture;
}

const standIns = useStandIns(company());
let app: App;
let invoiceId: string;

beforeAll(async () => {
  const draft = await callService(standIns.service, "POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    lines: [{ description: "Traducere și redactare", quantity: 1, unitPrice: 25000, vatRate: 0 }],
  });
  invoiceId = draft.id as string;
  await callService(standIns.service, "POST", `/billing/invoices/${invoiceId}/issue`);
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor("the side bar", () => app.session.findElement("[data-testid=side-bar]"));
});

afterAll(async () => {
  await app?.close();
});

describe("an invoice's PDF in the window", () => {
  it(
    "loads the font with the first document and prints the customer's names as typed",
    { timeout: 120_000 },
    async () => {
      const { session } = app;
      // The page's requests seen from here on (the engine's resource timing leaves out the
      // application's own scheme), and the save command answered here: the bytes kept as Base64, the
      // document taken as saved.
      await session.execute(
        `const pageFetch = window.fetch.bind(window);
       window.__fetched = [];
       window.fetch = async (input, init) => {
         window.__fetched.push(new URL(String(input), location.href).pathname);
         if (String(input) !== "ipc://localhost/save_file") return pageFetch(input, init);
         const bytes = new Uint8Array(init.body);
         let binary = "";
         for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
         window.__savedPdf = btoa(binary);
         return new Response("true", { headers: { "Content-Type": "application/json" } });
       };`,
      );
      const fontkitLoaded = () => session.execute<boolean>("return typeof globalThis.fontkit !== 'undefined'");
      const fontsFetched = () =>
        session.execute<string[]>("return window.__fetched.filter((path) => path.startsWith('/fonts/')).sort()");
      await go(session, `/billing/invoices/${invoiceId}`);
      await waitFor("the invoice's page", () =>
        session.findElement("[data-testid=invoice-page]").catch(() => undefined),
      );
      expect(await fontkitLoaded()).toBe(false);

      // The fonts are fetched once, with the first document: were they loaded at start, none would be now.
      await clickButton(session, en.billing.pdf.button);
      await showing(session, en.billing.pdfSaved);
      expect(await fontkitLoaded()).toBe(true);
      expect(await fontsFetched()).toEqual(["/fonts/LiberationSans-Bold.ttf", "/fonts/LiberationSans-Regular.ttf"]);
      const bytes = Buffer.from(await session.execute<string>("return window.__savedPdf"), "base64");
      const text = pdfToText(writeTemp("window-names.pdf", bytes));
      for (const printed of [
        "Bäckerei Petrović-Šimić",
        "Nōki",
        "c/o Łukasz Żółkiewski",
        "Strada Ștefan 7",
        "3713 Zürich",
        "Traducere și redactare",
      ]) {
        expect(text).toContain(printed);
      }
      expect(text).not.toContain("?");
      const [code] = decodeQrCodes(bytes, "window-names");
      expect(code.codes[0].split("\n").slice(20, 27)).toEqual([
        "S",
        "Bäckerei Petrović-Šimić",
        "Strada Ștefan",
        "7",
        "3713",
        "Zürich",
        "CH",
      ]);
    },
  );
});
