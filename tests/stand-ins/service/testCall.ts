// A call of the running stand-in as the holder of a token, for the stand-in's own tests: the
// status and the parsed body (undefined for an empty one).
import { apiUrl } from "./fileStandIn";

export async function call(method: string, path: string, body?: unknown, token = "token-anna") {
  const response = await fetch(`${apiUrl}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : undefined };
}
