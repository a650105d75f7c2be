// Holds a page's reads of the service under a path until the test lets them through, and keeps the
// order in which the page sent them: what a screen asks first, while the slots are taken, shows.
import type { Page, Route } from "playwright-core";

export interface HeldReads {
  /** The paths (with their queries, under "/v1") in the order the page sent them. */
  readonly sent: string[];
  /** Lets the held reads of exactly this path through, and every later one of it. */
  release(path: string): Promise<void>;
  /** Lets every read through, held or later. */
  releaseAll(): Promise<void>;
}

export async function holdReads(page: Page, prefix: string): Promise<HeldReads> {
  const sent: string[] = [];
  const held: { path: string; route: Route }[] = [];
  const released = new Set<string>();
  let all = false;
  const pathOf = (url: string) => {
    const { pathname, search } = new URL(url);
    return pathname.replace(/^\/v1/, "") + search;
  };
  await page.route(
    (url) => url.pathname.startsWith(`/v1${prefix}`),
    async (route) => {
      if (route.request().method() !== "GET") return route.continue();
      const path = pathOf(route.request().url());
      sent.push(path);
      if (all || released.has(path)) return route.continue();
      held.push({ path, route });
    },
  );
  const letThrough = async (which: (path: string) => boolean) => {
    const going = held.filter((read) => which(read.path));
    held.splice(0, held.length, ...held.filter((read) => !which(read.path)));
    await Promise.all(going.map((read) => read.route.continue()));
  };
  return {
    sent,
    async release(path) {
      released.add(path);
      await letThrough((candidate) => candidate === path);
    },
    async releaseAll() {
      all = true;
      await letThrough(() => true);
    },
  };
}
