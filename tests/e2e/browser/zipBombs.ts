// ZIP files that unpack to far more than they hold, made at test time by the shared bomb maker.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** A ZIP of "name:MiB" members of deflated blanks and "name=text" members. */
export function zipBomb(...members: string[]): Buffer {
  const folder = mkdtempSync(join(tmpdir(), "vantorix-bomb-"));
  try {
    execFileSync("python3", [join(__dirname, "../../fixtures/zip_bomb.py"), join(folder, "bomb.zip"), ...members]);
    return readFileSync(join(folder, "bomb.zip"));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
