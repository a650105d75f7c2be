// The text of a statement file as its XML declaration says it is written. Banks still send
// ISO-8859-1 and ISO-8859-15 files; read as UTF-8 their umlauts would become replacement
// characters in party names, so bytes that do not fit the declared encoding are refused rather
// than shown.

export type StatementTextProblem = { code: "notXml" } | { code: "encoding"; encoding: string };

export class StatementTextError extends Error {
  constructor(readonly problem: StatementTextProblem) {
    super(problem.code === "encoding" ? `statement text: not readable as ${problem.encoding}` : "statement text: not XML");
    this.name = "StatementTextError";
  }
}

const BYTE_ORDER_MARKS: readonly [number[], string][] = [
  [[0xef, 0xbb, 0xbf], "UTF-8"],
  [[0xff, 0xfe], "UTF-16LE"],
  [[0xfe, 0xff], "UTF-16BE"],
];

const startsWith = (bytes: Uint8Array, prefix: readonly number[]) => prefix.every((byte, index) => bytes[index] === byte);

const isBlank = (byte: number) => byte === 0x20 || byte === 0x09 || byte === 0x0a || byte === 0x0d;

/** The declaration is ASCII in every encoding a statement may be declared in without a byte order mark. */
const DECLARATION = /^<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["']/;
const DECLARATION_WINDOW = 512;

/** The encoding named by a byte order mark, else by the declaration, else UTF-8 (the default of XML). */
export function declaredEncoding(bytes: Uint8Array): string {
  const marked = BYTE_ORDER_MARKS.find(([mark]) => startsWith(bytes, mark));
  if (marked) return marked[1];
  let start = 0;
  while (start < bytes.length && isBlank(bytes[start])) start += 1;
  if (bytes[start] !== 0x3c) throw new StatementTextError({ code: "notXml" });
  const head = String.fromCharCode(...bytes.subarray(start, start + DECLARATION_WINDOW));
  return DECLARATION.exec(head)?.[1] ?? "UTF-8";
}

/**
 * Bytes decoded between two chances for the page to draw: a statement of 50 MB decodes in slices.
 * A slice of 4 MB took a tenth of a second on a busy machine; one of 1 MB stays well under it.
 */
export const DECODE_SLICE = 1024 * 1024;

/**
 * The file's text; a file whose bytes do not fit its encoding, or whose encoding is unknown here,
 * is refused. `between` runs between slices of the decoding.
 */
export async function statementText(bytes: Uint8Array, between: () => Promise<void> = async () => {}): Promise<string> {
  const encoding = declaredEncoding(bytes);
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(encoding, { fatal: true });
  } catch {
    throw new StatementTextError({ code: "encoding", encoding });
  }
  // Slices are appended, not joined: the engine links appended strings without copying them, and
  // the linked text is made whole when the parser takes it in, within the parse's own task.
  // Joining 50 MB here would copy it in a task of its own, half a second on a busy machine.
  let text = "";
  try {
    for (let offset = 0; offset < bytes.length; offset += DECODE_SLICE) {
      text += decoder.decode(bytes.subarray(offset, offset + DECODE_SLICE), { stream: true });
      await between();
    }
    text += decoder.decode();
  } catch {
    throw new StatementTextError({ code: "encoding", encoding });
  }
  return text;
}
