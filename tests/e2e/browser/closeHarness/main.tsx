// The close bar above a note that keeps its draft once typed in, and a close flush that takes
// the page's query `flushMs` to end and then notes its end in window.__FLUSHED__.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../../../apps/desktop/ui/index.css";
import { addCloseFlush } from "../../../../apps/desktop/ui/close";
import { CloseBar } from "../../../../apps/desktop/ui/CloseBar";
import { useDraft } from "../../../../apps/desktop/ui/core/drafts";

const flushMs = Number(new URLSearchParams(location.search).get("flushMs") ?? "0");
const flushed: number[] = [];
Object.assign(window, { __FLUSHED__: flushed });
addCloseFlush(() => new Promise<void>((resolve) => setTimeout(() => (flushed.push(Date.now()), resolve()), flushMs)));

function Note() {
  const { draft, edit } = useDraft<string>("note:1", () => "");
  return <input aria-label="note" value={draft ?? ""} onChange={(event) => edit(event.target.value)} />;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <CloseBar />
    <Note />
  </StrictMode>,
);
