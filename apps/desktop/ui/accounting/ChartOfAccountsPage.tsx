// The chart of accounts: the tree of live accounts with edit and archive, the archived ones with
// restore, the account form, and the template for an empty chart.
import { Archive, Pencil } from "lucide-react";
import { useEffect, useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { Badge, primaryButton, secondaryButton, Section } from "../kit";
import { isVatRegistered } from "../records/helpers";
import { accountsPaths } from "../records/paths";
import type { Account } from "../records/types";
import { AccountForm } from "./AccountForm";
import { accountToForm, emptyAccountForm, type AccountFormData } from "./accountForm";
import { accountTree, type AccountTreeRow } from "../records/accounts";
import { AccountingPage } from "./AccountingPage";
import { ChartTemplatePanel } from "./ChartTemplatePanel";

interface Editing {
  form: AccountFormData;
  account?: Account;
}

// In the text's own size, so that a smaller table indents less.
const indent = (depth: number) => ({ paddingLeft: `${depth * 1.25}em` });

export function ChartOfAccountsPage() {
  const t = useText();
  const me = useMe();
  const vatRegistered = me ? isVatRegistered(me.tenant) : false;
  const [showArchived, setShowArchived] = useState(false);
  const live = useApiGet<Account[]>(accountsPaths.list());
  const archived = useApiGet<Account[]>(showArchived ? accountsPaths.list({ deleted: true }) : null);
  // An import that met an unknown account number links here with it: the new account's form opens with it.
  const [editing, setEditing] = useState<Editing | undefined>(() => {
    const number = new URLSearchParams(window.location.search).get("newAccount");
    return number ? { form: { ...emptyAccountForm(), number } } : undefined;
  });
  const [error, setError] = useState<unknown>();

  const reload = () => {
    live.reload();
    archived.reload();
  };
  const close = () => {
    setEditing(undefined);
    setError(undefined);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && close();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    if (editing?.account) document.getElementById(`account-${editing.account.id}`)?.scrollIntoView({ block: "center" });
  }, [editing?.account]);

  const act = async (method: "DELETE" | "POST", path: string) => {
    setError(undefined);
    try {
      await apiRequest(method, path);
      reload();
    } catch (failure) {
      setError(failure);
    }
  };
  const onStale = () => {
    close();
    reload();
  };

  const tree = accountTree(live.data ?? []);
  const empty =
    live.data !== undefined && live.data.length === 0 && (archived.data === undefined || archived.data.length === 0);
  const actions =
    live.data && live.data.length > 0 ? (
      <>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={showArchived} onChange={(event) => setShowArchived(event.target.checked)} />
          {t("accounting.archived")}
        </label>
        <button type="button" className={primaryButton} onClick={() => setEditing({ form: emptyAccountForm() })}>
          {t("accounting.chart.newAccount")}
        </button>
      </>
    ) : undefined;

  return (
    <AccountingPage title={t("accounting.chart.title")} actions={actions}>
      {live.error !== undefined && live.data === undefined ? (
        <p className="text-red-700">{errorText(live.error)}</p>
      ) : live.data === undefined ? (
        <p>{t("common.loading")}</p>
      ) : empty ? (
        <ChartTemplatePanel onFilled={reload} />
      ) : (
        <>
          {error !== undefined && editing === undefined && <ErrorNotice error={error} onReload={onStale} />}
          <ChartTable
            tree={tree}
            vatRegistered={vatRegistered}
            editingId={editing?.account?.id}
            onEdit={(account) => setEditing({ form: accountToForm(account), account })}
            onArchive={(account) => void act("DELETE", accountsPaths.one(account.id))}
          />
          {showArchived && (
            <ArchivedAccounts
              accounts={archived.data}
              onRestore={(account) => void act("POST", accountsPaths.restore(account.id))}
            />
          )}
          {editing && <div className="h-80" />}
        </>
      )}
      {editing && (
        <AccountForm
          key={editing.account?.id ?? "new"}
          initial={editing.form}
          account={editing.account}
          tree={tree}
          vatRegistered={vatRegistered}
          pageError={error}
          onSaved={() => {
            close();
            reload();
          }}
          onClose={close}
          onStale={onStale}
        />
      )}
    </AccountingPage>
  );
}

interface ChartTableProps {
  tree: readonly AccountTreeRow[];
  vatRegistered: boolean;
  editingId?: string;
  onEdit: (account: Account) => void;
  onArchive: (account: Account) => void;
}

function ChartTable({ tree, vatRegistered, editingId, onEdit, onArchive }: ChartTableProps) {
  const t = useText();
  return (
    // Six columns of names and codes, each word whole: below the widest window their text is smaller, so they fit side by side.
    <table className="w-full text-sm max-xl:text-xs">
      <thead className="text-left text-slate-500">
        <tr>
          <th className="py-1">{t("accounting.chart.account")}</th>
          <th>{t("accounting.chart.type")}</th>
          <th>{t("accounting.chart.role")}</th>
          <th>{t("accounting.chart.units")}</th>
          {vatRegistered && <th>{t("accounting.chart.vatCode")}</th>}
          <th />
        </tr>
      </thead>
      <tbody>
        {tree.map(({ account, depth, type, inherited }) => (
          <tr
            key={account.id}
            id={`account-${account.id}`}
            className={`group border-t border-slate-100 ${account.group ? "font-medium" : ""} ${account.id === editingId ? "bg-amber-50" : ""}`}
          >
            <td className="py-1" style={indent(depth)}>
              <span className="mr-2 text-slate-500">{account.number}</span>
              {account.name}
            </td>
            <td className={inherited ? "text-slate-400" : ""}>{type ? t(`accounting.types.${type}`) : ""}</td>
            <td>{account.role && <Badge wraps>{t(`accounting.roles.${account.role}`)}</Badge>}</td>
            <td className="font-mono">{(account.units ?? []).join(", ")}</td>
            {vatRegistered && <td>{account.vatCode ? t(`accounting.vatCodes.${account.vatCode}`) : ""}</td>}
            <td className="whitespace-nowrap text-right opacity-0 group-hover:opacity-100 focus-within:opacity-100">
              <button
                type="button"
                className="p-1"
                title={t("accounting.chart.edit")}
                aria-label={t("accounting.chart.edit")}
                onClick={() => onEdit(account)}
              >
                <Pencil size={14} />
              </button>
              <button
                type="button"
                className="p-1"
                title={t("accounting.archive")}
                aria-label={t("accounting.archive")}
                onClick={() => onArchive(account)}
              >
                <Archive size={14} />
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function ArchivedAccounts({
  accounts,
  onRestore,
}: {
  accounts: Account[] | undefined;
  onRestore: (account: Account) => void;
}) {
  const t = useText();
  const rows = accountTree(accounts ?? []);
  return (
    <Section title={t("accounting.chart.archived")}>
      {accounts === undefined ? (
        <p>{t("common.loading")}</p>
      ) : rows.length === 0 ? (
        <p className="text-slate-500">{t("common.empty")}</p>
      ) : (
        <ul className="flex flex-col gap-1 text-sm">
          {rows.map(({ account, depth }) => (
            <li key={account.id} className="flex items-center justify-between" style={indent(depth)}>
              <span>
                <span className="mr-2 text-slate-500">{account.number}</span>
                {account.name}
              </span>
              <button type="button" className={secondaryButton} onClick={() => onRestore(account)}>
                {t("accounting.restore")}
              </button>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}
