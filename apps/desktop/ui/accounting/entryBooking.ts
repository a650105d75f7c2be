// Booking a checked manual entry, then attaching its supporting files: a file that fails leaves
// the entry booked and is reported with it.
import { apiRequest } from "../core/api";
import { entriesPaths } from "../records/paths";
import type { DateString, Entry, PostingVat } from "../records/types";
import type { EntryCheck, EntryForm } from "./entryCheck";
import { attachFile, uploadFile } from "./files";

export interface PostingRequest {
  account: string;
  unit?: string;
  rate?: string;
  debit?: number;
  credit?: number;
  vat?: PostingVat;
}

export interface EntryRequest {
  date: DateString;
  description: string;
  postings: PostingRequest[];
}

/** The body of the booking: one posting per checked line; unit and rate only off the accounting currency. */
export function entryRequest(form: EntryForm, check: EntryCheck, currency: string): EntryRequest {
  return {
    date: form.date,
    description: form.description.trim(),
    postings: check.postings.map((posting) => {
      const request: PostingRequest = { account: posting.account };
      if (posting.unit !== currency) {
        request.unit = posting.unit;
        if (posting.rate !== undefined) request.rate = posting.rate;
      }
      if (posting.debit > 0) request.debit = posting.debit;
      else request.credit = posting.credit;
      if (posting.vat) request.vat = posting.vat;
      return request;
    }),
  };
}

export interface BookedEntry {
  id: string;
  number: number;
  date: DateString;
  /** The failure that stopped the attaching, if any. */
  filesFailed?: unknown;
}

/** Books the entry, then uploads and attaches the files in order until the first failure. */
export async function bookEntry(request: EntryRequest, files: readonly File[]): Promise<BookedEntry> {
  const entry = await apiRequest<Entry>("POST", entriesPaths.list(), request);
  const booked: BookedEntry = { id: entry.id, number: entry.number, date: entry.date };
  for (const file of files) {
    try {
      await attachFile(entry.id, await uploadFile(file));
    } catch (failure) {
      return { ...booked, filesFailed: failure };
    }
  }
  return booked;
}
