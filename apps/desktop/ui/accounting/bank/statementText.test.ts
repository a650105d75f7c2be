// Statement files in the encodings banks write, their bytes made by Python's codecs.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { DECODE_SLICE, statementTextSlices, StatementTextError, type StatementTextProblem } from "./statementText";

const statementText = (bytes: Uint8Array) => [...statementTextSlices(bytes)].join("");

/** The text encoded by Python, optionally behind its byte order mark. */
function encoded(text: string, codec: string): Uint8Array {
  const script = "import sys; sys.stdout.buffer.write(sys.argv[1].encode(sys.argv[2]))";
  return new Uint8Array(execFileSync("python3", ["-c", script, text, codec]));
}

const declared = (encoding: string) =>
  `<?xml version="1.0" encoding="${encoding}"?>\n<Document><Nm>Zürcher Kantonalbank · 5 €</Nm></Document>`;
const undeclared = "<Document><Nm>Zürcher Kantonalbank · 5 €</Nm></Document>";

function problemOf(bytes: Uint8Array): StatementTextProblem | string {
  try {
    return statementText(bytes);
  } catch (error) {
    if (error instanceof StatementTextError) return error.problem;
    throw error;
  }
}

describe("statementText", () => {
  it.each([
    ["UTF-8 without a declaration", undeclared, "utf-8"],
    ["UTF-8 declared", declared("UTF-8"), "utf-8"],
    ["UTF-8 behind a byte order mark", undeclared, "utf-8-sig"],
    ["UTF-16 behind its byte order mark", declared("UTF-16"), "utf-16"],
    ["ISO-8859-15 declared, with its euro sign", declared("ISO-8859-15"), "iso-8859-15"],
    // Node decodes windows-1252's euro sign (0x80) as U+0080, unlike the web engines: left out here.
    ["windows-1252 declared in lower case", declared("windows-1252").replace(" €", ""), "cp1252"],
    ["blank lines before the declaration", `\n\n${declared("ISO-8859-15")}`, "iso-8859-15"],
  ])("reads %s", (_, text, codec) => {
    expect(statementText(encoded(text, codec))).toBe(text);
  });

  it("decodes a character split between two slices of a long file", () => {
    const head = "<Document><Nm>";
    // The two bytes of "ü" fall on either side of the first slice's end.
    const text = `${head}${"a".repeat(DECODE_SLICE - head.length - 2)}Zürich</Nm></Document>`;
    const bytes = new TextEncoder().encode(text);
    expect([bytes[DECODE_SLICE - 1], bytes[DECODE_SLICE]]).toEqual([0xc3, 0xbc]);
    expect(statementText(bytes)).toBe(text);
  });

  it("reads ISO-8859-1 as it is written, umlauts and all", () => {
    const text = declared("ISO-8859-1").replace(" · 5 €", "");
    expect(statementText(encoded(text, "latin-1"))).toContain("Zürcher Kantonalbank");
  });

  it.each([
    [
      "ISO-8859-1 bytes without a declaration",
      encoded(undeclared.replace(" · 5 €", ""), "latin-1"),
      { code: "encoding", encoding: "UTF-8" },
    ],
    [
      "ISO-8859-1 bytes declared as UTF-8",
      encoded(declared("UTF-8").replace(" · 5 €", ""), "latin-1"),
      { code: "encoding", encoding: "UTF-8" },
    ],
    [
      "an encoding the platform does not know",
      encoded(declared("X-EBCDIC-CH").replace(/[ü·€]/g, ""), "ascii"),
      { code: "encoding", encoding: "X-EBCDIC-CH" },
    ],
    ["bytes that are no XML", new Uint8Array([0x50, 0x4b, 0x05, 0x06, 0xff]), { code: "notXml" }],
    ["an empty file", new Uint8Array(), { code: "notXml" }],
  ])("refuses %s, never giving replacement characters", (_, bytes, problem) => {
    expect(problemOf(bytes)).toEqual(problem);
  });
});
