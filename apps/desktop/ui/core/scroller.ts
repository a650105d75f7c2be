// The box that scrolls an element into and out of view.

/** The nearest ancestor that scrolls, or undefined when the page itself scrolls. */
export function scrollerOf(element: Element): HTMLElement | undefined {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return undefined;
}
