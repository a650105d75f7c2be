// How a contact's name and postal address read, on the screens and in the documents of every
// module.
import { displayNames } from "./format";
import { translate } from "../i18n";
import type { Address, Contact } from "../records/types";

/** The parts that hold more than white space. */
export const filledParts = (parts: (string | null | undefined)[]) =>
  parts.filter((part): part is string => !!part?.trim());

/** Also of a body about to be sent, which has no number yet and is never erased. */
export type NamedContact = Pick<Contact, "type" | "name" | "firstName" | "lastName"> &
  Partial<Pick<Contact, "number" | "erasedAt">>;

export function contactDisplayName(contact: NamedContact): string {
  if (contact.erasedAt) return translate("crm.erasedContact", { number: contact.number ?? "" });
  if (contact.type === "company") return (contact.name ?? "").trim();
  return filledParts([contact.firstName, contact.lastName]).join(" ").trim();
}

/**
 * The lines of an address; the country only when it is not the home country. A letter names the
 * country in its language (the post routes by the name), the screens show its code.
 */
export function addressLines(
  address: Address | null | undefined,
  homeCountry: string,
  letterLocale?: string,
): string[] {
  if (!address) return [];
  const join = (...parts: (string | null | undefined)[]) =>
    filledParts(parts)
      .map((part) => part.trim())
      .join(" ");
  const code = address.country && address.country !== homeCountry ? address.country : "";
  const country = code && letterLocale ? countryName(code, letterLocale) : code;
  return [
    join(address.street, address.houseNumber),
    join(address.addition),
    join(address.postalCode, address.city),
    country,
  ].filter((line) => line !== "");
}

/** The country's name in the locale's language, or its code where the platform has no name for it. */
function countryName(code: string, locale: string): string {
  try {
    return displayNames(locale, { type: "region" }).of(code.toUpperCase()) ?? code;
  } catch {
    return code; // not a region code at all
  }
}
