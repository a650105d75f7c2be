// The customer of an invoice: the chosen contact with its address, and a search field to change it.
import { useState } from "react";
import { ErrorNotice } from "../core/ErrorNotice";
import { SuggestionField } from "../core/SuggestionField";
import type { ApiGet } from "../core/useApiGet";
import { addressLines, contactDisplayName } from "../core/contactText";
import { useText } from "../i18n";
import type { Contact } from "../records/types";
import { customerHits } from "./customerSearch";

export interface CustomerPickerProps {
  contacts: readonly Contact[];
  /** The chosen contact's id, "" for none. */
  value: string;
  /** The home country, left out of addresses. */
  country: string;
  onChange: (contact: Contact) => void;
}

export function CustomerPicker({ contacts, value, country, onChange }: CustomerPickerProps) {
  const t = useText();
  const [text, setText] = useState("");
  const chosen = contacts.find((contact) => contact.id === value);
  const label = t(chosen ? "billing.changeCustomer" : "billing.findCustomer");
  return (
    <div className="space-y-2">
      {chosen && <ChosenCustomer contact={chosen} country={country} />}
      <div className="max-w-md">
        <SuggestionField
          label={label}
          placeholder={label}
          value={text}
          suggestions={customerHits(contacts, text)}
          keyOf={(contact) => contact.id}
          render={(contact) => (
            <>
              {contactDisplayName(contact)}{" "}
              <span className="text-slate-500">
                ({contact.number}
                {contact.address?.city ? `, ${contact.address.city}` : ""})
              </span>
            </>
          )}
          onType={setText}
          onPick={(contact) => {
            onChange(contact);
            setText("");
          }}
          listHeight="max-h-72"
        />
      </div>
    </div>
  );
}

/** The customer picker over the contacts once they are read; without the contacts module, why there is none. */
export function CustomerChoice({
  withContacts,
  contacts,
  ...picker
}: Omit<CustomerPickerProps, "contacts"> & { withContacts: boolean; contacts: ApiGet<Contact[]> }) {
  const t = useText();
  if (!withContacts) return <p className="text-sm text-red-700">{t("billing.contactsNeeded")}</p>;
  if (contacts.error) return <ErrorNotice error={contacts.error} />;
  return <CustomerPicker contacts={contacts.data ?? []} {...picker} />;
}

function ChosenCustomer({ contact, country }: { contact: Contact; country: string }) {
  const t = useText();
  const lines = addressLines(contact.address, country);
  return (
    <div
      className="max-w-md rounded border border-slate-200 bg-slate-50 px-3 py-2 text-sm"
      data-testid="chosen-customer"
    >
      <p className="font-medium">
        {contactDisplayName(contact)} <span className="font-normal text-slate-500">({contact.number})</span>
      </p>
      {lines.length > 0 ? (
        lines.map((line, index) => <p key={index}>{line}</p>)
      ) : (
        <p className="text-amber-800">{t("billing.noAddress")}</p>
      )}
    </div>
  );
}
