// The ledger account a bank account (its IBAN) is booked in: shown as a link to its ledger, and
// chosen among the asset and liability accounts with an optional name for the bank account.
import { useState } from "react";
import { Link } from "react-router";
import { apiRequest } from "../../core/api";
import { ErrorNotice } from "../../core/ErrorNotice";
import { useSubmit } from "../../core/useSubmit";
import { useText } from "../../i18n";
import { Badge, sizedInput, primaryButton, secondaryButton } from "../../kit";
import { bankAccountsPaths } from "../../records/paths";
import type { Account, BankAccount } from "../../records/types";
import { ledgerLink } from "../ledgerAddress";

export interface BankLinkEditorProps {
  iban: string;
  /** The currency the link is saved in. */
  currency: string;
  link?: BankAccount;
  options: readonly Account[];
  names: (number: string) => string | undefined;
  onSaved: () => void;
}

const smallButton = `${secondaryButton} px-2 py-0.5 text-xs`;

export function BankLinkEditor({ iban, currency, link, options, names, onSaved }: BankLinkEditorProps) {
  const t = useText();
  const [editing, setEditing] = useState(false);
  const [account, setAccount] = useState("");
  const [name, setName] = useState("");
  const { busy, error, setError, submit } = useSubmit();

  const open = () => {
    setAccount(link?.account ?? "");
    setName(link?.name ?? "");
    setError(undefined);
    setEditing(true);
  };

  const save = () => {
    const body = { account, currency, ...(name.trim() !== "" ? { name: name.trim() } : {}) };
    void submit(
      () => apiRequest("PUT", bankAccountsPaths.one(iban), body),
      () => {
        setEditing(false);
        onSaved();
      },
    );
  };

  if (!editing) {
    return (
      <div className="flex flex-wrap items-center gap-2">
        {link ? (
          <Link to={ledgerLink(link.account, {})} className="underline">
            {link.account} {names(link.account) ?? ""}
          </Link>
        ) : (
          <Badge tone="amber">{t("accounting.bank.notLinked")}</Badge>
        )}
        <button type="button" className={smallButton} onClick={open}>
          {t(link ? "accounting.bank.change" : "accounting.bank.link")}
        </button>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-2" data-testid="bank-link-editor">
      <div className="flex flex-wrap gap-2">
        <select className={sizedInput("w-auto")} aria-label={t("accounting.bank.ledgerAccount")} value={account} onChange={(event) => setAccount(event.target.value)}>
          <option value="">{t("accounting.bank.chooseAccount")}</option>
          {options.map((option) => (
            <option key={option.id} value={option.number}>
              {option.number} {option.name}
            </option>
          ))}
        </select>
        <input className={sizedInput("w-48")} aria-label={t("accounting.bank.name")} placeholder={t("accounting.bank.name")} value={name} onChange={(event) => setName(event.target.value)} />
        <button type="button" className={primaryButton} disabled={account === "" || busy} onClick={save}>
          {t("common.save")}
        </button>
        <button type="button" className={secondaryButton} onClick={() => setEditing(false)}>
          {t("common.cancel")}
        </button>
      </div>
      <p className="text-xs text-slate-500">{t("accounting.bank.currencyHelp", { currency })}</p>
      <ErrorNotice error={error} />
    </div>
  );
}
