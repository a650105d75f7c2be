// The frame of every accounting screen: the accounting tabs (VAT only for a registered company),
// the title with its actions, the content.
import type { ReactNode } from "react";
import { useMe } from "../core/session";
import { TabbedPage } from "../kit";
import { isVatRegistered } from "../records/helpers";
import { accountingTabs, VAT_TAB_ROUTE } from "./vocabulary";

export function AccountingPage({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  const me = useMe();
  const tabs = accountingTabs
    .filter((tab) => tab.route !== VAT_TAB_ROUTE || !me || isVatRegistered(me.tenant))
    .map((tab) => ({ to: tab.route, label: tab.label }));
  return (
    <TabbedPage tabs={tabs} tabsTestId="accounting-tabs" title={title} actions={actions}>
      {children}
    </TabbedPage>
  );
}
