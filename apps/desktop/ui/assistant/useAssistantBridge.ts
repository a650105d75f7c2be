// The page's end of the assistant bridge: while the assistant is enabled it listens for tool
// calls and keeps the native bridge server running.
import { useEffect } from "react";
import { invoke, listen, type Unlisten } from "../core/native";
import { sessionStore } from "../core/session";
import { assistantStore } from "./assistantStore";
import { answerAssistantCall, type AssistantCall } from "./toolRunner";

export const ASSISTANT_CALL_EVENT = "assistant-call";

/** The company allows an assistant and the user switched it on on this computer. */
export function useAssistantEnabled(): boolean {
  const allowed = sessionStore((state) => state.me?.tenant.assistant === true);
  const on = assistantStore((state) => state.on);
  return allowed && on;
}

const failureText = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

/** Mounted once by the frame while a user is signed in. */
export function useAssistantBridge(): void {
  const enabled = useAssistantEnabled();
  useEffect(() => {
    if (!enabled) return;
    let cleanedUp = false;
    let unlisten: Unlisten | undefined;
    // The listener is in place before the server starts, so no call is emitted to nobody.
    listen<AssistantCall>(ASSISTANT_CALL_EVENT, (call) => void answerAssistantCall(call)).then(
      (remove) => {
        if (cleanedUp) {
          remove();
          return;
        }
        unlisten = remove;
        invoke("assistant_start").then(
          () => assistantStore.setState({ error: undefined }),
          (failure: unknown) => assistantStore.setState({ error: failureText(failure) }),
        );
      },
      (failure: unknown) => assistantStore.setState({ error: failureText(failure) }),
    );
    return () => {
      cleanedUp = true;
      unlisten?.();
      invoke("assistant_stop").catch(() => undefined);
    };
  }, [enabled]);
}
