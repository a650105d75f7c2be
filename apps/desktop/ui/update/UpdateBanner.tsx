// The bar above every screen that offers a newer release, asked for once per page load. It takes
// its own row above the frame, so nothing of the screen lies under it.
import { useEffect, useState } from "react";
import { requestPageEnd } from "../core/close";
import { invoke } from "../core/native";
import { useText } from "../i18n";

type Status = "offered" | "installing" | "failed";

export function UpdateBanner() {
  const t = useText();
  const [version, setVersion] = useState<string | null>(null);
  const [status, setStatus] = useState<Status>("offered");

  useEffect(() => {
    // A failed check leaves the banner hidden; the native side has logged why.
    invoke("check_update").then(setVersion, () => undefined);
  }, []);

  if (!version) return null;

  // The restart ends the page as a window close does: unsaved work may hold it, and held edit
  // locks are released first.
  const install = () =>
    void requestPageEnd(async () => {
      setStatus("installing");
      // Success restarts the application, so only a failure comes back here.
      await invoke("install_update").catch(() => setStatus("failed"));
    });

  return (
    <div
      role="status"
      data-testid="update-banner"
      className="z-10 flex shrink-0 flex-wrap items-center justify-center gap-3 bg-sand px-4 py-2 text-sm shadow"
    >
      <span>{status === "failed" ? t("update.failed") : t("update.available", { version })}</span>
      {status !== "failed" && (
        <button
          type="button"
          onClick={install}
          disabled={status === "installing"}
          className="rounded bg-midnight px-3 py-1 text-white hover:bg-slateblue disabled:opacity-50"
        >
          {status === "installing" ? t("update.installing") : t("update.install")}
        </button>
      )}
    </div>
  );
}
