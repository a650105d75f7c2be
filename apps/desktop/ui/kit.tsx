// The small building blocks that most screens share.
import { Fragment, type ReactNode } from "react";
import { NavLink } from "react-router";
import { useText } from "./i18n";

const controlLook = "rounded border border-slate-300 px-2 py-1.5 disabled:bg-slate-100";

/**
 * A bordered control of the given width, a Tailwind width utility such as "w-24" or "w-auto".
 * The width is chosen here and only here: of two width utilities on one element the style
 * sheet's order decides, not the order a screen wrote them in, so a width added to a full-width
 * control would be lost.
 */
export function sizedInput(width: `w-${string}`): string {
  return `${width} ${controlLook}`;
}

/** A bordered control as wide as its place. */
export const inputClass = sizedInput("w-full");
/** The key cell of a table that scrolls sideways in its own box: it stays in view, on its row's background. */
export const stickyKeyCell = "sticky left-0 z-[1] bg-inherit";
export const secondaryButton = "rounded border border-slate-300 px-3 py-1.5 hover:bg-slate-100 disabled:opacity-50";
export const primaryButton = "rounded bg-midnight px-3 py-1.5 text-white hover:bg-slateblue disabled:opacity-50";
export const dangerButton =
  "rounded border border-red-300 px-3 py-1.5 text-red-700 hover:bg-red-50 disabled:opacity-50";

/** A labelled control; `wide` spans both columns of a two-column grid. */
export function Field({ label, wide, children }: { label: string; wide?: boolean; children: ReactNode }) {
  return (
    <label className={`block ${wide ? "col-span-2" : ""}`}>
      <span className="mb-1 block text-xs text-slate-500">{label}</span>
      {children}
    </label>
  );
}

export function Section({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded border border-slate-200 p-4">
      <header className="mb-3 flex items-center justify-between gap-3">
        <h2 className="font-semibold">{title}</h2>
        {actions !== undefined && <div className="flex gap-2">{actions}</div>}
      </header>
      {children}
    </section>
  );
}

function isBlank(value: ReactNode): boolean {
  return (
    value === undefined ||
    value === null ||
    value === false ||
    value === "" ||
    (Array.isArray(value) && value.length === 0)
  );
}

/** A term and its description inside a description list; nothing for an absent or empty value. */
export function DetailRow({ label, value }: { label: string; value: ReactNode }) {
  if (isBlank(value)) return null;
  return (
    <>
      <dt className="text-sm text-slate-500">{label}</dt>
      <dd className="whitespace-pre-line">{value}</dd>
    </>
  );
}

/**
 * A link to an address outside the application (mailto:, tel:, http:, https:). The window hands a
 * plain click on a link meant for a new window to the desktop's default handler, so such links
 * open only with that target.
 */
export function OutsideLink({ href, className, children }: { href: string; className?: string; children: ReactNode }) {
  return (
    <a href={href} target="_blank" rel="noreferrer" className={className}>
      {children}
    </a>
  );
}

/** A period of two dates ("… – …"): where it must wrap, it wraps at the dash, never inside a date. */
export function PeriodText({ text }: { text: string }) {
  return text.split(" – ").map((part, index) => (
    <Fragment key={index}>
      {index > 0 && " – "}
      <span className="whitespace-nowrap">{part}</span>
    </Fragment>
  ));
}

export type BadgeTone = "gray" | "amber" | "red" | "green";

const toneClass: Record<BadgeTone, string> = {
  gray: "bg-slate-100 text-slate-700",
  amber: "bg-amber-100 text-amber-800",
  red: "bg-red-100 text-red-800",
  green: "bg-green-100 text-green-800",
};

// A status stays on one line, in a box of its own. A badge naming something longer (an account's
// role) runs as text, between its words onto as many lines as its column needs, each line drawn as
// a badge of its own and set apart from the next.
const badgeLayout = { line: "inline-block whitespace-nowrap", lines: "box-decoration-clone leading-5" };

export function Badge({
  tone = "gray",
  wraps = false,
  children,
}: {
  tone?: BadgeTone;
  wraps?: boolean;
  children: ReactNode;
}) {
  return (
    <span className={`${badgeLayout[wraps ? "lines" : "line"]} rounded px-1.5 py-0.5 text-xs ${toneClass[tone]}`}>
      {children}
    </span>
  );
}

export interface PageTab {
  to: string;
  /** A catalogue key. */
  label: string;
}

// A tab keeps its label on one line; where the tabs don't fit, the bar takes a second row. The
// padding is narrow enough for the ten accounting tabs in English, the widest row, to fit in one
// row at the window's usual width in the web view's own fonts.
const tabClass = ({ isActive }: { isActive: boolean }) =>
  `-mb-px whitespace-nowrap border-b-2 px-1.5 py-2 text-sm ${isActive ? "border-crimson font-medium text-midnight" : "border-transparent text-slate-500 hover:text-slate-700"}`;

export interface TabbedPageProps {
  tabs: readonly PageTab[];
  tabsTestId: string;
  title: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}

/** A module's screen: its tab bar (a tab is active on its route and every route below it), the title with its actions, the content. */
export function TabbedPage({ tabs, tabsTestId, title, actions, children }: TabbedPageProps) {
  const t = useText();
  return (
    <div className="flex flex-col gap-4 p-6">
      <nav className="flex flex-wrap border-b border-slate-200" data-testid={tabsTestId}>
        {tabs.map((tab) => (
          <NavLink key={tab.to} to={tab.to} className={tabClass}>
            {t(tab.label)}
          </NavLink>
        ))}
      </nav>
      {/* An action keeps its label on one line: where title and actions don't fit beside each other, the actions go below. */}
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold text-midnight">{title}</h1>
        {actions !== undefined && (
          <div className="ml-auto flex flex-wrap justify-end gap-2 whitespace-nowrap">{actions}</div>
        )}
      </div>
      {children}
    </div>
  );
}
