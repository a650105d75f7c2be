// Changing the company's settings: the service answers the whole tenant, which then replaces the
// signed-in user's copy so every screen follows at once.
import { apiRequest } from "./api";
import { sessionStore } from "./session";
import { tenantSettingsPath } from "../records/paths";
import type { Tenant } from "../records/types";

export async function saveTenantSettings(changes: Partial<Tenant>): Promise<Tenant> {
  const tenant = await apiRequest<Tenant>("PUT", tenantSettingsPath(), changes);
  // Signed out meanwhile: the answer belongs to nobody now.
  sessionStore.setState((state) => (state.me ? { me: { ...state.me, tenant } } : {}));
  return tenant;
}
