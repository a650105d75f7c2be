import type { DateString } from "../records/types";

/** The local calendar day, "YYYY-MM-DD". */
export function today(): DateString {
  const now = new Date();
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
