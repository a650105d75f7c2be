import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./native", () => ({ invoke }));

const { saveFile, saveFailedText } = await import("./saveFile");

beforeEach(() => {
  invoke.mockReset();
});

describe("saveFile", () => {
  it("sends the name and the bytes as a plain array of numbers", async () => {
    invoke.mockResolvedValue(true);
    await expect(saveFile("invoice-1.pdf", new Uint8Array([37, 80, 0, 255]))).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith("save_file", { name: "invoice-1.pdf", bytes: [37, 80, 0, 255] });
  });

  it("answers false when the dialog was cancelled", async () => {
    invoke.mockResolvedValue(false);
    await expect(saveFile("report.pdf", new Uint8Array())).resolves.toBe(false);
  });

  it("passes the native rejection on unchanged", async () => {
    invoke.mockRejectedValue("Permission denied (os error 13)");
    await expect(saveFile("report.pdf", new Uint8Array([1]))).rejects.toBe("Permission denied (os error 13)");
  });
});

describe("saveFailedText", () => {
  it.each([
    ["a native rejection text", "Permission denied (os error 13)"],
    ["a thrown error", new Error("Permission denied (os error 13)")],
  ])("puts %s into the saving failure's text", (_name, failure) => {
    expect(saveFailedText(failure)).toBe("The file couldn’t be saved: Permission denied (os error 13)");
  });
});
