import type { Activity } from "../records/types";

/** Latest first, by the instant (offsets differ between timestamps); one without a time last. */
export function byTimeDescending(activities: readonly Activity[]): Activity[] {
  const instant = (activity: Activity) => {
    const time = activity.at ? Date.parse(activity.at) : Number.NaN;
    return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
  };
  return [...activities].sort((a, b) => {
    const [first, second] = [instant(a), instant(b)];
    return first === second ? 0 : first > second ? -1 : 1;
  });
}
