// The built-in Swiss SME chart in brief: classes 1 to 9 with their usual groups and accounts and
// the automatic-posting roles set. Names in English, French, German and Italian.
import type { JsonObject } from "../http";

export const TEMPLATE_LANGUAGES = ["en", "fr", "de", "it"] as const;
export type TemplateLanguage = (typeof TEMPLATE_LANGUAGES)[number];

/** number, parent number ("" at the top), group, type, role, then the names en, fr, de, it. */
type Row = [string, string, boolean, string, string, string, string, string, string];

const ROWS: Row[] = [
  ["1", "", true, "asset", "", "Assets", "Actifs", "Aktiven", "Attivi"],
  ["10", "1", true, "", "", "Current assets", "Actifs circulants", "Umlaufvermögen", "Attivo circolante"],
  ["100", "10", true, "", "", "Cash and cash equivalents", "Liquidités", "Flüssige Mittel", "Liquidità"],
  ["1000", "100", false, "", "", "Cash", "Caisse", "Kasse", "Cassa"],
  ["1020", "100", false, "", "bank", "Bank", "Banque", "Bank", "Banca"],
  ["1100", "10", false, "", "debtors", "Trade receivables", "Créances résultant de livraisons et prestations", "Forderungen aus Lieferungen und Leistungen", "Crediti da forniture e prestazioni"],
  ["1170", "10", false, "", "vatInputMaterial", "Input VAT on material and services", "Impôt préalable TVA sur matériel et prestations", "Vorsteuer MWST auf Material und Dienstleistungen", "IVA precedente su materiale e prestazioni"],
  ["1171", "10", false, "", "vatInputInvestment", "Input VAT on investments and other expenses", "Impôt préalable TVA sur investissements et autres charges", "Vorsteuer MWST auf Investitionen und übrigem Aufwand", "IVA precedente su investimenti e altri costi"],
  ["1200", "10", false, "", "", "Merchandise", "Marchandises", "Handelswaren", "Merci"],
  ["1300", "10", false, "", "", "Prepaid expenses and accrued income", "Actifs de régularisation", "Aktive Rechnungsabgrenzungen", "Ratei e risconti attivi"],
  ["14", "1", true, "", "", "Fixed assets", "Actifs immobilisés", "Anlagevermögen", "Attivo fisso"],
  ["1500", "14", false, "", "", "Machinery and equipment", "Machines et appareils", "Maschinen und Apparate", "Macchinari e apparecchi"],
  ["1510", "14", false, "", "", "Furniture and fittings", "Mobilier et installations", "Mobiliar und Einrichtungen", "Mobilio e installazioni"],
  ["1520", "14", false, "", "", "Office equipment and IT", "Machines de bureau et informatique", "Büromaschinen und Informatik", "Macchine d'ufficio e informatica"],
  ["1530", "14", false, "", "", "Vehicles", "Véhicules", "Fahrzeuge", "Veicoli"],
  ["2", "", true, "liability", "", "Liabilities and equity", "Passifs", "Passiven", "Passivi"],
  ["20", "2", true, "", "", "Current liabilities", "Dettes à court terme", "Kurzfristiges Fremdkapital", "Capitale di terzi a breve termine"],
  ["2000", "20", false, "", "creditors", "Trade payables", "Dettes résultant d'achats et de prestations", "Verbindlichkeiten aus Lieferungen und Leistungen", "Debiti per forniture e prestazioni"],
  ["2200", "20", false, "", "vatDue", "VAT due", "TVA due", "Geschuldete MWST", "IVA dovuta"],
  ["2201", "20", false, "", "vatSettlement", "VAT settlement", "Décompte TVA", "Abrechnungskonto MWST", "Conto di conteggio IVA"],
  ["2300", "20", false, "", "", "Accrued expenses and deferred income", "Passifs de régularisation", "Passive Rechnungsabgrenzungen", "Ratei e risconti passivi"],
  ["24", "2", true, "", "", "Long-term liabilities", "Dettes à long terme", "Langfristiges Fremdkapital", "Capitale di terzi a lungo termine"],
  ["2400", "24", false, "", "", "Bank loans", "Dettes bancaires", "Bankverbindlichkeiten", "Debiti bancari"],
  ["28", "2", true, "equity", "", "Equity", "Capitaux propres", "Eigenkapital", "Capitale proprio"],
  ["2800", "28", false, "", "", "Share capital", "Capital social", "Stammkapital", "Capitale sociale"],
  ["2950", "28", false, "", "", "Statutory retained earnings", "Réserve légale issue du bénéfice", "Gesetzliche Gewinnreserve", "Riserva legale da utili"],
  ["2970", "28", false, "", "", "Profit or loss carried forward", "Bénéfice ou perte reporté", "Gewinn- oder Verlustvortrag", "Utile o perdita riportati"],
  ["2979", "28", false, "", "annualResult", "Annual profit or loss", "Bénéfice ou perte de l'exercice", "Jahresgewinn oder Jahresverlust", "Utile o perdita d'esercizio"],
  ["3", "", true, "income", "", "Operating revenue", "Produits d'exploitation", "Betrieblicher Ertrag", "Ricavi d'esercizio"],
  ["3000", "3", false, "", "", "Production revenue", "Ventes de produits fabriqués", "Produktionserlöse", "Ricavi della produzione"],
  ["3200", "3", false, "", "defaultIncome", "Sales of merchandise", "Ventes de marchandises", "Handelserlöse", "Ricavi da merci"],
  ["3400", "3", false, "", "", "Service revenue", "Ventes de prestations", "Dienstleistungserlöse", "Ricavi da prestazioni"],
  ["3800", "3", false, "", "", "Sales deductions", "Déductions sur ventes", "Erlösminderungen", "Diminuzioni di ricavi"],
  ["3806", "3", false, "", "roundingDifferences", "Rounding differences", "Différences d'arrondi", "Rundungsdifferenzen", "Differenze d'arrotondamento"],
  ["4", "", true, "expense", "", "Cost of materials, goods and services", "Charges de matériel, marchandises et prestations", "Aufwand für Material, Handelswaren und Dienstleistungen", "Costi per materiale, merci e prestazioni"],
  ["4000", "4", false, "", "", "Cost of materials", "Charges de matériel", "Materialaufwand", "Costi per materiale"],
  ["4200", "4", false, "", "defaultExpense", "Cost of merchandise", "Achats de marchandises", "Handelswarenaufwand", "Costi per merci"],
  ["4400", "4", false, "", "", "Services bought in", "Prestations de tiers", "Aufwand für bezogene Dienstleistungen", "Prestazioni di terzi"],
  ["5", "", true, "expense", "", "Personnel expenses", "Charges de personnel", "Personalaufwand", "Costi per il personale"],
  ["5000", "5", false, "", "", "Wages and salaries", "Salaires", "Lohnaufwand", "Salari"],
  ["5700", "5", false, "", "", "Social insurance", "Charges sociales", "Sozialversicherungsaufwand", "Oneri sociali"],
  ["6", "", true, "expense", "", "Other operating expenses and financial result", "Autres charges d'exploitation et résultat financier", "Übriger betrieblicher Aufwand und Finanzerfolg", "Altri costi d'esercizio e risultato finanziario"],
  ["6000", "6", false, "", "", "Premises", "Charges de locaux", "Raumaufwand", "Costi per locali"],
  ["6200", "6", false, "", "", "Vehicles and transport", "Charges de véhicules et de transport", "Fahrzeug- und Transportaufwand", "Costi per veicoli e trasporti"],
  ["6500", "6", false, "", "", "Administration", "Charges d'administration", "Verwaltungsaufwand", "Costi amministrativi"],
  ["6570", "6", false, "", "", "IT expenses", "Charges informatiques", "Informatikaufwand", "Costi informatici"],
  ["6600", "6", false, "", "", "Advertising", "Publicité", "Werbeaufwand", "Pubblicità"],
  ["6800", "6", false, "", "", "Depreciation", "Amortissements", "Abschreibungen", "Ammortamenti"],
  ["6900", "6", false, "", "", "Financial expenses", "Charges financières", "Finanzaufwand", "Costi finanziari"],
  ["6940", "6", false, "", "", "Bank charges", "Frais bancaires", "Bankspesen", "Spese bancarie"],
  ["6950", "6", false, "income", "", "Financial income", "Produits financiers", "Finanzertrag", "Ricavi finanziari"],
  ["6960", "6", false, "", "exchange", "Exchange differences", "Différences de change", "Kursdifferenzen", "Differenze di cambio"],
  ["7", "", true, "income", "", "Secondary operating result", "Résultat des activités annexes", "Betrieblicher Nebenerfolg", "Risultato accessorio d'esercizio"],
  ["7000", "7", false, "", "", "Revenue from secondary activities", "Produits des activités annexes", "Ertrag aus Nebenbetrieben", "Ricavi da attività accessorie"],
  ["8", "", true, "expense", "", "Non-operating and extraordinary result, taxes", "Résultat hors exploitation et exceptionnel, impôts", "Betriebsfremder und ausserordentlicher Erfolg, Steuern", "Risultato estraneo ed eccezionale, imposte"],
  ["8000", "8", false, "", "", "Non-operating expenses", "Charges hors exploitation", "Betriebsfremder Aufwand", "Costi estranei all'esercizio"],
  ["8100", "8", false, "income", "", "Non-operating income", "Produits hors exploitation", "Betriebsfremder Ertrag", "Ricavi estranei all'esercizio"],
  ["8900", "8", false, "", "", "Direct taxes", "Impôts directs", "Direkte Steuern", "Imposte dirette"],
  ["9", "", true, "closing", "", "Closing", "Clôture", "Abschluss", "Chiusura"],
  ["9000", "9", false, "", "profitAndLoss", "Income statement", "Compte de résultat", "Erfolgsrechnung", "Conto economico"],
  ["9100", "9", false, "", "openingBalance", "Opening balance sheet", "Bilan d'ouverture", "Eröffnungsbilanz", "Bilancio d'apertura"],
  ["9101", "9", false, "", "closingBalance", "Closing balance sheet", "Bilan de clôture", "Schlussbilanz", "Bilancio di chiusura"],
];

/** The template's accounts in a language, parents named by number; empty fields left out. */
export function templateAccounts(language: TemplateLanguage): (JsonObject & { number: string; parentNumber: string })[] {
  const column = 5 + TEMPLATE_LANGUAGES.indexOf(language);
  return ROWS.map((row) => {
    const [number, parentNumber, group, type, role] = row;
    const account: JsonObject & { number: string; parentNumber: string } = { number, parentNumber, name: row[column] as string, group };
    if (type) account.type = type;
    if (role) account.role = role;
    return account;
  });
}
