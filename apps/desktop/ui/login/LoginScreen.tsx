// The one screen a signed-out user sees: sign-in with its two challenges, and the two steps of
// a forgotten-password reset. It never holds a token; it remembers only the e-mail address.
import { Fragment, type ReactNode } from "react";
import wordmarkUrl from "../assets/wordmark.svg";
import { errorText } from "../core/errorText";
import { sessionStore } from "../core/session";
import { useText } from "../i18n";
import { cleanCode, type LoginStep } from "./loginFlow";
import { useSignInSteps } from "./useSignInSteps";

const inputClass =
  "mt-1 w-full rounded border border-slate-300 px-3 py-2 text-slate-900 focus:border-slateblue focus:outline-none";

function LoginField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block text-sm text-slate-700">
      {label}
      {children}
    </label>
  );
}

interface PasswordFieldProps {
  label: string;
  autoComplete: "current-password" | "new-password";
  value: string;
  onChange: (value: string) => void;
  autoFocus?: boolean;
}

function PasswordField({ label, autoComplete, value, onChange, autoFocus }: PasswordFieldProps) {
  return (
    <LoginField label={label}>
      <input
        type="password"
        autoComplete={autoComplete}
        required
        autoFocus={autoFocus}
        className={inputClass}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </LoginField>
  );
}

export function LoginScreen() {
  const t = useText();
  const keptError = sessionStore((state) => state.error);
  const { step, fields, edit, destination, notice, error, busy, goToStep, submitLogin } = useSignInSteps();

  const emailField = (
    <LoginField label={t("login.email")}>
      <input
        type="email"
        autoComplete="username"
        required
        autoFocus
        className={inputClass}
        value={fields.email}
        onChange={(event) => edit("email")(event.target.value)}
      />
    </LoginField>
  );
  const codeField = (labelKey: string) => (
    <LoginField label={t(labelKey)}>
      <input
        type="text"
        inputMode="numeric"
        autoComplete="one-time-code"
        required
        autoFocus
        className={`${inputClass} tracking-widest`}
        value={fields.code}
        onChange={(event) => edit("code")(cleanCode(event.target.value))}
      />
    </LoginField>
  );
  // On the reset step the code comes first and takes the focus.
  const newPasswordBlock = (first: boolean) => (
    <>
      <PasswordField
        label={t("login.newPassword")}
        autoComplete="new-password"
        value={fields.password}
        onChange={edit("password")}
        autoFocus={first}
      />
      <PasswordField
        label={t("login.repeatPassword")}
        autoComplete="new-password"
        value={fields.repeat}
        onChange={edit("repeat")}
      />
      <p className="text-xs text-slate-500">{t("login.passwordRules")}</p>
    </>
  );

  const stepBody: Record<LoginStep, { help?: string; fields: ReactNode }> = {
    signIn: {
      fields: (
        <>
          {emailField}
          <PasswordField
            label={t("login.password")}
            autoComplete="current-password"
            value={fields.password}
            onChange={edit("password")}
          />
        </>
      ),
    },
    newPassword: { help: t("login.newPasswordHelp"), fields: newPasswordBlock(true) },
    mfa: { help: t("login.mfaHelp"), fields: codeField("login.mfaCode") },
    forgot: { help: t("login.forgotHelp"), fields: emailField },
    reset: {
      help: t("login.resetHelp", { destination }),
      fields: (
        <>
          {codeField("login.resetCode")}
          {newPasswordBlock(false)}
        </>
      ),
    },
  };
  const { help, fields: shownFields } = stepBody[step];
  const shownError = error
    ? t(`login.errors.${error}`)
    : step === "signIn" && keptError
      ? errorText(keptError, t)
      : undefined;

  return (
    <main className="flex min-h-full flex-col items-center justify-center gap-8 bg-sand p-6">
      <img src={wordmarkUrl} alt="Vantorix" data-testid="product-name" className="w-72" />
      <form onSubmit={submitLogin} className="w-96 space-y-4 rounded-lg bg-white p-8 shadow-lg" data-step={step}>
        <h1 className="text-2xl font-semibold text-midnight">{t(`login.titles.${step}`)}</h1>
        {help !== undefined && <p className="text-sm text-slate-500">{help}</p>}
        {/* Each step's fields are new ones: React would otherwise keep the focused input of the
            last step in its place, and the caret would start in the second field. */}
        <Fragment key={step}>{shownFields}</Fragment>
        {notice !== undefined && (
          <p role="status" className="text-sm text-green-700">
            {t(notice)}
          </p>
        )}
        {shownError !== undefined && (
          <p role="alert" className="text-sm text-red-700">
            {shownError}
          </p>
        )}
        <button
          type="submit"
          disabled={busy}
          className="w-full rounded bg-midnight px-4 py-2 font-medium text-white hover:bg-slateblue disabled:opacity-60"
        >
          {busy ? t("login.wait") : t(`login.submit.${step}`)}
        </button>
        <p className="text-center text-sm">
          <button
            type="button"
            className="text-slateblue hover:underline"
            onClick={() => goToStep(step === "signIn" ? "forgot" : "signIn")}
          >
            {step === "signIn" ? t("login.forgot") : t("login.back")}
          </button>
        </p>
      </form>
    </main>
  );
}
