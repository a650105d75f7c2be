// The bexio import wizard: the steps the user's modules allow, one shown at a time, each first
// showing what it found. Administrators only; the state lives in the store beyond this screen.
import { useEffect, useRef } from "react";
import { Link } from "react-router";
import { ArrowLeft, Check } from "lucide-react";
import { errorText } from "../core/errorText";
import { useMe } from "../core/session";
import { useText } from "../i18n";
import { Section } from "../kit";
import { canUseModule } from "../modules";
import type { Me } from "../records/types";
import { settingsPath } from "../screenPaths/settings";
import { ChartStep } from "./ChartStep";
import { ConnectStep } from "./ConnectStep";
import { ContactsStep } from "./ContactsStep";
import { FilesStep } from "./FilesStep";
import { JournalStep } from "./JournalStep";
import { bexioImportStore, leftItemsOut, useImportRunner, type StepId } from "./importStore";
import { SummaryStep } from "./SummaryStep";

export function importSteps(me: Me | undefined): StepId[] {
  return [
    "connect",
    ...(canUseModule(me, "accounting") ? (["chart"] as const) : []),
    ...(canUseModule(me, "crm") ? (["contacts"] as const) : []),
    ...(canUseModule(me, "accounting") ? (["journal", "files"] as const) : []),
    "done",
  ];
}

/** The step after the given one; the last stays, one no longer offered goes to the first. */
export function stepAfter(steps: readonly StepId[], step: StepId): StepId {
  const index = steps.indexOf(step);
  if (index < 0) return steps[0];
  return steps[Math.min(index + 1, steps.length - 1)];
}

function stepButtonClass(position: "before" | "current" | "after"): string {
  const look = {
    before: "border-slate-400 text-slate-800",
    current: "border-midnight bg-midnight text-white",
    after: "border-slate-200 text-slate-400",
  }[position];
  return `inline-flex items-center gap-1 rounded-full border px-3 py-1 text-sm disabled:cursor-default ${look}`;
}

interface StepListProps {
  steps: readonly StepId[];
  current: StepId;
  enabled: (step: StepId) => boolean;
}

function StepList({ steps, current, enabled }: StepListProps) {
  const t = useText();
  // A step whose run left items out is not ticked as done. Named as a text, so that counting an
  // item draws the list again only when that changes.
  const leftOut = bexioImportStore((state) =>
    steps.filter((step) => leftItemsOut(state.tallies[step])).join(" "),
  ).split(" ");
  const currentIndex = steps.indexOf(current);
  return (
    <ol className="flex flex-wrap gap-2">
      {steps.map((step, index) => {
        const position = index < currentIndex ? "before" : index === currentIndex ? "current" : "after";
        return (
          <li key={step}>
            <button
              type="button"
              className={stepButtonClass(position)}
              aria-current={position === "current" ? "step" : undefined}
              disabled={position === "current" || !enabled(step)}
              onClick={() => bexioImportStore.setState({ step })}
            >
              {position === "before" && !leftOut.includes(step) ? (
                <Check size={14} aria-hidden />
              ) : (
                <span>{index + 1}.</span>
              )}
              {t(`bexioImport.steps.${step}`)}
            </button>
          </li>
        );
      })}
    </ol>
  );
}

export function BexioImportPage() {
  const t = useText();
  const me = useMe();
  const admin = me?.groups.includes("admin") ?? false;
  return (
    <div className="space-y-4 p-6" data-testid="bexio-import">
      <Link to={settingsPath()} className="inline-flex items-center gap-1 text-sm underline">
        <ArrowLeft size={14} aria-hidden />
        {t("settings.title")}
      </Link>
      <h1 className="text-xl font-semibold">{t("bexioImport.title")}</h1>
      {admin ? <Wizard steps={importSteps(me)} /> : <p>{t("bexioImport.adminOnly")}</p>}
    </div>
  );
}

function Wizard({ steps }: { steps: StepId[] }) {
  const t = useText();
  const step = bexioImportStore((state) => state.step);
  const read = bexioImportStore((state) => state.read);
  const error = bexioImportStore((state) => state.error);
  const runner = useImportRunner();
  const top = useRef<HTMLDivElement>(null);
  const current = steps.includes(step) ? step : steps[0];
  useEffect(() => {
    top.current?.scrollIntoView({ block: "start" });
  }, [current]);

  const onNext = () => bexioImportStore.setState({ step: stepAfter(steps, current) });
  const stepProps = read ? { read, runner, onNext } : undefined;
  return (
    <div ref={top} className="space-y-4">
      <p className="text-sm text-slate-600">{t("bexioImport.help")}</p>
      {/* Connecting moves on at once: which company is read stays in view on every step. */}
      {read && current !== "connect" && (
        <p className="text-sm" data-testid="bexio-company">
          {t("bexioImport.connected", { company: read.company || "—" })}
        </p>
      )}
      <StepList
        steps={steps}
        current={current}
        enabled={(target) => !runner.running && (target === "connect" || read !== undefined)}
      />
      {error !== undefined && (
        <p role="alert" className="text-sm text-red-700">
          {errorText(error, t)}
        </p>
      )}
      <Section title={t(`bexioImport.steps.${current}`)}>
        {current === "connect" && <ConnectStep nextStep={stepAfter(steps, "connect")} onNext={onNext} />}
        {current === "chart" && stepProps && <ChartStep {...stepProps} />}
        {current === "contacts" && stepProps && <ContactsStep {...stepProps} />}
        {current === "journal" && stepProps && <JournalStep {...stepProps} />}
        {current === "files" && stepProps && <FilesStep {...stepProps} />}
        {current === "done" && <SummaryStep steps={steps} />}
      </Section>
    </div>
  );
}
