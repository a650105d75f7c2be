import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { decodeTextFile, detectDelimiter, guessTextEncoding, parseCsv, readCsv, type EncodingGuess } from "./csvImport";

const utf16 = (text: string, order: "le" | "be") => {
  const bytes = [order === "le" ? [0xff, 0xfe] : [0xfe, 0xff]];
  for (const unit of text.split("").map((char) => char.charCodeAt(0))) {
    bytes.push(order === "le" ? [unit & 0xff, unit >> 8] : [unit >> 8, unit & 0xff]);
  }
  return new Uint8Array(bytes.flat());
};

describe("decodeTextFile", () => {
  it.each([
    ["UTF-8", new TextEncoder().encode("Ort;Zürich"), "Ort;Zürich"],
    [
      "UTF-8 with a byte-order mark, which leaves no stray first character",
      new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("Nom 1")]),
      "Nom 1",
    ],
    // Node reads 0x80–0x9F of windows-1252 as Latin-1; the web views read them right, so the fixture keeps to the shared range.
    ["windows-1252 once the bytes are no UTF-8", new Uint8Array([0x5a, 0xfc, 0x72, 0x69, 0x63, 0x68]), "Zürich"],
    ["UTF-16 little-endian with its mark", utf16("Ort\tZürich", "le"), "Ort\tZürich"],
    ["UTF-16 big-endian with its mark", utf16("Ort\tZürich", "be"), "Ort\tZürich"],
  ])("reads %s", (_, bytes, text) => {
    expect(decodeTextFile(bytes)).toBe(text);
  });
});

/** The text in an encoding of Python's codecs: the bytes that Excel on Windows or on a Mac writes. */
const encoded = (text: string, codec: string) =>
  new Uint8Array(
    execFileSync(
      "python3",
      ["-c", "import sys; sys.stdout.buffer.write(sys.stdin.read().encode(sys.argv[1]))", codec],
      { input: text },
    ),
  );

describe("guessTextEncoding", () => {
  it.each<[string, string, string, EncodingGuess]>([
    [
      "Excel for Mac's CSV",
      "Firma;Ort\rBäckerei Müller AG;Thun\rGärtnerei Ürni;Genève\r",
      "mac_roman",
      { encoding: "macintosh", sure: true },
    ],
    [
      "Excel for Mac's French and its punctuation",
      "Nom;Rue\rCafé de l’Hôtel;Rue de la Gare 3\r",
      "mac_roman",
      { encoding: "macintosh", sure: true },
    ],
    [
      "Excel's CSV on Windows",
      "Firma;Ort\r\nMüller AG;Zürich\r\nCafé du Lac;Genève\r\n",
      "cp1252",
      { encoding: "windows-1252", sure: true },
    ],
    [
      "capitals that each reads as a capital",
      "Ort;Land\r\nÉCOLE;CH\r\n",
      "cp1252",
      { encoding: "windows-1252", sure: false },
    ],
    ["UTF-8", "Firma;Ort\nBäckerei Müller AG;Thun\n", "utf-8", { encoding: "utf-8", sure: true }],
  ])("%s", (_, text, codec, guess) => {
    const bytes = encoded(text, codec);
    expect(guessTextEncoding(bytes)).toEqual(guess);
    if (guess.sure) expect(decodeTextFile(bytes)).toBe(text);
  });
});

describe("detectDelimiter", () => {
  it.each([
    ["two semicolons beat a comma inside quotes", 'Name;"Muster, Anna";Ort\nx', ";"],
    ["a tie of comma and semicolon goes to the comma", "a,b;c", ","],
    ["tabs win by count", "a\tb\tc,d", "\t"],
    ["a line without any gives the comma", "Name\nx;y;z", ","],
    ["only the first line counts, even when it ends with a lone CR", "a;b\rc,d,e,f", ";"],
    ["a line break inside quotes does not end the first line", '"a\nb,c,d";e\nf', ";"],
    ["blank lines before the titles are passed over", "\r\n  \n\t\nName;Ort;Land,x\na,b,c,d", ";"],
    ["a first sep= line names the delimiter", "sep=;\r\nName,Ort,Land;Notes", ";"],
    ["sep= names a delimiter outside the usual three", "SEP=|\nName|Ort", "|"],
    ["a quote inside a cell opens nothing", 'Name;Bildschirm 27" lang;Ort,x\na;b;c', ";"],
    ["a doubled quote inside a quoted cell keeps it open", '"a"";b",c\nx', ","],
  ])("%s", (_, text, delimiter) => {
    expect(detectDelimiter(text)).toBe(delimiter);
  });
});

/** Python's csv module on the same text, with its blank lines dropped and its rows padded. */
function pythonRows(text: string, delimiter: string): string[][] {
  const script = [
    "import csv, io, json, sys",
    "given = json.load(sys.stdin)",
    "rows = [row for row in csv.reader(io.StringIO(given['text'], newline=''), delimiter=given['delimiter']) if row]",
    "width = max((len(row) for row in rows), default=0)",
    "print(json.dumps([row + [''] * (width - len(row)) for row in rows]))",
  ].join("\n");
  return JSON.parse(
    execFileSync("python3", ["-c", script], { input: JSON.stringify({ text, delimiter }), encoding: "utf8" }),
  );
}

/** The rows as Python's csv module writes them, for the fixtures a spreadsheet would give. */
function pythonCsv(rows: string[][], delimiter: string, quoting: "minimal" | "all" = "minimal"): string {
  const script = [
    "import csv, io, json, sys",
    "given = json.load(sys.stdin)",
    "out = io.StringIO()",
    "quoting = csv.QUOTE_ALL if given['quoting'] == 'all' else csv.QUOTE_MINIMAL",
    "csv.writer(out, delimiter=given['delimiter'], quoting=quoting).writerows(given['rows'])",
    "sys.stdout.write(out.getvalue())",
  ].join("\n");
  return execFileSync("python3", ["-c", script], {
    input: JSON.stringify({ rows, delimiter, quoting }),
    encoding: "utf8",
  });
}

describe("files as spreadsheets write them", () => {
  const contacts = [
    ["Name", "Vorname", "PLZ", "Ort"],
    ["Muster", "Anna", "3000", "Bern"],
    ["Beispiel", "Beat", "8000", "Zürich"],
  ];

  it("reads a file that starts with a blank line, with the delimiter of its title row", () => {
    const text = `\r\n${pythonCsv(contacts, ";")}`;
    expect(detectDelimiter(text)).toBe(";");
    expect(parseCsv(text)).toEqual(contacts);
  });

  it("drops Excel's empty rows of only delimiters and takes its sep= line as the delimiter", () => {
    const empty = ["", "", "", ""];
    const text = `sep=;\r\n${pythonCsv([contacts[0], empty, contacts[1], empty, empty, contacts[2], empty], ";")}`;
    expect(text).toContain(";;;\r\n"); // what Excel writes for an empty row
    expect(parseCsv(text)).toEqual(contacts);
  });

  it.each([
    ["in a data line", 'Name;Notes\r\nMuster;ok\r\nBeispiel;"says ""hi\r\nBeta;x\r\nGamma;y\r\n', 3, 2],
    ["after a closed quoted cell of several lines", 'Name;Notes\n"Muster";"two\nlines"\nBeta;"open\nGamma;y\n', 4, 2],
    ["counting the sep= line", 'sep=,\nName,Notes\nMuster,"open\n', 3, 1],
    ["with CR and CRLF line ends mixed", 'Name,Notes\rMuster,ok\r\n"Beta,x\n', 3, 2],
    ["after a line of only blanks", 'Name,Notes\n   \nMuster,"open\n', 3, 1],
  ])("flags the line where an unclosed quote opens %s, and the row it runs on in", (_, text, line, row) => {
    expect(readCsv(text)).toMatchObject({ unclosedQuoteLine: line, unclosedQuoteRow: row });
  });

  it("flags no row when the unclosed quote holds nothing", () => {
    expect(readCsv('Name,Notes\nMuster,ok\n"')).toEqual({
      rows: [
        ["Name", "Notes"],
        ["Muster", "ok"],
      ],
      unclosedQuoteLine: 3,
    });
  });

  it("flags nothing when every quote is closed", () => {
    expect(
      readCsv(
        pythonCsv(
          [
            ["Name", "Notes"],
            ['Muster "Alpha" AG', "two\nlines"],
          ],
          ",",
          "all",
        ),
      ),
    ).toEqual({
      rows: [
        ["Name", "Notes"],
        ['Muster "Alpha" AG', "two\nlines"],
      ],
    });
  });
});

describe("decomposed letters", () => {
  it.each([
    ["a name", "Firma;Ort\nBa\u0308ckerei Mu\u0308ller;Gene\u0300ve\n", ["Bäckerei Müller", "Genève"]],
    [
      "a quoted cell and a title",
      'Stra\u00dfe;"Lo\u0308wen, Zu\u0308rich"\nx;y',
      ["x", "y"],
      ["Straße", "Löwen, Zürich"],
    ],
  ])("are composed in %s, as the names typed here are", (_, text, cells, titles?: string[]) => {
    const [head, row] = parseCsv(text);
    expect(row).toEqual(cells);
    if (titles) expect(head).toEqual(titles);
  });
});

describe("parseCsv", () => {
  const agreed: [string, string, string][] = [
    [
      "separators and a last line without line break",
      ";",
      "Nom 1;NPA;Localité\r\nMuster AG;3000;Bern\r\nBeta GmbH;8000;Zürich",
    ],
    ["tabs", "\t", "Name\tOrt\nMuster\tBern\n"],
    ["two double quotes inside a quoted cell", ",", 'Name,Notes\n"Muster ""Alpha"" AG","said ""hi"""\n'],
    [
      "a quoted cell spanning lines keeps its line break",
      ";",
      'Name;Adresse\n"Muster";"Hauptstrasse 5\r\nPostfach 12"\n',
    ],
    ["a delimiter inside quotes", ",", 'Name,Ort\n"Muster, Anna",Bern\n'],
    ["blank lines vanish", ",", "Name,Ort\n\nMuster,Bern\r\n\r\n\nBeta,Thun\n\n"],
    ["ragged rows are padded to the longest", ";", "a;b;c\n1\n2;3;4;5\n"],
    ["lone CR line ends", ",", "a,b\r1,2\r3,4"],
    ["a trailing delimiter ends in an empty cell", ",", "a,b\n1,\n"],
    ["a quote inside an unquoted cell", ";", 'Firma;Ort\nBäckerei "Zum Beck" GmbH;Thun\n'],
    [
      "an inch mark inside a cell, which opens nothing",
      ";",
      'Firma;Notiz;Ort\nAlpha AG;Bildschirm 27" bestellt;Bern\nBeta AG;ok;Thun\n',
    ],
    ["quotes inside cells around a delimiter", ",", 'a,b,c\nx"1,2"y,z\n'],
    ["text after a quoted stretch closes", ",", 'a,b\n"Muster" AG,x\n'],
  ];

  it.each(agreed)("agrees with Python's csv module on %s", (_, delimiter, text) => {
    const rows = parseCsv(text, delimiter);
    expect(rows).toEqual(pythonRows(text, delimiter));
    expect(rows.length).toBeGreaterThan(1);
  });

  it.each([
    [
      "a quote in the middle of a cell is a character",
      'a,b\nx"1,2"y',
      [
        ["a", "b"],
        ['x"1', '2"y'],
      ],
    ],
    ["a quoted empty cell alone on a line is a blank line", 'a\n""\nb', [["a"], ["b"]]],
    [
      "a line of only blanks is a blank line",
      "a;b\n  \t \n1;2\n \u00a0",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "an unclosed quote runs to the end",
      'a,b\n"open,x\ny',
      [
        ["a", "b"],
        ["open,x\ny", ""],
      ],
    ],
    ["an empty text has no rows", "", []],
    [
      "the delimiter is detected when not given",
      "a;b\n1;2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
  ])("%s", (_, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });
});
