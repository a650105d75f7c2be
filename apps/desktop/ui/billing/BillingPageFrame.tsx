// The frame of every billing screen: the billing tabs, the title with its actions, the content.
import type { ReactNode } from "react";
import { TabbedPage } from "../kit";
import { billingNavigation } from "./screenPaths";

const tabs = billingNavigation.map((entry) => ({ to: entry.path, label: entry.label }));

export function BillingPageFrame({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  return (
    <TabbedPage tabs={tabs} tabsTestId="billing-tabs" title={title} actions={actions}>
      {children}
    </TabbedPage>
  );
}
