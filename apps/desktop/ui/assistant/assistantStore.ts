// The user's own assistant switch on this computer, and what the frame and the settings show of
// the bridge: how many tool calls run right now and why the bridge last failed to start.
import { create } from "zustand";

export const ASSISTANT_SWITCH_KEY = "vantorix.assistant";

export interface AssistantState {
  on: boolean;
  /** Tool calls being answered right now. */
  busy: number;
  /** The text of the last failed start; cleared by a successful one. */
  error?: string;
  setOn: (on: boolean) => void;
}

function storedSwitch(): boolean {
  try {
    return globalThis.localStorage?.getItem(ASSISTANT_SWITCH_KEY) === "on";
  } catch {
    return false; // unreadable storage counts as off
  }
}

export const assistantStore = create<AssistantState>((set) => ({
  on: storedSwitch(),
  busy: 0,
  setOn: (on) => {
    try {
      globalThis.localStorage?.setItem(ASSISTANT_SWITCH_KEY, on ? "on" : "off");
    } catch {
      // unwritable storage: the switch holds for this page only
    }
    set({ on });
  },
}));
