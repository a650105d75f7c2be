import { describe, expect, it, vi } from "vitest";

vi.mock("./native", () => ({ invoke: vi.fn() }));
const { checkLogoFile, pngSize, svgAspect, svgCanvasSize, logoDataUrl } = {
  ...(await import("./logoFile")),
  ...(await import("./logo")),
};

/** The first bytes of a PNG of the given size, padded to `length`. */
function pngBytes(width: number, height: number, length = 64): Uint8Array {
  const bytes = new Uint8Array(Math.max(length, 24));
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, width);
  view.setUint32(20, height);
  return bytes.slice(0, length);
}

const file = (bytes: Uint8Array | string, name: string, type = "") => new File([bytes as BlobPart], name, { type });

async function codeOf(promise: Promise<unknown>): Promise<string> {
  return promise.then(
    () => "accepted",
    (error: { code: string }) => error.code,
  );
}

describe("checkLogoFile", () => {
  it.each([
    ["a JPEG named logo.png", "core.logoType", file(pngBytes(800, 200), "logo.png", "image/jpeg")],
    ["a file with neither type nor known ending", "core.logoType", file("x", "logo.gif")],
    ["a PNG of 262,145 bytes", "core.logoTooLarge", file(pngBytes(800, 200, 262_145), "a.png", "image/png")],
    ["a 20-byte file with a PNG signature", "core.logoInvalid", file(pngBytes(800, 200, 20), "a.png", "image/png")],
    ["an SVG with no media type named LOGO.SVG", "accepted", file("<svg/>", "LOGO.SVG")],
    ["a PNG of exactly 262,144 bytes", "accepted", file(pngBytes(800, 200, 262_144), "a.png", "image/png")],
  ])("%s: %s", async (_name, outcome, chosen) => {
    expect(await codeOf(checkLogoFile(chosen))).toBe(outcome);
  });

  it.each([
    [599, true],
    [600, false],
  ])("a PNG %i pixels wide is small: %j", async (width, small) => {
    const { upload, small: flagged } = await checkLogoFile(file(pngBytes(width, 100), "a.PNG"));
    expect(flagged).toBe(small);
    expect(upload.type).toBe("image/png");
    expect(upload.data).toBe(Buffer.from(pngBytes(width, 100)).toString("base64"));
  });

  it("reads the whole SVG as plain Base64", async () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5">é</svg>';
    const { upload } = await checkLogoFile(file(svg, "mark.svg", "image/svg+xml"));
    expect(upload).toEqual({ type: "image/svg+xml", data: Buffer.from(svg).toString("base64") });
    expect(logoDataUrl(upload)).toBe(`data:image/svg+xml;base64,${upload.data}`);
  });
});

describe("logo sizes", () => {
  it("reads a PNG's IHDR and refuses what is no PNG", () => {
    expect(pngSize(pngBytes(1234, 56))).toEqual({ width: 1234, height: 56 });
    expect(pngSize(pngBytes(1, 1, 23))).toBeUndefined();
    expect(pngSize(new Uint8Array(32))).toBeUndefined();
  });

  it.each([
    ["width 120px and height 40", "<svg width=\"120px\" height='40'>", 900],
    ["only a viewBox", '<SVG viewBox="0 0 200 100">', 600],
    ["a viewBox with commas", '<svg viewBox="0,0,50,100">', 150],
    ["neither", "<svg xmlns='http://www.w3.org/2000/svg'>", 1200],
    ["a zero height and a viewBox", '<svg width="10" height="0" viewBox="0 0 30 10">', 900],
    ["only the first svg tag counts", '<?xml version="1.0"?><svg><svg width="10" height="1">', 1200],
    // Attribute names are whole: a hyphenated name ending in width or height is another attribute.
    ["stroke-width before its width", '<svg stroke-width="2" width="120" height="40">', 900],
    ["data-height before its height", '<svg width="300" data-height="1" height="100">', 900],
    ["only stroke-width and data-height", '<svg stroke-width="2" data-height="1" viewBox="0 0 50 100">', 150],
    ["a data-viewBox beside the viewBox", '<svg data-viewBox="0 0 1 100" viewBox="0 0 200 100">', 600],
    ["attributes on lines of their own", '<svg\n  width="120"\n\theight="40">', 900],
    // A size in percent is relative to where the file is shown: the viewBox gives the shape.
    ["width and height 100% and a 3:1 viewBox", '<svg width="100%" height="100%" viewBox="0 0 300 100">', 900],
    ["a width of 100% and a height in px", '<svg width="100%" height="40px" viewBox="0 0 50 100">', 150],
    ["a height of 50 % with a blank", '<svg width="120" height="50 %" viewBox="0 0 200 100">', 600],
    ["sizes in percent and no viewBox", '<svg width="100%" height="100%">', 1200],
    ["sizes in em", '<svg width="12em" height="4em" viewBox="0 0 1 1">', 900],
    ["sizes in px", '<svg width="300px" height="150px" viewBox="0 0 1 1">', 600],
    ["a viewBox only, with decimals", '<svg viewBox="0 0 12.5 10">', 375],
  ])("an SVG with %s is drawn %i by 300", (_name, text, width) => {
    expect(svgCanvasSize(text, 300)).toEqual({ width, height: 300 });
  });

  it("needs an svg start tag for an aspect", () => {
    expect(svgAspect("<html width='1' height='2'>")).toBeUndefined();
  });
});
