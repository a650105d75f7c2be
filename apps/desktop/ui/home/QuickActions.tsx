// One-click starts of the most frequent tasks, each only for a user of its module.
import { Link } from "react-router";
import { BookOpen, FilePlus, Landmark, UserPlus, type LucideIcon } from "lucide-react";
import { useText } from "../i18n";
import type { Me, ModuleId } from "../records/types";
import { bankPath, newEntryPath } from "../screenPaths/accounting";
import { newInvoicePath } from "../screenPaths/billing";
import { newContactPath } from "../screenPaths/crm";
import { canUseModule } from "../modules";

interface QuickActionEntry {
  module: ModuleId;
  to: string;
  icon: LucideIcon;
  labelKey: string;
}

/** In the order shown. */
const quickActions: readonly QuickActionEntry[] = [
  { module: "billing", to: newInvoicePath(), icon: FilePlus, labelKey: "home.actions.invoice" },
  { module: "crm", to: newContactPath(), icon: UserPlus, labelKey: "home.actions.contact" },
  { module: "accounting", to: newEntryPath(), icon: BookOpen, labelKey: "home.actions.entry" },
  { module: "accounting", to: bankPath(), icon: Landmark, labelKey: "home.actions.bank" },
];

export function QuickAction({ to, icon: Icon, label }: { to: string; icon: LucideIcon; label: string }) {
  return (
    <Link
      to={to}
      className="inline-flex items-center gap-2 rounded border border-slate-300 bg-white px-3 py-1.5 text-sm hover:border-midnight hover:text-midnight"
    >
      <Icon size={15} aria-hidden />
      {label}
    </Link>
  );
}

export function QuickActions({ me }: { me: Me | undefined }) {
  const t = useText();
  const usable = quickActions.filter((action) => canUseModule(me, action.module));
  if (usable.length === 0) return null;
  return (
    <nav className="flex flex-wrap gap-2" data-testid="quick-actions">
      {usable.map((action) => (
        <QuickAction key={action.to} to={action.to} icon={action.icon} label={t(action.labelKey)} />
      ))}
    </nav>
  );
}
