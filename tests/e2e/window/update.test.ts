// A real update check against the update stand-in: the banner offers the release, and the
// installation replaces the program (a program file of the test's own, named by APPIMAGE or run
// as the executable) and starts it anew; a release whose signature does not hold is never installed. The native save dialog
// cannot be driven through WebDriver and is left to manual use.

import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { UpdateStandIn } from "../../stand-ins/update/server";
import { executable, invokeFromPage, startApp, type App } from "./harness";
import { localConfig } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const OLD_PROGRAM = "#!/bin/sh\necho the old program\n";

const updates = new UpdateStandIn();
beforeAll(async () => {
  await updates.listen(Number(new URL(localConfig.updates_url).port));
});
afterAll(() => updates.close());

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
  updates.reset();
});

interface Started {
  app: App;
  dataHome: string;
  program: string;
}

/** The app with APPIMAGE naming a program file of the test's own, which an installation replaces. */
async function startWithOwnProgram(): Promise<Started> {
  const dataHome = mkdtempSync(join(tmpdir(), "vantorix-window-"));
  const program = join(dataHome, "Vantorix.AppImage");
  writeFileSync(program, OLD_PROGRAM);
  chmodSync(program, 0o755);
  app = await startApp({ dataHome, env: { APPIMAGE: program } });
  return { app, dataHome, program };
}

/** The app run from a copy of the executable under test, without APPIMAGE, which an installation replaces. */
async function startFromOwnExecutable(): Promise<Started> {
  const dataHome = mkdtempSync(join(tmpdir(), "vantorix-window-"));
  const program = join(dataHome, "vantorix-desktop");
  copyFileSync(executable, program);
  chmodSync(program, 0o755);
  app = await startApp({ dataHome, executable: program });
  return { app, dataHome, program };
}

const bannerText = (session: Session) =>
  session.execute<string | null>("return document.querySelector('[data-testid=update-banner]')?.textContent ?? null");

const clickInstall = (session: Session) =>
  session.execute<void>("document.querySelector('[data-testid=update-banner] button').click()");

const logOf = (started: App) => {
  const file = join(started.dataFolder, "logs", "Vantorix.log");
  return existsSync(file) ? readFileSync(file, "utf8") : "";
};

const offered = en.update.available.replace("{{version}}", "0.3.0");

describe("updates", () => {
  it.each([
    { runningFrom: "an application image", start: startWithOwnProgram, image: true },
    { runningFrom: "its own executable, without APPIMAGE", start: startFromOwnExecutable, image: false },
  ])(
    "offers the newer release, installs it over the program and starts it anew, running from $runningFrom",
    async ({ start, image }) => {
      expect(process.env.APPIMAGE).toBeUndefined();
      const marker = join(tmpdir(), `vantorix-restarted-${process.pid}`);
      const newProgram = `#!/bin/sh\necho "$0|$APPIMAGE" > "${marker}"\n`;
      updates.offer({ version: "0.3.0", program: newProgram });
      const { app: running, program } = await start();

      await waitFor("the update banner", async () =>
        (await bannerText(running.session)) === `${offered}${en.update.install}` ? true : undefined,
      );
      await clickInstall(running.session);

      expect(await running.exitCode(20_000)).toBe(0);
      expect(readFileSync(program, "utf8")).toBe(newProgram);
      const restartedWith = await waitFor("the new program to run", async () =>
        existsSync(marker) ? readFileSync(marker, "utf8") : undefined,
      );
      rmSync(marker, { force: true });
      expect(restartedWith.trim()).toBe(`${program}|${image ? program : ""}`);
      expect(updates.log()).toEqual([
        { method: "GET", path: "/latest.json" },
        { method: "GET", path: "/release" },
      ]);
    },
  );

  it("never installs a release whose signature does not hold, and needs a new check before another try", async () => {
    updates.offer({ version: "0.3.0", program: "#!/bin/sh\necho new\n" });
    updates.script({ alterDownload: true });
    const { app: running, program } = await startWithOwnProgram();

    await waitFor("the update banner", async () =>
      (await bannerText(running.session)) === `${offered}${en.update.install}` ? true : undefined,
    );
    await clickInstall(running.session);
    await waitFor("the failure", async () =>
      (await bannerText(running.session)) === en.update.failed ? true : undefined,
    );

    expect(readFileSync(program, "utf8")).toBe(OLD_PROGRAM);
    expect(logOf(running)).toContain(
      "[WARN][vantorix_desktop_lib] update install: the release's signature does not match",
    );
    expect(await invokeFromPage(running.session, "install_update")).toEqual({ ok: false, error: "no update" });
  });

  it("shows no banner when the endpoint cannot be reached, and logs the check's failure once", async () => {
    await updates.close();
    try {
      const { app: running } = await startWithOwnProgram();
      const record = await waitFor(
        "the check's warning",
        async () => logOf(running).match(/^.*update check: .*$/gm) ?? undefined,
      );
      expect(record).toHaveLength(1);
      expect(record[0]).toContain(
        `[WARN][vantorix_desktop_lib] update check: cannot reach ${localConfig.updates_url}/latest.json: `,
      );
      expect(await bannerText(running.session)).toBeNull();
    } finally {
      await updates.listen(Number(new URL(localConfig.updates_url).port));
    }
  });
});
