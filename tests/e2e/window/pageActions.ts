// What the window tests do on the application's page: go to an address, wait for a text, click a
// button by its text, choose files.
import { waitFor, type Session } from "./webdriver";

/** Goes to an address of the application as a link inside it would. */
export const go = (session: Session, address: string) =>
  session.execute(
    "history.pushState({ usr: null, key: 'test', idx: 1 }, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));",
    [address],
  );

export const showing = (session: Session, text: string) =>
  waitFor(`the text "${text}"`, async () =>
    (await session.execute<boolean>("return document.body.innerText.includes(arguments[0])", [text]))
      ? true
      : undefined,
  );

/** Clicks the first button whose text is this, once it is there and enabled. */
export const clickButton = (session: Session, text: string) =>
  waitFor(`a click on "${text}"`, async () => {
    const found = await session.execute<Record<string, string> | null>(
      "return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled) ?? null",
      [text],
    );
    return found ? session.click(Object.values(found)[0]).then(() => true) : undefined;
  });

/** Gives the files to the page's file field as a user's choice would, so that the page reads their bytes itself. */
export const chooseFiles = (session: Session, files: { name: string; bytes: Buffer; type?: string }[]) =>
  session.execute(
    `const input = document.querySelector("input[type=file]");
     const chosen = new DataTransfer();
     for (const [name, base64, type] of arguments[0]) chosen.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
     input.files = chosen.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [files.map(({ name, bytes, type = "" }) => [name, bytes.toString("base64"), type])],
  );
