// The frame of every billing screen: the billing tabs, the title with its actions, the content.
import type { ReactNode } from "react";
import { TabbedPage } from "../kit";
import { moduleTabs } from "../screenPaths/moduleTabs";

export function BillingPageFrame({
  title,
  actions,
  children,
}: {
  title: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}) {
  return (
    <TabbedPage tabs={moduleTabs.billing} tabsTestId="billing-tabs" title={title} actions={actions}>
      {children}
    </TabbedPage>
  );
}
