// The sign-in screens in a real browser, with a fake native side and the service stand-in.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, service } from "./browser";
import { argumentsOf, installNativeFake, type NativeAnswer, type NativeFakeOptions, setAnswer } from "./nativeFake";

const browser = useSuiteBrowser();

async function openApp(options: Partial<NativeFakeOptions> = {}, storedEmail?: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", ...options });
  await page.addInitScript((email) => {
    localStorage.removeItem("vantorix.language");
    if (email === null) localStorage.removeItem("vantorix.email");
    else localStorage.setItem("vantorix.email", email);
  }, storedEmail ?? null);
  await page.goto(`${inject("pageOrigin")}/`);
  await page.locator("form, [data-testid=side-bar]").first().waitFor();
  return page;
}

const heading = (page: Page) => page.getByRole("heading", { level: 1 }).textContent();
const alertText = (page: Page) => page.getByRole("alert").textContent();
const submit = (page: Page) => page.locator("button[type=submit]").click();
const emailField = (page: Page) => page.getByLabel(en.login.email);

async function fillSignIn(page: Page, email: string, password: string) {
  await emailField(page).fill(email);
  await page.getByLabel(en.login.password, { exact: true }).fill(password);
}

async function fillNewPassword(page: Page, password: string, repeat: string) {
  await page.getByLabel(en.login.newPassword, { exact: true }).fill(password);
  await page.getByLabel(en.login.repeatPassword).fill(repeat);
}

describe("the sign-in step", () => {
  it("opens with the remembered e-mail filled in and focused", async () => {
    const page = await openApp({}, "anna@example.ch");
    expect(await heading(page)).toBe(en.login.titles.signIn);
    expect(await emailField(page).inputValue()).toBe("anna@example.ch");
    expect(await emailField(page).evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await page.getByTestId("product-name").getAttribute("alt")).toBe("Vantorix");
  });

  it("signs in, remembers the e-mail without blanks and shows the frame; the next start fills it in", async () => {
    const page = await openApp({ answers: { sign_in: { value: "done" } } });
    expect(await emailField(page).inputValue()).toBe("");
    await fillSignIn(page, "  anna.keller@alpenblick.example ", "Correct-horse-1");
    await submit(page);
    await page.getByTestId("side-bar").waitFor();
    // The e-mail field itself drops the blanks around the address.
    expect(await argumentsOf(page, "sign_in")).toEqual([
      { email: "anna.keller@alpenblick.example", password: "Correct-horse-1" },
    ]);
    expect(await page.evaluate(() => localStorage.getItem("vantorix.email"))).toBe("anna.keller@alpenblick.example");

    const next = await browser.context.newPage();
    await installNativeFake(next, { token: "token-anna" });
    await next.goto(`${inject("pageOrigin")}/`);
    await expect.poll(() => emailField(next).inputValue()).toBe("anna.keller@alpenblick.example");
  });

  it("lets the browser refuse an empty password before any command runs", async () => {
    const page = await openApp({ answers: { sign_in: { value: "done" } } }, "anna@example.ch");
    await submit(page);
    expect(
      await page
        .getByLabel(en.login.password, { exact: true })
        .evaluate((input: HTMLInputElement) => input.validity.valueMissing),
    ).toBe(true);
    expect(await argumentsOf(page, "sign_in")).toEqual([]);
  });

  const known = Object.entries(en.login.errors).filter(([key]) => key !== "mismatch");
  it.each<[string, NativeAnswer, string]>([
    ...known.map(([key, text]): [string, NativeAnswer, string] => [key, { reject: key }, text]),
    [
      "the dispatcher's refusal",
      { reject: "invalid args `password` for command `sign_in`: missing field `password`" },
      en.login.errors.failed,
    ],
    ["an empty rejection", { reject: "" }, en.login.errors.failed],
    ["a key of another family", { reject: "bexio.failed" }, en.login.errors.failed],
  ])("a rejection with %s shows its text and stays", async (_, answer, text) => {
    const page = await openApp({ answers: { sign_in: answer } }, "anna@example.ch");
    await page.getByLabel(en.login.password, { exact: true }).fill("wrong");
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(text);
    expect(await heading(page)).toBe(en.login.titles.signIn);
    expect(await page.locator("button[type=submit]").textContent()).toBe(en.login.submit.signIn);
  });

  it("ignores a second submission while a command runs", async () => {
    const page = await openApp({}, "anna@example.ch");
    // A command that never answers keeps the screen busy.
    await page.evaluate(() => {
      const ipc = (window as unknown as { __VANTORIX_IPC__: { invoke: (c: string, p?: unknown) => Promise<unknown> } })
        .__VANTORIX_IPC__;
      const original = ipc.invoke.bind(ipc);
      ipc.invoke = (command, payload) =>
        command === "sign_in" ? (original(command, payload), new Promise(() => undefined)) : original(command, payload);
    });
    await page.getByLabel(en.login.password, { exact: true }).fill("Correct-horse-1");
    await submit(page);
    const button = page.locator("button[type=submit]");
    await expect.poll(() => button.textContent()).toBe(en.login.wait);
    expect(await button.isDisabled()).toBe(true);
    await page.getByLabel(en.login.password, { exact: true }).press("Enter");
    expect(await argumentsOf(page, "sign_in")).toHaveLength(1);
  });
});

describe("the challenges", () => {
  it("new password, then one-time code, then signed in", async () => {
    const page = await openApp({ answers: { sign_in: { value: "newPassword" } } }, "new@example.ch");
    await page.getByLabel(en.login.password, { exact: true }).fill("Temporary-1");
    await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles.newPassword);
    expect(await page.getByText(en.login.newPasswordHelp).count()).toBe(1);
    expect(await page.getByText(en.login.passwordRules).count()).toBe(1);

    await fillNewPassword(page, "Brand-new-pass-1", "Brand-new-pass-2");
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(en.login.errors.mismatch);
    expect(await argumentsOf(page, "sign_in_new_password")).toEqual([]);

    await setAnswer(page, "sign_in_new_password", { value: "mfa" });
    await fillNewPassword(page, "Brand-new-pass-1", "Brand-new-pass-1");
    await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles.mfa);
    expect(await argumentsOf(page, "sign_in_new_password")).toEqual([{ password: "Brand-new-pass-1" }]);
    const code = page.getByLabel(en.login.mfaCode);
    expect(await code.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await code.inputValue()).toBe("");

    await setAnswer(page, "sign_in_mfa", { reject: "wrongCode" });
    await code.fill(" 123 456 ");
    expect(await code.inputValue()).toBe("123456");
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(en.login.errors.wrongCode);

    await setAnswer(page, "sign_in_mfa", { value: "done" });
    await submit(page);
    await page.getByTestId("side-bar").waitFor();
    expect(await argumentsOf(page, "sign_in_mfa")).toEqual([{ code: "123456" }, { code: "123456" }]);
    expect(await page.evaluate(() => localStorage.getItem("vantorix.email"))).toBe("new@example.ch");
  });

  it("back from the one-time code clears the code and the error, and keeps the e-mail", async () => {
    const page = await openApp(
      { answers: { sign_in: { value: "mfa" }, sign_in_mfa: { reject: "codeExpired" } } },
      "mfa@example.ch",
    );
    await page.getByLabel(en.login.password, { exact: true }).fill("Correct-horse-2");
    await submit(page);
    await page.getByLabel(en.login.mfaCode).fill("000000");
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(en.login.errors.codeExpired);
    await page.getByRole("button", { name: en.login.back }).click();
    expect(await heading(page)).toBe(en.login.titles.signIn);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await emailField(page).inputValue()).toBe("mfa@example.ch");
    expect(await page.getByLabel(en.login.password, { exact: true }).inputValue()).toBe("");
  });

  it("a restore that fails after done stays on the step and shows on the sign-in step", async () => {
    const page = await openApp(
      { apiUrl: "http://127.0.0.1:9", answers: { sign_in: { value: "mfa" }, sign_in_mfa: { value: "done" } } },
      "mfa@example.ch",
    );
    await page.getByLabel(en.login.password, { exact: true }).fill("Correct-horse-2");
    await submit(page);
    await page.getByLabel(en.login.mfaCode).fill("123456");
    await submit(page);
    await expect.poll(() => argumentsOf(page, "api_token").then((calls) => calls.length)).toBeGreaterThan(1);
    expect(await heading(page)).toBe(en.login.titles.mfa);
    expect(await page.getByRole("alert").count()).toBe(0);
    await page.getByRole("button", { name: en.login.back }).click();
    await expect.poll(() => alertText(page)).toBe(en.errors.common.unreachable);
  });
});

// A step's first field takes the caret, however the user left the last step: React would keep
// the focused password input in its place, and the new step would start in its second field.
describe("each step starts in its first field", () => {
  const focusedLabel = (page: Page) =>
    page.evaluate(
      () =>
        (document.activeElement as HTMLInputElement | null)?.labels?.[0]?.textContent?.trim() ??
        document.activeElement?.tagName,
    );

  it.each([
    ["new password, by Enter in the password", "newPassword", "Enter", en.login.newPassword],
    ["new password, by the button", "newPassword", "click", en.login.newPassword],
    ["one-time code, by Enter in the password", "mfa", "Enter", en.login.mfaCode],
  ] as const)("%s", async (_name, answer, how, label) => {
    const page = await openApp({ answers: { sign_in: { value: answer } } }, "new@example.ch");
    const password = page.getByLabel(en.login.password, { exact: true });
    await password.fill("Temporary-1");
    if (how === "Enter") await password.press("Enter");
    else await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles[answer]);
    await expect.poll(() => focusedLabel(page)).toBe(label);
    await page.close();
  });

  it("the reset step, by Enter in the e-mail", async () => {
    const page = await openApp({ answers: { forgot_password: { value: "a***@e***" } } }, "anna@example.ch");
    await page.getByRole("button", { name: en.login.forgot }).click();
    await emailField(page).press("Enter");
    await expect.poll(() => heading(page)).toBe(en.login.titles.reset);
    await expect.poll(() => focusedLabel(page)).toBe(en.login.resetCode);
    await page.close();
  });
});

describe("a forgotten password", () => {
  it("sends a code, resets the password and comes back with a notice that stays until the next submission", async () => {
    const page = await openApp(
      { answers: { forgot_password: { value: "a***@e***" }, reset_password: { value: null } } },
      "anna@example.ch",
    );
    await page.getByRole("button", { name: en.login.forgot }).click();
    expect(await heading(page)).toBe(en.login.titles.forgot);
    expect(await page.getByText(en.login.forgotHelp).count()).toBe(1);
    await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles.reset);
    expect(await page.getByText(en.login.resetHelp.replace("{{destination}}", "a***@e***")).count()).toBe(1);
    expect(await argumentsOf(page, "forgot_password")).toEqual([{ email: "anna@example.ch" }]);

    await page.getByLabel(en.login.resetCode).fill("135790");
    await fillNewPassword(page, "Another-pass-12", "Another-pass-12");
    await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles.signIn);
    expect(await argumentsOf(page, "reset_password")).toEqual([
      { email: "anna@example.ch", code: "135790", password: "Another-pass-12" },
    ]);
    expect(await page.getByRole("status").textContent()).toBe(en.login.resetDone);
    expect(await page.getByLabel(en.login.password, { exact: true }).inputValue()).toBe("");

    await page.getByRole("button", { name: en.login.forgot }).click();
    expect(await page.getByRole("status").textContent()).toBe(en.login.resetDone);
    await setAnswer(page, "forgot_password", { reject: "tooManyAttempts" });
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(en.login.errors.tooManyAttempts);
    expect(await page.getByRole("status").count()).toBe(0);
  });

  it("an empty destination still moves on to the reset step", async () => {
    const page = await openApp({ answers: { forgot_password: { value: "" } } }, "anna@example.ch");
    await page.getByRole("button", { name: en.login.forgot }).click();
    await submit(page);
    await expect.poll(() => heading(page)).toBe(en.login.titles.reset);
    expect(await page.getByText(en.login.resetHelp.replace("{{destination}}", "")).count()).toBe(1);
  });

  it("unequal new passwords call nothing", async () => {
    const page = await openApp({ answers: { forgot_password: { value: "a***@e***" } } }, "anna@example.ch");
    await page.getByRole("button", { name: en.login.forgot }).click();
    await submit(page);
    await page.getByLabel(en.login.resetCode).fill("135790");
    await fillNewPassword(page, "Another-pass-12", "Another-pass-13");
    await submit(page);
    await expect.poll(() => alertText(page)).toBe(en.login.errors.mismatch);
    expect(await argumentsOf(page, "reset_password")).toEqual([]);
  });
});

describe("the start", () => {
  it("without a session shows the sign-in screen without an error", async () => {
    const page = await openApp();
    expect(await heading(page)).toBe(en.login.titles.signIn);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await service.log()).toEqual([]);
  });

  it("with the service unreachable shows that on the sign-in screen", async () => {
    const page = await openApp({ signedIn: true, apiUrl: "http://127.0.0.1:9" });
    await expect.poll(() => alertText(page)).toBe(en.errors.common.unreachable);
  });

  it("with a stored session shows the frame without the sign-in screen", async () => {
    const page = await openApp({ signedIn: true });
    await page.getByTestId("side-bar").waitFor();
    expect(await argumentsOf(page, "sign_in")).toEqual([]);
  });
});
