// The account form's state and the body it sends: texts as typed, empty ones sent as null, units
// read from a free text.
import type { Account, AccountType } from "../records/types";

export interface AccountFormData {
  id?: string;
  revision?: number;
  number: string;
  name: string;
  group: boolean;
  /** Empty: the group's type. */
  type: AccountType | "";
  /** Empty: at the top. */
  parentId: string;
  role: string;
  units: string;
  vatCode: string;
}

export const emptyAccountForm = (): AccountFormData => ({
  number: "",
  name: "",
  group: false,
  type: "",
  parentId: "",
  role: "",
  units: "",
  vatCode: "",
});

export function accountToForm(account: Account): AccountFormData {
  return {
    id: account.id,
    revision: account.revision,
    number: account.number,
    name: account.name,
    group: account.group ?? false,
    type: account.type ?? "",
    parentId: account.parentId ?? "",
    role: account.role ?? "",
    units: (account.units ?? []).join(", "),
    vatCode: account.vatCode ?? "",
  };
}

/** The codes of the units text, split at blanks and commas and upper-cased; none gives null. */
export function unitsOfText(text: string): string[] | null {
  const units = text
    .split(/[\s,]+/)
    .filter((unit) => unit !== "")
    .map((unit) => unit.toUpperCase());
  return units.length ? units : null;
}

const orNull = (text: string) => (text === "" ? null : text);

/** POST body of a new account (with its number) or PUT body of an existing one (with its revision). */
export function accountBody(form: AccountFormData): Record<string, unknown> {
  const identity = form.id === undefined ? { number: form.number.trim() } : { revision: form.revision };
  return {
    ...identity,
    name: form.name.trim(),
    group: form.group,
    type: orNull(form.type),
    parentId: orNull(form.parentId),
    role: orNull(form.role),
    units: unitsOfText(form.units),
    vatCode: orNull(form.vatCode),
  };
}
