// The company details as the settings form edits them, the body a save sends, and what kind of
// reference the invoices carry for the IBAN they are paid into.
import { normalIban } from "../records/helpers";
import type { CompanyDetails, Tenant } from "../records/types";

export interface CompanyForm {
  street: string;
  houseNumber: string;
  postalCode: string;
  city: string;
  country: string;
  vatNumber: string;
  iban: string;
  email: string;
  phone: string;
  website: string;
}

/** "qrr": a QR-IBAN (QR reference); "scor": a Swiss or Liechtenstein IBAN (creditor reference). */
export type IbanKind = "none" | "qrr" | "scor";

const QR_IID_FIRST = 30000;
const QR_IID_LAST = 31999;

/** Nothing for a blank field; else which reference the QR-bill can carry, if there is one. */
export function ibanKind(text: string): IbanKind | undefined {
  const iban = normalIban(text);
  if (iban === "") return undefined;
  if (!iban.startsWith("CH") && !iban.startsWith("LI")) return "none";
  // The institution id, characters 5 to 9, tells a QR-IBAN from an ordinary one.
  const institution = iban.slice(4, 9);
  const id = /^\d{5}$/.test(institution) ? Number(institution) : Number.NaN;
  return id >= QR_IID_FIRST && id <= QR_IID_LAST ? "qrr" : "scor";
}

/** An IBAN as it is printed: blocks of four characters, one blank between them. */
function ibanInBlocks(iban: string): string {
  return iban.replace(/\s/g, "").replace(/(.{4})(?=.)/g, "$1 ");
}

export function companyToForm(
  company: CompanyDetails | null | undefined,
  tenantCountry: string | null | undefined,
): CompanyForm {
  const address = company?.address;
  return {
    street: address?.street ?? "",
    houseNumber: address?.houseNumber ?? "",
    postalCode: address?.postalCode ?? "",
    city: address?.city ?? "",
    country: address?.country || tenantCountry || "",
    vatNumber: company?.vatNumber ?? "",
    iban: ibanInBlocks(company?.iban ?? ""),
    email: company?.email ?? "",
    phone: company?.phone ?? "",
    website: company?.website ?? "",
  };
}

export function tenantCompanyForm(tenant: Pick<Tenant, "company" | "country">): CompanyForm {
  return companyToForm(tenant.company, tenant.country);
}

/** The form once a save has answered: the details as saved, but a field typed into meanwhile keeps its text. */
export function formAfterSave(current: CompanyForm, sent: CompanyForm, saved: CompanyForm): CompanyForm {
  const form = { ...saved };
  for (const field of Object.keys(saved) as (keyof CompanyForm)[])
    if (current[field] !== sent[field]) form[field] = current[field];
  return form;
}

/** Whether the form holds anything other than the tenant's current details. */
export function companyFormChanged(form: CompanyForm, tenant: Pick<Tenant, "company" | "country">): boolean {
  const current = tenantCompanyForm(tenant);
  return (Object.keys(current) as (keyof CompanyForm)[]).some((field) => form[field] !== current[field]);
}

/**
 * Everything as typed, but the country code trimmed and upper-cased and the IBAN upper case
 * without blanks: the invoices copy it at issue, and a bank reads it only so.
 */
export function companyBody(form: CompanyForm): { company: CompanyDetails } {
  const { street, houseNumber, postalCode, city, country, vatNumber, iban, email, phone, website } = form;
  return {
    company: {
      address: { street, houseNumber, postalCode, city, country: country.trim().toUpperCase() },
      vatNumber,
      iban: normalIban(iban),
      email,
      phone,
      website,
    },
  };
}
