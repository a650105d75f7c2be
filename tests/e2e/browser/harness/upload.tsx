// The file store helpers against the stand-in: `window.storeAndAttach` uploads a file given as
// Base64 and attaches it to an entry, answering its metadata or the failure's error code.
import { useEffect, useState } from "react";
import { attachFile, uploadFile } from "../../../../apps/desktop/ui/accounting/files";
import { errorCode } from "../../../../apps/desktop/ui/core/errorText";

declare global {
  interface Window {
    storeAndAttach?: (entryId: string, name: string, type: string, base64: string) => Promise<unknown>;
  }
}

async function storeAndAttach(entryId: string, name: string, type: string, base64: string) {
  const file = new File([Uint8Array.from(atob(base64), (char) => char.charCodeAt(0))], name, { type });
  try {
    const metadata = await uploadFile(file);
    await attachFile(entryId, metadata);
    return metadata;
  } catch (error) {
    return { error: errorCode(error) };
  }
}

export function UploadProbe() {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    window.storeAndAttach = storeAndAttach;
    setReady(true);
  }, []);
  return <p data-testid="upload-ready">{ready ? "ready" : ""}</p>;
}
