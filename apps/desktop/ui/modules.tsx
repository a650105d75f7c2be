// The three modules and who may use them: the company must have the module, and the user must
// be an administrator or in the module's group.
import type { ReactNode } from "react";
import { BookOpen, Receipt, Users, type LucideIcon } from "lucide-react";
import { useText } from "./i18n";
import { useMe } from "./core/session";
import type { Me, ModuleId } from "./records/types";
import { balanceSheetPagePath } from "./screenPaths/accounting";
import { invoiceListPath } from "./screenPaths/billing";
import { contactListPath } from "./screenPaths/crm";

export interface ModuleEntry {
  id: ModuleId;
  labelKey: string;
  icon: LucideIcon;
  homeRoute: string;
}

/** In side-bar order. */
export const moduleTable: readonly ModuleEntry[] = [
  { id: "crm", labelKey: "layout.modules.crm", icon: Users, homeRoute: contactListPath() },
  { id: "billing", labelKey: "layout.modules.billing", icon: Receipt, homeRoute: invoiceListPath() },
  { id: "accounting", labelKey: "layout.modules.accounting", icon: BookOpen, homeRoute: balanceSheetPagePath() },
];

export function canUseModule(me: Me | undefined, module: ModuleId): boolean {
  if (!me) return false;
  return me.tenant.modules.includes(module) && (me.groups.includes("admin") || me.groups.includes(module));
}

/** A module's screen, or the refusal in its place; the refused screen is never made. */
export function ModuleGuard({ module, children }: { module: ModuleId; children: ReactNode }) {
  const t = useText();
  const me = useMe();
  if (canUseModule(me, module)) return children;
  return (
    <p className="p-6" data-testid="forbidden">
      {t("errors.common.forbidden")}
    </p>
  );
}
