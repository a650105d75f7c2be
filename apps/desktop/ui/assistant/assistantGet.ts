import { apiRequest } from "../core/api";

/** Every read made for a tool: a GET marked so the service can tell the assistant's reads apart. */
export function assistantGet<T>(path: string): Promise<T> {
  return apiRequest<T>("GET", path, undefined, { via: "assistant" });
}
