import { useText } from "../i18n";
import { moduleTable } from "../modules";
import { ADMIN_GROUP } from "./userRights";

/** A right by its name: the administrator right, or a module by its menu name. */
export function GroupName({ group }: { group: string }) {
  const t = useText();
  if (group === ADMIN_GROUP) return <>{t("settings.users.admin")}</>;
  const module = moduleTable.find((entry) => entry.id === group);
  return <>{module ? t(module.labelKey) : group}</>;
}
