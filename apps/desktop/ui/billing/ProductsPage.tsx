// The articles and services a company invoices often, with price, VAT rate and income account,
// edited in place one row at a time; deleted ones stay in the archive and can be restored.
import { useMemo, useRef, useState, type RefCallback, type RefObject } from "react";
import { AccountPicker } from "../core/AccountPicker";
import { invoiceIncomeAccounts } from "../records/accounts";
import { apiRequest } from "../core/api";
import { useActedRows, useSteadyColumns } from "../core/actedRows";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatMoney, withPercentSign } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { dangerButton, inputClass, sizedInput, primaryButton, secondaryButton } from "../kit";
import { canUseModule } from "../modules";
import { accountsPaths, productsPaths } from "../records/paths";
import type { Account, Product } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { billingTenant, type BillingTenant } from "./billingTenant";
import { formatRate } from "./calc";
import { VatField } from "./VatField";
import {
  newProductRow,
  productChange,
  productRefusalStands,
  productToRow,
  shownProducts,
  validateProductRow,
  type ProductRow,
} from "./productRow";

/** A row's buttons: side by side where there is room, one below the other where the window is narrow. */
const rowActions = "inline-flex flex-wrap justify-end gap-2";

/** The row being edited: the new product's, or an existing product's with the revision it read. */
interface Editing {
  product?: Product;
  row: ProductRow;
}

export function ProductsPage() {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const facts = useMemo(() => billingTenant(me?.tenant), [me?.tenant]);
  const products = useApiGet<Product[]>(productsPaths.list());
  const accounts = useApiGet<Account[]>(canUseModule(me, "accounting") ? accountsPaths.list() : null);
  const [showDeleted, setShowDeleted] = useState(false);
  const [editing, setEditing] = useState<Editing>();
  const [deleting, setDeleting] = useState<Product>();
  const { busy, error, setError, submit } = useSubmit();
  const acted = useActedRows();
  const steadyColumns = useSteadyColumns();
  const confirmBox = useRef<HTMLDivElement>(null);
  /** What the confirmed deletion did, in the question's place, so the table below stays put. */
  const [confirmed, setConfirmed] = useState<{ text: string; height: number }>();

  // A product that an action took out of the list keeps its place as a line saying so.
  const { lineOf } = acted;
  const rows = useMemo(
    () =>
      shownProducts(products.data ?? [], true, locale).filter(
        (product) => showDeleted || !product.deletedAt || lineOf(product.id),
      ),
    [products.data, showDeleted, locale, lineOf],
  );
  const anyArchived = products.data?.some((product) => product.deletedAt) ?? false;
  const money = (amount: number) => formatMoney(amount, facts.currency, locale);
  const columnCount = 3 + (facts.vatRegistered ? 1 : 0) + (accounts.data ? 1 : 0);
  // A refusal of the check goes once the row is corrected (set while drawing: drawn again at once).
  if (typeof error === "string" && editing && !productRefusalStands(editing.row, error, facts)) setError(undefined);

  const reload = () => {
    setEditing(undefined);
    setDeleting(undefined);
    setError(undefined);
    products.reload();
  };

  const open = (next: Editing) => {
    setError(undefined);
    setConfirmed(undefined);
    setEditing(next);
  };

  const askDelete = (product: Product) => {
    setConfirmed(undefined);
    setDeleting(product);
  };

  const remove = (product: Product) =>
    void submit(
      () => apiRequest("DELETE", productsPaths.one(product.id)),
      () => {
        const text = t("billing.productDeleted", { name: product.name });
        setConfirmed({ text, height: confirmBox.current?.getBoundingClientRect().height ?? 0 });
        acted.keep(product.id, text);
        reload();
      },
    );

  // A restored product stays in the list it was restored from: its row changes in place.
  const restore = (product: Product) =>
    void submit(() => apiRequest("POST", productsPaths.restore(product.id)), reload);

  const cancel = () => {
    setError(undefined);
    setEditing(undefined);
  };

  const save = () => {
    if (!editing) return;
    const check = validateProductRow(editing.row, facts);
    if ("error" in check) return setError(check.error);
    const { product } = editing;
    void submit(
      () =>
        product
          ? apiRequest("PUT", productsPaths.one(product.id), productChange(check.body, product.revision))
          : apiRequest("POST", productsPaths.list(), check.body),
      reload,
    );
  };

  return (
    <BillingPageFrame
      title={t("billing.nav.products")}
      actions={
        <button
          type="button"
          className={primaryButton}
          disabled={editing !== undefined}
          onClick={() => open({ row: newProductRow(facts.defaultVat) })}
        >
          {t("billing.newProduct")}
        </button>
      }
    >
      {anyArchived && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={showDeleted} onChange={(event) => setShowDeleted(event.target.checked)} />
          {t("billing.showDeletedProducts")}
        </label>
      )}
      {confirmed && (
        <p
          role="status"
          className="rounded border border-slate-200 p-3 text-sm text-slate-600"
          style={{ height: confirmed.height }}
        >
          {confirmed.text}
        </p>
      )}
      {deleting && (
        <DeleteQuestion
          product={deleting}
          boxRef={confirmBox}
          busy={busy}
          onDelete={remove}
          onCancel={() => setDeleting(undefined)}
        />
      )}
      <ErrorNotice error={error} onReload={reload} />
      {products.error ? (
        <ErrorNotice error={products.error} />
      ) : !products.data ? (
        <p>{t("common.loading")}</p>
      ) : rows.length === 0 && !editing ? (
        <p>{t("billing.noProducts")}</p>
      ) : (
        <table ref={steadyColumns} className="w-full text-left text-sm" data-testid="products">
          <thead className="text-slate-500">
            <tr>
              <th className="py-1">{t("billing.productName")}</th>
              <th className="text-right">{t("billing.unitPrice")}</th>
              {facts.vatRegistered && <th className="text-right">{t("billing.vatRate")}</th>}
              {accounts.data && <th>{t("billing.account")}</th>}
              <th />
            </tr>
          </thead>
          <tbody>
            {editing && !editing.product && (
              <EditRow
                editing={editing}
                facts={facts}
                accounts={accounts.data}
                busy={busy}
                onChange={setEditing}
                onSave={save}
                onCancel={cancel}
              />
            )}
            {rows.map((product) =>
              acted.lineOf(product.id) ? (
                <tr
                  key={product.id}
                  ref={acted.rowRef(product.id)}
                  data-testid="product-row"
                  className="border-t border-slate-100"
                  style={{ height: acted.lineOf(product.id)?.height }}
                >
                  <td colSpan={columnCount} role="status" className="py-1.5 text-slate-600">
                    {acted.lineOf(product.id)?.text}
                  </td>
                </tr>
              ) : editing?.product?.id === product.id ? (
                <EditRow
                  key={product.id}
                  editing={editing}
                  facts={facts}
                  accounts={accounts.data}
                  busy={busy}
                  onChange={setEditing}
                  onSave={save}
                  onCancel={cancel}
                />
              ) : (
                <ProductLine
                  key={product.id}
                  product={product}
                  rowRef={acted.rowRef(product.id)}
                  vatRegistered={facts.vatRegistered}
                  accounts={accounts.data}
                  money={money}
                  locale={locale}
                  busy={busy}
                  editing={editing !== undefined}
                  onEdit={() => open({ product, row: productToRow(product, facts.scale) })}
                  onDelete={() => askDelete(product)}
                  onRestore={() => restore(product)}
                />
              ),
            )}
          </tbody>
        </table>
      )}
    </BillingPageFrame>
  );
}

interface DeleteQuestionProps {
  product: Product;
  boxRef: RefObject<HTMLDivElement | null>;
  busy: boolean;
  onDelete: (product: Product) => void;
  onCancel: () => void;
}

/** The question before a product is deleted. */
function DeleteQuestion({ product, boxRef, busy, onDelete, onCancel }: DeleteQuestionProps) {
  const t = useText();
  return (
    <div
      ref={boxRef}
      role="alertdialog"
      aria-label={t("billing.confirmDeleteProduct", { name: product.name })}
      className="space-y-2 rounded border border-amber-300 bg-amber-50 p-3 text-sm"
    >
      <p>{t("billing.confirmDeleteProduct", { name: product.name })}</p>
      <div className="flex gap-2">
        <button type="button" className={dangerButton} disabled={busy} onClick={() => onDelete(product)}>
          {t("billing.delete")}
        </button>
        <button type="button" className={secondaryButton} disabled={busy} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
    </div>
  );
}

interface ProductLineProps {
  product: Product;
  rowRef: RefCallback<HTMLElement>;
  vatRegistered: boolean;
  /** Absent for users without accounting, or until loaded: no account column then. */
  accounts?: readonly Account[];
  money: (amount: number) => string;
  locale: string;
  busy: boolean;
  /** A row is being edited: no other may be opened or deleted meanwhile. */
  editing: boolean;
  onEdit: () => void;
  onDelete: () => void;
  onRestore: () => void;
}

/** A product's row as listed: its facts, and editing and deleting it, or restoring a deleted one. */
function ProductLine({
  product,
  rowRef,
  vatRegistered,
  accounts,
  money,
  locale,
  busy,
  editing,
  onEdit,
  onDelete,
  onRestore,
}: ProductLineProps) {
  const t = useText();
  return (
    <tr
      ref={rowRef}
      data-testid="product-row"
      className={`border-t border-slate-100 ${product.deletedAt ? "text-slate-400" : ""}`}
    >
      <td className="py-1.5">{product.name}</td>
      <td className="whitespace-nowrap text-right tabular-nums">{money(product.unitPrice)}</td>
      {vatRegistered && (
        <td className="whitespace-nowrap text-right tabular-nums">
          {withPercentSign(formatRate(product.vatRate ?? 0))}
        </td>
      )}
      {accounts && <td>{accountText(product.account, accounts, t("billing.defaultIncome"))}</td>}
      <td className="py-1 text-right">
        {product.deletedAt ? (
          <span className={`${rowActions} items-center`}>
            <span>{t("billing.deletedOn", { date: formatDate(product.deletedAt, locale) })}</span>
            <button type="button" className={secondaryButton} disabled={busy} onClick={onRestore}>
              {t("billing.restore")}
            </button>
          </span>
        ) : (
          <span className={rowActions}>
            <button type="button" className={secondaryButton} disabled={editing} onClick={onEdit}>
              {t("billing.edit")}
            </button>
            <button type="button" className={dangerButton} disabled={editing || busy} onClick={onDelete}>
              {t("billing.delete")}
            </button>
          </span>
        )}
      </td>
    </tr>
  );
}

function accountText(number: string | null | undefined, accounts: readonly Account[], fallback: string): string {
  if (!number) return fallback;
  const account = accounts.find((one) => one.number === number);
  return account ? `${account.number} ${account.name}` : number;
}

function EditRow({
  editing,
  facts,
  accounts,
  busy,
  onChange,
  onSave,
  onCancel,
}: {
  editing: Editing;
  facts: BillingTenant;
  accounts: readonly Account[] | undefined;
  busy: boolean;
  onChange: (editing: Editing) => void;
  onSave: () => void;
  onCancel: () => void;
}) {
  const t = useText();
  const incomeAccounts = useMemo(
    () => (accounts ? invoiceIncomeAccounts(accounts).map((row) => row.account) : undefined),
    [accounts],
  );
  const { row } = editing;
  const edit = (changes: Partial<ProductRow>) => onChange({ ...editing, row: { ...row, ...changes } });
  return (
    <tr className="border-t border-slate-100 align-top" data-testid="product-edit">
      <td className="py-1 pr-1">
        <input
          autoFocus
          className={inputClass}
          aria-label={t("billing.productName")}
          value={row.name}
          onChange={(event) => edit({ name: event.target.value })}
        />
      </td>
      <td className="p-1">
        <input
          className={`${sizedInput("w-28")} text-right`}
          aria-label={t("billing.unitPrice")}
          value={row.unitPrice}
          onChange={(event) => edit({ unitPrice: event.target.value })}
        />
      </td>
      {facts.vatRegistered && (
        <td className="w-28 p-1">
          <VatField
            value={row.vatRate}
            label={t("billing.vatRate")}
            country={facts.country}
            onChange={(vatRate) => edit({ vatRate })}
          />
        </td>
      )}
      {incomeAccounts && (
        <td className="w-56 p-1">
          <AccountPicker
            label={t("billing.account")}
            value={row.account}
            accounts={incomeAccounts}
            onChange={(account) => edit({ account })}
          />
        </td>
      )}
      <td className="p-1 text-right">
        <span className={rowActions}>
          <button type="button" className={primaryButton} disabled={busy} onClick={onSave}>
            {t("common.save")}
          </button>
          <button type="button" className={secondaryButton} onClick={onCancel}>
            {t("common.cancel")}
          </button>
        </span>
      </td>
    </tr>
  );
}
