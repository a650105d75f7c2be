// The argument rules every tool shares. The outside assistant's input is checked here, since the
// MCP server passes the arguments on unchecked.
import { AssistantToolError } from "./toolError";

export const DEFAULT_LIMIT = 50;
export const MAX_LIMIT = 200;

const DATE_FORM = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;

/** Arguments that are no object (a number, a text, an array) read as if every one were absent. */
function memberOf(args: unknown, name: string): unknown {
  if (typeof args !== "object" || args === null || Array.isArray(args)) return undefined;
  return (args as Record<string, unknown>)[name];
}

/** A trimmed text; absent, null and blank mean no value. */
export function optionalStringArg(args: unknown, name: string): string | undefined {
  const value = memberOf(args, name);
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string") throw new AssistantToolError(`${name} must be a string.`);
  return value.trim() || undefined;
}

export function requiredStringArg(args: unknown, name: string): string {
  const value = optionalStringArg(args, name);
  if (value === undefined) throw new AssistantToolError(`${name} is required.`);
  return value;
}

/** Only the form is checked; whether the day exists is the service's to decide. */
export function optionalDateArg(args: unknown, name: string): string | undefined {
  const value = optionalStringArg(args, name);
  if (value !== undefined && !DATE_FORM.test(value))
    throw new AssistantToolError(`${name} must be a date as YYYY-MM-DD.`);
  return value;
}

/** `limit`: 50 when absent, at most 200. */
export function limitArg(args: unknown): number {
  const value = memberOf(args, "limit");
  if (value === undefined || value === null) return DEFAULT_LIMIT;
  if (typeof value !== "number" || !Number.isInteger(value) || value < 1)
    throw new AssistantToolError("limit must be a positive integer.");
  return Math.min(value, MAX_LIMIT);
}
