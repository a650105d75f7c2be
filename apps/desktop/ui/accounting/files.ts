// Supporting files: put into the company's file store, known there by their SHA-256 and uploaded
// once per content through the service's pre-signed address; attached to and detached from entries.
import { ApiError, apiRequest } from "../core/api";
import { openUrl } from "../core/native";
import { entriesPaths, filesPaths } from "../records/paths";
import type { AttachmentType, StoredFile, StoredFileLink } from "../records/types";

export const attachmentTypes: readonly AttachmentType[] = ["application/pdf", "image/jpeg", "image/png"];
export const maxAttachmentSize = 20 * 1024 * 1024;

export interface FileMetadata {
  name: string;
  type: string;
  size: number;
  sha256: string;
}

export async function sha256Hex(file: Blob): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await file.arrayBuffer()));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Blanks, control and format characters as single spaces, trimmed, none before the extension. */
export function cleanFileName(name: string): string {
  return name
    .replace(/[\s\p{Cc}\p{Cf}]+/gu, " ")
    .trim()
    .replace(/ +(\.[^. ]+)$/, "$1");
}

const TYPE_OF_EXTENSION: Readonly<Record<string, AttachmentType>> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
};

/** The file's own type when it is one we take, else the one its extension names. */
export function fileMimeType(file: { name: string; type: string }): string {
  if ((attachmentTypes as readonly string[]).includes(file.type)) return file.type;
  const point = file.name.lastIndexOf(".");
  const byExtension = point < 0 ? undefined : TYPE_OF_EXTENSION[file.name.slice(point + 1).toLowerCase()];
  return byExtension ?? file.type;
}

/** Sends the bytes to the pre-signed address: exactly its headers, no bearer token. */
async function putBytes(file: Blob, upload: NonNullable<StoredFile["upload"]>): Promise<void> {
  let response: Response;
  try {
    response = await fetch(upload.url, { method: "PUT", headers: upload.headers ?? {}, body: file });
  } catch (error) {
    throw new ApiError(0, "common.unreachable", { cause: String(error) });
  }
  if (!response.ok) throw new ApiError(response.status, "accounting.fileNotUploaded");
}

/** Registers the file with the store and uploads its bytes unless the store has them already. */
export async function uploadFile(file: File): Promise<FileMetadata> {
  const metadata = {
    name: cleanFileName(file.name),
    type: fileMimeType(file),
    size: file.size,
    sha256: await sha256Hex(file),
  };
  const stored = await apiRequest<StoredFile>("POST", filesPaths.register(), metadata);
  if (!stored.stored && stored.upload) await putBytes(file, stored.upload);
  return metadata;
}

export async function attachFile(entryId: string, metadata: FileMetadata, source?: string): Promise<void> {
  const { type, size, sha256 } = metadata;
  await apiRequest("POST", entriesPaths.attachments(entryId), {
    name: cleanFileName(metadata.name),
    type,
    size,
    sha256,
    ...(source === undefined ? {} : { source }),
  });
}

export async function detachFile(entryId: string, sha256: string): Promise<void> {
  await apiRequest("DELETE", entriesPaths.attachment(entryId, sha256));
}

/** The answer of the stored file's signed address, asked without the bearer token. */
export async function fetchStoredFile(sha256: string, signal?: AbortSignal): Promise<Response> {
  const { url } = await apiRequest<StoredFileLink>("GET", filesPaths.one(sha256));
  try {
    return await fetch(url, { signal });
  } catch (error) {
    throw new ApiError(0, "common.unreachable", { cause: String(error) });
  }
}

/** Opens the stored file with the desktop's viewer; only an https address leaves the application. */
export async function openStoredFile(sha256: string): Promise<void> {
  const { url } = await apiRequest<StoredFileLink>("GET", filesPaths.one(sha256));
  if (new URL(url).protocol !== "https:")
    throw new ApiError(0, "common.internal", { cause: "the file's address is not https" });
  await openUrl(url);
}
