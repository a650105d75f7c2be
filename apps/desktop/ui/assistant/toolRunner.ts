// Runs one tool call of the assistant bridge and answers it through assistant_reply. Every
// failure ends as a text with isError, so no call is left without an answer.
import { ApiError } from "../core/api";
import { errorText } from "../core/errorText";
import { invoke } from "../core/native";
import { sessionStore } from "../core/session";
import { assistantStore } from "./assistantStore";
import { AssistantToolError } from "./toolError";
import { assistantToolHandlers } from "./toolHandlers";

/** The payload of the native "assistant-call" event. */
export interface AssistantCall {
  id: number;
  name: string;
  arguments?: unknown;
}

export const UNEXPECTED_FAILURE = "Vantorix could not answer (an unexpected error).";

/** The tool's result as compact JSON; a service refusal keeps its code for the assistant. */
export async function runAssistantTool(name: string, args: unknown): Promise<string> {
  const me = sessionStore.getState().me;
  if (!me) throw new AssistantToolError("The user is signed out of Vantorix.");
  if (!Object.hasOwn(assistantToolHandlers, name)) throw new AssistantToolError(`Unknown tool: ${name}`);
  try {
    return JSON.stringify(await assistantToolHandlers[name](args, me));
  } catch (failure) {
    if (failure instanceof ApiError) throw new AssistantToolError(`${failure.code}: ${errorText(failure)}`);
    throw failure;
  }
}

async function replyOf(call: AssistantCall): Promise<{ text: string; isError: boolean }> {
  try {
    return { text: await runAssistantTool(call.name, call.arguments ?? {}), isError: false };
  } catch (failure) {
    return { text: failure instanceof AssistantToolError ? failure.message : UNEXPECTED_FAILURE, isError: true };
  }
}

const countBusy = (change: number) => assistantStore.setState((state) => ({ busy: state.busy + change }));

/** Calls run side by side, each counted in `busy` while it runs. */
export async function answerAssistantCall(call: AssistantCall): Promise<void> {
  countBusy(1);
  const reply = await replyOf(call); // never fails
  countBusy(-1);
  // a reply the native side cannot take ends there as its time-out
  await invoke("assistant_reply", { id: call.id, text: reply.text, isError: reply.isError }).catch(() => undefined);
}
