import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiRequest } from "../core/api";
import { openUrl } from "../core/native";
import { attachFile, cleanFileName, fileMimeType, openStoredFile, sha256Hex, uploadFile } from "./files";

vi.mock("../core/api", async (original) => ({
  ...(await original<typeof import("../core/api")>()),
  apiRequest: vi.fn(),
}));
vi.mock("../core/native", () => ({ openUrl: vi.fn() }));

const request = vi.mocked(apiRequest);
const repo = fileURLToPath(new URL("../../../../", import.meta.url));

describe("sha256Hex", () => {
  const samples = mkdtempSync(join(tmpdir(), "vantorix-sha-"));
  writeFileSync(join(samples, "empty"), "");
  writeFileSync(join(samples, "abc"), "abc");
  const files = [
    join(samples, "empty"),
    join(samples, "abc"),
    `${repo}node_modules/pdfjs-dist/cmaps/UniJIS-UCS2-H.bcmap`,
    `${repo}node_modules/pdfjs-dist/standard_fonts/LiberationSans-Regular.ttf`,
  ];

  it.each(files)("gives what sha256sum gives for %s", async (path) => {
    const expected = execFileSync("sha256sum", [path], { encoding: "utf8" }).split(" ")[0];
    expect(await sha256Hex(new Blob([readFileSync(path)]))).toBe(expected);
  });

  it("gives the test vector of 'abc'", async () => {
    expect(await sha256Hex(new Blob(["abc"]))).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  });
});

describe("cleanFileName", () => {
  it.each([
    ["Quittung\tMai  .pdf", "Quittung Mai.pdf"],
    ["  Beleg\u200b 7 \n", "Beleg 7"],
    ["Rechnung\u0007 Nr.  12 .png", "Rechnung Nr. 12.png"],
    ["Notiz .", "Notiz ."],
    ["a. b", "a. b"],
  ])("makes %j into %j", (name, cleaned) => {
    expect(cleanFileName(name)).toBe(cleaned);
  });
});

describe("fileMimeType", () => {
  it.each([
    [{ name: "scan.bin", type: "image/png" }, "image/png"],
    [{ name: "Beleg.PDF", type: "" }, "application/pdf"],
    [{ name: "foto.JPEG", type: "application/octet-stream" }, "image/jpeg"],
    [{ name: "foto.jpg", type: "" }, "image/jpeg"],
    [{ name: "pdf", type: "" }, ""],
    [{ name: "tabelle.xlsx", type: "application/vnd.ms-excel" }, "application/vnd.ms-excel"],
  ])("gives %j the type %j", (file, type) => {
    expect(fileMimeType(file)).toBe(type);
  });
});

describe("uploadFile", () => {
  const file = new File(["%PDF-1.4\n"], "Beleg\t1 .pdf", { type: "application/pdf" });
  const upload = { url: "https://files.example/t/abc?signature=s", headers: { "Content-Type": "application/pdf" } };
  const fetchStub = vi.fn<typeof fetch>();

  beforeEach(() => {
    vi.stubGlobal("fetch", fetchStub);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetAllMocks();
  });

  it("registers the cleaned metadata and puts the bytes with exactly the pre-signed headers", async () => {
    request.mockResolvedValueOnce({ stored: false, upload });
    fetchStub.mockResolvedValueOnce(new Response(null, { status: 200 }));
    const metadata = await uploadFile(file);
    expect(metadata).toEqual({ name: "Beleg 1.pdf", type: "application/pdf", size: 9, sha256: await sha256Hex(file) });
    expect(request).toHaveBeenCalledWith("POST", "/accounting/files", metadata);
    expect(fetchStub).toHaveBeenCalledWith(upload.url, { method: "PUT", headers: upload.headers, body: file });
  });

  it("sends nothing more for a content already stored", async () => {
    request.mockResolvedValueOnce({ stored: true });
    await uploadFile(file);
    expect(fetchStub).not.toHaveBeenCalled();
  });

  it.each([
    [
      "a store that cannot be reached",
      () => fetchStub.mockRejectedValueOnce(new TypeError("Failed to fetch")),
      0,
      "common.unreachable",
    ],
    [
      "a refusal of the store",
      () => fetchStub.mockResolvedValueOnce(new Response("no", { status: 403 })),
      403,
      "accounting.fileNotUploaded",
    ],
  ])("turns %s into an ApiError", async (_case, answer, status, code) => {
    request.mockResolvedValueOnce({ stored: false, upload });
    answer();
    await expect(uploadFile(file)).rejects.toMatchObject(new ApiError(status, code));
  });
});

describe("attachFile and openStoredFile", () => {
  afterEach(() => vi.resetAllMocks());

  it("attaches with the name cleaned again and the source only when given", async () => {
    const metadata = { name: "a  .pdf", type: "application/pdf", size: 3, sha256: "f".repeat(64) };
    await attachFile("e-1", metadata);
    await attachFile("e-1", metadata, "import:bexio:file:7");
    expect(request.mock.calls).toEqual([
      [
        "POST",
        "/accounting/entries/e-1/attachments",
        { name: "a.pdf", type: "application/pdf", size: 3, sha256: metadata.sha256 },
      ],
      [
        "POST",
        "/accounting/entries/e-1/attachments",
        { name: "a.pdf", type: "application/pdf", size: 3, sha256: metadata.sha256, source: "import:bexio:file:7" },
      ],
    ]);
  });

  it.each([
    ["https://files.example/t/f?signature=s", true],
    ["http://files.example/t/f", false],
    ["file:///etc/passwd", false],
  ])("hands %s to the desktop: %s", async (url, handed) => {
    request.mockResolvedValueOnce({ url });
    const opened = openStoredFile("f".repeat(64));
    if (handed) await opened;
    else await expect(opened).rejects.toBeInstanceOf(ApiError);
    expect(vi.mocked(openUrl).mock.calls).toEqual(handed ? [[url]] : []);
  });
});
