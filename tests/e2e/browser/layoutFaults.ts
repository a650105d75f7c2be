// The geometric check that a screen shows what it holds, run inside the page (Chromium in the
// browser suite, the real window's web view in the window suite). It reads the laid-out DOM and
// names every place where a user would not see what is there:
// - a form control narrower than its text (the typed value, the chosen option, the placeholder),
//   or one that nothing names; an icon squeezed below its size;
// - a word broken inside, a figure (a code, number, date or amount) broken at all, a button, tab
//   or badge whose label takes two lines, a tab bar that takes two rows where the window promises one;
// - a table cell whose content does not fit in it, or whose text runs into the next cell's;
// - text or controls drawn over each other, or covered by a bar fixed to the window;
// - content cut off: an element that scrolls or clips sideways (a picture or a code block may
//   scroll, as may a wide table whose first column stays in place, when all of it can be scrolled
//   to), a shortened text squeezed to nothing, content beyond the window;
// - content standing out of its bordered card (what a part of the card scrolls or shortens on
//   purpose, with its whole text as tooltip, is seen there);
// - the frame scrolling: a document taller or wider than the window, or a positioned element whose
//   containing block lies outside the part that scrolls it (it would stretch the document);
// - texts as no user should read them: a raw `{{placeholder}}`, an ISO date, amounts of one screen
//   grouped in more than one style, a minus sign glued to its currency code.
//
// The function is sent to the page as its source text, so it uses nothing from outside its body
// and declares no named inner functions (a bundler could wrap those in helpers the page lacks).

export interface LayoutFault {
  kind: "control" | "cell" | "columns" | "break" | "overlap" | "cut" | "card" | "frame" | "text";
  /** The element (and the other one, for a pair) as tag, test id or label, and text. */
  where: string;
  detail: string;
}

/** What a window size promises beyond what every size does. */
export interface SizePromises {
  /** Each tab bar holds its tabs in one row (at the window's smallest size they may wrap). */
  tabsInOneRow: boolean;
}

export const layoutFaults = ({ tabsInOneRow }: SizePromises): LayoutFault[] => {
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
    const text = (
      element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement
        ? element.value
        : (element.textContent ?? "")
    )
      .trim()
      .slice(0, 40);
    return `${element.tagName.toLowerCase()}${test ? `[${test}]` : ""}${label ? ` "${label}"` : ""}${text ? ` «${text}»` : ""}`;
  };
  // Controls: the text they show must fit inside them. What each needs is measured in copies of
  // its text (in a span) or of its chosen option (in a select, in the engine's own drawing of its
  // arrow) set in its font, all laid out at once away from the page.
  const controls = [...document.querySelectorAll("input, select, textarea")].filter(
    (element) =>
      shown(element) &&
      !(
        element instanceof HTMLInputElement &&
        ["checkbox", "radio", "file", "hidden", "range", "color"].includes(element.type)
      ),
  ) as (HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement)[];
  const controlStyles = controls.map((control) => getComputedStyle(control));
  const copies = document.createElement("div");
  copies.style.cssText = "position:absolute;left:-10000px;top:0;visibility:hidden";
  const copyOf = (
    control: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement,
    style: CSSStyleDeclaration,
    text: string,
  ): HTMLElement => {
    const select = control instanceof HTMLSelectElement;
    const copy = document.createElement(select ? "select" : "span");
    if (select) copy.className = control.className;
    copy.style.cssText = "position:absolute;left:0;top:0;white-space:pre;width:auto;min-width:0;max-width:none";
    for (const property of [
      "fontFamily",
      "fontSize",
      "fontWeight",
      "fontStyle",
      "letterSpacing",
      ...(select ? (["paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"] as const) : []),
    ] as const) {
      copy.style[property] = style[property];
    }
    if (copy instanceof HTMLSelectElement) copy.append(new Option(text));
    else copy.textContent = text;
    copies.append(copy);
    return copy;
  };
  const copied = controls.map((control, index) =>
    control instanceof HTMLSelectElement
      ? [copyOf(control, controlStyles[index], control.selectedOptions[0]?.text ?? "")]
      : control instanceof HTMLTextAreaElement
        ? []
        : [
            copyOf(control, controlStyles[index], control.value),
            copyOf(control, controlStyles[index], control.placeholder),
          ],
  );
  document.body.appendChild(copies);
  const needs = copied.map((ofControl) => Math.max(0, ...ofControl.map((copy) => copy.getBoundingClientRect().width)));
  copies.remove();
  controls.forEach((control, index) => {
    const style = controlStyles[index];
    const needed = needs[index];
    const named =
      (control.labels?.length ?? 0) > 0 ||
      ["aria-label", "aria-labelledby", "placeholder", "title"].some((attribute) => control.getAttribute(attribute));
    if (!named)
      faults.push({
        kind: "control",
        where: name(control),
        detail: "neither a label nor a placeholder says what it takes",
      });
    if (control instanceof HTMLSelectElement) {
      const width = control.getBoundingClientRect().width;
      if (needed > width + slack)
        faults.push({
          kind: "control",
          where: name(control),
          detail: `${Math.round(width)} px wide, its chosen option needs ${Math.round(needed)} px`,
        });
      return;
    }
    // A field whose tooltip holds its whole text may scroll it (a line's description beside its figures).
    if (control instanceof HTMLInputElement && control.title !== "" && control.title === control.value) return;
    const inner = control.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (control.scrollWidth > control.clientWidth + slack || needed > inner + slack) {
      faults.push({
        kind: "control",
        where: name(control),
        detail: `${Math.round(control.clientWidth)} px wide, its text needs ${Math.round(needed)} px besides padding`,
      });
    } else if (control.clientWidth < fieldEms * parseFloat(style.fontSize)) {
      faults.push({
        kind: "control",
        where: name(control),
        detail: `${Math.round(control.clientWidth)} px wide, too narrow to read what is typed`,
      });
    }
  });

  // Icons as large as they are drawn for: a squeezed one is a dot.
  for (const icon of document.querySelectorAll("svg[width]")) {
    const drawnFor = parseFloat(icon.getAttribute("width")!);
    const width = icon.getBoundingClientRect().width;
    if (shown(icon) && width < drawnFor - slack)
      faults.push({
        kind: "control",
        where: name(icon.parentElement),
        detail: `an icon of ${drawnFor} px squeezed to ${Math.round(width)} px`,
      });
  }

  // Line breaks: between words only; figures and the labels of buttons, tabs and badges on one line.
  const lineRange = document.createRange();
  const charBox = (node: Text, at: number): DOMRect => {
    lineRange.setStart(node, at);
    lineRange.setEnd(node, at + 1);
    return lineRange.getBoundingClientRect();
  };
  const onOneLine = (range: Range, lineHeight: number): boolean => {
    const tops = [...range.getClientRects()].filter((box) => box.width > slack).map((box) => box.top);
    return !tops.some((top) => Math.abs(top - tops[0]) > lineHeight / 2);
  };
  const unread = "select, option, script, style, [aria-hidden=true]";
  const wordChar = /[\p{L}\p{N}]/u;
  const longestWord = 24;
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = texts.nextNode() as Text | null; node; node = texts.nextNode() as Text | null) {
    const owner = node.parentElement;
    const text = node.data.trim();
    if (!owner || text === "" || owner.closest(`${unread}, pre`) || !shown(owner)) continue;
    lineRange.selectNodeContents(node);
    if (onOneLine(lineRange, parseFloat(getComputedStyle(owner).fontSize))) continue;
    const where = `${name(owner)} «${text.slice(0, 50)}»`;
    const drawn = owner.closest("button") ?? owner;
    const drawnStyle = getComputedStyle(drawn);
    // A button, or a badge: a box of its own drawn around a short label.
    const drawnAsLabel =
      (drawn.matches("button") || /^inline-(block|flex)$/.test(drawnStyle.display)) &&
      (parseFloat(drawnStyle.borderTopWidth) > 0 || drawnStyle.backgroundColor !== "rgba(0, 0, 0, 0)");
    if (drawnAsLabel || owner.closest("[role=tab], [data-testid$=-tabs] a")) {
      faults.push({ kind: "break", where, detail: "a label broken over two lines" });
    } else {
      for (let at = 1, before = charBox(node, 0); at < node.data.length; at += 1) {
        const box = charBox(node, at);
        if (
          wordChar.test(node.data[at - 1]) &&
          wordChar.test(node.data[at]) &&
          box.width > 0 &&
          before.width > 0 &&
          box.top >= before.bottom - slack
        ) {
          // An address, a path or a word longer than any column is broken where it must be.
          const word = node.data.slice(node.data.lastIndexOf(" ", at) + 1).split(" ")[0];
          if (!/@|\/|:\/\//.test(word) && word.length <= longestWord) {
            faults.push({
              kind: "break",
              where,
              detail: `a word broken after «${node.data.slice(Math.max(0, at - 12), at)}»`,
            });
            break;
          }
        }
        before = box;
      }
    }
  }

  // Figures inside a sentence or written in pieces (an amount and its currency, a rate and "%"):
  // each on one line. The month names of the four languages tell a date from a count and a word.
  // Kept on the page from its first check: the engine takes long to write 96 month names.
  const kept = window as unknown as { layoutMonthNames?: string };
  kept.layoutMonthNames ??= (() => {
    const names = new Set<string>();
    for (const locale of ["en-CH", "fr-CH", "de-CH", "it-CH"]) {
      for (const month of ["short", "long"] as const) {
        const format = new Intl.DateTimeFormat(locale, { month, timeZone: "UTC" });
        for (let index = 0; index < 12; index += 1) {
          const written = format.format(new Date(Date.UTC(2026, index, 15))).replace(/\.$/, "");
          names.add(written.toLowerCase()).add(written[0].toUpperCase() + written.slice(1));
        }
      }
    }
    return [...names].sort((a, b) => b.length - a.length).join("|");
  })();
  const months = kept.layoutMonthNames;
  const space = "[ \\u00a0\\u202f]";
  const figureNumber = "\\d+(?:[’'\\u00a0\\u202f.,]\\d+)*";
  // The currency codes the engine knows (a file type or a VAT number's prefix is none of them).
  const currencyCodes = (Intl as unknown as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf?.(
    "currency",
  ) ?? ["CHF", "EUR", "USD", "GBP", "JPY"];
  const currencyCode = `(?:${currencyCodes.join("|")})`;
  const unit = `(?:${currencyCode}|JP¥|[€$£¥])`;
  const figure = new RegExp(
    [
      `[A-Z]{2}\\d{2}(?:${space}[A-Z0-9]{4}){2,}(?:${space}[A-Z0-9]{1,3})?`, // an IBAN in groups
      `\\d{2}(?:${space}\\d{5}){5}`, // a QR reference in groups
      `RF\\d{2}(?:${space}[A-Z0-9]{1,4})+`, // a creditor reference in groups
      `\\+\\d{2,3}(?:${space}\\d{2,4})+`, // a phone number
      `\\d{1,2}\\.?${space}(?:${months})\\.?${space}\\d{4}`, // a date with its month's name
      `(?<!\\p{L})${unit}${space}?[-−]?${space}?${figureNumber}`, // an amount after its unit
      `[-−]?${figureNumber}${space}?(?:${unit}|%)(?!\\p{L})`, // an amount or a rate before its unit
      `[-−]?\\d+(?:[-/.:’'\\u00a0\\u202f,]\\d+)+`, // a code, a date, a number
    ].join("|"),
    "gu",
  );
  const holdingDigits = new Set<Element>();
  const digitTexts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = digitTexts.nextNode(); node; node = digitTexts.nextNode()) {
    if (node.parentElement && /\d/.test((node as Text).data)) holdingDigits.add(node.parentElement);
  }
  for (const element of holdingDigits) {
    if (element.closest(`${unread}, pre`) || !shown(element)) continue;
    // The element's runs of neighbouring text nodes, each read as one text.
    let run: Text[] = [];
    const runs: Text[][] = [];
    for (const child of element.childNodes) {
      if (child instanceof Text) {
        run.push(child);
      } else if (run.length > 0) {
        runs.push(run);
        run = [];
      }
    }
    if (run.length > 0) runs.push(run);
    const lineHeight = parseFloat(getComputedStyle(element).fontSize);
    for (const nodes of runs) {
      const whole = nodes.map((one) => one.data).join("");
      if (!/\d/.test(whole)) continue;
      // A run on one line holds its figures whole.
      const last = nodes[nodes.length - 1];
      lineRange.setStart(nodes[0], 0);
      lineRange.setEnd(last, last.data.length);
      if (onOneLine(lineRange, lineHeight)) continue;
      const at = (offset: number): [Text, number] => {
        let rest = offset;
        for (const one of nodes) {
          if (rest <= one.data.length) return [one, rest];
          rest -= one.data.length;
        }
        return [nodes[nodes.length - 1], nodes[nodes.length - 1].data.length];
      };
      for (const match of whole.matchAll(figure)) {
        lineRange.setStart(...at(match.index));
        lineRange.setEnd(...at(match.index + match[0].length));
        if (!onOneLine(lineRange, lineHeight)) {
          faults.push({
            kind: "break",
            where: `${name(element)} «${match[0]}»`,
            detail: "a figure broken over two lines",
          });
        }
      }
    }
  }

  // Tab bars: a tab below the first row is one a user does not look for there.
  if (tabsInOneRow) {
    for (const bar of document.querySelectorAll("[role=tablist], [data-testid$=-tabs]")) {
      const tabs = [...bar.querySelectorAll("a, [role=tab]")].filter(shown);
      const firstRow = Math.min(...tabs.map((tab) => tab.getBoundingClientRect().top));
      const below = tabs.filter((tab) => tab.getBoundingClientRect().top > firstRow + slack);
      if (below.length > 0) {
        faults.push({
          kind: "break",
          where: name(bar),
          detail: `${below.map((tab) => `«${tab.textContent?.trim()}»`).join(", ")} wrapped below the bar's first row`,
        });
      }
    }
  }

  // The part that keeps an element in place while what holds it scrolls (a sticky header or footer,
  // a panel that sticks to the view's foot): its opaque background covers what scrolls beneath it,
  // by design, also what scrolls inside a sticky part beneath a footer that sticks within it.
  const pinnedCache = new Map<Element, number>();
  const pinned = (element: Element | null): number => {
    if (!element || element === document.body) return 0;
    let known = pinnedCache.get(element);
    if (known === undefined) {
      known = getComputedStyle(element).position === "sticky" ? pinnedCache.size + 1 : pinned(element.parentElement);
      pinnedCache.set(element, known);
    }
    return known;
  };

  // The part of the window in which an element's content can be seen: inside every ancestor
  // (and itself) that clips or scrolls what it holds.
  const clipCache = new Map<Element, DOMRect>();
  const clipOf = (element: Element | null): DOMRect => {
    if (!element || element === document.documentElement) return new DOMRect(-1e6, -1e6, 2e6, 2e6);
    let known = clipCache.get(element);
    if (!known) {
      const outer = clipOf(element.parentElement);
      if (getComputedStyle(element).overflowX === "visible" && getComputedStyle(element).overflowY === "visible") {
        known = outer;
      } else {
        const own = element.getBoundingClientRect();
        const left = Math.max(outer.left, own.left + element.clientLeft);
        const top = Math.max(outer.top, own.top + element.clientTop);
        const right = Math.min(outer.right, own.left + element.clientLeft + element.clientWidth);
        const bottom = Math.min(outer.bottom, own.top + element.clientTop + element.clientHeight);
        known = new DOMRect(left, top, Math.max(0, right - left), Math.max(0, bottom - top));
      }
      clipCache.set(element, known);
    }
    return known;
  };
  const seen = (box: DOMRect, clip: DOMRect): DOMRect | undefined => {
    const left = Math.max(box.left, clip.left);
    const top = Math.max(box.top, clip.top);
    const right = Math.min(box.right, clip.right);
    const bottom = Math.min(box.bottom, clip.bottom);
    return right - left > slack && bottom - top > slack
      ? new DOMRect(left, top, right - left, bottom - top)
      : undefined;
  };

  // What a user sees of an element: its text pieces and its controls and images, as boxes, each
  // cut to where it can be seen (`whole` keeps them as laid out, for what is checked against its card).
  const contentBoxes = (root: Element, whole = false): { box: DOMRect; owner: Element }[] => {
    const boxes: { box: DOMRect; owner: Element }[] = [];
    const add = (box: DOMRect, owner: Element, clipper: Element | null) => {
      const shownPart = whole ? box : seen(box, clipOf(clipper));
      if (shownPart) boxes.push({ box: shownPart, owner });
    };
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (let node: Node | null = walker.currentNode; node; node = walker.nextNode()) {
      if (node instanceof Text) {
        const owner = node.parentElement;
        if (
          !owner ||
          node.data.trim() === "" ||
          !shown(owner) ||
          owner.closest("select, option, script, style, [aria-hidden=true]")
        )
          continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const box of range.getClientRects()) if (box.width > slack && box.height > slack) add(box, owner, owner);
      } else if (node instanceof Element && node.matches("input, select, textarea, img, svg, canvas") && shown(node)) {
        if (node instanceof HTMLInputElement && node.type === "hidden") continue;
        add(node.getBoundingClientRect(), node, node.parentElement);
      }
    }
    return boxes;
  };
  const apart = (a: DOMRect, b: DOMRect) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) <= slack ||
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) <= slack;

  // Table cells: content inside the cell, and apart from the next cell's.
  for (const row of document.querySelectorAll("tr")) {
    if (!shown(row)) continue;
    let previous: { cell: Element; boxes: DOMRect[] } | undefined;
    for (const cell of row.children) {
      if (!shown(cell)) continue;
      const cutByDesign = getComputedStyle(cell).textOverflow === "ellipsis" && cell.hasAttribute("title");
      if (cell.scrollWidth > cell.clientWidth + slack && !cutByDesign) {
        faults.push({
          kind: "cell",
          where: name(cell),
          detail: `content ${cell.scrollWidth} px in a cell of ${cell.clientWidth} px`,
        });
      }
      const boxes = contentBoxes(cell).map((one) => one.box);
      if (boxes.length === 0) continue;
      if (previous) {
        const right = Math.max(...previous.boxes.map((box) => box.right));
        const left = Math.min(...boxes.map((box) => box.left));
        const sameLine = previous.boxes.some((a) =>
          boxes.some((b) => Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack),
        );
        if (sameLine && left - right < columnGap) {
          faults.push({
            kind: "columns",
            where: `${name(previous.cell)} | ${name(cell)}`,
            detail: `${Math.round(left - right)} px between their texts`,
          });
        }
      }
      previous = { cell, boxes };
    }
  }

  // What an element is drawn in: the page, a bar fixed to the window, a part that sticks while the
  // page scrolls, or a panel or list opened over the page (which covers it by design).
  const barCache = new Map<Element, boolean>();
  const inBar = (element: Element | null): boolean => {
    if (!element || element === document.body) return false;
    let known = barCache.get(element);
    if (known === undefined) {
      known = getComputedStyle(element).position === "fixed" || inBar(element.parentElement);
      barCache.set(element, known);
    }
    return known;
  };
  // A part fixed to the window that holds a form is an editor opened over the page, not a bar.
  const panelCache = new Map<Element, boolean>();
  const inPanel = (element: Element | null): boolean => {
    if (!element || element === document.body) return false;
    let known = panelCache.get(element);
    if (known === undefined) {
      known =
        (getComputedStyle(element).position === "fixed" && !!element.querySelector("input, select, textarea")) ||
        inPanel(element.parentElement);
      panelCache.set(element, known);
    }
    return known;
  };
  const layer = (element: Element) => {
    const base =
      element.closest("[role=dialog], [role=listbox]") || inPanel(element) ? "popup" : inBar(element) ? "bar" : "page";
    const pin = pinned(element);
    return base !== "bar" && pin ? `${base} pinned ${pin}` : base;
  };

  // Nothing drawn over anything else, and no bar fixed to the window over the page at its top.
  const all = contentBoxes(document.body).map((one) => ({ ...one, layer: layer(one.owner) }));
  for (let i = 0; i < all.length; i += 1) {
    for (let j = i + 1; j < all.length; j += 1) {
      const a = all[i];
      const b = all[j];
      if (apart(a.box, b.box) || a.owner.contains(b.owner) || b.owner.contains(a.owner)) continue;
      if (a.layer === b.layer) {
        faults.push({ kind: "overlap", where: `${name(a.owner)} / ${name(b.owner)}`, detail: "drawn over each other" });
      } else if ([a.layer, b.layer].includes("bar") && [a.layer, b.layer].includes("page")) {
        const [bar, below] = a.layer === "bar" ? [a, b] : [b, a];
        faults.push({
          kind: "overlap",
          where: `${name(bar.owner)} / ${name(below.owner)}`,
          detail: "a bar fixed to the window covers it",
        });
      }
    }
  }

  // Nothing cut off: no element scrolls or clips sideways, nothing stands beyond the window.
  for (const element of document.querySelectorAll("body *")) {
    if (element.matches("input, select, textarea, option, svg *")) continue;
    const style = getComputedStyle(element);
    // A text shortened to its width, with the whole of it as its tooltip, must still show some of it.
    if (style.textOverflow === "ellipsis" && element.hasAttribute("title") && style.display !== "none") {
      const least = Math.min(element.scrollWidth, 4 * parseFloat(style.fontSize));
      if (element.clientWidth < least - slack)
        faults.push({
          kind: "cut",
          where: name(element),
          detail: `a shortened text squeezed to ${element.clientWidth} px`,
        });
      continue;
    }
    if (!shown(element) || style.overflowX === "visible") continue;
    const scrolls = style.overflowX === "auto" || style.overflowX === "scroll";
    const edge = element.getBoundingClientRect();
    const start = edge.left + element.clientLeft;
    // What is fixed to the window does not scroll with the element.
    const beyondLeft = contentBoxes(element, true).some(
      ({ box, owner }) => box.left < start - slack && !inBar(owner) && !inPanel(owner),
    );
    if (scrolls && element.scrollLeft === 0 && beyondLeft) {
      faults.push({
        kind: "cut",
        where: name(element),
        detail: "content beyond its left edge, where it can't be scrolled to",
      });
    } else if (element.scrollWidth > element.clientWidth + slack) {
      // A code block, and a picture larger than its frame, are scrolled through by design.
      const picture = [...element.querySelectorAll("canvas, img")].some(
        (one) => one.getBoundingClientRect().width > element.clientWidth,
      );
      // So is a wide table whose first column stays in place while it scrolls sideways.
      const grid = [...element.querySelectorAll("tr > :first-child")].some(
        (cell) => getComputedStyle(cell).position === "sticky",
      );
      if (scrolls && (element.matches("pre") || picture || grid)) continue;
      // The innermost of what reaches farthest to the right names what takes the room.
      let widest: Element = element;
      for (const inner of element.querySelectorAll("*"))
        if (inner.getBoundingClientRect().right >= widest.getBoundingClientRect().right - slack && shown(inner))
          widest = inner;
      const beyond = widest === element ? "" : `, farthest ${name(widest)}`;
      faults.push({
        kind: "cut",
        where: name(element),
        detail: `${element.scrollWidth} px of content in ${element.clientWidth} px (overflow ${style.overflowX})${beyond}`,
      });
    }
  }

  // The frame never scrolls: only the main column and the panels with a scroll of their own do.
  const page = document.scrollingElement ?? document.documentElement;
  if (page.scrollWidth > innerWidth + slack || page.scrollHeight > innerHeight + slack) {
    faults.push({
      kind: "frame",
      where: "the document",
      detail: `${page.scrollWidth} × ${page.scrollHeight} px in a window of ${innerWidth} × ${innerHeight} px`,
    });
  }
  if (page.scrollTop !== 0 || page.scrollLeft !== 0) {
    faults.push({
      kind: "frame",
      where: "the document",
      detail: `scrolled by ${page.scrollLeft} × ${page.scrollTop} px`,
    });
  }
  // An element placed against a containing block outside the part that scrolls it is laid out
  // beside that part, not in it, and stretches the document (a visually hidden file input, a list).
  const placesItsChildren = (style: CSSStyleDeclaration) =>
    style.position !== "static" ||
    style.transform !== "none" ||
    style.contain === "paint" ||
    style.contain.includes("layout");
  const scrolls = (style: CSSStyleDeclaration) => style.overflowX !== "visible" || style.overflowY !== "visible";
  for (const element of document.querySelectorAll("body *")) {
    if (getComputedStyle(element).position !== "absolute") continue;
    let scroller: Element | null = null;
    let holder: Element | null = null;
    for (let up = element.parentElement; up && up !== document.body && !holder; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (placesItsChildren(style)) holder = up;
      if (!scroller && scrolls(style)) scroller = up;
    }
    if (scroller && (!holder || !scroller.contains(holder))) {
      faults.push({
        kind: "frame",
        where: name(element),
        detail: `placed against ${holder ? name(holder) : "the page"}, outside ${name(scroller)} that scrolls it`,
      });
    }
  }

  // Bordered cards hold what they show.
  for (const card of document.querySelectorAll("body *")) {
    if (card.matches("input, select, textarea, button, td, th, tr, hr, img, svg, svg *") || !shown(card)) continue;
    const style = getComputedStyle(card);
    if (parseFloat(style.borderLeftWidth) === 0 || parseFloat(style.borderRightWidth) === 0) continue;
    // A card that scrolls or clips what it holds (a code block) shows the rest by scrolling (checked above).
    if (style.overflowX !== "visible") continue;
    const edge = card.getBoundingClientRect();
    for (const { box, owner } of contentBoxes(card, true)) {
      // What a scrolling part of the card holds is seen by scrolling it, and a text shortened on
      // purpose shows the rest as its tooltip (both checked above).
      let clipped = false;
      const first = owner.matches("input, select, textarea, img, svg, canvas") ? owner.parentElement : owner;
      for (let up = first; up && up !== card && !clipped; up = up.parentElement)
        clipped = getComputedStyle(up).overflowX !== "visible";
      if (clipped) continue;
      if (box.left < edge.left - slack || box.right > edge.right + slack) {
        faults.push({
          kind: "card",
          where: `${name(owner)} in ${name(card)}`,
          detail: `stands ${Math.round(Math.max(edge.left - box.left, box.right - edge.right))} px out of its card`,
        });
        break;
      }
    }
  }

  // Texts as a user reads them: the page's texts and the attributes shown as texts.
  const read: { text: string; where: Element; typed?: boolean }[] = [];
  const textNodes = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = textNodes.nextNode(); node; node = textNodes.nextNode()) {
    const owner = node.parentElement;
    // A text area's text is its first value, read below as what it holds now.
    if (owner && !owner.closest("script, style, textarea") && (node as Text).data.trim() !== "")
      read.push({ text: (node as Text).data, where: owner });
  }
  for (const element of document.querySelectorAll(
    "[title], [aria-label], [placeholder], input:not([type=hidden]), textarea",
  )) {
    for (const attribute of ["title", "aria-label", "placeholder"]) {
      const value = element.getAttribute(attribute);
      if (value) read.push({ text: value, where: element });
    }
    if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)
      read.push({ text: element.value, where: element, typed: true });
  }
  // Amounts are grouped in one style on a screen; a minus sign stands apart from its currency code.
  const grouped = /(?<![\d.,’'])\d{1,3}([’'\u00a0\u202f ,.])\d{3}(?:\1\d{3})*(?![\d’'])([.,]\d{2}(?!\d))?/gu;
  const styles = new Map<string, string>();
  for (const { text, where, typed } of read) {
    if (/\{\{\s*\w+\s*\}\}/.test(text))
      faults.push({ kind: "text", where: name(where), detail: `a raw placeholder in «${text.trim().slice(0, 80)}»` });
    const iso = /(?<![\w-])\d{4}-\d{2}-\d{2}(?![\w-])/.exec(text);
    if (iso)
      faults.push({
        kind: "text",
        where: name(where),
        detail: `an ISO date «${iso[0]}» in «${text.trim().slice(0, 80)}»`,
      });
    // A Swiss company number (CHE-105.874.213) is written so; CHE is also the code of a WIR unit.
    const glued = new RegExp(
      `(?<!\\p{L})(?!CHE-\\d{3}\\.\\d{3}\\.\\d{3}(?!\\d))${currencyCode}[-−]\\d[\\d’'.,\\u00a0\\u202f]*`,
      "u",
    ).exec(text);
    if (glued)
      faults.push({
        kind: "text",
        where: name(where),
        detail: `a minus sign glued to its currency code in «${glued[0]}»`,
      });
    // What a user typed is kept as typed, in whichever style (the field reads them all).
    for (const match of typed ? [] : text.matchAll(grouped)) {
      // A figure with cents, or one beside its currency code or sign, is an amount (a phone number is neither).
      const before = text.slice(Math.max(0, match.index - 5), match.index);
      const after = text.slice(match.index + match[0].length, match.index + match[0].length + 5);
      const beside =
        new RegExp(`${unit}[\\s\\u00a0\\u202f]?[-−]?[\\s\\u00a0\\u202f]?$`, "u").test(before) ||
        new RegExp(`^[\\s\\u00a0\\u202f]?${unit}`, "u").test(after);
      if (match[2] === undefined && !beside) continue;
      const style = `«${match[1]}»`;
      if (!styles.has(style)) styles.set(style, match[0]);
    }
  }
  if (styles.size > 1) {
    faults.push({
      kind: "text",
      where: "the amounts",
      detail: `grouped in ${styles.size} styles: ${[...styles].map(([style, example]) => `${style} in ${example}`).join(", ")}`,
    });
  }

  return faults;
};
