// Which rows of a table React drew again, read from the page through the hook to which React
// reports each commit (the one its developer tools use, present in a production build too).
// A row's component keeps the very same props object when React skips it as unchanged, so a row
// whose component holds a new props object was drawn again.
import type { Page } from "playwright-core";

interface Fiber {
  child: Fiber | null;
  sibling: Fiber | null;
  return: Fiber | null;
  stateNode: unknown;
  memoizedProps: unknown;
}

interface Probe {
  root?: { current: Fiber };
  marked: unknown[];
}

/** Before the page loads: keeps the last committed root of the page's React tree. */
export async function watchReactCommits(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const probe: Probe = { marked: [] };
    Object.assign(window, {
      __rowDraws: probe,
      __REACT_DEVTOOLS_GLOBAL_HOOK__: {
        supportsFiber: true,
        isDisabled: false,
        renderers: new Map(),
        inject: () => 1,
        onCommitFiberRoot: (_renderer: number, root: Probe["root"]) => {
          probe.root = root;
        },
        onCommitFiberUnmount: () => undefined,
        onPostCommitFiberRoot: () => undefined,
        checkDCE: () => undefined,
      },
    });
  });
}

/**
 * The 1-based numbers of the rows matching the selector whose component was drawn again by what
 * the action did, once the page has drawn its next frame.
 */
export async function rowsDrawnBy(page: Page, selector: string, action: () => Promise<void>): Promise<number[]> {
  const rowProps = (mark: boolean) =>
    page.evaluate(
      ([rows, keep]) => {
        const probe = (window as unknown as { __rowDraws: Probe }).__rowDraws;
        const props: unknown[] = [];
        const pending: (Fiber | null)[] = [probe.root?.current ?? null];
        // Depth first, a child before its next sibling: the rows come in the order of the document.
        while (pending.length) {
          const fiber = pending.pop();
          if (!fiber) continue;
          pending.push(fiber.sibling);
          // The host element of a row; the fiber above it is the component that draws the row.
          if (fiber.stateNode instanceof Element && fiber.stateNode.matches(rows))
            props.push(fiber.return?.memoizedProps);
          else pending.push(fiber.child);
        }
        if (keep) {
          probe.marked = props;
          return [];
        }
        return props.flatMap((one, index) => (one === probe.marked[index] ? [] : [index + 1]));
      },
      [selector, mark] as const,
    );
  await rowProps(true);
  await action();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return rowProps(false);
}
