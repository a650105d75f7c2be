// Why an issued invoice carries no QR-bill: a customer who cannot pay by it must not find out
// first, so its page says so.
import { formatIban } from "../core/format";
import { useText } from "../i18n";
import type { Invoice } from "../records/types";
import { qrBillCheck } from "./qrBill";

export function QrBillNotice({ inv, home }: { inv: Invoice; home: string }) {
  const t = useText();
  const check = qrBillCheck(inv, home, "", inv.totals.grossTotal);
  if ("data" in check) return null;
  const text = t(`billing.qrMissing.${check.missing}`, {
    iban: formatIban(inv.payment?.iban ?? ""),
    currency: inv.currency ?? "",
  });
  return (
    <p
      role="status"
      data-testid="qr-missing"
      className="rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
    >
      {text}
    </p>
  );
}
