// The company's logo, asked once and shared by the menu, the documents and the export.
import { useEffect } from "react";
import { create } from "zustand";
import { tenantLogoPath } from "../records/paths";
import type { Logo, LogoType } from "../records/types";
import { apiRequest } from "./api";
import { keptUntilSignOut } from "../base/signOut";

export interface LogoState {
  /** Absent while not known, null when the company has none. */
  logo?: Logo | null;
  /** The request while one runs. */
  loading?: Promise<void>;
}

export const logoStore = create<LogoState>(() => ({}));

// Raised at sign-out: an answer asked before it belongs to the previous company and is dropped.
let generation = 0;

function isLogo(answer: unknown): answer is Logo {
  const candidate = answer as Partial<Logo> | null | undefined;
  return typeof candidate?.type === "string" && typeof candidate.data === "string";
}

/** Settles once the logo is known, or when asking for it failed (it then stays unknown). */
export function loadLogo(): Promise<void> {
  const { logo, loading } = logoStore.getState();
  if (logo !== undefined) return Promise.resolve();
  if (loading) return loading;
  const asked = generation;
  const request = apiRequest<unknown>("GET", tenantLogoPath()).then(
    (answer) => {
      if (asked === generation) logoStore.setState({ logo: isLogo(answer) ? answer : null, loading: undefined });
    },
    () => {
      if (asked === generation) logoStore.setState({ loading: undefined });
    },
  );
  logoStore.setState({ loading: request });
  return request;
}

/** Forgets the logo at sign-out, including an answer still on its way. */
export function forgetLogo(): void {
  generation += 1;
  logoStore.setState({ logo: undefined, loading: undefined });
}

keptUntilSignOut({ forget: forgetLogo });

/** The cached logo (null: none, undefined: not known yet); asks for it on first use. */
export function useLogo(): Logo | null | undefined {
  const logo = logoStore((state) => state.logo);
  useEffect(() => {
    void loadLogo();
  }, []);
  return logo;
}

export interface LogoUpload {
  type: LogoType;
  /** The whole file in standard Base64. */
  data: string;
}

export async function saveLogo(upload: LogoUpload): Promise<Logo> {
  const asked = generation;
  const stored = await apiRequest<Logo>("PUT", tenantLogoPath(), upload);
  if (asked === generation) logoStore.setState({ logo: stored });
  return stored;
}

export async function removeLogo(): Promise<void> {
  const asked = generation;
  await apiRequest("DELETE", tenantLogoPath());
  if (asked === generation) logoStore.setState({ logo: null });
}

export function logoDataUrl(logo: Pick<Logo, "type" | "data">): string {
  return `data:${logo.type};base64,${logo.data}`;
}
