// Finding the customer of an invoice among the contacts by what the user remembers of it.
import { contactDisplayName } from "../core/contactText";
import type { Contact } from "../records/types";

export const CUSTOMER_HITS_MAX = 10;

function searchText(contact: Contact): string {
  return [contactDisplayName(contact), String(contact.number), contact.address?.city, contact.email]
    .filter((part): part is string => !!part)
    .join(" ")
    .toLowerCase();
}

/** Contacts holding every typed word in their name, number, city or e-mail, by name; none for no word. */
export function customerHits(contacts: readonly Contact[], text: string): Contact[] {
  const words = text
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word !== "");
  if (words.length === 0) return [];
  return contacts
    .filter((contact) => {
      const haystack = searchText(contact);
      return words.every((word) => haystack.includes(word));
    })
    .sort((a, b) => contactDisplayName(a).localeCompare(contactDisplayName(b)))
    .slice(0, CUSTOMER_HITS_MAX);
}
