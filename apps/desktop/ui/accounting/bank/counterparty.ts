// The company's own account is never the other party of its bank movements. Banks name it on one
// side of many a detail (a returned payment, a card or wage payment naming only the debtor), and
// statements read before this rule still carry it as the party.
import type { BankTransaction, BankTransactionDetail } from "../../records/types";

const compact = (iban: string) => iban.replace(/\s/g, "").toUpperCase();

/** Two IBANs alike once blanks and case are set aside. */
export function sameIban(a: string | null | undefined, b: string | null | undefined): boolean {
  return !!a && !!b && compact(a) === compact(b);
}

function withoutOwnParty(detail: BankTransactionDetail, iban: string): BankTransactionDetail {
  if (!sameIban(detail.partyIban, iban)) return detail;
  const { party: _party, partyIban: _iban, address: _address, ...rest } = detail;
  return rest;
}

/** The transaction with each detail's party left out where it is the account itself. */
export function withoutOwnParties(transaction: BankTransaction, iban: string): BankTransaction {
  const details = transaction.details;
  if (!details?.some((detail) => sameIban(detail.partyIban, iban))) return transaction;
  return { ...transaction, details: details.map((detail) => withoutOwnParty(detail, iban)) };
}
