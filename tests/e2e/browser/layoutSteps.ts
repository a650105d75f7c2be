// What a user does on a screen before its layout is checked: click, type, choose an option, choose
// a file. Screens name their controls by catalogue key; `resolveStep` turns a step into the texts of
// a language, and `performStep` carries it out inside the page (Chromium in the browser suite, the
// real window's web view in the window suite), as a user's input would, so React sees it.
//
// `performStep` and `showAddress` are sent to the page as their source text, so they use nothing
// from outside their bodies and declare no named inner functions.
import de from "../../../apps/desktop/ui/i18n/de.json";
import en from "../../../apps/desktop/ui/i18n/en.json";
import fr from "../../../apps/desktop/ui/i18n/fr.json";
import it from "../../../apps/desktop/ui/i18n/it.json";

export const catalogues = { en, fr, de, it } as const;
export type Language = keyof typeof catalogues;

/** A catalogue text with its placeholders' values. */
export interface Said {
  key: string;
  values?: Record<string, string>;
}

/** A step as a screen names it; `Text` is a catalogue text in the screen's list, a plain text in the page. */
export type Step<Text = Said> =
  /** Clicks the first button, link or tab whose text or accessible label is this (a catalogue text or a plain one). */
  | { click: Text | string }
  /** Types a value into the field of this accessible label (the `nth` of them, from 0). */
  | { type: Text; nth?: number; value: string }
  /** Focuses the field, as a user who clicks into it. */
  | { focus: Text; nth?: number }
  /** Chooses the option of this text in the select of this accessible label, or its longest one. */
  | { choose: Text; nth?: number; option: string | "longest" }
  /** Chooses a file in the file input of this accessible label. */
  | { file: Text; name: string; mime: string; content: string }
  /** Waits until an element matching the CSS selector is drawn. */
  | { until: string };

export type PageStep = Step<string>;

/** The catalogue text of a key in a language, its placeholders filled. */
export function text(language: Language, { key, values = {} }: Said): string {
  const found = key
    .split(".")
    .reduce<unknown>((node, part) => (node as Record<string, unknown>)?.[part], catalogues[language]);
  if (typeof found !== "string") throw new Error(`no text ${key}`);
  return found.replace(/\{\{(\w+)\}\}/g, (_, name: string) => values[name]);
}

export function resolveStep(step: Step, language: Language): PageStep {
  if ("click" in step) return { click: typeof step.click === "string" ? step.click : text(language, step.click) };
  if ("type" in step) return { ...step, type: text(language, step.type) };
  if ("focus" in step) return { ...step, focus: text(language, step.focus) };
  if ("choose" in step) return { ...step, choose: text(language, step.choose) };
  if ("file" in step) return { ...step, file: text(language, step.file) };
  return step;
}

/** Goes to an address of the application as a link inside it would: one step forward, the page kept. */
export const showAddress = (address: string): void => {
  const index = (history.state as { idx?: number } | null)?.idx ?? 0;
  history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx: index + 1 }, "", address);
  dispatchEvent(new PopStateEvent("popstate"));
};

export const performStep = async (step: PageStep): Promise<void> => {
  const deadline = Date.now() + 10_000;
  const visible = (element: Element) => element.getClientRects().length > 0;
  const labelled = (label: string, nth = 0): HTMLElement => {
    // By its accessible label, or by the text of the label element around it.
    const found = [
      ...[...document.querySelectorAll<HTMLElement>("[aria-label]")].filter(
        (element) => element.getAttribute("aria-label") === label,
      ),
      ...[...document.querySelectorAll("label")]
        .filter((element) => element.firstElementChild?.textContent?.trim() === label)
        .flatMap((element) => [...element.querySelectorAll<HTMLElement>("input, select, textarea")].slice(0, 1)),
    ];
    const element = found[nth];
    if (!element) throw new Error(`no control "${label}" (${nth})`);
    return element;
  };
  const setValue = (
    element: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement,
    value: string,
    event: string,
  ) => {
    const prototype =
      element instanceof HTMLSelectElement
        ? HTMLSelectElement.prototype
        : element instanceof HTMLTextAreaElement
          ? HTMLTextAreaElement.prototype
          : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
    element.dispatchEvent(new Event(event, { bubbles: true }));
  };
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  // What the step acts on may still be on its way (a screen that is being drawn): it is sought again until the deadline.
  const act = () => {
    if ("until" in step) {
      if (!document.querySelector(step.until)) throw new Error(`nothing matches ${step.until}`);
    } else if ("click" in step) {
      const target = [...document.querySelectorAll<HTMLElement>("button, a, [role=tab]")].find(
        (element) =>
          visible(element) &&
          (element.textContent?.trim() === step.click || element.getAttribute("aria-label") === step.click),
      );
      if (!target) throw new Error(`nothing to click reads "${step.click}"`);
      target.click();
    } else if ("type" in step) {
      const field = labelled(step.type, step.nth) as HTMLInputElement | HTMLTextAreaElement;
      field.focus();
      setValue(field, step.value, "input");
      field.blur();
    } else if ("focus" in step) {
      labelled(step.focus, step.nth).focus();
    } else if ("choose" in step) {
      const select = labelled(step.choose, step.nth) as HTMLSelectElement;
      const options = [...select.options];
      const option =
        step.option === "longest"
          ? options.reduce((a, b) => (b.text.length > a.text.length ? b : a))
          : options.find((one) => one.text === step.option);
      if (!option) throw new Error(`no option "${step.option}" in "${step.choose}"`);
      setValue(select, option.value, "change");
    } else {
      const input = labelled(step.file) as HTMLInputElement;
      const files = new DataTransfer();
      files.items.add(new File([step.content], step.name, { type: step.mime }));
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }
  };
  for (;;) {
    try {
      act();
      break;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  await frames();
};
