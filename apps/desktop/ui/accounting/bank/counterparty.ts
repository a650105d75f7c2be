// The company's own account is never the other party of its bank movements. Banks name it on one
// side of many a detail (a returned payment, a card or wage payment naming only the debtor), and
// statements read before this rule still carry it as the party.
import type { BankTransaction, BankTransactionDetail } from "../../records/types";

const compact = (iban: string) => iban.replace(/\s/g, "").toUpperCase();

/** Two IBANs alike once blanks and case are set aside. */
export function sameIban(a: string | null | undefined, b: string | null | undefined): boolean {
  return !!a && !!b && compact(a) === compact(b);
}

function withoutParty(detail: BankTransactionDetail): BankTransactionDetail {
  const { party: _party, partyIban: _iban, address: _address, ...rest } = detail;
  return rest;
}

/** For the many transactions of one account: each with its details' party left out where it is the account itself. */
export function ownPartiesLeftOut(iban: string): (transaction: BankTransaction) => BankTransaction {
  const own = iban ? compact(iban) : undefined;
  const isOwn = (detail: BankTransactionDetail) => !!own && !!detail.partyIban && compact(detail.partyIban) === own;
  return (transaction) => {
    const details = transaction.details;
    if (!details?.some(isOwn)) return transaction;
    return { ...transaction, details: details.map((detail) => (isOwn(detail) ? withoutParty(detail) : detail)) };
  };
}
