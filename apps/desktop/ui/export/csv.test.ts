import { spawnSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { csvAmount, csvText, type CsvValue } from "./csv";

/** How Python's csv module reads the text with ";" as the separator. */
function readByPython(text: string): string[][] {
  const script =
    "import csv, json, sys\nsys.stdout.write(json.dumps(list(csv.reader(sys.stdin.buffer.read().decode('utf-8-sig').splitlines(True), delimiter=';'))))";
  const result = spawnSync("python3", ["-c", script], { input: Buffer.from(text, "utf8") });
  if (result.status !== 0) throw new Error(`python3 failed: ${result.stderr.toString()}`);
  return JSON.parse(result.stdout.toString()) as string[][];
}

describe("csvText", () => {
  it("starts with a byte-order mark and ends every row, the last too, with CR LF", () => {
    expect(csvText(["a", "b"], [["1", 2]])).toBe("\uFEFFa;b\r\n1;2\r\n");
    expect(csvText(["a"], [])).toBe("\uFEFFa\r\n");
  });

  it.each<[string, CsvValue, string]>([
    ["absent", undefined, ""],
    ["null", null, ""],
    ["true", true, "yes"],
    ["false", false, ""],
    ["a number", -12.5, "-12.5"],
    ["a plain text", "Thun", "Thun"],
    ["a semicolon", "a;b", '"a;b"'],
    ["a double quote", 'say "hi"', '"say ""hi"""'],
    ["a line feed", "one\ntwo", '"one\ntwo"'],
    ["an equals sign first", "=SUM(A1)", "'=SUM(A1)"],
    ["a plus sign first", "+41 33", "'+41 33"],
    ["an at sign first", "@home", "'@home"],
    ["a tab first", "\tx", "'\tx"],
    ["a carriage return first", "\rx", '"\'\rx"'],
    ["a minus sign first, left alone", "-5", "-5"],
    ["an equals sign and a semicolon", "=a;b", '"\'=a;b"'],
  ])("writes %s as its field text", (_, value, field) => {
    expect(csvText(["x"], [[value]])).toBe(`\uFEFFx\r\n${field}\r\n`);
  });

  it("reads back in Python's csv module as the fields it was given", () => {
    const rows = [
      ["Müller AG", "a;b", 'He said "yes"', "two\r\nlines", ""],
      ["=1+1", "@x", "plain", "ü é ß", "last"],
    ];
    expect(readByPython(csvText(["name", "semi", "quote", "lines", "empty"], rows))).toEqual([
      ["name", "semi", "quote", "lines", "empty"],
      ["Müller AG", "a;b", 'He said "yes"', "two\r\nlines", ""],
      ["'=1+1", "'@x", "plain", "ü é ß", "last"],
    ]);
  });
});

describe("csvAmount", () => {
  it.each<[number | undefined, number, string]>([
    [undefined, 2, ""],
    [5, 2, "0.05"],
    [-5, 2, "-0.05"],
    [-1234, 2, "-12.34"],
    [0, 2, "0.00"],
    [7, 0, "7"],
    [123456789, 3, "123456.789"],
  ])("%s minor units with %i decimals read %s", (value, decimals, text) => {
    expect(csvAmount(value, decimals)).toBe(text);
  });
});
