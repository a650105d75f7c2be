// What the page keeps beyond a screen's life for the signed-in user or company goes when they
// sign out, so that the next user on this computer starts from nothing of theirs. Each module
// that keeps such a thing registers here how it is dropped; what belongs to the computer (the
// chosen language, the remembered e-mail, the assistant switch) lives in local storage and stays.

export interface SignedInKeeping {
  /** Ends work still running for the user; the sign-out waits for it while the session holds. */
  stop?: () => Promise<void>;
  /** Drops what is kept, once the session is gone. */
  forget: () => void;
}

const keepings: SignedInKeeping[] = [];

/** Registers a module's keeping; called once, as the module is loaded. */
export function keptUntilSignOut(keeping: SignedInKeeping): void {
  keepings.push(keeping);
}

/** Ends the user's running work, each keeping's at once; a failure to stop stops nothing else. */
export async function stopSignedInWork(): Promise<void> {
  await Promise.allSettled(keepings.map((keeping) => keeping.stop?.()));
}

/** Drops everything kept for the user who signed out. */
export function forgetSignedIn(): void {
  for (const keeping of keepings) keeping.forget();
}
