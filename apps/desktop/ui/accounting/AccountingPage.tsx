// The frame of every accounting screen: the accounting tabs (VAT only for a registered company),
// the title with its actions, the content.
import type { ReactNode } from "react";
import { useMe } from "../core/session";
import { TabbedPage } from "../kit";
import { isVatRegistered } from "../records/helpers";
import { moduleTabs } from "../screenPaths/moduleTabs";

export function AccountingPage({
  title,
  actions,
  children,
}: {
  title: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}) {
  const me = useMe();
  const tabs = moduleTabs.accounting.filter((tab) => !tab.vatOnly || !me || isVatRegistered(me.tenant));
  return (
    <TabbedPage tabs={tabs} tabsTestId="accounting-tabs" title={title} actions={actions}>
      {children}
    </TabbedPage>
  );
}
