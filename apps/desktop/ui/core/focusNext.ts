// Moving the focus on as Tab does, for fields where Enter means "next field".
import type { KeyboardEvent } from "react";

const candidates = "input:not([type=hidden]), select, textarea, button, a[href], [tabindex]";

/** Focuses the control after this one in the page's tab order (positive tab indexes aside). */
export function focusNext(from: HTMLElement): void {
  const reachable = [...document.querySelectorAll<HTMLElement>(candidates)].filter(
    (control) => control === from || (control.tabIndex >= 0 && !control.matches(":disabled") && control.getClientRects().length > 0),
  );
  reachable[reachable.indexOf(from) + 1]?.focus();
}

/** Enter in a one-line field or a select (not one that a suggestion list took) moves on as Tab. */
export function enterMovesOn(event: KeyboardEvent<HTMLElement>): void {
  if (event.key !== "Enter" || event.defaultPrevented || event.nativeEvent.isComposing) return;
  if (event.shiftKey || event.altKey || event.ctrlKey || event.metaKey) return;
  const target = event.target;
  if (!(target instanceof HTMLInputElement || target instanceof HTMLSelectElement)) return;
  event.preventDefault();
  focusNext(target);
}
