// The frame's own test page, chosen by the query's `probe`:
//   close:  the close bar above a note that keeps its draft once typed in, and a close flush
//           that takes `flushMs` to end and then notes its end in window.__FLUSHED__
//   (none): the frame around screens made for the tests, for the signed-in user:
//           boom (throws while drawn), tall/:n (taller than the window, linking to the next),
//           guarded (a billing screen that notes in window.__MADE__ that it was made)
import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, Link, RouterProvider, useParams } from "react-router";
import "./frame.css";
import { addCloseFlush } from "../../../../apps/desktop/ui/core/close";
import { CloseBar } from "../../../../apps/desktop/ui/CloseBar";
import { useDraft } from "../../../../apps/desktop/ui/core/drafts";
import { sessionStore } from "../../../../apps/desktop/ui/core/session";
import { ModuleGuard } from "../../../../apps/desktop/ui/modules";
import { frameRoutes } from "../../../../apps/desktop/ui/router";
import { restore } from "../../../../apps/desktop/ui/sessionActions";

const query = new URLSearchParams(location.search);

function Note() {
  const { draft, edit } = useDraft<string>("note:1", () => "");
  return <input aria-label="note" value={draft ?? ""} onChange={(event) => edit(event.target.value)} />;
}

function ClosePage() {
  return (
    <>
      <CloseBar />
      <Note />
    </>
  );
}

function startClosePage() {
  const flushMs = Number(query.get("flushMs") ?? "0");
  const flushed: number[] = [];
  Object.assign(window, { __FLUSHED__: flushed });
  addCloseFlush(() => new Promise<void>((resolve) => setTimeout(() => (flushed.push(Date.now()), resolve()), flushMs)));
  return <ClosePage />;
}

function Boom(): never {
  throw new Error("the ledger could not be drawn");
}

function Tall() {
  const n = Number(useParams().n);
  return (
    <div style={{ height: "4000px" }} data-testid={`tall-${n}`}>
      <Link to={`/tall/${n + 1}`} style={{ position: "relative", top: "3900px" }}>
        next
      </Link>
    </div>
  );
}

function Made() {
  useEffect(() => void Object.assign(window, { __MADE__: true }), []);
  return <p data-testid="made">invoice list</p>;
}

function startFrame() {
  const router = createBrowserRouter(
    frameRoutes([
      { path: "boom", element: <Boom /> },
      { path: "tall/:n", element: <Tall /> },
      {
        path: "guarded",
        element: (
          <ModuleGuard module="billing">
            <Made />
          </ModuleGuard>
        ),
      },
    ]),
    { basename: "/frame-harness" },
  );
  return <RouterProvider router={router} />;
}

async function start() {
  const page =
    query.get("probe") === "close"
      ? startClosePage()
      : (await restore(), sessionStore.getState().status === "ready" ? startFrame() : <p>signed out</p>);
  createRoot(document.getElementById("root")!).render(<StrictMode>{page}</StrictMode>);
}

void start();
