// The text of a statement file as its XML declaration says it is written. Banks still send
// ISO-8859-1 and ISO-8859-15 files; read as UTF-8 their umlauts would become replacement
// characters in party names, so bytes that do not fit the declared encoding are refused rather
// than shown.

export type StatementTextProblem = { code: "notXml" } | { code: "encoding"; encoding: string };

export class StatementTextError extends Error {
  constructor(readonly problem: StatementTextProblem) {
    super(
      problem.code === "encoding" ? `statement text: not readable as ${problem.encoding}` : "statement text: not XML",
    );
    this.name = "StatementTextError";
  }
}

const BYTE_ORDER_MARKS: readonly [number[], string][] = [
  [[0xef, 0xbb, 0xbf], "UTF-8"],
  [[0xff, 0xfe], "UTF-16LE"],
  [[0xfe, 0xff], "UTF-16BE"],
];

const startsWith = (bytes: Uint8Array, prefix: readonly number[]) =>
  prefix.every((byte, index) => bytes[index] === byte);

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
 * Bytes decoded in one step of reading a statement: a slice of 4 MB took a tenth of a second on a
 * busy machine, one of 256 KB stays well inside the page's slice of work.
 */
export const DECODE_SLICE = 256 * 1024;

/**
 * The file's text, one decoded slice at a time; a file whose bytes do not fit its encoding, or
 * whose encoding is unknown here, is refused when the slice that shows it is decoded.
 */
export function* statementTextSlices(bytes: Uint8Array): Generator<string> {
  const encoding = declaredEncoding(bytes);
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(encoding, { fatal: true });
  } catch {
    throw new StatementTextError({ code: "encoding", encoding });
  }
  const decoded = (slice?: Uint8Array) => {
    try {
      return slice ? decoder.decode(slice, { stream: true }) : decoder.decode();
    } catch {
      throw new StatementTextError({ code: "encoding", encoding });
    }
  };
  for (let offset = 0; offset < bytes.length; offset += DECODE_SLICE)
    yield decoded(bytes.subarray(offset, offset + DECODE_SLICE));
  yield decoded();
}
