// What Enter does in a field: in a form whose one action is not what was typed there, it never
// submits; where Enter means "next field", it moves the focus on as Tab does.
import type { KeyboardEvent } from "react";

const candidates = "input:not([type=hidden]), select, textarea, button, a[href], [tabindex]";
/** Inputs that Enter presses or opens rather than completes. */
const pressedByEnter = new Set(["submit", "button", "reset", "image", "file"]);

/** Focuses the control after this one in the page's tab order (positive tab indexes aside). */
export function focusNext(from: HTMLElement): void {
  const reachable = [...document.querySelectorAll<HTMLElement>(candidates)].filter(
    (control) =>
      control === from ||
      (control.tabIndex >= 0 && !control.matches(":disabled") && control.getClientRects().length > 0),
  );
  reachable[reachable.indexOf(from) + 1]?.focus();
}

/** The one-line field or select that a bare Enter was pressed in (not one that a suggestion list took). */
function enterInField(event: KeyboardEvent<HTMLElement>): HTMLInputElement | HTMLSelectElement | undefined {
  if (event.key !== "Enter" || event.defaultPrevented || event.nativeEvent.isComposing) return undefined;
  if (event.shiftKey || event.altKey || event.ctrlKey || event.metaKey) return undefined;
  const target = event.target;
  if (target instanceof HTMLSelectElement) return target;
  if (target instanceof HTMLInputElement && !pressedByEnter.has(target.type)) return target;
  return undefined;
}

/** On a form: Enter in a one-line field or a select does not submit it; its buttons still take Enter and Space. */
export function enterSubmitsNothing(event: KeyboardEvent<HTMLElement>): void {
  if (enterInField(event)) event.preventDefault();
}

/** Enter in a one-line field or a select moves on as Tab. */
export function enterMovesOn(event: KeyboardEvent<HTMLElement>): void {
  const field = enterInField(event);
  if (!field) return;
  event.preventDefault();
  focusNext(field);
}
