// The company logo: a preview, the upload of an SVG or PNG after the checks here, and its removal.
import { useRef, useState, type ChangeEvent } from "react";
import { ErrorNotice } from "../core/ErrorNotice";
import { logoDataUrl, removeLogo, saveLogo, useLogo } from "../core/logo";
import { checkLogoFile } from "../core/logoFile";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { secondaryButton, Section } from "../kit";

const ACCEPTED = "image/svg+xml,image/png,.svg,.png";

export function LogoSettings() {
  const t = useText();
  const logo = useLogo();
  const chooser = useRef<HTMLInputElement>(null);
  const [small, setSmall] = useState(false);
  const { busy, error, submit } = useSubmit();

  const upload = async (file: File) => {
    const checked = await checkLogoFile(file);
    await saveLogo(checked.upload);
    setSmall(checked.small);
  };
  const remove = async () => {
    await removeLogo();
    setSmall(false);
  };
  const run = (action: () => Promise<void>) => void submit(action, () => undefined);
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied at once, so that choosing the same file again is a change too.
    event.target.value = "";
    if (file) run(() => upload(file));
  };

  const chooseLabel = busy ? "common.loading" : logo ? "settings.logo.replace" : "settings.logo.choose";
  return (
    <Section title={t("settings.logo.title")}>
      <div className="flex flex-col gap-3" data-testid="logo-settings">
        <div className="flex h-20 w-56 items-center justify-center rounded bg-sand p-2" data-testid="logo-preview">
          {logo ? (
            <img
              src={logoDataUrl(logo)}
              alt={t("settings.logo.title")}
              className="max-h-full max-w-full object-contain"
            />
          ) : (
            <span className="text-sm text-slate-500">{t(logo === null ? "settings.logo.none" : "common.loading")}</span>
          )}
        </div>
        <div className="flex items-center gap-3">
          <button type="button" className={secondaryButton} disabled={busy} onClick={() => chooser.current?.click()}>
            {t(chooseLabel)}
          </button>
          <input ref={chooser} type="file" accept={ACCEPTED} hidden data-testid="logo-file" onChange={chosen} />
          {logo && (
            <button type="button" className={secondaryButton} disabled={busy} onClick={() => run(remove)}>
              {t("settings.logo.remove")}
            </button>
          )}
        </div>
        <ErrorNotice error={error} />
        <p className="text-sm text-slate-500">{t("settings.logo.help")}</p>
        {small && (
          <p className="text-sm text-amber-700" data-testid="logo-small">
            {t("settings.logo.small")}
          </p>
        )}
      </div>
    </Section>
  );
}
