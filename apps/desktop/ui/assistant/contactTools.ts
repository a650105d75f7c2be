// Contacts found by words of their name, number, addresses of mail and phone, city or business
// number, and one contact's record.
import { searchForm } from "../accounting/journalSearch";
import { contactsPaths } from "../records/paths";
import type { Contact } from "../records/types";
import { assistantGet } from "./assistantGet";
import { limitArg, optionalStringArg, requiredStringArg } from "./toolArguments";
import { pathId, toolContactName } from "./toolReads";

function searchText(contact: Contact): string {
  return searchForm(
    [
      toolContactName(contact),
      contact.number?.toString(),
      contact.email,
      contact.emailSecondary,
      contact.phone,
      contact.mobile,
      contact.address?.city,
      contact.uid,
    ]
      .filter((part) => part)
      .join(" "),
  );
}

export async function searchContactsTool(args: unknown) {
  const words = searchForm(optionalStringArg(args, "text") ?? "")
    .split(/\s+/)
    .filter((word) => word !== "");
  const limit = limitArg(args);
  const contacts = await assistantGet<Contact[]>(contactsPaths.list());
  const found = contacts.filter((contact) => {
    const text = searchText(contact);
    return words.every((word) => text.includes(word));
  });
  const shown = Math.min(found.length, limit);
  return {
    found: found.length,
    shown,
    contacts: found.slice(0, shown).map((contact) => ({
      id: contact.id,
      number: contact.number,
      type: contact.type,
      name: toolContactName(contact),
      email: contact.email ?? undefined,
      phone: contact.phone || contact.mobile || undefined,
      city: contact.address?.city ?? undefined,
    })),
  };
}

/** The record as the service keeps it, without its bookkeeping of changes. */
export async function contactTool(args: unknown) {
  const id = requiredStringArg(args, "id");
  const contact = await assistantGet<Contact>(contactsPaths.one(pathId(id, "common.notFound")));
  const {
    revision: _revision,
    createdAt: _createdAt,
    updatedAt: _updatedAt,
    updatedBy: _updatedBy,
    ...record
  } = contact;
  return { ...record, name: toolContactName(contact) };
}
