// Checking a chosen logo file before the upload, and turning a logo into a PNG for the PDFs.
import type { Logo, LogoType } from "../records/types";
import { ApiError } from "./api";
import type { LogoUpload } from "./logo";

export const LOGO_MAX_BYTES = 262_144;
/** A PNG narrower than this is flagged as small for print. */
export const LOGO_SMALL_WIDTH = 600;

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

/** The width and height of a PNG from its IHDR, or undefined when the bytes are no PNG. */
export function pngSize(bytes: Uint8Array): { width: number; height: number } | undefined {
  if (bytes.length < 24 || PNG_SIGNATURE.some((byte, index) => bytes[index] !== byte)) return undefined;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

function logoTypeOf(file: File): string {
  if (file.type) return file.type;
  const name = file.name.toLowerCase();
  if (name.endsWith(".svg")) return "image/svg+xml";
  if (name.endsWith(".png")) return "image/png";
  return "";
}

export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let at = 0; at < bytes.length; at += chunk) binary += String.fromCharCode(...bytes.subarray(at, at + chunk));
  return btoa(binary);
}

export function fromBase64(data: string): Uint8Array {
  return Uint8Array.from(atob(data), (character) => character.charCodeAt(0));
}

/** Checks type, size and, for a PNG, its header; answers the upload and whether it is small. */
export async function checkLogoFile(file: File): Promise<{ upload: LogoUpload; small: boolean }> {
  const type = logoTypeOf(file);
  if (type !== "image/svg+xml" && type !== "image/png") throw new ApiError(400, "core.logoType");
  if (file.size > LOGO_MAX_BYTES) throw new ApiError(400, "core.logoTooLarge");
  let small = false;
  if (type === "image/png") {
    const size = pngSize(new Uint8Array(await file.slice(0, 32).arrayBuffer()));
    if (!size) throw new ApiError(400, "core.logoInvalid");
    small = size.width < LOGO_SMALL_WIDTH;
  }
  const data = toBase64(new Uint8Array(await file.arrayBuffer()));
  return { upload: { type: type as LogoType, data }, small };
}

/**
 * The value of the attribute of exactly that name: the blank before it keeps `stroke-width` or
 * `data-height` from passing for `width` or `height`.
 */
function attributeValue(tag: string, attribute: string): string | undefined {
  return new RegExp(`\\s${attribute}\\s*=\\s*["']([^"']*)["']`, "i").exec(tag)?.[1];
}

/**
 * The first run of digits and points of the attribute's value, so that units after it are ignored;
 * a percentage is of a box that the file does not give, so it is no size.
 */
function firstNumberOf(tag: string, attribute: string): number {
  const match = /^\s*([\d.]+)\s*(%?)/.exec(attributeValue(tag, attribute) ?? "");
  return match && match[2] === "" ? Number(match[1]) : Number.NaN;
}

/** Width over height of an SVG, from its width and height or else its viewBox. */
export function svgAspect(text: string): number | undefined {
  const tag = /<svg\b[^>]*>/i.exec(text)?.[0];
  if (!tag) return undefined;
  const width = firstNumberOf(tag, "width");
  const height = firstNumberOf(tag, "height");
  if (width > 0 && height > 0) return width / height;
  const viewBox = attributeValue(tag, "viewBox");
  const numbers = viewBox
    ?.trim()
    .split(/[\s,]+/)
    .map(Number);
  if (numbers?.length === 4 && numbers[2] > 0 && numbers[3] > 0) return numbers[2] / numbers[3];
  return undefined;
}

/** An SVG without a readable size is taken as four times as wide as high. */
const DEFAULT_SVG_ASPECT = 4;

/** The pixel size that an SVG logo is drawn at for the given height. */
export function svgCanvasSize(svgText: string, height: number): { width: number; height: number } {
  const ratio = svgAspect(svgText) ?? DEFAULT_SVG_ASPECT;
  return { width: Math.max(1, Math.round(height * ratio)), height };
}

export interface LogoPng {
  png: Uint8Array;
  width: number;
  height: number;
}

function decodeImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = url;
  return image.decode().then(() => image);
}

function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error("no image"));
      else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
    }, "image/png"),
  );
}

/** The logo as PNG bytes: a PNG as it is, an SVG drawn `height` pixels high. */
export async function logoToPng(logo: Logo, height = 300): Promise<LogoPng> {
  const bytes = fromBase64(logo.data);
  if (logo.type === "image/png") {
    const size = pngSize(bytes) ?? { width: logo.width ?? 1, height: logo.height ?? 1 };
    return { png: bytes, ...size };
  }
  const size = svgCanvasSize(new TextDecoder().decode(bytes), height);
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: logo.type }));
  try {
    const image = await decodeImage(url);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no canvas");
    context.drawImage(image, 0, 0, size.width, size.height);
    return { png: await canvasPng(canvas), ...size };
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** The logo as PNG for a document; one that cannot be converted is left out and the document made without it. */
export async function documentLogo(logo: Logo | null | undefined): Promise<LogoPng | undefined> {
  if (!logo) return undefined;
  try {
    return await logoToPng(logo);
  } catch {
    return undefined;
  }
}
