// The ledger account a bank account (its IBAN) is booked in: shown as a link to its ledger, and
// chosen among the asset and liability accounts with an optional name for the bank account. The
// editor is the table's own row below the bank account, so its select, as wide as its longest
// account name, never widens the table's columns; the name takes what the row leaves.
import { useState } from "react";
import { Link } from "react-router";
import { apiRequest } from "../../core/api";
import { ErrorNotice } from "../../core/ErrorNotice";
import { useSubmit } from "../../core/useSubmit";
import { useText } from "../../i18n";
import { Badge, sizedInput, primaryButton, secondaryButton } from "../../kit";
import { bankAccountsPaths } from "../../records/paths";
import type { Account, BankAccount } from "../../records/types";
import { ledgerLink } from "../../screenPaths/accounting";

export interface BankLinkShownProps {
  link?: BankAccount;
  names: (number: string) => string | undefined;
  onChange: () => void;
}

const smallButton = `${secondaryButton} px-2 py-0.5 text-xs`;

/** The linked ledger account, or that there is none, with the button that opens the editor. */
export function BankLinkShown({ link, names, onChange }: BankLinkShownProps) {
  const t = useText();
  return (
    <div className="flex flex-wrap items-center gap-2">
      {link ? (
        <Link to={ledgerLink(link.account, {})} className="underline">
          {link.account} {names(link.account) ?? ""}
        </Link>
      ) : (
        <Badge tone="amber">{t("accounting.bank.notLinked")}</Badge>
      )}
      <button type="button" className={smallButton} onClick={onChange}>
        {t(link ? "accounting.bank.change" : "accounting.bank.link")}
      </button>
    </div>
  );
}

export interface BankLinkEditorProps {
  iban: string;
  /** The currency the link is saved in. */
  currency: string;
  link?: BankAccount;
  options: readonly Account[];
  onSaved: () => void;
  onClose: () => void;
}

export function BankLinkEditor({ iban, currency, link, options, onSaved, onClose }: BankLinkEditorProps) {
  const t = useText();
  const [account, setAccount] = useState(link?.account ?? "");
  const [name, setName] = useState(link?.name ?? "");
  const { busy, error, submit } = useSubmit();

  const save = () => {
    const body = { account, currency, ...(name.trim() !== "" ? { name: name.trim() } : {}) };
    void submit(
      () => apiRequest("PUT", bankAccountsPaths.one(iban), body),
      () => {
        onClose();
        onSaved();
      },
    );
  };

  return (
    <div className="flex flex-col gap-2" data-testid="bank-link-editor">
      <div className="flex flex-wrap gap-2">
        <select
          className={`${sizedInput("w-auto")} max-w-full`}
          aria-label={t("accounting.bank.ledgerAccount")}
          value={account}
          onChange={(event) => setAccount(event.target.value)}
        >
          <option value="">{t("accounting.bank.chooseAccount")}</option>
          {options.map((option) => (
            <option key={option.id} value={option.number}>
              {option.number} {option.name}
            </option>
          ))}
        </select>
        <input
          className={`${sizedInput("w-auto")} min-w-96 flex-1`}
          aria-label={t("accounting.bank.name")}
          placeholder={t("accounting.bank.name")}
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="button" className={primaryButton} disabled={account === "" || busy} onClick={save}>
          {t("common.save")}
        </button>
        <button type="button" className={secondaryButton} onClick={onClose}>
          {t("common.cancel")}
        </button>
      </div>
      <p className="text-xs text-slate-500">{t("accounting.bank.currencyHelp", { currency })}</p>
      <ErrorNotice error={error} />
    </div>
  );
}
