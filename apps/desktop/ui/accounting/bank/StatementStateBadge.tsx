import { useText } from "../../i18n";
import { Badge, type BadgeTone } from "../../kit";
import type { StatementImportState } from "./statements";

const tones: Record<Exclude<StatementImportState, "new">, BadgeTone> = {
  already: "gray",
  duplicate: "gray",
  overlaps: "red",
  unlinked: "amber",
  currency: "red",
  pageMissing: "amber",
};

/** A new statement, the one that gets imported, stands out as green text rather than a badge. */
export function StatementStateBadge({ state }: { state: StatementImportState }) {
  const t = useText();
  const text = t(`accounting.bank.states.${state}`);
  if (state === "new") return <span className="text-sm font-medium text-green-700">{text}</span>;
  return <Badge tone={tones[state]}>{text}</Badge>;
}
