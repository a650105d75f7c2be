// The customer of an invoice: the chosen contact with its address, and a search field to change it.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { addressLines, contactDisplayName } from "../crm/contacts";
import { useText } from "../i18n";
import { inputClass } from "../kit";
import type { Contact } from "../records/types";
import { customerHits } from "./customerSearch";

const CLOSE_DELAY_MS = 150;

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
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const closing = useRef<ReturnType<typeof setTimeout>>(undefined);
  const listId = useId();
  const chosen = contacts.find((contact) => contact.id === value);
  const hits = customerHits(contacts, text);
  const shown = open && hits.length > 0;
  const label = t(chosen ? "billing.changeCustomer" : "billing.findCustomer");

  useEffect(() => () => clearTimeout(closing.current), []);

  const pick = (contact: Contact) => {
    onChange(contact);
    setText("");
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") setOpen(false);
    if (!shown) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive(Math.max(0, Math.min(hits.length - 1, active + step)));
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(hits[Math.min(active, hits.length - 1)]);
    }
  };

  return (
    <div className="space-y-2">
      {chosen && <ChosenCustomer contact={chosen} country={country} />}
      <div className="relative max-w-md">
        <input
          className={inputClass}
          aria-label={label}
          placeholder={label}
          role="combobox"
          aria-expanded={shown}
          aria-controls={listId}
          aria-autocomplete="list"
          value={text}
          onFocus={() => {
            clearTimeout(closing.current);
            setOpen(true);
          }}
          onChange={(event) => {
            setText(event.target.value);
            setOpen(true);
            setActive(0);
          }}
          onBlur={() => {
            closing.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
          }}
          onKeyDown={onKeyDown}
        />
        {shown && (
          <ul id={listId} role="listbox" className="absolute z-20 mt-1 max-h-72 w-full overflow-y-auto rounded border border-slate-200 bg-white shadow">
            {hits.map((contact, index) => (
              <li
                key={contact.id}
                role="option"
                aria-selected={index === active}
                className={`cursor-pointer px-2 py-1 ${index === active ? "bg-slate-100" : ""}`}
                // Picked on the press, before the field's blur closes the list.
                onMouseDown={(event) => {
                  event.preventDefault();
                  pick(contact);
                }}
              >
                {contactDisplayName(contact)}{" "}
                <span className="text-slate-500">
                  ({contact.number}
                  {contact.address?.city ? `, ${contact.address.city}` : ""})
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

function ChosenCustomer({ contact, country }: { contact: Contact; country: string }) {
  const t = useText();
  const lines = addressLines(contact.address, country);
  return (
    <div className="max-w-md rounded border border-slate-200 bg-slate-50 px-3 py-2 text-sm" data-testid="chosen-customer">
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
