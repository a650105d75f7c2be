// The frame of every accounting screen: the tab bar, the title with its actions, the content.
import type { ReactNode } from "react";
import { NavLink } from "react-router";
import { useMe } from "../core/session";
import { useText } from "../i18n";
import { isVatRegistered } from "../records/helpers";
import { accountingTabs, VAT_TAB_ROUTE } from "./vocabulary";

const tabClass = ({ isActive }: { isActive: boolean }) =>
  `-mb-px border-b-2 px-3 py-2 text-sm ${isActive ? "border-crimson font-medium text-midnight" : "border-transparent text-slate-500 hover:text-slate-700"}`;

export function AccountingPage({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  const t = useText();
  const me = useMe();
  const tabs = accountingTabs.filter((tab) => tab.route !== VAT_TAB_ROUTE || !me || isVatRegistered(me.tenant));
  return (
    <div className="flex flex-col gap-4 p-6">
      <nav className="flex flex-wrap border-b border-slate-200" data-testid="accounting-tabs">
        {tabs.map((tab) => (
          <NavLink key={tab.route} to={tab.route} className={tabClass}>
            {t(tab.label)}
          </NavLink>
        ))}
      </nav>
      <div className="flex items-center justify-between gap-3">
        <h1 className="text-xl font-semibold text-midnight">{title}</h1>
        {actions !== undefined && <div className="flex gap-2">{actions}</div>}
      </div>
      {children}
    </div>
  );
}
