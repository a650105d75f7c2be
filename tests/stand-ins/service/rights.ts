// Who may do what: administrators manage the company; a module's resources need the module.
import { ServiceError } from "./http";
import type { Session } from "./store";

function groupsOf(session: Session): string[] {
  return Array.isArray(session.user.groups) ? (session.user.groups as string[]) : [];
}

export function requireAdmin(session: Session): void {
  if (!groupsOf(session).includes("admin")) throw new ServiceError(403, "common.forbidden");
}

export function requireModule(session: Session, module: "crm" | "billing" | "accounting"): void {
  const modules = Array.isArray(session.tenant.tenant.modules) ? session.tenant.tenant.modules : [];
  const groups = groupsOf(session);
  if (!modules.includes(module) || !(groups.includes("admin") || groups.includes(module))) {
    throw new ServiceError(403, "common.forbidden");
  }
}
