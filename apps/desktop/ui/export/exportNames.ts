// The names of the export's folder and files: only characters every file system takes, and no two
// files of one folder whose names differ only in letter case.

const UNSAFE = /[\u0000-\u001F\u007F/\\:*?"<>|]/gu;
const MAX_LENGTH = 120;
/** What Linux file systems take for one name (NAME_MAX), in bytes of UTF-8. */
const MAX_BYTES = 255;
/** A short extension after a stem, kept whole when a long name is cut. */
const EXTENSION = /.\.[A-Za-z0-9]{1,10}$/su;

const encoder = new TextEncoder();
const byteLength = (text: string) => encoder.encode(text).length;

/**
 * Bytes the folder's name leaves free for the " (2)", " (3)" … that the native side adds when the
 * name is taken, so that it never has to cut the date off to make room for them.
 */
const FOLDER_SUFFIX_ROOM = 16;

/** The stem cut to what is left of both limits beside the tail (an extension, a number). */
function fitStem(stem: string, tail: string, maxBytes = MAX_BYTES): string {
  let codePoints = MAX_LENGTH - Array.from(tail).length;
  let bytes = maxBytes - byteLength(tail);
  let kept = "";
  for (const character of stem) {
    codePoints -= 1;
    bytes -= byteLength(character);
    if (codePoints < 0 || bytes < 0) break;
    kept += character;
  }
  return kept + tail;
}

function fitName(name: string): string {
  if (Array.from(name).length <= MAX_LENGTH && byteLength(name) <= MAX_BYTES) return name;
  const extension = EXTENSION.test(name) ? name.slice(name.lastIndexOf(".")) : "";
  return fitStem(name.slice(0, name.length - extension.length), extension);
}

/** Safe characters within 120 code points and 255 bytes (a cut keeps the extension), trimmed. */
export function cleanExportName(text: string): string {
  const cut = fitName(text.replace(UNSAFE, "_"));
  const cleaned = cut.trim().replace(/\.+$/u, "").trim();
  return cleaned === "" || cleaned === "." || cleaned === ".." ? "_" : cleaned;
}

/**
 * The folder offered to the native side; `date` is the UTC day "YYYY-MM-DD". A long company name
 * is cut, never the date.
 */
export function exportFolderName(companyName: string, date: string): string {
  const tail = ` ${date}`;
  const fitted = fitStem(`Vantorix ${companyName}`.replace(UNSAFE, "_"), tail, MAX_BYTES - FOLDER_SUFFIX_ROOM);
  return cleanExportName(`${fitted.slice(0, -tail.length).trimEnd()}${tail}`);
}

function stemAndExtension(name: string): [string, string] {
  const point = name.lastIndexOf(".");
  return point > 0 ? [name.slice(0, point), name.slice(point)] : [name, ""];
}

/**
 * A name maker for one folder: a taken name gets " (2)", " (3)" … before its extension, its stem
 * cut where the number would take the name past the limits.
 */
export function uniqueExportName(): (wanted: string) => string {
  const given = new Set<string>();
  return (wanted) => {
    const name = cleanExportName(wanted);
    const [stem, extension] = stemAndExtension(name);
    let candidate = name;
    for (let number = 2; given.has(candidate.toLowerCase()); number += 1)
      candidate = fitStem(stem, ` (${number})${extension}`);
    given.add(candidate.toLowerCase());
    return candidate;
  };
}
