// The page's React root: the update banner above the application.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { App } from "./App";
import { UpdateBanner } from "./update/UpdateBanner";

export function drawRoot(): void {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <UpdateBanner />
      {/* The frame takes what the banner leaves of the window. */}
      <div className="min-h-0 flex-1">
        <App />
      </div>
    </StrictMode>,
  );
}
