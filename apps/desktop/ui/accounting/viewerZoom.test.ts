import { describe, expect, it } from "vitest";
import { zoomIn, zoomOut } from "./viewerZoom";

const steps = (step: (zoom: number) => number, count: number) => {
  const zooms: number[] = [];
  for (let zoom = 1; zooms.length < count;) zooms.push((zoom = step(zoom)));
  return zooms;
};

describe("the viewer's zoom", () => {
  it("steps up from 1 to 4 and stays there", () => {
    expect(steps(zoomIn, 8)).toEqual([1.25, 1.56, 1.95, 2.44, 3.05, 3.81, 4, 4]);
  });

  it("steps down from 1 to 0.25 and stays there", () => {
    expect(steps(zoomOut, 8)).toEqual([0.8, 0.64, 0.51, 0.41, 0.33, 0.26, 0.25, 0.25]);
  });
});
