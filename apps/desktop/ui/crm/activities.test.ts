import { describe, expect, it } from "vitest";
import type { Activity } from "../records/types";
import { byTimeDescending } from "./activities";

const activity = (id: string, at?: string): Activity => ({ id, contactId: "c-1", type: "note", at });

describe("byTimeDescending", () => {
  it("orders by the instant, not by the text, with the ones without a time last", () => {
    const list = [
      activity("none"),
      activity("morning-utc", "2026-05-04T07:30:00Z"),
      activity("earlier-in-zurich", "2026-05-04T09:00:00+02:00"),
      activity("unreadable", "soon"),
      activity("day-before", "2026-05-03T23:00:00Z"),
    ];
    expect(byTimeDescending(list).map((entry) => entry.id)).toEqual([
      "morning-utc",
      "earlier-in-zurich",
      "day-before",
      "none",
      "unreadable",
    ]);
  });
});
