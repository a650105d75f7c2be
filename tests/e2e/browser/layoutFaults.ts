// The geometric check that a screen shows what it holds, run inside the page (Chromium in the
// browser suite, the real window's web view in the window suite). It reads the laid-out DOM and
// names every place where a user would not see what is there:
// - a form control narrower than its text (the typed value, the chosen option, the placeholder);
// - a table cell whose content does not fit in it, or whose text runs into the next cell's;
// - text or controls drawn over each other;
// - content cut off: an element that scrolls or clips sideways, content beyond the window;
// - content standing out of its bordered card.
//
// The function is sent to the page as its source text, so it uses nothing from outside its body
// and declares no named inner functions (a bundler could wrap those in helpers the page lacks).

export interface LayoutFault {
  kind: "control" | "cell" | "columns" | "overlap" | "cut" | "card";
  /** The element (and the other one, for a pair) as tag, test id or label, and text. */
  where: string;
  detail: string;
}

export const layoutFaults = (): LayoutFault[] => {
  const faults: LayoutFault[] = [];
  const slack = 1;
  // The least gap between the texts of two neighbouring cells of a row.
  const columnGap = 6;
  // The least width of a text field, in its font size: narrower, what is typed cannot be read.
  const fieldEms = 3.5;

  const shown = (element: Element): boolean => {
    const box = element.getBoundingClientRect();
    if (box.width <= slack || box.height <= slack) return false;
    const style = getComputedStyle(element);
    return style.visibility !== "hidden" && style.display !== "none";
  };
  const name = (element: Element | null): string => {
    if (!element) return "?";
    const test = element.closest("[data-testid]")?.getAttribute("data-testid");
    const label = element.getAttribute("aria-label") ?? element.getAttribute("placeholder") ?? "";
    const text = (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement ? element.value : element.textContent ?? "").trim().slice(0, 40);
    return `${element.tagName.toLowerCase()}${test ? `[${test}]` : ""}${label ? ` "${label}"` : ""}${text ? ` «${text}»` : ""}`;
  };
  const measurer = document.createElement("span");
  measurer.style.cssText = "position:absolute;left:-10000px;top:0;white-space:pre;visibility:hidden";
  document.body.appendChild(measurer);
  // A select as wide as its chosen option needs, in the engine's own drawing of its arrow.
  const probe = document.createElement("select");
  const unseen = "position:absolute;left:-10000px;top:0;visibility:hidden;width:auto;min-width:0;max-width:none";
  probe.style.cssText = unseen;
  document.body.appendChild(probe);
  const selectNeeds = (control: HTMLSelectElement, style: CSSStyleDeclaration): number => {
    probe.className = control.className;
    probe.style.cssText = unseen;
    for (const property of ["fontFamily", "fontSize", "fontWeight", "letterSpacing", "paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"] as const) {
      probe.style[property] = style[property];
    }
    probe.replaceChildren(new Option(control.selectedOptions[0]?.text ?? ""));
    return probe.getBoundingClientRect().width;
  };
  const textWidth = (text: string, style: CSSStyleDeclaration): number => {
    measurer.style.fontFamily = style.fontFamily;
    measurer.style.fontSize = style.fontSize;
    measurer.style.fontWeight = style.fontWeight;
    measurer.style.fontStyle = style.fontStyle;
    measurer.style.letterSpacing = style.letterSpacing;
    measurer.textContent = text;
    return measurer.getBoundingClientRect().width;
  };

  // Controls: the text they show must fit inside them.
  const controls = [...document.querySelectorAll("input, select, textarea")].filter(
    (element) => shown(element) && !(element instanceof HTMLInputElement && ["checkbox", "radio", "file", "hidden", "range", "color"].includes(element.type)),
  ) as (HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement)[];
  for (const control of controls) {
    const style = getComputedStyle(control);
    if (control instanceof HTMLSelectElement) {
      const width = control.getBoundingClientRect().width;
      const needed = selectNeeds(control, style);
      if (needed > width + slack) faults.push({ kind: "control", where: name(control), detail: `${Math.round(width)} px wide, its chosen option needs ${Math.round(needed)} px` });
      continue;
    }
    const inner = control.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const needed = control instanceof HTMLTextAreaElement ? 0 : Math.max(textWidth(control.value, style), textWidth(control.placeholder, style));
    if (control.scrollWidth > control.clientWidth + slack || needed > inner + slack) {
      faults.push({ kind: "control", where: name(control), detail: `${Math.round(control.clientWidth)} px wide, its text needs ${Math.round(needed)} px besides padding` });
    } else if (control.clientWidth < fieldEms * parseFloat(style.fontSize)) {
      faults.push({ kind: "control", where: name(control), detail: `${Math.round(control.clientWidth)} px wide, too narrow to read what is typed` });
    }
  }

  // Whether an element stays in place while the page scrolls (a sticky bar, a fixed notice): its
  // opaque background covers what scrolls beneath it, by design.
  const pinnedCache = new Map<Element, boolean>();
  const pinned = (element: Element | null): boolean => {
    if (!element || element === document.body) return false;
    let known = pinnedCache.get(element);
    if (known === undefined) {
      known = ["sticky", "fixed"].includes(getComputedStyle(element).position) || pinned(element.parentElement);
      pinnedCache.set(element, known);
    }
    return known;
  };

  // What a user sees of an element: its text pieces and its controls and images, as boxes.
  const contentBoxes = (root: Element): { box: DOMRect; owner: Element }[] => {
    const boxes: { box: DOMRect; owner: Element }[] = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (let node: Node | null = walker.currentNode; node; node = walker.nextNode()) {
      if (node instanceof Text) {
        const owner = node.parentElement;
        if (!owner || node.data.trim() === "" || !shown(owner) || owner.closest("select, option, script, style, [aria-hidden=true]")) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const box of range.getClientRects()) if (box.width > slack && box.height > slack) boxes.push({ box, owner });
      } else if (node instanceof Element && node.matches("input, select, textarea, img, svg") && shown(node)) {
        if (node instanceof HTMLInputElement && node.type === "hidden") continue;
        boxes.push({ box: node.getBoundingClientRect(), owner: node });
      }
    }
    return boxes;
  };
  const apart = (a: DOMRect, b: DOMRect) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) <= slack || Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) <= slack;

  // Table cells: content inside the cell, and apart from the next cell's.
  for (const row of document.querySelectorAll("tr")) {
    if (!shown(row)) continue;
    let previous: { cell: Element; boxes: DOMRect[] } | undefined;
    for (const cell of row.children) {
      if (!shown(cell)) continue;
      if (cell.scrollWidth > cell.clientWidth + slack) {
        faults.push({ kind: "cell", where: name(cell), detail: `content ${cell.scrollWidth} px in a cell of ${cell.clientWidth} px` });
      }
      const boxes = contentBoxes(cell).map((one) => one.box);
      if (boxes.length === 0) continue;
      if (previous) {
        const right = Math.max(...previous.boxes.map((box) => box.right));
        const left = Math.min(...boxes.map((box) => box.left));
        const sameLine = previous.boxes.some((a) => boxes.some((b) => Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack));
        if (sameLine && left - right < columnGap) {
          faults.push({ kind: "columns", where: `${name(previous.cell)} | ${name(cell)}`, detail: `${Math.round(left - right)} px between their texts` });
        }
      }
      previous = { cell, boxes };
    }
  }

  // Nothing drawn over anything else.
  const all = contentBoxes(document.body);
  for (let i = 0; i < all.length; i += 1) {
    for (let j = i + 1; j < all.length; j += 1) {
      const a = all[i];
      const b = all[j];
      if (apart(a.box, b.box) || a.owner.contains(b.owner) || b.owner.contains(a.owner) || pinned(a.owner) !== pinned(b.owner)) continue;
      faults.push({ kind: "overlap", where: `${name(a.owner)} / ${name(b.owner)}`, detail: "drawn over each other" });
    }
  }

  // Nothing cut off: no element scrolls or clips sideways, nothing stands beyond the window.
  for (const element of document.querySelectorAll("body *")) {
    if (element.matches("input, select, textarea, option, svg *") || !shown(element)) continue;
    const style = getComputedStyle(element);
    if (style.overflowX !== "visible" && element.scrollWidth > element.clientWidth + slack) {
      faults.push({ kind: "cut", where: name(element), detail: `${element.scrollWidth} px of content in ${element.clientWidth} px (overflow ${style.overflowX})` });
    }
  }
  const page = document.scrollingElement ?? document.documentElement;
  if (page.scrollWidth > window.innerWidth + slack) {
    faults.push({ kind: "cut", where: "the window", detail: `${page.scrollWidth} px of content in ${window.innerWidth} px` });
  }

  // Bordered cards hold what they show.
  for (const card of document.querySelectorAll("body *")) {
    if (card.matches("input, select, textarea, button, td, th, tr, hr, img, svg, svg *") || !shown(card)) continue;
    const style = getComputedStyle(card);
    if (parseFloat(style.borderLeftWidth) === 0 || parseFloat(style.borderRightWidth) === 0) continue;
    const edge = card.getBoundingClientRect();
    for (const { box, owner } of contentBoxes(card)) {
      if (box.left < edge.left - slack || box.right > edge.right + slack) {
        faults.push({ kind: "card", where: `${name(owner)} in ${name(card)}`, detail: `stands ${Math.round(Math.max(edge.left - box.left, box.right - edge.right))} px out of its card` });
        break;
      }
    }
  }

  measurer.remove();
  probe.remove();
  return faults;
};
