// The frame of every billing screen: the sub-navigation, the title with its actions, the content.
import type { ReactNode } from "react";
import { NavLink } from "react-router";
import { useText } from "../i18n";
import { billingNavigation } from "./screenPaths";

// An entry is active on its own route and on every route below it.
const tabClass = ({ isActive }: { isActive: boolean }) =>
  `-mb-px border-b-2 px-3 py-2 text-sm ${isActive ? "border-crimson font-medium text-midnight" : "border-transparent text-slate-500 hover:text-slate-700"}`;

export function BillingPageFrame({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  const t = useText();
  return (
    <section className="flex flex-col gap-4 p-6">
      <nav className="flex flex-wrap border-b border-slate-200" data-testid="billing-tabs">
        {billingNavigation.map((entry) => (
          <NavLink key={entry.path} to={entry.path} className={tabClass}>
            {t(entry.label)}
          </NavLink>
        ))}
      </nav>
      <div className="flex items-center justify-between gap-3">
        <h1 className="text-xl font-semibold text-midnight">{title}</h1>
        {actions !== undefined && <div className="flex gap-2">{actions}</div>}
      </div>
      {children}
    </section>
  );
}
