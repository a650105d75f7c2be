// The names of the export's folder and files: only characters every file system takes, and no two
// files of one folder whose names differ only in letter case.

const UNSAFE = /[\u0000-\u001F\u007F/\\:*?"<>|]/gu;
const MAX_LENGTH = 120;

export function cleanExportName(text: string): string {
  const replaced = text.replace(UNSAFE, "_");
  const cut = Array.from(replaced).slice(0, MAX_LENGTH).join("");
  const cleaned = cut.trim().replace(/\.+$/u, "").trim();
  return cleaned === "" || cleaned === "." || cleaned === ".." ? "_" : cleaned;
}

/** The folder offered to the native side; `date` is the UTC day "YYYY-MM-DD". */
export function exportFolderName(companyName: string, date: string): string {
  return cleanExportName(`Vantorix ${companyName} ${date}`);
}

function stemAndExtension(name: string): [string, string] {
  const point = name.lastIndexOf(".");
  return point > 0 ? [name.slice(0, point), name.slice(point)] : [name, ""];
}

/** A name maker for one folder: a taken name gets " (2)", " (3)" … before its extension. */
export function uniqueExportName(): (wanted: string) => string {
  const given = new Set<string>();
  return (wanted) => {
    const name = cleanExportName(wanted);
    const [stem, extension] = stemAndExtension(name);
    let candidate = name;
    for (let number = 2; given.has(candidate.toLowerCase()); number += 1) candidate = `${stem} (${number})${extension}`;
    given.add(candidate.toLowerCase());
    return candidate;
  };
}
