import { beforeEach, describe, expect, it, vi } from "vitest";

const invokeWithBody = vi.fn();
vi.mock("./native", () => ({ invokeWithBody }));

const { saveFile, saveFailedText } = await import("./saveFile");

beforeEach(() => {
  invokeWithBody.mockReset();
});

describe("saveFile", () => {
  it("sends the bytes as the body and the name encoded in a header", async () => {
    invokeWithBody.mockResolvedValue(true);
    const bytes = new Uint8Array([37, 80, 0, 255]);
    await expect(saveFile("Rechnung 2025-001 Müller & Söhne.pdf", bytes)).resolves.toBe(true);
    expect(invokeWithBody).toHaveBeenCalledWith("save_file", bytes, {
      name: "Rechnung%202025-001%20M%C3%BCller%20%26%20S%C3%B6hne.pdf",
    });
  });

  it("answers false when the dialog was cancelled", async () => {
    invokeWithBody.mockResolvedValue(false);
    await expect(saveFile("report.pdf", new Uint8Array())).resolves.toBe(false);
  });

  it("passes the native rejection on unchanged", async () => {
    invokeWithBody.mockRejectedValue("Permission denied (os error 13)");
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

  it("shows a document above the native side's cap in the user's words, not the reader's", () => {
    expect(saveFailedText("save.tooLarge")).toBe("The document is too large to be saved (more than 64 MB).");
  });
});
