// The sign-in screen's steps as state: the step shown, the fields typed, the answer of the native
// command behind each step and where it leads. The markup in LoginScreen only shows it.
import { useState, type FormEvent } from "react";
import type { ArgumentList, NativeAnswer, SignInAnswer } from "../core/native";
import { restore } from "../sessionActions";
import {
  readRememberedEmail,
  rememberEmail,
  runSignInCommand,
  type LoginErrorKey,
  type LoginStep,
  type SignInCommand,
} from "./loginFlow";

interface Fields {
  email: string;
  password: string;
  repeat: string;
  code: string;
}

export function useSignInSteps() {
  const [step, setStep] = useState<LoginStep>("signIn");
  const [fields, setFields] = useState<Fields>(() => ({
    email: readRememberedEmail(),
    password: "",
    repeat: "",
    code: "",
  }));
  const [destination, setDestination] = useState("");
  /** The key of the green notice. */
  const [notice, setNotice] = useState<string>();
  const [error, setError] = useState<LoginErrorKey>();
  const [busy, setBusy] = useState(false);

  const edit = (name: keyof Fields) => (value: string) => setFields((current) => ({ ...current, [name]: value }));

  function goToStep(next: LoginStep) {
    setStep(next);
    setFields((current) => ({ ...current, password: "", repeat: "", code: "" }));
    setError(undefined);
  }

  async function callSignInCommand<C extends SignInCommand>(
    command: C,
    ...args: ArgumentList<C>
  ): Promise<NativeAnswer<C> | undefined> {
    setBusy(true);
    setError(undefined);
    const outcome = await runSignInCommand(command, ...args);
    setBusy(false);
    if (outcome.ok) return outcome.answer;
    setError(outcome.error);
    return undefined;
  }

  async function afterSignInStep(answer: SignInAnswer | undefined) {
    if (answer === "done") {
      rememberEmail(fields.email);
      await restore();
    } else if (answer === "newPassword" || answer === "mfa") {
      goToStep(answer);
    }
  }

  function passwordsMatch(): boolean {
    if (fields.password === fields.repeat) return true;
    setError("mismatch");
    return false;
  }

  async function runStep() {
    const { email, password, code } = fields;
    switch (step) {
      case "signIn":
        return afterSignInStep(await callSignInCommand("sign_in", { email, password }));
      case "newPassword":
        if (!passwordsMatch()) return;
        return afterSignInStep(await callSignInCommand("sign_in_new_password", { password }));
      case "mfa":
        return afterSignInStep(await callSignInCommand("sign_in_mfa", { code }));
      case "forgot": {
        const sentTo = await callSignInCommand("forgot_password", { email });
        if (sentTo === undefined) return;
        setDestination(sentTo);
        return goToStep("reset");
      }
      case "reset": {
        if (!passwordsMatch()) return;
        const sent = await callSignInCommand("reset_password", { email, code, password });
        if (sent === undefined) return;
        goToStep("signIn");
        return setNotice("login.resetDone");
      }
    }
  }

  function submitLogin(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    setNotice(undefined);
    void runStep();
  }

  return { step, fields, edit, destination, notice, error, busy, goToStep, submitLogin };
}
