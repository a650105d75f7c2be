import { beforeEach, describe, expect, it, vi } from "vitest";

const invokeWithBody = vi.fn();
vi.mock("../core/native", () => ({ invokeWithBody }));

const { EXPORT_PIECE_BYTES, writeExportFile } = await import("./exportContext");
const { ExportStopped } = await import("./runExport");

const runOf = (stop = new AbortController()) => ({ run: 7, signal: stop.signal });

beforeEach(() => {
  invokeWithBody.mockReset();
  invokeWithBody.mockResolvedValue(null);
});

/** What each export_write carried: its headers and its body. */
const sent = () =>
  (invokeWithBody.mock.calls as [string, Uint8Array, Record<string, string>][]).map(([command, bytes, headers]) => ({
    command,
    headers,
    bytes,
  }));

describe("writeExportFile", () => {
  it("sends a large file in pieces, each at the offset where the one before ended", async () => {
    const bytes = new Uint8Array(2 * EXPORT_PIECE_BYTES + 3).map((_, index) => index % 251);
    await writeExportFile(runOf(), "accounting/entries.json", bytes);
    const writes = sent();
    const size = String(bytes.length);
    expect(writes.map((write) => write.headers)).toEqual(
      [0, EXPORT_PIECE_BYTES, 2 * EXPORT_PIECE_BYTES].map((offset) => ({
        run: "7",
        path: "accounting%2Fentries.json",
        offset: String(offset),
        size,
      })),
    );
    expect(writes.every((write) => write.command === "export_write")).toBe(true);
    expect(writes.map((write) => write.bytes.length)).toEqual([EXPORT_PIECE_BYTES, EXPORT_PIECE_BYTES, 3]);
    expect(Buffer.concat(writes.map((write) => write.bytes)).equals(bytes)).toBe(true);
  });

  it.each([
    ["an empty file as one empty piece", 0, [0]],
    ["a file of exactly one piece whole", EXPORT_PIECE_BYTES, [EXPORT_PIECE_BYTES]],
  ])("sends %s", async (_name, size, pieces) => {
    await writeExportFile(runOf(), "README.txt", new Uint8Array(size));
    expect(sent().map((write) => [write.headers.offset, write.bytes.length])).toEqual(
      pieces.map((length) => ["0", length]),
    );
  });

  it("stops at a refused piece and passes its rejection on", async () => {
    invokeWithBody.mockResolvedValueOnce(null).mockRejectedValueOnce("export.writeFailed");
    await expect(writeExportFile(runOf(), "files/scan.pdf", new Uint8Array(3 * EXPORT_PIECE_BYTES))).rejects.toBe(
      "export.writeFailed",
    );
    expect(invokeWithBody).toHaveBeenCalledTimes(2);
  });

  it("sends no further piece once the export is stopped", async () => {
    const stop = new AbortController();
    invokeWithBody.mockImplementationOnce(async () => stop.abort());
    await expect(
      writeExportFile(runOf(stop), "files/scan.pdf", new Uint8Array(3 * EXPORT_PIECE_BYTES)),
    ).rejects.toBeInstanceOf(ExportStopped);
    expect(invokeWithBody).toHaveBeenCalledTimes(1);
  });
});
