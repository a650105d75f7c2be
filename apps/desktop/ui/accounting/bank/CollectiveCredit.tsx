// The payments of a collective credit, one line per detail: the invoice its reference names, or
// that none does, and the line that has them recorded one by one.
import { Link } from "react-router";
import { formatScaled } from "../../core/format";
import { useText } from "../../i18n";
import { invoicePagePath } from "../../screenPaths/billing";
import type { CollectivePart } from "./collectiveCredit";

export interface CollectiveCreditProps {
  parts: readonly CollectivePart[];
  scale: number;
  loc: string;
}

export function CollectiveCredit({ parts, scale, loc }: CollectiveCreditProps) {
  const t = useText();
  const amount = (value: number) => formatScaled(value, scale, loc);
  return (
    <div className="flex flex-col gap-1 text-xs" data-testid="collective-credit">
      <p className="text-amber-800">{t("accounting.reconcile.collective.byInvoice")}</p>
      <ul className="flex flex-col gap-0.5">
        {parts.map(({ detail, invoice, open }, index) => {
          const own =
            detail.amount !== undefined && detail.amount !== null
              ? t("accounting.reconcile.collective.amount", { amount: amount(detail.amount) })
              : undefined;
          if (invoice) {
            return (
              <li key={index} data-testid="collective-part">
                <Link to={invoicePagePath(invoice.id)} className="underline">
                  {t("accounting.reconcile.collective.invoice", { number: invoice.number ?? "" })}
                </Link>
                {[invoice.customer?.name, t("accounting.reconcile.invoiceOpen", { amount: amount(open ?? 0) }), own]
                  .filter(Boolean)
                  .map((part) => ` · ${part}`)}
              </li>
            );
          }
          const missing = detail.reference
            ? t("accounting.reconcile.collective.noInvoice", { reference: detail.reference })
            : t("accounting.reconcile.collective.noReference");
          return (
            <li key={index} className="text-slate-600" data-testid="collective-part">
              {[detail.party, own, missing].filter(Boolean).join(" · ")}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
