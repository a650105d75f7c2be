// Contact lists in the layouts that the programs of a Swiss office export: their column sets,
// delimiters, line ends, encodings and placeholders, written by Python's csv module and codecs.
// Every layout holds the same four contacts, so what an import saved can be compared to them.
import { execFileSync } from "node:child_process";

interface Address {
  street: string;
  houseNumber: string;
  postalCode: string;
  city: string;
}

export interface ExportedContact {
  company?: string;
  firstName?: string;
  lastName?: string;
  /** The business address, or with `atHome` the home address. */
  address: Address;
  atHome?: boolean;
  email?: string;
  emailSecondary?: string;
  phone?: string;
  phoneSecondary?: string;
  mobile?: string;
  /** A year-month-day date. */
  birthday?: string;
  /** A column that no field takes, with this on one contact's line. */
  department?: string;
}

/** A bakery and a nursery, a woman with only her home address, a man with his business one. */
export const exportedContacts: ExportedContact[] = [
  {
    company: "Bäckerei Müller AG",
    address: { street: "Marktgasse", houseNumber: "12", postalCode: "3011", city: "Bern" },
    email: "info@baeckerei-mueller.example",
    phone: "031 311 22 33",
    department: "Einkauf",
  },
  {
    firstName: "Zoé",
    lastName: "Rochat",
    address: { street: "Chemin des Vignes", houseNumber: "4", postalCode: "1009", city: "Pully" },
    atHome: true,
    email: "zoe.rochat@bluewin.example",
    mobile: "079 123 45 67",
    birthday: "1980-05-17",
  },
  {
    firstName: "Jürg",
    lastName: "Bärtschi",
    address: { street: "Seestrasse", houseNumber: "7a", postalCode: "8002", city: "Zürich" },
    email: "juerg@baertschi.example",
    emailSecondary: "j.baertschi@gmx.example",
    phone: "044 201 30 40",
    phoneSecondary: "044 381 00 00",
    birthday: "1975-04-03",
  },
  {
    company: "Gärtnerei Ürni GmbH",
    address: { street: "Dorfstrasse", houseNumber: "3", postalCode: "6330", city: "Cham" },
    phone: "041 780 11 22",
  },
];

type Field =
  | Exclude<keyof ExportedContact, "address" | "atHome">
  | keyof Address
  | "streetLine"
  | "country"
  | "phone2Label"
  | "mobileLabel";

/** A column's cell: a field of the contact (of its work or home address only, when given), or a fixed text. */
type Cell = Field | { field: Field; at: "work" | "home" } | { fixed: string };

export interface ExportLayout {
  program: string;
  columns: [title: string, cell: Cell][];
  delimiter: string;
  lineEnd: "\r\n" | "\n" | "\r";
  /** Python's codec; "utf-8-sig" writes a byte-order mark. */
  codec: "cp1252" | "mac_roman" | "utf-8" | "utf-8-sig";
  quoteAll?: boolean;
  /** The letters decomposed, as a Mac writes them. */
  decomposed?: boolean;
  /** The program's form of a date, and what it writes where there is none. */
  date: (isoDate: string | undefined) => string;
  country: string;
}

const [work, home] = [(field: Field): Cell => ({ field, at: "work" }), (field: Field): Cell => ({ field, at: "home" })];
const fixed = (text: string): Cell => ({ fixed: text });

const dayFirst = (separator: string, none: string) => (date: string | undefined) => {
  if (!date) return none;
  const [year, month, day] = date.split("-").map(Number);
  return [day, month, year].join(separator);
};
const monthFirst = (none: string) => (date: string | undefined) => {
  if (!date) return none;
  const [year, month, day] = date.split("-").map(Number);
  return [month, day, year].join("/");
};

/** Outlook's business, home and other address blocks, in the export's order. */
const outlookGerman: ExportLayout = {
  program: "German Outlook",
  delimiter: ",",
  lineEnd: "\r\n",
  codec: "cp1252",
  quoteAll: true,
  date: dayFirst(".", "0.0.00"),
  country: "Schweiz",
  columns: [
    ["Anrede", fixed("")],
    ["Vorname", "firstName"],
    ["Weitere Vornamen", fixed("")],
    ["Nachname", "lastName"],
    ["Suffix", fixed("")],
    ["Firma", "company"],
    ["Abteilung", "department"],
    ["Position", fixed("")],
    ["Straße geschäftlich", work("streetLine")],
    ["Straße geschäftlich 2", fixed("")],
    ["Straße geschäftlich 3", fixed("")],
    ["Ort geschäftlich", work("city")],
    ["Region geschäftlich", fixed("")],
    ["Postleitzahl geschäftlich", work("postalCode")],
    ["Land/Region geschäftlich", work("country")],
    ["Straße privat", home("streetLine")],
    ["Straße privat 2", fixed("")],
    ["Straße privat 3", fixed("")],
    ["Ort privat", home("city")],
    ["Region privat", fixed("")],
    ["Postleitzahl privat", home("postalCode")],
    ["Land/Region privat", home("country")],
    ["Weitere Straße", fixed("")],
    ["Weiterer Ort", fixed("")],
    ["Weitere Postleitzahl", fixed("")],
    ["Weiteres/r Land/Region", fixed("")],
    ["Telefon Assistent", fixed("")],
    ["Fax geschäftlich", fixed("")],
    ["Telefon geschäftlich", "phone"],
    ["Telefon geschäftlich 2", fixed("")],
    ["Rückmeldung", fixed("")],
    ["Autotelefon", fixed("")],
    ["Telefon Firma", fixed("")],
    ["Fax privat", fixed("")],
    ["Telefon privat", "phoneSecondary"],
    ["Telefon privat 2", fixed("")],
    ["ISDN", fixed("")],
    ["Mobiltelefon", "mobile"],
    ["Weiteres Fax", fixed("")],
    ["Weiteres Telefon", fixed("")],
    ["Pager", fixed("")],
    ["Haupttelefon", fixed("")],
    ["Abrechnungsinformation", fixed("")],
    ["Geburtstag", "birthday"],
    ["Geschlecht", fixed("Unbekannt")],
    ["Jahrestag", fixed("0.0.00")],
    ["Kategorien", fixed("")],
    ["Notizen", fixed("")],
    ["Ort", fixed("")],
    ["Priorität", fixed("Normal")],
    ["Privat", fixed("Aus")],
    ["Sensibilität", fixed("Normal")],
    ["Webseite", fixed("")],
    ["E-Mail-Adresse", "email"],
    ["E-Mail-Typ", fixed("SMTP")],
    ["E-Mail: Angezeigter Name", fixed("")],
    ["E-Mail 2: Adresse", "emailSecondary"],
    ["E-Mail 2: Typ", fixed("")],
    ["E-Mail 2: Angezeigter Name", fixed("")],
    ["E-Mail 3: Adresse", fixed("")],
    ["E-Mail 3: Typ", fixed("")],
  ],
};

const outlookFrench: ExportLayout = {
  program: "French Outlook",
  delimiter: ",",
  lineEnd: "\r\n",
  codec: "cp1252",
  quoteAll: true,
  date: dayFirst("/", "0/0/00"),
  country: "Suisse",
  columns: [
    ["Titre", fixed("")],
    ["Prénom", "firstName"],
    ["Deuxième prénom", fixed("")],
    ["Nom", "lastName"],
    ["Suffixe", fixed("")],
    ["Société", "company"],
    ["Service", fixed("")],
    ["Titre", fixed("")],
    ["Rue (bureau)", work("streetLine")],
    ["Rue (bureau) 2", fixed("")],
    ["Ville (bureau)", work("city")],
    ["Dép/Région (bureau)", fixed("")],
    ["Code postal (bureau)", work("postalCode")],
    ["Pays/Région (bureau)", work("country")],
    ["Rue (domicile)", home("streetLine")],
    ["Rue (domicile) 2", fixed("")],
    ["Ville (domicile)", home("city")],
    ["Dép/Région (domicile)", fixed("")],
    ["Code postal (domicile)", home("postalCode")],
    ["Pays/Région (domicile)", home("country")],
    ["Télécopie (bureau)", fixed("")],
    ["Téléphone (bureau)", "phone"],
    ["Téléphone 2 (bureau)", fixed("")],
    ["Téléphone (domicile)", "phoneSecondary"],
    ["Tél. mobile", "mobile"],
    ["Anniversaire de mariage ou fête", fixed("0/0/00")],
    ["Anniversaire", "birthday"],
    ["Catégories", fixed("")],
    ["Adresse de messagerie", "email"],
    ["Type de messagerie", fixed("SMTP")],
    ["Adresse de messagerie 2", "emailSecondary"],
    ["Notes", fixed("")],
    ["Priorité", fixed("Normale")],
    ["Privé", fixed("Faux")],
    ["Sexe", fixed("Non spécifié")],
    ["Page Web", fixed("")],
  ],
};

const outlookCom: ExportLayout = {
  program: "Outlook.com",
  delimiter: ",",
  lineEnd: "\r\n",
  codec: "utf-8",
  date: monthFirst("0/0/00"),
  country: "Switzerland",
  columns: [
    ["First Name", "firstName"],
    ["Middle Name", fixed("")],
    ["Last Name", "lastName"],
    ["Title", fixed("")],
    ["Suffix", fixed("")],
    ["Nickname", fixed("")],
    ["E-mail Address", "email"],
    ["E-mail 2 Address", "emailSecondary"],
    ["E-mail 3 Address", fixed("")],
    ["Home Phone", "phoneSecondary"],
    ["Home Phone 2", fixed("")],
    ["Business Phone", "phone"],
    ["Business Phone 2", fixed("")],
    ["Mobile Phone", "mobile"],
    ["Other Phone", fixed("")],
    ["Business Fax", fixed("")],
    ["Job Title", fixed("")],
    ["Department", "department"],
    ["Company", "company"],
    ["Business Street", work("streetLine")],
    ["Business City", work("city")],
    ["Business State", fixed("")],
    ["Business Postal Code", work("postalCode")],
    ["Business Country/Region", work("country")],
    ["Home Street", home("streetLine")],
    ["Home City", home("city")],
    ["Home State", fixed("")],
    ["Home Postal Code", home("postalCode")],
    ["Home Country/Region", home("country")],
    ["Other Street", fixed("")],
    ["Other City", fixed("")],
    ["Personal Web Page", fixed("")],
    ["Location", fixed("")],
    ["Web Page", fixed("")],
    ["Birthday", "birthday"],
    ["Anniversary", fixed("0/0/00")],
    ["Notes", fixed("")],
  ],
};

/** Google's export names a contact's address 1 and its type; the home one is the only one of a private contact. */
const googleContacts: ExportLayout = {
  program: "Google Contacts",
  delimiter: ",",
  lineEnd: "\r\n",
  codec: "utf-8",
  date: (date) => (date ? date : "--04-03"),
  country: "Switzerland",
  columns: [
    ["First Name", "firstName"],
    ["Middle Name", fixed("")],
    ["Last Name", "lastName"],
    ["Phonetic First Name", fixed("")],
    ["Name Prefix", fixed("")],
    ["Name Suffix", fixed("")],
    ["Nickname", fixed("")],
    ["File As", fixed("")],
    ["Organization Name", "company"],
    ["Organization Title", fixed("")],
    ["Organization Department", "department"],
    ["Birthday", "birthday"],
    ["Notes", fixed("")],
    ["Photo", fixed("")],
    ["Labels", fixed("* myContacts")],
    ["E-mail 1 - Label", fixed("* Work")],
    ["E-mail 1 - Value", "email"],
    ["E-mail 2 - Label", fixed("")],
    ["E-mail 2 - Value", "emailSecondary"],
    ["Phone 1 - Label", fixed("Work")],
    ["Phone 1 - Value", "phone"],
    ["Phone 2 - Label", "phone2Label"],
    ["Phone 2 - Value", "phoneSecondary"],
    ["Phone 3 - Label", "mobileLabel"],
    ["Phone 3 - Value", "mobile"],
    ["Address 1 - Label", fixed("Work")],
    ["Address 1 - Formatted", fixed("")],
    ["Address 1 - Street", "streetLine"],
    ["Address 1 - City", "city"],
    ["Address 1 - PO Box", fixed("")],
    ["Address 1 - Region", fixed("")],
    ["Address 1 - Postal Code", "postalCode"],
    ["Address 1 - Country", "country"],
    ["Address 1 - Extended Address", fixed("")],
    ["Website 1 - Label", fixed("")],
    ["Website 1 - Value", fixed("")],
  ],
};

const vcardConverter: ExportLayout = {
  program: "a vCard converter",
  delimiter: ",",
  lineEnd: "\n",
  codec: "utf-8",
  date: (date) => date ?? "",
  country: "CH",
  columns: [
    ["Formatted Name", fixed("")],
    ["Last Name", "lastName"],
    ["First Name", "firstName"],
    ["Organization", "company"],
    ["Department", "department"],
    ["E-mail (work)", "email"],
    ["E-mail (home)", "emailSecondary"],
    ["Phone (work)", "phone"],
    ["Phone (home)", "phoneSecondary"],
    ["Phone (mobile)", "mobile"],
    ["Address (work): Street", work("streetLine")],
    ["Address (work): City", work("city")],
    ["Address (work): Postal Code", work("postalCode")],
    ["Address (work): Country", work("country")],
    ["Address (home): Street", home("streetLine")],
    ["Address (home): City", home("city")],
    ["Address (home): Postal Code", home("postalCode")],
    ["Address (home): Country", home("country")],
    ["Birthday", "birthday"],
    ["Note", fixed("")],
  ],
};

const swissExcel: ExportLayout = {
  program: "Swiss Excel",
  delimiter: ";",
  lineEnd: "\r\n",
  codec: "cp1252",
  date: dayFirst(".", ""),
  country: "Schweiz",
  columns: [
    ["Firma", "company"],
    ["Name", "lastName"],
    ["Vorname", "firstName"],
    ["Strasse", "street"],
    ["Nr.", "houseNumber"],
    ["PLZ", "postalCode"],
    ["Ort", "city"],
    ["Land", "country"],
    ["E-Mail", "email"],
    ["Telefon", "phone"],
    ["Natel", "mobile"],
    ["Geburtstag", "birthday"],
  ],
};

const frenchExcel: ExportLayout = {
  program: "French Excel",
  delimiter: ";",
  lineEnd: "\r\n",
  codec: "cp1252",
  date: (date) => (date ? date.split("-").reverse().join(".") : ""),
  country: "Suisse",
  columns: [
    ["Société", "company"],
    ["Nom", "lastName"],
    ["Prénom", "firstName"],
    ["Adresse", "streetLine"],
    ["NPA", "postalCode"],
    ["Localité", "city"],
    ["Pays", "country"],
    ["Courriel", "email"],
    ["Courriel 2", "emailSecondary"],
    ["Téléphone", "phone"],
    ["Mobile", "mobile"],
    ["Date de naissance", "birthday"],
  ],
};

const germanTitles: ExportLayout["columns"] = [
  ["Firma", "company"],
  ["Vorname", "firstName"],
  ["Nachname", "lastName"],
  ["Adresse", "streetLine"],
  ["PLZ", "postalCode"],
  ["Ort", "city"],
  ["Land", "country"],
  ["E-Mail", "email"],
  ["Telefon", "phone"],
  ["Mobile", "mobile"],
  ["Geburtstag", "birthday"],
];

const macExcel: ExportLayout = {
  program: "Excel for Mac",
  delimiter: ";",
  lineEnd: "\r",
  codec: "mac_roman",
  date: dayFirst(".", ""),
  country: "Schweiz",
  columns: germanTitles,
};
const utf8Excel: ExportLayout = {
  program: "Excel's CSV UTF-8",
  delimiter: ";",
  lineEnd: "\r\n",
  codec: "utf-8-sig",
  date: dayFirst(".", ""),
  country: "Schweiz",
  columns: germanTitles,
};
const decomposedNames: ExportLayout = {
  ...utf8Excel,
  program: "a Mac's decomposed names",
  codec: "utf-8",
  lineEnd: "\n",
  decomposed: true,
};

export const exportLayouts: ExportLayout[] = [
  outlookGerman,
  outlookFrench,
  outlookCom,
  googleContacts,
  vcardConverter,
  swissExcel,
  frenchExcel,
  macExcel,
  utf8Excel,
  decomposedNames,
];

export const germanOutlook = outlookGerman;

function cellOf(contact: ExportedContact, cell: Cell, layout: ExportLayout): string {
  if (typeof cell === "object" && "fixed" in cell) return cell.fixed;
  const { field, at } = typeof cell === "object" ? cell : { field: cell, at: undefined };
  if (at && (at === "home") !== Boolean(contact.atHome)) return "";
  const { address } = contact;
  switch (field) {
    case "streetLine":
      return `${address.street} ${address.houseNumber}`;
    case "street":
    case "houseNumber":
    case "postalCode":
    case "city":
      return address[field];
    case "country":
      return layout.country;
    case "birthday":
      return layout.date(contact.birthday);
    // Google names each phone's kind beside it, on the lines that have one.
    case "phone2Label":
      return contact.phoneSecondary ? "Home" : "";
    case "mobileLabel":
      return contact.mobile ? "Mobile" : "";
    default:
      return contact[field] ?? "";
  }
}

/** The file that the program writes of the contacts. */
export function exportFile(layout: ExportLayout, contacts: readonly ExportedContact[] = exportedContacts): Buffer {
  const rows = [
    layout.columns.map(([title]) => title),
    ...contacts.map((contact) => layout.columns.map(([, cell]) => cellOf(contact, cell, layout))),
  ];
  const text = layout.decomposed ? rows.map((row) => row.map((cell) => cell.normalize("NFD"))) : rows;
  const script = [
    "import csv, io, json, sys",
    "given = json.load(sys.stdin)",
    "out = io.StringIO()",
    "quoting = csv.QUOTE_ALL if given['quoteAll'] else csv.QUOTE_MINIMAL",
    "csv.writer(out, delimiter=given['delimiter'], lineterminator=given['lineEnd'], quoting=quoting).writerows(given['rows'])",
    "sys.stdout.buffer.write(out.getvalue().encode(given['codec']))",
  ].join("\n");
  const input = JSON.stringify({
    rows: text,
    delimiter: layout.delimiter,
    lineEnd: layout.lineEnd,
    quoteAll: layout.quoteAll ?? false,
    codec: layout.codec,
  });
  return execFileSync("python3", ["-c", script], { input });
}

const carries = (layout: ExportLayout, field: Field) =>
  layout.columns.some(
    ([, cell]) => cell === field || (typeof cell === "object" && "field" in cell && cell.field === field),
  );

/** The contact's fields as the service should keep them, of those the layout carries. */
export function expectedContact(contact: ExportedContact, layout: ExportLayout): Record<string, unknown> {
  const has = (field: Field) => carries(layout, field);
  const { address } = contact;
  const body: Record<string, unknown> = contact.company
    ? { type: "company", name: contact.company }
    : { type: "person", firstName: contact.firstName, lastName: contact.lastName };
  if (has("birthday") && contact.birthday) body.birthday = contact.birthday;
  body.address = {
    street: address.street,
    houseNumber: address.houseNumber,
    postalCode: address.postalCode,
    city: address.city,
    ...(has("country") ? { country: "CH" } : {}),
  };
  for (const field of ["email", "emailSecondary", "phone", "phoneSecondary", "mobile"] as const) {
    if (has(field) && contact[field]) body[field] = contact[field];
  }
  return body;
}
