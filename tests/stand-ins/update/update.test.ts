// The stand-in's releases verify with minisign itself against the key the local build carries.
import { after, before, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { RELEASE_TARGET, UpdateStandIn } from "./server.ts";

const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const standIn = new UpdateStandIn();

before(() => standIn.listen(0));
after(() => standIn.close());
beforeEach(() => standIn.reset());

interface Manifest {
  version: string;
  platforms: Record<string, { url: string; signature: string }>;
}

/** Whether minisign accepts the signature of the bytes with the configured public key. */
function minisignAccepts(bytes: Buffer, signature: string): boolean {
  const folder = mkdtempSync(join(tmpdir(), "vantorix-verify-"));
  try {
    writeFileSync(join(folder, "release"), bytes);
    writeFileSync(join(folder, "release.minisig"), Buffer.from(signature, "base64"));
    writeFileSync(join(folder, "key.pub"), Buffer.from(config.updater_pubkey, "base64"));
    execFileSync("minisign", ["-V", "-q", "-p", join(folder, "key.pub"), "-m", join(folder, "release")], {
      stdio: "ignore",
    });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

describe("the update stand-in", () => {
  test("answers 204 while no release is offered", async () => {
    assert.equal((await fetch(standIn.url("/latest.json"))).status, 204);
  });

  test("offers a release signed with the key of config/local.json", async () => {
    standIn.offer({ version: "0.3.0", program: "#!/bin/sh\necho new\n" });
    const manifest = (await (await fetch(standIn.url("/latest.json"))).json()) as Manifest;
    assert.equal(manifest.version, "0.3.0");
    const entry = manifest.platforms[RELEASE_TARGET];
    const download = Buffer.from(await (await fetch(entry.url)).arrayBuffer());
    assert.equal(download.toString(), "#!/bin/sh\necho new\n");
    assert.ok(minisignAccepts(download, entry.signature));
  });

  test("an altered download no longer verifies", async () => {
    standIn.offer({ version: "0.3.0", program: "new program" });
    standIn.script({ alterDownload: true });
    const manifest = (await (await fetch(standIn.url("/latest.json"))).json()) as Manifest;
    const entry = manifest.platforms[RELEASE_TARGET];
    const download = Buffer.from(await (await fetch(entry.url)).arrayBuffer());
    assert.equal(minisignAccepts(download, entry.signature), false);
    assert.deepEqual(standIn.log(), [
      { method: "GET", path: "/latest.json" },
      { method: "GET", path: "/release" },
    ]);
  });
});
