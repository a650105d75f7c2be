// What makes a return trustworthy: the entries counted, income without a VAT code (coded here on
// the spot), rates Switzerland doesn't have and VAT booked against VAT computed.
import { useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { sizedInput, secondaryButton } from "../kit";
import { accountsPaths } from "../records/paths";
import type { Account, VatFigures } from "../records/types";
import { turnoverVatCodes, type VatCode } from "../records/vocabulary";
import { taxedLines } from "./vatReturn";

const amberBox = "rounded border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900";

/** The codes an income account can be given here: the turnover codes, or none of the return's. */
const fixerCodes: readonly VatCode[] = [...turnoverVatCodes, "outside"];

export interface VatReturnChecksProps {
  r: VatFigures;
  money: (amount: number) => string;
  /** The live chart; an account missing from it can't be coded here. */
  accounts: readonly Account[];
  onCoded: () => void;
}

export function VatReturnChecks({ r, money, accounts, onCoded }: VatReturnChecksProps) {
  const t = useText();
  const unknownRate = taxedLines(r).some((line) => line.figure == null);
  return (
    <div className="flex flex-col gap-3 text-sm" data-testid="vat-checks">
      <p>{t("accounting.vat.entryCount", {}, r.entryCount)}</p>
      {r.untagged.length > 0 && (
        <div className={amberBox} data-testid="vat-untagged">
          <h3 className="font-semibold">{t("accounting.vat.untaggedTitle")}</h3>
          <p className="mb-2">{t("accounting.vat.untaggedHelp")}</p>
          <ul className="flex flex-col gap-2">
            {r.untagged.map((untagged) => (
              <VatCodeFixer
                key={untagged.account}
                number={untagged.account}
                amount={money(untagged.amount)}
                account={accounts.find((account) => account.number === untagged.account)}
                editable={!r.submitted}
                onCoded={onCoded}
              />
            ))}
          </ul>
        </div>
      )}
      {unknownRate && <p className={amberBox}>{t("accounting.vat.unknownRate")}</p>}
      {r.difference !== 0 && (
        <p data-testid="vat-difference">
          {t("accounting.vat.difference", {
            booked: money(r.bookedDue),
            computed: money(r.figures["399"] ?? 0),
            difference: money(r.difference),
          })}
        </p>
      )}
    </div>
  );
}

export interface VatCodeFixerProps {
  number: string;
  /** The untagged turnover, formatted. */
  amount: string;
  account: Account | undefined;
  editable: boolean;
  onCoded: () => void;
}

export function VatCodeFixer({ number, amount, account, editable, onCoded }: VatCodeFixerProps) {
  const t = useText();
  const [code, setCode] = useState("");
  const { busy, error, submit } = useSubmit();
  const save = (target: Account) =>
    submit(
      () => apiRequest("PUT", accountsPaths.one(target.id), { revision: target.revision, vatCode: code }),
      onCoded,
    );
  return (
    <li className="flex flex-col gap-1">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-medium">{number}</span>
        <span>{account?.name ?? ""}</span>
        <span className="whitespace-nowrap tabular-nums">{amount}</span>
        {editable && account && (
          <>
            <select
              className={sizedInput("w-auto")}
              aria-label={t("accounting.vat.codeOf", { account: number })}
              value={code}
              onChange={(event) => setCode(event.target.value)}
            >
              <option value="">—</option>
              {fixerCodes.map((choice) => (
                <option key={choice} value={choice}>
                  {t(`accounting.vatCodes.${choice}`)}
                </option>
              ))}
            </select>
            <button
              type="button"
              className={secondaryButton}
              disabled={busy || code === ""}
              onClick={() => void save(account)}
            >
              {t("accounting.vat.saveCode")}
            </button>
          </>
        )}
      </div>
      <ErrorNotice error={error} onReload={onCoded} />
    </li>
  );
}
