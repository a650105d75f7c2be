// The company's units of account: live or archived, archive and restore, and the add row.
import { Archive } from "lucide-react";
import { useState, type FormEvent } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { useFormatLocale } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { useRunAndReload } from "../core/useRunAndReload";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton, Section } from "../kit";
import { unitsPaths } from "../records/paths";
import type { Unit } from "../records/types";
import { ArchivedSwitch } from "./ArchivedSwitch";
import { unitsByCode } from "./unitsAndPrices";

export function UnitList({ live }: { live: ApiGet<Unit[]> }) {
  const t = useText();
  const locale = useFormatLocale();
  const [showArchived, setShowArchived] = useState(false);
  const archived = useApiGet<Unit[]>(showArchived ? unitsPaths.list({ deleted: true }) : null);
  const shown = showArchived ? archived : live;
  const reload = () => {
    live.reload();
    archived.reload();
  };
  const { error, setError, run } = useRunAndReload(reload);
  const rows = unitsByCode(shown.data ?? [], locale);

  return (
    <Section
      title={t("accounting.units.units")}
      actions={<ArchivedSwitch checked={showArchived} onChange={setShowArchived} />}
    >
      <div className="flex flex-col gap-3" data-testid="unit-list">
        <p className="text-sm text-slate-500">{t("accounting.units.help")}</p>
        <ErrorNotice
          error={error ?? shown.error}
          onReload={() => {
            setError(undefined);
            reload();
          }}
        />
        {shown.loading ? (
          <p>{t("common.loading")}</p>
        ) : shown.data && rows.length === 0 ? (
          <p className="text-sm text-slate-500">{t("common.empty")}</p>
        ) : (
          <table className="w-full text-sm">
            <tbody>
              {rows.map((unit) => (
                <tr key={unit.id} className="border-t border-slate-100">
                  <td className="py-1 font-mono">{unit.code}</td>
                  <td>{unit.name}</td>
                  <td className="text-slate-500">{t("accounting.units.decimals", {}, unit.scale)}</td>
                  <td className="text-right">
                    {showArchived ? (
                      <button
                        type="button"
                        className={secondaryButton}
                        onClick={() => void run(() => apiRequest("POST", unitsPaths.restore(unit.id)))}
                      >
                        {t("accounting.restore")}
                      </button>
                    ) : (
                      <button
                        type="button"
                        className="p-1"
                        title={t("accounting.archive")}
                        aria-label={t("accounting.archive")}
                        onClick={() => void run(() => apiRequest("DELETE", unitsPaths.one(unit.id)))}
                      >
                        <Archive size={14} aria-hidden />
                      </button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {!showArchived && <AddUnitRow onAdd={(unit) => run(() => apiRequest("POST", unitsPaths.list(), unit))} />}
      </div>
    </Section>
  );
}

interface NewUnit {
  code: string;
  name: string;
  scale: number;
}

function AddUnitRow({ onAdd }: { onAdd: (unit: NewUnit) => Promise<boolean> }) {
  const t = useText();
  const [code, setCode] = useState("");
  const [name, setName] = useState("");
  const [scale, setScale] = useState("0");
  const complete = code !== "" && name.trim() !== "";
  const add = async (event: FormEvent) => {
    event.preventDefault();
    if (!(await onAdd({ code, name, scale: Number(scale) }))) return;
    setCode("");
    setName("");
    setScale("0");
  };
  return (
    <form
      className="grid grid-cols-[8rem_1fr_6rem_auto] items-end gap-2"
      onKeyDown={enterSubmitsNothing}
      onSubmit={(event) => void add(event)}
    >
      <Field label={t("accounting.units.code")}>
        <input
          className={`${inputClass} font-mono`}
          placeholder="NESN"
          value={code}
          onChange={(event) => setCode(upperCasedInPlace(event.target))}
        />
      </Field>
      <Field label={t("accounting.units.name")}>
        <input className={inputClass} value={name} onChange={(event) => setName(event.target.value)} />
      </Field>
      <Field label={t("accounting.units.scale")}>
        <input
          type="number"
          min={0}
          max={8}
          className={inputClass}
          value={scale}
          onChange={(event) => setScale(event.target.value)}
        />
      </Field>
      <button type="submit" className={primaryButton} disabled={!complete}>
        {t("accounting.add")}
      </button>
    </form>
  );
}

/**
 * Upper-cases the field's text in the field itself, keeping the selection: were the state to
 * differ from what the field holds, its new text would put the caret at the end.
 */
function upperCasedInPlace(input: HTMLInputElement): string {
  const { selectionStart, selectionEnd } = input;
  input.value = input.value.toUpperCase();
  input.setSelectionRange(selectionStart, selectionEnd);
  return input.value;
}
