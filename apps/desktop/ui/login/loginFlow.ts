// What the sign-in screen knows besides its looks: the steps, the native commands behind them,
// the remembered e-mail address and which rejections have a text of their own.
import { invoke, type ArgumentList, type NativeAnswer } from "../core/native";

export type LoginStep = "signIn" | "newPassword" | "mfa" | "forgot" | "reset";

export const REMEMBERED_EMAIL_KEY = "vantorix.email";

/** The keys the native sign-in rejects with, and the screen's own "mismatch". */
export const LOGIN_ERROR_KEYS = [
  "wrongCredentials",
  "noCodeSent",
  "userDisabled",
  "userNotConfirmed",
  "temporaryPasswordExpired",
  "sessionExpired",
  "resetNotAllowed",
  "passwordPolicy",
  "wrongCode",
  "codeExpired",
  "tooManyAttempts",
  "passwordResetRequired",
  "mismatch",
  "unsupported",
  "unreachable",
  "failed",
] as const;

export type LoginErrorKey = (typeof LOGIN_ERROR_KEYS)[number];

/** Any other rejection (a dispatcher's refusal text, an empty text, a non-text) is a plain failure. */
export function loginErrorKey(rejection: unknown): LoginErrorKey {
  return (LOGIN_ERROR_KEYS as readonly unknown[]).includes(rejection) ? (rejection as LoginErrorKey) : "failed";
}

export function readRememberedEmail(): string {
  try {
    return globalThis.localStorage?.getItem(REMEMBERED_EMAIL_KEY) ?? "";
  } catch {
    return "";
  }
}

export function rememberEmail(email: string): void {
  try {
    globalThis.localStorage?.setItem(REMEMBERED_EMAIL_KEY, email.trim());
  } catch {
    // unwritable storage: the next start simply asks for the address again
  }
}

/** The one-time code as typed or pasted, without any white space. */
export function cleanCode(typed: string): string {
  return typed.replace(/\s+/g, "");
}

export type CommandOutcome<T> = { ok: true; answer: T } | { ok: false; error: LoginErrorKey };

/** The native commands of the sign-in screen's steps. */
export type SignInCommand = "sign_in" | "sign_in_new_password" | "sign_in_mfa" | "forgot_password" | "reset_password";

/** Runs one native sign-in command; a rejection becomes the key whose text the screen shows. */
export async function runSignInCommand<C extends SignInCommand>(
  command: C,
  ...args: ArgumentList<C>
): Promise<CommandOutcome<NativeAnswer<C>>> {
  try {
    return { ok: true, answer: await invoke(command, ...args) };
  } catch (rejection) {
    return { ok: false, error: loginErrorKey(rejection) };
  }
}
