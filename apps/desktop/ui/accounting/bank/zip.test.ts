// The ZIP reader against archives made here by Debian's zip tool and Python's zipfile.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { isZip, readZipDirectory, unzipFiles, ZIP_MEMBER_LIMIT, ZipError } from "./zip";

const folder = mkdtempSync(join(tmpdir(), "vantorix-zip-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const statement = "<Document>" + '<Ntry><Amt Ccy="CHF">100.00</Amt></Ntry>'.repeat(40) + "</Document>";
const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

/** Runs a Python snippet in the test folder, where it writes out.zip; answers its bytes. */
function pythonZip(script: string): Uint8Array {
  execFileSync("python3", ["-c", `import zipfile, warnings\nwarnings.simplefilter("ignore")\n${script}`], {
    cwd: folder,
  });
  return new Uint8Array(readFileSync(join(folder, "out.zip")));
}

/** Runs Debian's zip tool in a fresh folder holding the given files; answers the archive. */
function zipTool(files: Record<string, string>, args: string[], toStdout = false): Uint8Array {
  const work = mkdtempSync(join(folder, "tool-"));
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(join(work, name, ".."), { recursive: true });
    writeFileSync(join(work, name), content);
  }
  if (toStdout) return new Uint8Array(execFileSync("sh", ["-c", `zip -q - ${args.join(" ")} | cat`], { cwd: work }));
  execFileSync("zip", ["-q", "out.zip", ...args], { cwd: work });
  return new Uint8Array(readFileSync(join(work, "out.zip")));
}

async function zipFailure(bytes: Uint8Array): Promise<string> {
  try {
    await unzipFiles(bytes);
  } catch (error) {
    if (error instanceof ZipError) return error.message;
    throw error;
  }
  return "read";
}

describe("unzipFiles", () => {
  it.each([
    [
      "Python, stored",
      () =>
        pythonZip(
          `zipfile.ZipFile("out.zip", "w", zipfile.ZIP_STORED).writestr("day.xml", ${JSON.stringify(statement)})`,
        ),
    ],
    [
      "Python, deflated",
      () =>
        pythonZip(
          `zipfile.ZipFile("out.zip", "w", zipfile.ZIP_DEFLATED).writestr("day.xml", ${JSON.stringify(statement)})`,
        ),
    ],
    ["zip tool, deflated", () => zipTool({ "day.xml": statement }, ["day.xml"])],
    ["zip tool, stored", () => zipTool({ "day.xml": statement }, ["-0", "day.xml"])],
    // Written to a pipe, the local header carries no sizes: only the directory's count.
    ["zip tool, streamed", () => zipTool({ "day.xml": statement }, ["day.xml"], true)],
  ])("reads a member: %s", async (_, make) => {
    const members = await unzipFiles(make());
    expect(members.map((member) => [member.name, text(member.bytes)])).toEqual([["day.xml", statement]]);
  });

  it("leaves out folders and keeps the directory's order", async () => {
    const members = await unzipFiles(zipTool({ "b/day.xml": statement, "a.pdf": "%PDF" }, ["-r", "b", "a.pdf"]));
    expect(members.map((member) => member.name)).toEqual(["b/day.xml", "a.pdf"]);
  });

  it("reads past a comment of 65,535 bytes, and not beyond", async () => {
    const commented = pythonZip(
      `z = zipfile.ZipFile("out.zip", "w")\nz.comment = b"c" * 65535\nz.writestr("day.xml", "<x/>")\nz.close()`,
    );
    expect((await unzipFiles(commented)).map((member) => text(member.bytes))).toEqual(["<x/>"]);
    expect(await zipFailure(new Uint8Array([...commented, 0x20]))).toBe("not a zip file");
  });

  it("keeps the first place and the last facts of a name listed twice", () => {
    const twice = pythonZip(
      `z = zipfile.ZipFile("out.zip", "w")\nz.writestr("a.xml", "1")\nz.writestr("b.xml", "2")\nz.writestr("a.xml", "three")\nz.close()`,
    );
    const directory = readZipDirectory(twice);
    expect([...directory.keys()]).toEqual(["a.xml", "b.xml"]);
    expect(directory.get("a.xml")?.compressedSize).toBe(5);
  });

  it.each([
    [
      "no end record",
      () => new TextEncoder().encode("PK\u0003\u0004 but nothing more of a zip file"),
      "not a zip file",
    ],
    ["a few bytes", () => new Uint8Array([0x50, 0x4b]), "not a zip file"],
    [
      "a directory pointing at the wrong place",
      () => {
        const bytes = pythonZip(`zipfile.ZipFile("out.zip", "w").writestr("a.xml", "1")`);
        new DataView(bytes.buffer).setUint32(bytes.length - 6, 3, true);
        return bytes;
      },
      "damaged zip file",
    ],
    [
      "a local header overwritten",
      () => {
        const bytes = pythonZip(`zipfile.ZipFile("out.zip", "w").writestr("a.xml", "1")`);
        bytes.fill(0, 0, 4);
        return bytes;
      },
      "damaged zip file",
    ],
    [
      "cut in the middle",
      () => pythonZip(`zipfile.ZipFile("out.zip", "w").writestr("a.xml", "1")`).slice(0, 40),
      "not a zip file",
    ],
    [
      "bzip2",
      () => pythonZip(`zipfile.ZipFile("out.zip", "w", zipfile.ZIP_BZIP2).writestr("a.xml", "1")`),
      "unsupported compression",
    ],
  ])("refuses %s", async (_, make, message) => {
    expect(await zipFailure(make())).toBe(message);
  });

  it("fails on deflated data that does not inflate", async () => {
    const bytes = pythonZip(`zipfile.ZipFile("out.zip", "w", zipfile.ZIP_DEFLATED).writestr("a.xml", "x" * 500)`);
    bytes.fill(0xff, 30 + "a.xml".length, 30 + "a.xml".length + 4);
    await expect(unzipFiles(bytes)).rejects.toThrow();
  });
});

/** A ZIP of deflated blanks made by the shared bomb maker: "name:MiB" members, or "name=text". */
function bomb(...members: string[]): Uint8Array {
  const out = join(folder, `bomb-${members.length}-${members[0].replace(/\W/g, "")}.zip`);
  execFileSync("python3", [join(__dirname, "../../../../../tests/fixtures/zip_bomb.py"), out, ...members]);
  return new Uint8Array(readFileSync(out));
}

/** The most memory this process has held, from the kernel: inflating a gigabyte whole would show. */
const peakMemory = () => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync("/proc/self/status", "utf8"))?.[1]) * 1024;

const MIB = 1024 * 1024;

describe("unzipFiles within its caps", () => {
  // Made once: a gigabyte of blanks takes the bomb maker seconds to deflate.
  const bombs: Record<string, Uint8Array> = {};
  beforeAll(() => {
    bombs.gib = bomb("day.xml:1024");
    bombs.hundred = bomb("day.xml:100");
    bombs.many = bomb(...Array.from({ length: 20 }, (_, n) => `day${n}.xml:20`));
    bombs.sheet = bomb("sheet.xml:3");
    bombs.scan = bomb("scan.pdf:1024", "day.xml=<Document/>");
  }, 300_000);

  it.each([
    ["one member of 1 GiB of blanks", "gib", {}],
    ["one member of 100 MiB", "hundred", {}],
    ["twenty members of 20 MiB, each below the member cap", "many", {}],
    ["a member above a cap the caller gives", "sheet", { memberLimit: 2 * MIB }],
  ])("stops inflating %s", async (_, name, options) => {
    const before = peakMemory();
    await expect(unzipFiles(bombs[name], options)).rejects.toThrow(new ZipError("too large when unpacked"));
    expect(peakMemory() - before).toBeLessThan(ZIP_MEMBER_LIMIT * 4);
  });

  it("leaves the members not wanted as they are, however large", async () => {
    const before = peakMemory();
    const members = await unzipFiles(bombs.scan, { wanted: (name) => name.endsWith(".xml") });
    expect(members.map((member) => [member.name, text(member.bytes)])).toEqual([["day.xml", "<Document/>"]]);
    expect(peakMemory() - before).toBeLessThan(ZIP_MEMBER_LIMIT);
  });

  it("reads members up to the caps", async () => {
    const members = await unzipFiles(bomb("a.xml:2", "b.xml:2"), { memberLimit: 2 * MIB, totalLimit: 4 * MIB });
    expect(members.map((member) => member.bytes.length)).toEqual([2 * MIB, 2 * MIB]);
    expect(members[1].bytes.every((byte) => byte === 0x20)).toBe(true);
  });
});

describe("isZip", () => {
  it.each([
    [[0x50, 0x4b, 0x03, 0x04], true],
    [[0x50, 0x4b, 0x03, 0x04, 0, 0], true],
    [[0x50, 0x4b, 0x03], false],
    [[0x50, 0x4b, 0x05, 0x06], false],
    [[0x3c, 0x3f, 0x78, 0x6d], false],
  ])("%j → %s", (bytes, expected) => {
    expect(isZip(new Uint8Array(bytes))).toBe(expected);
  });
});
