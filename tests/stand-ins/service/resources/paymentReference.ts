// The payment reference an invoice is issued with, as the service makes it: a QR reference for a
// QR-IBAN (the only reference a QR-IBAN takes), a creditor reference for any other account.

/** An IBAN as banks take it: upper case, no blanks, whatever was typed in the settings. */
export function normalIban(iban: string): string {
  return iban.replace(/\s+/g, "").toUpperCase();
}

/** A QR-IBAN carries an institution id from 30000 to 31999 (characters 5 to 9). */
export function isQrIban(iban: string): boolean {
  const institution = Number(iban.slice(4, 9));
  return /^(CH|LI)\d{2}\d{5}/.test(iban) && institution >= 30000 && institution <= 31999;
}

/** The ISO 11649 creditor reference (RF and two check digits) of a body of letters and digits. */
export function creditorReference(body: string): string {
  const digits = [...`${body}RF00`.toUpperCase()]
    .map((char) => (/\d/.test(char) ? char : String(char.charCodeAt(0) - 55)))
    .join("");
  const remainder = BigInt(digits) % 97n;
  return `RF${String(98n - remainder).padStart(2, "0")}${body.toUpperCase()}`;
}

const mod10Table = [0, 9, 4, 6, 8, 2, 7, 1, 3, 5];

/** The check digit of the modulo 10 recursive method. */
export function mod10Recursive(digits: string): number {
  let carry = 0;
  for (const digit of digits) carry = mod10Table[(carry + Number(digit)) % 10];
  return (10 - carry) % 10;
}

/** The 27-digit QR reference of up to 26 digits: padded with zeros, then its check digit. */
export function qrReference(digits: string): string {
  if (!/^\d{0,26}$/.test(digits)) throw new RangeError(`a QR reference holds at most 26 digits, not "${digits}"`);
  const body = digits.padStart(26, "0");
  return `${body}${mod10Recursive(body)}`;
}

/** The payment of an invoice of that number paid into the IBAN. */
export function invoicePayment(
  iban: string,
  number: string,
): { iban: string; referenceType: string; reference: string } {
  const account = normalIban(iban);
  const digits = number.replace(/\D/g, "");
  if (isQrIban(account)) return { iban: account, referenceType: "QRR", reference: qrReference(digits) };
  return { iban: account, referenceType: "SCOR", reference: creditorReference(digits) };
}
