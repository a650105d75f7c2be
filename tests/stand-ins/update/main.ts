// Starts the update stand-in at the port of config/local.json's updates_url:
//   npx tsx tests/stand-ins/update/main.ts
import { readFileSync } from "node:fs";
import { UpdateStandIn } from "./server.ts";

const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const standIn = new UpdateStandIn();
const port = await standIn.listen(Number(new URL(config.updates_url).port));
console.log(`update stand-in listening on 127.0.0.1:${port} (no release offered; POST /__control/offer to offer one)`);
const stop = () => void standIn.close().then(() => process.exit(0));
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
