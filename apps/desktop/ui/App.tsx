import { useEffect, useState } from "react";
import { RouterProvider } from "react-router";
import { today } from "./core/dates";
import { sessionStore } from "./core/session";
import { takeFirstMe } from "./firstRestore";
import { readHomeAhead } from "./home/homeReads";
import { useText } from "./i18n";
import { LoginScreen } from "./login/LoginScreen";
import { createAppRouter } from "./router";
import type { Me } from "./records/types";
import { restore } from "./sessionActions";

/** The window opens on the home: its reads go out with the user's answer, and the frame is drawn while they are on their way. */
async function readStartAhead(me: Me): Promise<void> {
  if (window.location.pathname !== "/") return;
  await readHomeAhead(me, today());
}

function SignedIn() {
  // The router, and with it the address history, exists only while a user is signed in.
  const [router] = useState(createAppRouter);
  // A new screen is drawn in one go rather than in slices between other tasks: it starts its reads
  // as soon as it is drawn, and no screen here waits on anything that a transition would keep
  // the previous one shown for.
  return <RouterProvider router={router} useTransitions={false} />;
}

/** The application's top: the sign-in screen or, for a signed-in user, the routed frame. */
export function App() {
  const t = useText();
  const status = sessionStore((state) => state.status);
  useEffect(() => {
    void restore(takeFirstMe(), readStartAhead);
  }, []);
  if (status === "loading") return <p className="p-6 text-slate-500">{t("common.loading")}</p>;
  if (status === "loggedOut") return <LoginScreen />;
  return <SignedIn />;
}
