// Asks who is signed in before the rest of the script is evaluated.
import "./firstRestore";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { App } from "./App";
import { UpdateBanner } from "./update/UpdateBanner";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <UpdateBanner />
    {/* The frame takes what the banner leaves of the window. */}
    <div className="min-h-0 flex-1">
      <App />
    </div>
  </StrictMode>,
);
